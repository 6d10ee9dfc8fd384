// The USF sounding reader: several files into one TEM profile.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "methods/tem_files.h"
#include "methods/tem_text_lines.h"
#include "numeric/number_text.h"

namespace qv::tem {
namespace {

// Turns separators into blanks ahead of splitting. A zero character in the text is replaced as
// well, because strchr also finds the terminator of chars.
std::string Blanked(std::string s, const char* chars) {
  for (char& c : s)
    if (std::strchr(chars, c)) c = ' ';
  return s;
}

bool Given(double v) {
  return v != NoValue;
}

// Describes how to bring a voltage to microvolts per ampere and square metre. With perArea set the
// value must still be divided by the current, with perAmpere set by the coil size; with neither,
// the unit already has both divisions in it.
struct UsfUnit {
  const char* name;
  double factor;
  bool perArea;
  bool perAmpere;
};
constexpr UsfUnit kUsfUnits[] = {
    {"v/m2", 1e6, true, false},      {"v/am2", 1e6, false, false},   {"nv/m2", 0.001, true, false},
    {"nv/am2", 0.001, false, false}, {"uv/m2", 1, true, false},      {"uv/am2", 1, false, false},
    {"mv/m2", 1000, true, false},    {"mv/am2", 1000, false, false}, {"mv/a", 1000, false, true},
    {"uv/a", 1, false, true},        {"v/a", 1e6, false, true},      {"v/amp", 1e6, false, true},
    {"nv/a", 0.001, false, true},
};

}  // namespace

// Stores what one keyword line says in h, sw or corners and returns whether a key was recognized.
// A known key with too few numbers also returns true but sets error, so callers have to look at
// error as well. The text is matched in lower case.
bool ReadUsfKeywordLine(const std::string& text, arofdoubleM& h, UsfSwitches& sw,
                        arofcomplexM& corners, std::string& error) {
  const std::string line = Blanked(Lower(text), ":,()");
  const arofdoubleM a = SplitToDoubles(line, 0);
  bool matched = false;
  auto need = [&](int count, const char* key) {
    if (a.Length() >= count) return true;
    error = std::string("\"") + key + "\" needs " + std::to_string(count) + " number" +
            (count > 1 ? "s" : "");
    return false;
  };
  struct One {
    const char* key;
    int entry;
  };
  for (One k : {One{"azimuth", kUsfAzimuth}, One{"coil_size", kUsfCoilSize},
                One{"frequency", kUsfFrequency}, One{"points", kUsfPoints},
                One{"ramp_time", kUsfRampTime}, One{"current", kUsfCurrent}})
    if (Has(line, k.key)) {
      matched = true;
      if (!need(1, k.key)) return true;
      h[k.entry] = a[0];
    }
  // The second number goes to the entry after the first, so the Y entry of the loop and of the
  // coil must directly follow its X entry. Both loop_size and tx_electrode fill the loop entries.
  for (One k : {One{"loop_size", kUsfLoopX}, One{"tx_electrode", kUsfLoopX},
                One{"coil_location", kUsfCoilX}})
    if (Has(line, k.key)) {
      matched = true;
      if (!need(2, k.key)) return true;
      h[k.entry] = a[0];
      h[k.entry + 1] = a[1];
    }
  // "coil_location" contains "location" too and is handled above, so lines with "coil" are kept
  // out.
  if (Has(line, "location") && !Has(line, "coil")) {
    matched = true;
    if (!need(3, "location")) return true;
    h[kUsfLocationX] = a[0];
    h[kUsfLocationY] = a[1];
    h[kUsfLocationZ] = a[2];
  }
  if (Has(line, "voltage_units")) {
    matched = true;
    arofstrM w = SplitWords(line, 0);
    // Stays in force when the unit is not in the table: the value is then taken as volts per
    // ampere and square metre. The unit is the second word, so "voltage_units: nv/m2" gives the
    // factor 0.001 and a division by the current.
    h[kUsfVoltageFactor] = 1e6;
    sw = {};
    for (const UsfUnit& u : kUsfUnits)
      if (w.Length() > 1 && w[1] == u.name) {
        h[kUsfVoltageFactor] = u.factor;
        sw.PerArea = u.perArea;
        sw.PerAmpere = u.perAmpere;
      }
  }
  // Must be tested before "tx_corner", which is part of this key.
  if (Has(line, "no_tx_corner")) {
    matched = true;
    if (!need(1, "no_tx_corner")) return true;
    // Written as a negated range so that a NaN is refused too, before the number is used as a
    // length.
    if (!(a[0] >= 0 && a[0] <= kUsfMaxCorners)) {
      error = "the number of transmitter corners must be 0 to " + std::to_string(kUsfMaxCorners);
      return true;
    }
    corners.SetLength(static_cast<int>(std::lround(a[0])));
  } else if (Has(line, "tx_corner")) {
    matched = true;
    if (!need(3, "tx_corner")) return true;
    double n = std::nearbyint(a[0]);
    // Corners are numbered from 1. A number beyond the length set by no_tx_corner is ignored, so
    // that line has to come first.
    if (n >= 1 && n <= corners.Length()) corners[static_cast<int>(n) - 1] = MakeComplex(a[1], a[2]);
  }
  return matched;
}

namespace {

// Reads the soundings of one file into data; throws TdfError.
void ReadUsfFile(const std::string& path, TEMData& data, arofcomplexM& corners, int& arrayKind,
                 std::vector<PlanPoint>& mapPoints) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TdfError{path + ": the file cannot be opened"};
  LineReader reader(path, in);
  auto keyword = [&](const std::string& line, arofdoubleM& h, UsfSwitches& sw) {
    std::string error;
    bool matched = ReadUsfKeywordLine(line, h, sw, corners, error);
    if (!error.empty()) reader.Fail(error);
    return matched;
  };
  for (;;) {
    auto got = reader.TryNext();
    if (!got) reader.Fail("the file has no \"soundings\" line");
    if (Has(Lower(*got), "soundings")) break;
  }
  arStationData& stations = data.TEMProfile.TEMStations;
  for (;;) {
    // A new block for each sounding, so sizes, current or frequency of the one before are not
    // inherited.
    arofdoubleM block(kUsfHeaderSize, NoValue);
    UsfSwitches sw;
    std::string line;
    for (;;) {
      auto got = reader.TryNext();
      // The file may end here, between soundings; once an array line was read, an end before the
      // column header is an error.
      if (!got) return;
      line = Lower(*got);
      if (Has(line, "array") && (Has(line, "loop") || (Has(line, "grounded") && Has(line, "wire"))))
        break;
      if (Has(line, "/")) keyword(line, block, sw);
    }
    // Later matches override earlier ones, so a line with both "fixed" and "segmented" gives 4. A
    // line with none of these words keeps the kind of the sounding before.
    if (Has(line, "fixed")) arrayKind = 0;
    if (Has(line, "central")) arrayKind = 1;
    if (Has(line, "coincident")) arrayKind = 2;
    if (Has(line, "grounded") && Has(line, "wire")) arrayKind = 3;
    if (Has(line, "segmented")) arrayKind = 4;

    StationData st;
    timerecord wave;
    wave.WaveKind = kTrapezoidWave;
    // Stays at -1 when neither the header nor the data rows give a frequency.
    wave.OnTime = wave.OffTime = -1;
    wave.PulseCount = 1;
    for (;;) {
      line = Lower(reader.Next("the column header"));
      if (Has(line, "time") && Has(line, "voltage")) break;
      if (Has(line, "/")) keyword(line, block, sw);
      if (Has(line, "sounding_name")) {
        arofstrM w = SplitWords(line, 0);
        if (!w.IsEmpty()) st.StationName = w.back();
      }
    }
    arofstrM cols = SplitWords(Blanked(line, ","), 0);
    auto last = [&](const char* what) {
      // Gives the last column whose title contains the word, or -1 when there is none.
      int found = -1;
      for (int i = 0; i < cols.Length(); ++i)
        if (Has(cols[i], what)) found = i;
      return found;
    };
    const int maskCol = last("mask"), errorCol = last("error"), voltCol = last("volt"),
              timeCol = last("time"), widthCol = last("width");

    if (!Given(block[kUsfLoopX]) || !Given(block[kUsfLoopY]))
      reader.Fail("the sounding gives no loop size");
    const double sx = block[kUsfLoopX], sy = block[kUsfLoopY];
    multireceiver& cfg = st.Configuration;
    cfg.SourceKind = cfg.SourceCode = kLoopSource;
    cfg.SourceVertices = Rectangle(0, 0, sx, sy);
    // Later soundings may go on changing the shared corner list, so the station gets a copy of its
    // own.
    if (arrayKind == 4) cfg.SourceVertices = corners.Clone();
    cfg.Items = ABCDMNOParray(1);
    ABCDMNOPrecords& item = cfg.Items[0];
    item.DbDt = true;
    if (arrayKind == 2) {
      // The kernel's receiver loop has four corners.
      item.ReceiverKind = kReceiverLoop;
      item.ReceiverPoints = Rectangle(0, 0, sx, sy);
      item.ReceiverPoints.SetLength(4);
    } else if (arrayKind != 3) {
      item.ReceiverKind = kVerticalMagneticReceiver;
      complex at = MakeComplex(0, 0);
      // For the central kind a given coil position is ignored and the receiver stays at the centre
      // of the loop.
      if ((arrayKind == 0 || arrayKind == 4) && Given(block[kUsfCoilX]) && Given(block[kUsfCoilY]))
        at = MakeComplex(block[kUsfCoilX], block[kUsfCoilY]);
      item.ReceiverPoints = {at, at};
    }
    for (int k = 0; k < 2; ++k) {
      // The number of channels is known after the last file has been read, so the rows start at
      // the largest size and are cut in ReadUsfFiles.
      st.ObservedValues[k] = ararofdoubleM{arofdoubleM(kUsfTimeSlots, NoValue)};
      st.CalculatedValues[k] = ararofdoubleM{arofdoubleM(kUsfTimeSlots, k == 0 ? NoValue : 0.0)};
      st.DataWeights[k] = ararofdoubleM{arofdoubleM(kUsfTimeSlots, 1.0)};
    }
    if (Given(block[kUsfRampTime])) wave.RampOff = block[kUsfRampTime];
    // A quarter of the period: 25 Hz gives 0.01 s.
    if (Given(block[kUsfFrequency])) wave.OnTime = wave.OffTime = 1 / (4 * block[kUsfFrequency]);
    // Without coordinates the stations are placed at 0, 1, 2 and so on, by the number already
    // read.
    st.Position = Given(block[kUsfLocationX]) ? block[kUsfLocationX] : stations.Length();
    st.Elevation = Given(block[kUsfLocationZ]) ? block[kUsfLocationZ] : 0;
    if (Given(block[kUsfLocationX]) && Given(block[kUsfLocationY])) {
      st.Easting = block[kUsfLocationX];
      st.Northing = block[kUsfLocationY];
      mapPoints.push_back({st.Easting, st.Northing});
    }

    arofdoubleM point(kUsfHeaderSize, NoValue);
    int points = 0;
    const double wanted = block[kUsfPoints];
    // Without a point count the rows run up to the next array line or the end of the file. Rows
    // that are masked out or dropped below count as well, because the count is that of the rows in
    // the file.
    while (!Given(wanted) || points < wanted) {
      auto got = reader.TryNext();
      if (!got) break;
      line = Lower(*got);
      if (Has(line, "array")) {
        // The outer loop needs this line again to open the next sounding.
        reader.PutBack(*got);
        break;
      }
      // Keywords between data rows go to point, not block, and hold for the rows that follow.
      if (keyword(line, point, sw)) continue;
      std::string blanked = Blanked(line, ",");
      if (SplitToDoubles(blanked, 0).Length() < 3) continue;
      ++points;
      arofstrM w = SplitWords(blanked, 0);
      auto value = [&](int col) {
        return col >= 0 && col < w.Length() ? StrToValue(w[col]) : NoValue;
      };
      if (maskCol >= 0 && value(maskCol) == 0) continue;
      bool agrees = true;
      // Rows taken with another geometry than the header's do not belong to this station. A value
      // that the header lacks counts as different too.
      for (int e : {kUsfAzimuth, kUsfLoopX, kUsfLoopY, kUsfCoilSize, kUsfCoilX, kUsfCoilY})
        if (Given(point[e]) && point[e] != block[e]) agrees = false;
      if (!agrees) continue;
      const double t = value(timeCol);
      if (t == NoValue) reader.Fail("the time of the data line is no number");
      // The settings between the rows are used when they include a frequency; gaps are then filled
      // from the header. Otherwise the header alone applies.
      arofdoubleM use = Given(point[kUsfFrequency]) ? point : block;
      for (int e : {kUsfCoilSize, kUsfVoltageFactor, kUsfRampTime, kUsfCurrent})
        if (!Given(use[e])) use[e] = block[e];
      const double ramp = Given(use[kUsfRampTime]) ? use[kUsfRampTime] : 0;
      const double freq = use[kUsfFrequency];
      if (Given(freq)) {
        // A changed frequency opens a new waveform. The comparison is with the latest one, so
        // returning to an earlier frequency adds another.
        if (item.Waveforms.IsEmpty() || std::fabs(1 / (4 * freq) - wave.OnTime) > 1e-10) {
          wave.OnTime = wave.OffTime = 1 / (4 * freq);
          wave.RampOff = ramp;
          item.Waveforms.Append(wave);
        }
      } else if (item.Waveforms.IsEmpty()) {
        item.Waveforms.Append(wave);
      }
      const int sweep = item.Waveforms.Length();
      // The channel list is shared by all stations, and the sweep number is passed along with the
      // time; the returned index is the slot in this station's rows.
      const int f = FindOrAddTime(data.TEMProfile, 0.0001, sweep, t);
      if (f >= kUsfTimeSlots)
        reader.Fail("more than " + std::to_string(kUsfTimeSlots) + " distinct times");
      TEMGate g;
      g.Time = t;
      g.Key = sweep;
      g.WaveformIndex = sweep - 1;
      g.Width = widthCol >= 0 && Given(value(widthCol)) ? value(widthCol) : 0;
      item.Gates.Append(g);
      // The error is in percent: 5 gives the weight 0.95, and 100 or more gives 0.
      if (errorCol >= 0 && Given(value(errorCol)))
        st.DataWeights[1][0][f] = std::max(1 - value(errorCol) / 100, 0.0);
      double v = value(voltCol);
      // The gate and its weight are kept, while the observed value stays NoValue.
      if (v == NoValue) continue;
      if (Given(use[kUsfVoltageFactor])) v *= use[kUsfVoltageFactor];
      // For example, 2 mv/m2 at 4 A becomes 2 * 1000 / 4 = 500.
      if (sw.PerArea && !sw.PerAmpere && Given(use[kUsfCurrent]) && use[kUsfCurrent] != 0)
        v /= use[kUsfCurrent];
      if (sw.PerAmpere && arrayKind != 2 && Given(use[kUsfCoilSize]) && use[kUsfCoilSize] != 0)
        v /= use[kUsfCoilSize];
      st.ObservedValues[1][0][f] = v;
    }
    stations.Append(st);
  }
}

}  // namespace

bool ReadUsfFiles(const arofstrM& paths, TEMData& data, std::string& message,
                  const arofdoubleM& modelX, const TEMPositionsEditor& editor,
                  const TEMProjection& project) {
  // Everything is read into a separate object, so an error in any file leaves the caller's data as
  // it was.
  TEMData fresh;
  fresh.RowCounts = data.RowCounts;
  fresh.CheckSweeps = true;
  arofcomplexM corners;
  int arrayKind = 0;
  std::vector<PlanPoint> mapPoints;
  try {
    for (const std::string& path : paths) ReadUsfFile(path, fresh, corners, arrayKind, mapPoints);
  } catch (const TdfError& e) {
    message = e.text;
    return false;
  }
  arStationData& stations = fresh.TEMProfile.TEMStations;
  // Also covers an empty list of paths, so paths[0] can be used further down.
  if (stations.IsEmpty()) {
    message = (paths.IsEmpty() ? std::string("no file") : paths[0]) + ": no sounding was read";
    return false;
  }
  const int nt = fresh.TEMProfile.ChannelList.Length();
  // Cuts the rows from kUsfTimeSlots to the channels found in all files together, so each station
  // ends up with rows of the same length.
  for (StationData& st : stations)
    for (int k = 0; k < 2; ++k)
      for (auto* m : {&st.ObservedValues[k], &st.CalculatedValues[k], &st.DataWeights[k]})
        for (arofdoubleM& row : *m) row.SetLength(nt);
  fresh.TEMTimeDomain = true;
  // Names the origin in one phrase: three files give the first path followed by "and 2 more".
  const std::string source =
      paths.Length() == 1 ? paths[0]
                          : paths[0] + " and " + std::to_string(paths.Length() - 1) + " more";
  return TakeReadStations(fresh, mapPoints, project, modelX, editor, source, data, message);
}

}  // namespace qv::tem
