/*
 * Checks the readers that turn ".tdf" and ".usf" text into a TEM profile, and a few helpers for
 * circles, words and shared lists. The reader tests write their input to a folder of their own,
 * read it against the x range of a model, and compare stations, the shared channel list, values,
 * weights and data numbers with figures worked out from the text. The optional editor and
 * projection callbacks act on the positions before the stations are stored. The damage tests load
 * a good profile first, since a failed read must name file and line and leave that profile alone.
 */
#include "methods/tem_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numeric/arrays.h"
#include "numeric/profile_projection.h"

namespace qv::tem {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test.
fs::path TestDir() {
  // The suite and test names make the folder unique, so tests running side by side don't overwrite
  // each other's files. Removing it first clears what an earlier run left behind.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() /
                 (std::string("qv_tem_files_") + info->test_suite_name() + "_" + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Returns the path as text because the damage tests search for it in the message. Binary mode
// keeps "\n" as one byte on every platform, and the temporary stream closes the file at the end of
// its statement, before a reader opens it.
std::string Write(const fs::path& dir, const std::string& name, const std::string& text) {
  fs::path p = dir / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// One time-domain station: a 100 m square loop, one loop receiver, one waveform, and the
// rows given (sweep, time, value, weight).
std::string Station(const std::string& title, const std::string& coords, const std::string& columns,
                    const std::string& rows, const std::string& receivers = "1 0") {
  std::ostringstream s;
  s << title << "\n"
    << coords << "\n3\n10 0\nside 100\n"
    << receivers << "\n"
    << "receiver 2\n10 0\nside 1\n1\n1\n1 1 0.01\ndata follows\n"
    << columns << "\n"
    << rows;
  return s.str();
}

const char* kColumns = "sweep time(msec) u(mv) weight";

// Station A repeats a time within the tolerance (1.0 and 1.0005 ms), B lacks A's 2 ms and has 3 ms
// instead, and the third station lies outside kModelX. One text thus covers merging, gaps and the
// range check.
std::string TwoStations() {
  return "TEM3 time domain\n3\n" +
         Station("title Station A", "0 0", kColumns,
                 "1 1.0 2.0 0.5\n1 1.0005 3.0 0.5\n1 2.0 1.0 1\n") +
         Station("title Station B", "30 40", kColumns, "1 1.0 4.0 1\n1 3.0 5.0 1\n") +
         Station("title Far", "300 400", kColumns, "1 1.0 6.0 1\n");
}

const arofdoubleM kModelX{0.0, 25.0, 50.0, 100.0};

TEST(TdfReader, ReadsStationsTimesAndValues) {
  fs::path dir = TestDir();
  TEMData data;
  std::string msg;
  // A count above the stations held, and blank lines at the end: no further station.
  std::string text = TwoStations() + "\n  \n";
  // The first "\n3\n" is the station count in the header; the same text occurs again inside the
  // station blocks, so this relies on find returning the earliest match.
  text.replace(text.find("\n3\n"), 3, "\n5\n");
  ASSERT_TRUE(ReadTdfFile(Write(dir, "a.tdf", text), data, msg, kModelX)) << msg;
  const arStationData& st = data.TEMProfile.TEMStations;
  // Different y: cumulative distances from 0 (0, 50, 550); the last lies beyond the model.
  ASSERT_EQ(st.Length(), 2);
  EXPECT_EQ(st[0].StationName, "Station A ");
  EXPECT_DOUBLE_EQ(st[0].Position, 0.0);
  // The step from (0, 0) to (30, 40) is hypot(30, 40) = 50.
  EXPECT_DOUBLE_EQ(st[1].Position, 50.0);
  EXPECT_TRUE(data.TEMTimeDomain);
  // 1.0 and 1.0005 ms share one entry; times in seconds, sorted.
  const arofdoubleM& t = data.TEMProfile.ChannelList;
  ASSERT_EQ(t.Length(), 3);
  EXPECT_DOUBLE_EQ(t[0], 0.001);
  EXPECT_DOUBLE_EQ(t[1], 0.002);
  EXPECT_DOUBLE_EQ(t[2], 0.003);
  // Millivolts stored as microvolts; the later line of a shared time wins.
  EXPECT_DOUBLE_EQ(st[0].ObservedValues[1][0][0], 3000.0);
  EXPECT_DOUBLE_EQ(st[0].ObservedValues[1][0][1], 1000.0);
  // Station A has no reading at 3 ms. Each station's row spans the whole shared channel list, and
  // a gap holds NoValue and gets the data number -1 below.
  EXPECT_EQ(st[0].ObservedValues[1][0][2], NoValue);
  EXPECT_DOUBLE_EQ(st[0].DataWeights[1][0][0], 0.5);
  EXPECT_DOUBLE_EQ(st[1].ObservedValues[1][0][2], 5000.0);
  // Square loop of side 100 around (10, 0), closed.
  const arofcomplexM& loop = st[0].Configuration.SourceVertices;
  ASSERT_EQ(loop.Length(), 5);
  // The corners lie half a side from the centre: 10 - 50 = -40 and 0 - 50 = -50. Entry 2 is the
  // opposite corner, with x 10 + 50 = 60.
  EXPECT_DOUBLE_EQ(loop[0].re, -40.0);
  EXPECT_DOUBLE_EQ(loop[0].im, -50.0);
  EXPECT_DOUBLE_EQ(loop[2].re, 60.0);
  EXPECT_DOUBLE_EQ(st[0].Configuration.Items[0].SourceSize, 10000.0);
  // Numbering: station A's two values, then station B's; component 0 unused.
  EXPECT_EQ(st[0].DataIndex[1][0][0], 0);
  EXPECT_EQ(st[0].DataIndex[1][0][1], 1);
  EXPECT_EQ(st[0].DataIndex[1][0][2], -1);
  EXPECT_EQ(st[1].DataIndex[1][0][0], 2);
  EXPECT_EQ(st[1].DataIndex[1][0][2], 3);
  for (const StationData& s : st)
    for (const arofintM& row : s.DataIndex[0])
      for (int i : row) EXPECT_EQ(i, -1);
  // Two values from each of the two stations kept; the station dropped for its position adds
  // nothing.
  EXPECT_EQ(data.TEMDataCount, 4);
  EXPECT_EQ(st[0].Configuration.Items[0].Gates.Length(), 3);
  EXPECT_TRUE(st[0].Configuration.Items[0].DbDt);
}

TEST(TdfReader, VoltageAndTimeUnits) {
  struct Case {
    const char* columns;
    double value;  // microvolts for a file value of 2
    double time;   // seconds for a file time of 2
  } cases[] = {{"time(msec) u(nv)", 0.002, 0.002},
               {"time(msec) u(mv)", 2000.0, 0.002},
               {"time(usec) u(uv)", 2.0, 2e-6},
               {"time(sec) u(v)", 2e6, 2.0},
               {"time u(x)", 2.0, 2.0}};
  fs::path dir = TestDir();
  for (const Case& c : cases) {
    TEMData data;
    std::string msg;
    // These columns have neither sweep nor weight, so the reader has to find time and voltage by
    // their headings. A time without a unit counts as seconds, and a voltage unit it doesn't know
    // leaves the value unscaled, as if in microvolts.
    std::string text = "TEM3\n1\n" + Station("title S", "10", c.columns, "2 2\n");
    ASSERT_TRUE(ReadTdfFile(Write(dir, "u.tdf", text), data, msg, kModelX)) << c.columns << msg;
    const StationData& s = data.TEMProfile.TEMStations[0];
    EXPECT_DOUBLE_EQ(s.ObservedValues[1][0][0], c.value) << c.columns;
    EXPECT_DOUBLE_EQ(data.TEMProfile.ChannelList[0], c.time) << c.columns;
  }
}

TEST(TdfReader, UncheckedStationsGoAndEditedPositionsStay) {
  fs::path dir = TestDir();
  TEMData data;
  std::string msg;
  // The editor sees all three stations, including the one beyond the model, so it runs before the
  // range check: moved to 80, that station is inside 0 to 100 and is kept.
  auto editor = [](DynArray<TEMPositionRow>& rows) {
    ASSERT_EQ(rows.Length(), 3);
    EXPECT_EQ(rows[1].PositionText, "50");
    rows[0].Checked = false;
    rows[2].PositionText = "80";
  };
  ASSERT_TRUE(ReadTdfFile(Write(dir, "a.tdf", TwoStations()), data, msg, kModelX, editor));
  const arStationData& st = data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  EXPECT_EQ(st[0].StationName, "Station B ");
  EXPECT_EQ(st[1].StationName, "Far ");
  EXPECT_DOUBLE_EQ(st[1].Position, 80.0);
}

// The "Data projection" window stood for by the projection onto the line (0, 0)-(100, 0):
// it records the points it was asked for and applies (or not).
struct LineProjection {
  bool apply = true;
  std::vector<PlanPoint> asked;
  int calls = 0;
  TEMProjection Function() {
    // The lambda holds a pointer to this object, which must therefore outlive the read. It also
    // means that a later change of apply acts on functions handed out before. An empty result
    // stands for a projection that was not applied.
    return [this](const std::vector<PlanPoint>& points) -> std::optional<std::vector<double>> {
      ++calls;
      asked = points;
      const std::vector<PlanPoint> line{{0, 0}, {100, 0}};
      if (!apply || !CanProject(points, line)) return std::nullopt;
      std::vector<double> along;
      for (const PlanPoint& p : points) along.push_back(ProjectOnPolyline(line, p).position);
      return along;
    };
  }
};

TEST(TdfReader, StationsAtMapPointsTakeTheirProjectedDistances) {
  fs::path dir = TestDir();
  // The stations lie on both sides of the line y = 0, so their projected distances are simply
  // their x: 10, 50 and 90. The third coordinate of station B is its elevation.
  const std::string text = "TEM3 time domain\n3\n" +
                           Station("title A", "10 5", kColumns, "1 1.0 2.0 1\n") +
                           Station("title B", "50 -20 7", kColumns, "1 1.0 3.0 1\n") +
                           Station("title C", "90 30", kColumns, "1 1.0 4.0 1\n");
  const std::string file = Write(dir, "map.tdf", text);
  LineProjection projection;
  TEMData data;
  std::string msg;
  ASSERT_TRUE(ReadTdfFile(file, data, msg, kModelX, {}, projection.Function())) << msg;
  // The whole file is offered in one call with the points in file order, not station by station.
  ASSERT_EQ(projection.calls, 1);
  ASSERT_EQ(projection.asked.size(), 3u);
  EXPECT_EQ(projection.asked[1].x, 50.0);
  EXPECT_EQ(projection.asked[1].y, -20.0);
  const arStationData& st = data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 3);
  const double expected[] = {10, 50, 90};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(st[i].Position, expected[i], 1e-6) << i;
    // Once a projected distance is the position, the map coordinates are cleared, so they can't be
    // used a second time; the elevation is kept.
    EXPECT_EQ(st[i].Easting, 0.0);
    EXPECT_EQ(st[i].Northing, 0.0);
  }
  EXPECT_EQ(st[1].Elevation, 7.0);

  // Not applied: the positions as read, run along the stations (their y differ).
  projection.apply = false;
  ASSERT_TRUE(ReadTdfFile(file, data, msg, kModelX, {}, projection.Function())) << msg;
  // From (10, 5) to (50, -20) is hypot(40, 25), about 47.2. The third station would follow at
  // about 47.2 + 64.0 = 111.2, past the model's end at 100, so only the second is checked.
  EXPECT_DOUBLE_EQ(data.TEMProfile.TEMStations[1].Position, std::hypot(40.0, 25.0));
  EXPECT_EQ(data.TEMProfile.TEMStations[1].Northing, -20.0);

  // A station given by its x alone: no projection is offered for the file.
  const std::string partly = "TEM3 time domain\n2\n" +
                             Station("title A", "10 5", kColumns, "1 1.0 2.0 1\n") +
                             Station("title B", "50", kColumns, "1 1.0 3.0 1\n");
  // The two reads above have already counted calls, so the counter starts again from zero.
  projection.calls = 0;
  ASSERT_TRUE(
      ReadTdfFile(Write(dir, "partly.tdf", partly), data, msg, kModelX, {}, projection.Function()))
      << msg;
  EXPECT_EQ(projection.calls, 0);
}

TEST(TdfReader, FrequencyDomainNumbersModuliAfterPhases) {
  // In the frequency domain component 1 holds the phase and component 0 the modulus, and the one
  // weight of a row applies to both.
  fs::path dir = TestDir();
  std::string text =
      "TEM3 freq\n2\n" +
      Station("title A", "10", "n freq phase modulus weight", "1 100 -10 5 1\n1 10 -20 6 1\n") +
      Station("title B", "20", "n freq phase modulus weight", "1 100 -11 7 2\n");
  TEMData data;
  std::string msg;
  ASSERT_TRUE(ReadTdfFile(Write(dir, "f.tdf", text), data, msg, kModelX)) << msg;
  EXPECT_FALSE(data.TEMTimeDomain);
  const arStationData& st = data.TEMProfile.TEMStations;
  // Sorted: 10 Hz first.
  EXPECT_DOUBLE_EQ(st[0].ObservedValues[1][0][0], -20.0);
  EXPECT_DOUBLE_EQ(st[0].ObservedValues[0][0][1], 5.0);
  EXPECT_DOUBLE_EQ(st[1].DataWeights[0][0][1], 2.0);
  EXPECT_DOUBLE_EQ(st[1].DataWeights[1][0][1], 2.0);
  // Phases come first across all stations: 0 and 1 for station A, 2 for B's single value at 100
  // Hz. The moduli follow in the same order as 3, 4 and 5, which makes 6 data in all.
  EXPECT_EQ(st[0].DataIndex[1][0][0], 0);
  EXPECT_EQ(st[1].DataIndex[1][0][1], 2);
  EXPECT_EQ(st[0].DataIndex[0][0][0], 3);
  EXPECT_EQ(st[1].DataIndex[0][0][1], 5);
  EXPECT_EQ(data.TEMDataCount, 6);
}

TEST(TdfReader, ExtraReceiversShareTheFirstGates) {
  fs::path dir = TestDir();
  // "2 1" asks for two receivers combined by mode 1. The second receiver's block follows the data
  // rows and gives only kind, centre and size, so its gates and waveform must come from the first.
  std::string st = Station("title A", "10", kColumns, "1 1 2 1\n1 2 3 1\n", "2 1");
  st += "receiver 2\n12 0\nside 1\n";
  TEMData data;
  std::string msg;
  ASSERT_TRUE(ReadTdfFile(Write(dir, "m.tdf", "TEM3\n1\n" + st), data, msg, kModelX)) << msg;
  const multireceiver& cfg = data.TEMProfile.TEMStations[0].Configuration;
  ASSERT_EQ(cfg.Items.Length(), 2);
  EXPECT_EQ(cfg.Items[1].Gates.Length(), 2);
  EXPECT_EQ(cfg.Items[1].Waveforms.Length(), 1);
  // Mode 1 joins both receivers into one signal, so there is one row of observed values, not one
  // per receiver.
  EXPECT_EQ(data.TEMProfile.TEMStations[0].ObservedValues[1].Length(), 1);
}

TEST(TdfReader, DamagedFilesNameFileAndLineAndKeepTheProfile) {
  fs::path dir = TestDir();
  std::string good = TwoStations();
  std::string many;
  // 250 distinct times in each of three stations: beyond the room for 600.
  for (int k = 0; k < 3; ++k) {
    std::string rows;
    for (int i = 0; i < 250; ++i) rows += "1 " + std::to_string(1 + i + 250 * k) + " 1 1\n";
    many += Station("title S" + std::to_string(k), "10", kColumns, rows);
  }
  struct Case {
    const char* name;
    std::string text;
    const char* line;  // expected "line N" in the message
  } cases[] = {
      {"truncated", good.substr(0, good.find("side 1\n")), ", line 10:"},
      {"short centre", "TEM3\n1\ntitle A\n10\n3\n10\nside 100\n", ", line 6:"},
      {"huge count", "TEM3\n1\n" + Station("title A", "10", kColumns, "1 1 2 1\n", "1000000000 0"),
       ", line 8:"},
      {"mode 2 alone", "TEM3\n1\n" + Station("title A", "10", kColumns, "1 1 2 1\n", "1 2"),
       ", line 8:"},
      {"750 times", "TEM3\n3\n" + many, ", line 645:"},
      {"time no number", "TEM3\n1\n" + Station("title A", "10", kColumns, "1 1 2 1\n1 x 2 1\n"),
       ", line 18:"},
      {"no tem3", "TEM2\n1\n", ", line 1:"},
  };
  TEMData data;
  std::string msg;
  // This profile of two stations and three times is what every failed read below must leave in
  // place.
  ASSERT_TRUE(ReadTdfFile(Write(dir, "good.tdf", good), data, msg, kModelX));
  for (const Case& c : cases) {
    std::string path = Write(dir, "bad.tdf", c.text);
    EXPECT_FALSE(ReadTdfFile(path, data, msg, kModelX)) << c.name;
    EXPECT_NE(msg.find(path), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find(c.line), std::string::npos) << c.name << ": " << msg;
    EXPECT_EQ(data.TEMProfile.TEMStations.Length(), 2) << c.name;
    EXPECT_EQ(data.TEMProfile.ChannelList.Length(), 3) << c.name;
  }
}

TEST(TemHelpers, CirclePolygonOfFourPerHalf) {
  arofcomplexM p = CirclePolygon(4, MakeComplex(0, 0), 10);
  // With n = 4 each half has n + 1 = 5 steps, so 2 * 5 + 1 = 11 points, the last repeating the
  // first.
  ASSERT_EQ(p.Length(), 11);
  EXPECT_DOUBLE_EQ(p[0].re, -10.0);
  EXPECT_DOUBLE_EQ(p[0].im, 0.0);
  // The diameter of 20 is cut into four strips of 5 and the points sit over their middles, at x =
  // -7.5, -2.5, 2.5 and 7.5. Their y keeps them on the circle: sqrt(100 - 56.25) = 6.6144,
  // negative on the first half.
  EXPECT_NEAR(p[1].re, -7.5, 1e-12);
  EXPECT_NEAR(p[1].im, -6.6144, 1e-4);
  EXPECT_NEAR(p[2].re, -2.5, 1e-12);
  EXPECT_NEAR(p[2].im, -9.6825, 1e-4);
  EXPECT_DOUBLE_EQ(p[5].re, 10.0);
  EXPECT_DOUBLE_EQ(p[10].re, -10.0);
  for (const complex& c : p) EXPECT_NEAR(std::hypot(c.re, c.im), 10.0, 1e-12);
}

TEST(TemHelpers, SplitWordsAndFindOrAdd) {
  // The second argument is the index of the first word to return, so "a" is skipped. Runs of
  // blanks and tabs count as one separator.
  arofstrM w = SplitWords("  a\tbb  c ", 1);
  ASSERT_EQ(w.Length(), 2);
  EXPECT_EQ(w[0], "bb");
  EXPECT_EQ(w[1], "c");
  ProfileData p;
  EXPECT_EQ(FindOrAddTime(p, 0.001, 1, 1.0), 0);
  // The times differ by 0.0005, within a tolerance of 0.001 but not 0.0001. The number before the
  // time must match as well: the same time with 2 becomes a new entry.
  EXPECT_EQ(FindOrAddTime(p, 0.001, 1, 1.0005), 0);
  EXPECT_EQ(FindOrAddTime(p, 0.001, 2, 1.0), 1);
  EXPECT_EQ(FindOrAddTime(p, 0.0001, 1, 1.0005), 2);
  arofdoubleM v;
  EXPECT_EQ(FindOrAddValue(v, 0.01, 0.0), 0);
  EXPECT_EQ(FindOrAddValue(v, 0.01, 1e-5), 0);
  EXPECT_EQ(FindOrAddValue(v, 0.01, 3.0), 1);
  // The tolerance is relative: 3.02 is 0.02 away, more than 0.01, but only 0.0067 of the value. A
  // stored zero still matches 1e-5.
  EXPECT_EQ(FindOrAddValue(v, 0.01, 3.02), 1);
}

}  // namespace
}  // namespace qv::tem

namespace qv::tem {
namespace {

const arofdoubleM kUsfModelX{0.0, 200.0};

std::string UsfFile() {
  return "// two soundings\n/soundings: 2\n"
         "/loop_size: 40, 40\n/coil_size: 2\n/voltage_units: mv/a\n/frequency: 25\n"
         "/ramp_time: 0.00001\n/location: 100, 0, 5\n/array: central loop\n"
         "/sounding_name: first S1\n/points: 3\n"
         "time, voltage, error\n0.0001, 2.0, 30\n0.0002, 1.0, 130\n/frequency: 5\n"
         "0.0001, 0.5, 0\n"
         "/loop_size: 20, 20\n/voltage_units: uv/m2\n/current: 10\n/array: coincident loop\n"
         "time, voltage, error\n0.0001, 20, 0\n";
}

TEST(UsfReader, ReadsSoundingsUnitsWeightsAndWaveforms) {
  fs::path dir = TestDir();
  TEMData data;
  std::string msg;
  ASSERT_TRUE(ReadUsfFiles({Write(dir, "a.usf", UsfFile())}, data, msg, kUsfModelX)) << msg;
  const arStationData& st = data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  // Without a location the second sounding sits at its index; sorted first.
  EXPECT_DOUBLE_EQ(st[0].Position, 1.0);
  EXPECT_DOUBLE_EQ(st[1].Position, 100.0);
  // Only the last word of "first S1" is kept, in lower case.
  EXPECT_EQ(st[1].StationName, "s1");
  EXPECT_DOUBLE_EQ(st[1].Elevation, 5.0);
  const arofdoubleM& t = data.TEMProfile.ChannelList;
  const arofdoubleM& s = data.TEMProfile.SecondChannelList;
  ASSERT_EQ(t.Length(), 3);
  EXPECT_DOUBLE_EQ(t[0], 0.0001);
  // The second list holds the number of the frequency block, so 0.0001 s at 25 Hz and at 5 Hz stay
  // separate channels. Sorting goes by time first, then by this number.
  EXPECT_DOUBLE_EQ(s[0], 1.0);
  EXPECT_DOUBLE_EQ(t[1], 0.0001);
  EXPECT_DOUBLE_EQ(s[1], 2.0);
  EXPECT_DOUBLE_EQ(t[2], 0.0002);
  // "mv/a" with coil size 2: ×500; error 30 → weight 0.7, 130 → 0.
  const StationData& a = st[1];
  // A millivolt is 1000 microvolts, divided by the coil size 2: 2.0 * 500 = 1000. The error is a
  // percentage taken from 1, so 30 gives 0.7, and 130 stops at 0 instead of going negative.
  EXPECT_DOUBLE_EQ(a.ObservedValues[1][0][0], 1000.0);
  EXPECT_DOUBLE_EQ(a.ObservedValues[1][0][2], 500.0);
  EXPECT_DOUBLE_EQ(a.ObservedValues[1][0][1], 250.0);
  EXPECT_DOUBLE_EQ(a.DataWeights[1][0][0], 0.7);
  EXPECT_DOUBLE_EQ(a.DataWeights[1][0][2], 0.0);
  // A new frequency appends a waveform with OnTime 1/(4f); gates point to their own.
  const ABCDMNOPrecords& item = a.Configuration.Items[0];
  ASSERT_EQ(item.Waveforms.Length(), 2);
  // 1 / (4 * 25) = 0.01 s and 1 / (4 * 5) = 0.05 s.
  EXPECT_DOUBLE_EQ(item.Waveforms[0].OnTime, 0.01);
  EXPECT_DOUBLE_EQ(item.Waveforms[0].RampOff, 1e-5);
  EXPECT_DOUBLE_EQ(item.Waveforms[1].OnTime, 0.05);
  ASSERT_EQ(item.Gates.Length(), 3);
  // Gates keep the order of the file, unlike the sorted channels: the 5 Hz row is gate 2, while
  // its value is at channel 1.
  EXPECT_EQ(item.Gates[0].WaveformIndex, 0);
  EXPECT_EQ(item.Gates[2].WaveformIndex, 1);
  EXPECT_TRUE(item.DbDt);
  EXPECT_EQ(item.ReceiverKind, kVerticalMagneticReceiver);
  EXPECT_DOUBLE_EQ(item.SourceSize, 1600.0);
  // "uv/m2" divided by the current 10; the coincident loop's receiver is the loop.
  EXPECT_DOUBLE_EQ(st[0].ObservedValues[1][0][0], 2.0);
  EXPECT_EQ(st[0].Configuration.Items[0].ReceiverKind, kReceiverLoop);
  EXPECT_DOUBLE_EQ(st[0].Configuration.Items[0].ReceiverSize, 400.0);
  EXPECT_EQ(data.TEMDataCount, 4);
}

// A sounding with a location takes its projected distance as its position, in the line's
// metres as a ".tdf" station does. Soundings that all lie off the model load nothing and
// say so; the profile loaded before stays.
TEST(UsfReader, SoundingsAtMapPointsTakeTheirProjectedDistances) {
  fs::path dir = TestDir();
  auto usf = [](const std::string& location) {
    return "/soundings: 1\n/loop_size: 40, 40\n/voltage_units: uv/m2\n/current: 1\n"
           "/location: " +
           location + "\n/array: central loop\ntime, voltage\n0.0001, 2.0\n";
  };
  LineProjection projection;
  TEMData data;
  std::string msg;
  ASSERT_TRUE(
      ReadUsfFiles({Write(dir, "a.usf", usf("50, -20, 1")), Write(dir, "b.usf", usf("150, 10, 1"))},
                   data, msg, arofdoubleM{0.0, 200.0}, {}, projection.Function()))
      << msg;
  // Both files go into one profile, so their points are projected together in one call.
  ASSERT_EQ(projection.calls, 1);
  ASSERT_EQ(projection.asked.size(), 2u);
  const arStationData& st = data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  EXPECT_NEAR(st[0].Position, 50.0, 1e-6);
  // The line ends at x = 100, yet 150 comes back: the projection runs on beyond the last vertex
  // instead of stopping there.
  EXPECT_NEAR(st[1].Position, 150.0, 1e-6);
  EXPECT_EQ(st[0].Northing, 0.0);

  const std::string far = Write(dir, "far.usf", usf("5000, 10, 1"));
  projection.apply = false;
  EXPECT_FALSE(ReadUsfFiles({far}, data, msg, arofdoubleM{0.0, 200.0}, {}, projection.Function()));
  EXPECT_NE(msg.find(far + ": no station is left"), std::string::npos) << msg;
  EXPECT_NE(msg.find("x 0 to 200 m"), std::string::npos) << msg;
  EXPECT_EQ(data.TEMProfile.TEMStations.Length(), 2);
}

TEST(UsfReader, DamagedFilesNameFileAndLineAndKeepTheProfile) {
  fs::path dir = TestDir();
  std::string good = UsfFile();
  std::string many = "/soundings\n/loop_size: 10, 10\n/array: central loop\ntime voltage error\n";
  for (int i = 0; i < 350; ++i) many += std::to_string(1 + i) + "e-5 1 0\n";
  struct Case {
    const char* name;
    std::string text;
    const char* line;
  } cases[] = {
      {"no soundings", "/loop_size: 40, 40\n", ", line 1:"},
      {"truncated", good.substr(0, good.find("time, voltage")), ", line 11:"},
      {"short keyword", "/soundings\n/loop_size: 40\n", ", line 2:"},
      {"huge corner count", "/soundings\n/no_tx_corners: 1000000000\n", ", line 2:"},
      {"350 times", many, ", line 304:"},
      {"time no number",
       "/soundings\n/loop_size: 10, 10\n/array: central loop\ntime voltage error\nx 1 0 1\n",
       ", line 5:"},
  };
  TEMData data;
  std::string msg;
  ASSERT_TRUE(ReadUsfFiles({Write(dir, "good.usf", good)}, data, msg, kUsfModelX));
  for (const Case& c : cases) {
    // The good file first: a bad second file loses nothing of the profile.
    std::string path = Write(dir, "bad.usf", c.text);
    EXPECT_FALSE(ReadUsfFiles({Write(dir, "first.usf", good), path}, data, msg, kUsfModelX))
        << c.name;
    EXPECT_NE(msg.find(path), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find(c.line), std::string::npos) << c.name << ": " << msg;
    EXPECT_EQ(data.TEMProfile.TEMStations.Length(), 2) << c.name;
    EXPECT_EQ(data.TEMProfile.ChannelList.Length(), 3) << c.name;
  }
}

}  // namespace
}  // namespace qv::tem
