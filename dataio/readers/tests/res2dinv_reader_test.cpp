#include "dataio/readers/res2dinv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/readers/res2dinv_keyword.h"
#include "dataio/readers/tests/reader_test_support.h"
#include "dataio/text_filters.h"
#include "numeric/utm.h"

namespace qv {
namespace {

using platform::Answer;
using Strings = std::vector<std::string>;
using testing::ExpectNumbers;
using testing::TokensOfLine;

class Res2dInvReaderTest : public testing::ReaderTest {
 protected:
  Res2dInvConversion Convert(const std::vector<std::string>& paths) {
    ReaderLog log(paths.front());
    Res2dInvConversion c = ConvertRes2dInvFiles(host_, paths, paths.front(), log);
    log_ = log.MessageText();
    return c;
  }
  Res2dInvConversion Convert(const std::string& name, const std::string& text) {
    return Convert(std::vector<std::string>{Write(name, text)});
  }
  int Read(const std::vector<std::string>& paths) {
    Select(paths, 4);
    return ReadRes2dInvFile(session_, paths.front());
  }
  int Read(const std::string& name, const std::string& text) {
    return Read(std::vector<std::string>{Write(name, text)});
  }
  std::string log_;
};

// A standard-array file: title, spacing, type, count, x location, no IP, the data lines
// and the four closing zeros.
std::string StandardFile(int type, int xLocation, const Strings& data, int count = -1) {
  std::string text = "Survey line 1\n1.0\n" + std::to_string(type) + "\n" +
                     std::to_string(count < 0 ? static_cast<int>(data.size()) : count) + "\n" +
                     std::to_string(xLocation) + "\n0\n";
  for (const std::string& line : data) text += line + "\n";
  return text + "0\n0\n0\n0\n";
}

TEST(Res2dInvArraysTest, PositionsOfTheStandardArrays) {
  using res2dinv::StandardArrayPositions;
  constexpr double X = NoValue;
  struct Case {
    int type;
    bool centred;
    double x, a, n;
    std::array<double, 4> c1c2p1p2;
  };
  const Case cases[] = {
      {1, true, 10, 2, 0, {7, 13, 9, 11}},  // Wenner about its centre
      {1, false, 10, 2, 0, {10, 16, 12, 14}},
      {2, false, 10, 2, 0, {10, X, 12, X}},
      {3, false, 0, 1, 2, {0, 1, 3, 4}},
      {3, true, 10, 1, 2, {8, 9, 11, 12}},
      {4, false, 0, 1, 0, {0, 1, 2, 3}},
      {5, false, 0, 1, 0, {0, 2, 1, 3}},
      {6, false, 0, 1, 2, {0, X, 2, 3}},
      {6, false, 0, 1, -2, {3, X, 1, 0}},  // mirrored: P2 first, C1 last
      {6, true, 10, 2, -2, {13, X, 9, 7}},
      {10, true, 10, 2, 1, {8, X, 10, 12}},
      {7, false, 0, 1, 2, {0, 5, 2, 3}},
      {7, true, 10, 2, 1, {7, 13, 9, 11}},
      {8, false, 0, 2, 0, {0, 0, 2, 2}},
  };
  for (const Case& c : cases) {
    const auto p = StandardArrayPositions(c.type, c.centred, c.x, c.a, c.n);
    for (int e = 0; e < 4; ++e)
      EXPECT_DOUBLE_EQ(p[e], c.c1c2p1p2[e]) << "type " << c.type << " electrode " << e;
  }
  // Whatever the type, x about the centre places the same array with its middle at x.
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10})
    for (double n : {1.0, 3.0, -2.0}) {
      if (n < 0 && type != 6 && type != 10) continue;
      const auto first = StandardArrayPositions(type, false, 4, 1.5, n);
      const auto centred = StandardArrayPositions(type, true, 4, 1.5, n);
      double lo = 1e30, hi = -1e30;
      for (double x : first)
        if (x != X) lo = std::min(lo, x), hi = std::max(hi, x);
      for (int e = 0; e < 4; ++e) {
        if (first[e] == X) {
          EXPECT_EQ(centred[e], X);
          continue;
        }
        EXPECT_NEAR(centred[e], first[e] - (lo + hi) / 2 + 4, 1e-12) << type << " " << n;
      }
    }
  EXPECT_EQ(StandardArrayPositions(9, false, 0, 1, 1)[0], X);
}

// Wenner about the centre, x = 10 and a = 2; a value of 0 is no reading and an empty
// line among the data is not counted.
TEST_F(Res2dInvReaderTest, WennerLinesGiveTheirElectrodes) {
  const std::string centred = StandardFile(1, 1, {"10,2,100", "12 2 110", "", "14 2 0"}, 3);
  const Res2dInvConversion c = Convert("w.dat", centred);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "p1", "c2", "p2", "ro_a"}));
  ExpectNumbers(c.text, 1, {7, 9, 13, 11, 100});
  ExpectNumbers(c.text, 2, {9, 11, 15, 13, 110});
  EXPECT_EQ(SplitTextLines(c.text).size(), 3u);
  EXPECT_NE(log_.find("line 10: the value is 0"), std::string::npos) << log_;

  const Res2dInvConversion first = Convert("f.dat", StandardFile(1, 0, {"10 2 100"}));
  ExpectNumbers(first.text, 1, {10, 12, 16, 14, 100});

  ASSERT_EQ(Read("w.dat", centred), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  const arofdoubleM& r = raw_.RawDataTable[0];
  EXPECT_EQ(r[rawcol::C1], 7);
  EXPECT_EQ(r[rawcol::P1], 9);
  EXPECT_EQ(r[rawcol::P2], 11);
  EXPECT_EQ(r[rawcol::C2], 13);
  EXPECT_EQ(r[rawcol::ApparentResistivity], 100);
  EXPECT_TRUE(raw_.FreshRes2dInvData);
  EXPECT_EQ(raw_.DataFileName, PathOf("w.dat"));
}

// Pole-dipole with a remote C2 given after the array type; a negative n mirrors the
// array. The equatorial dipole-dipole and the offset pole-dipole write the distance of
// their second line as the y of C1 (and P1).
TEST_F(Res2dInvReaderTest, RemoteElectrodesAndSecondLines) {
  const std::string pd =
      "pole-dipole\n1\n6\nRemote C2 electrode\n-500 0\n2\n0\n0\n0 1 1 100\n0 1 -2 90\n0\n0\n";
  const Res2dInvConversion c = Convert("pd.dat", pd);
  // Beside each apparent resistivity its resistance by the factor of the remote's place.
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "p1", "*c2x", "c2y", "p2", "ro_a", "res"}));
  const double twoPi = 2 * std::numbers::pi;
  ExpectNumbers(c.text, 1,
                {0, 1, -500, 0, 2, 100, 100 * (1 - 0.5 - 1.0 / 501 + 1.0 / 502) / twoPi});
  ExpectNumbers(c.text, 2,
                {3, 1, -500, 0, 0, 90, 90 * (0.5 - 1.0 / 3 - 1.0 / 501 + 1.0 / 500) / twoPi});

  ASSERT_EQ(Read("pd.dat", pd), readresult::Data);
  EXPECT_TRUE(raw_.RemoteElectrodes[kC2]);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[1][rawcol::C2], -500 - RemoteShift);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::C1], 3);

  const Res2dInvConversion eq = Convert("eq.dat", "equatorial\n1\n8\n5\n1\n0\n0\n0 2 50\n0\n0\n");
  EXPECT_EQ(TokensOfLine(eq.text, 0), (Strings{"c1", "c1y", "p1", "p1y", "c2", "p2", "ro_a"}));
  ExpectNumbers(eq.text, 1, {0, 5, 2, 5, 0, 2, 50});
  EXPECT_EQ(c.electrodeLayout, -1);
  EXPECT_EQ(eq.electrodeLayout, 2);

  const Res2dInvConversion offset =
      Convert("off.dat", "offset\n1\n10\n3\n1\n0\n0\n0 1 2 50\n0\n0\n");
  EXPECT_EQ(TokensOfLine(offset.text, 0), (Strings{"c1", "c1y", "p1", "c2", "p2", "ro_a"}));
  ExpectNumbers(offset.text, 1, {0, 3, 2, 3, 50});
  EXPECT_EQ(TokensOfLine(offset.text, 1).at(3), "*");
}

// A dipole-dipole file with IP: the parameter line's count of seven numbers switches to
// windows (count, delay, widths, pulse).
TEST_F(Res2dInvReaderTest, SevenNumbersOnTheParameterLineGiveWindows) {
  const std::string text =
      "IP windows\n1\n3\n2\n0\n1\nChargeability\nmV/V\n4,0.1,0.1,0.2,0.4,0.8,2.0\n"
      "0 1 1 50 10 20 30 40\n1 1 1 60\n11 21 31 41\n0\n0\n0\n0\n";
  const Res2dInvConversion c = Convert("ip.dat", text);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0).at(0), "#chan_time");
  ExpectNumbers(c.text, 0, {0.15, 0.3, 0.6, 1.2});
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1", "p1", "c2", "p2", "ro_a", "ipi1", "ipi2", "ipi3", "ipi4"}));
  ExpectNumbers(c.text, 2, {0, 2, 1, 3, 50, 1, 2, 3, 4});
  ExpectNumbers(c.text, 3, {1, 3, 2, 4, 60, 1.1, 2.1, 3.1, 4.1});  // IP on its own line
  EXPECT_DOUBLE_EQ(c.pulseTime, 2.0);

  // A reading left out takes its IP line with it.
  std::string offLine = text;
  offLine.replace(offLine.find("1 1 1 60"), 8, "1e99 1 1 60");
  const Res2dInvConversion left = Convert("off.dat", offLine);
  EXPECT_EQ(SplitTextLines(left.text).size(), 3u) << left.text;
  EXPECT_NE(log_.find("line 11: an electrode lies off the line"), std::string::npos) << log_;
  EXPECT_EQ(log_.find("line 12"), std::string::npos) << log_;

  ASSERT_EQ(Read("ip.dat", text), readresult::Data);
  EXPECT_DOUBLE_EQ(host_.pulseTime, 2.0);
  EXPECT_TRUE(raw_.HasIP);
  ASSERT_EQ(raw_.ChannelList.Length(), 5);  // the integral chargeability, then 4 windows
  EXPECT_DOUBLE_EQ(raw_.ChannelList[1].Time, 0.15);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[0][rawcol::FirstChannel + 4], 4.0);
}

// One IP value per reading in each kind the reader knows, converted to the program's
// chargeability.
TEST_F(Res2dInvReaderTest, IpKindsAndUnits) {
  struct Case {
    const char* kind;
    const char* unit;
    double expected;  // of an IP value of 12 with an apparent resistivity of 50
  };
  const double phase = 100 * std::tan(12 / 1000.0);
  const double metal = 12 * 50 / (2 * std::numbers::pi * 1e5);
  const Case cases[] = {
      {"Chargeability", "mV/V", 1.2},   {"Chargeability", "msec", 1.2},
      {"Chargeability", "%", 12},       {"Phase angle", "mrad", phase},
      {"Metal factor", "-", metal},     {"Percent frequency effect", "%", 12},
      {"Something else", "-", NoValue},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    const std::string text = std::string("ip\n1\n1\n1\n0\n1\n") + k.kind + "\n" + k.unit +
                             "\n0.12,0.13\n0 1 50 12\n0\n0\n";
    const Res2dInvConversion c = Convert("k.dat", text);
    const Strings header = TokensOfLine(c.text, 0);
    if (k.expected == NoValue) {
      EXPECT_EQ(header, (Strings{"c1", "p1", "c2", "p2", "ro_a"}));
      EXPECT_NE(log_.find("is not known"), std::string::npos) << log_;
      continue;
    }
    EXPECT_EQ(header.back(), "eta_a");
    EXPECT_NEAR(testing::NumbersOfLine(c.text, 1).back(), k.expected, 1e-12);
  }
}

// Two points of a global-coordinate table in degrees place the line on the map, after
// the question (in batch mode without it).
TEST_F(Res2dInvReaderTest, GlobalCoordinatesInDegrees) {
  const std::string text = StandardFile(1, 1, {"10 2 100"}) +
                           "Global Coordinates present\nNumber of coordinate points\n2\n"
                           "Local Longitude Latitude\n0 9.0 45.0\n100 9.001 45.0\n";
  const UtmPosition a = LatLonToUTM(9.0, 45.0);
  const UtmPosition b = LatLonToUTM(9.001, 45.0);
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    messages_.Reset();
    host_.scriptRunMode = mode;
    host_.utmZone = 0;
    ASSERT_EQ(Read("g.dat", text), readresult::Data);
    EXPECT_EQ(messages_.Count("Would you like recalculate to UTM?"), mode == 2 ? 0 : 1);
    ASSERT_EQ(raw_.GeoCoords.Length(), 2);
    EXPECT_NEAR(raw_.GeoCoords[0].re, a.easting, 0.005);
    EXPECT_NEAR(raw_.GeoCoords[0].im, a.northing, 0.005);
    EXPECT_NEAR(raw_.GeoCoords[1].re, b.easting, 0.005);
    EXPECT_EQ(host_.utmZone, 32);
    EXPECT_EQ(raw_.ElectrodeLayoutMode, 1);
    EXPECT_EQ(raw_.RawDataTable[0][rawcol::C1], 7);  // positions stay along the line
  }
}

// Three points in metres, and the user wants them for the calculation: every electrode
// gets its map coordinates, interpolated along the table.
TEST_F(Res2dInvReaderTest, GlobalCoordinatesForTheElectrodes) {
  const std::string text = StandardFile(1, 1, {"10 2 100"}) +
                           "Global coordinates\n0 1000 2000\n10 1010 2000\n20 1010 2010\n";
  messages_.AnswerNext(Answer::Yes);
  const Res2dInvConversion c = Convert("m.dat", text);
  EXPECT_EQ(messages_.Count("Would you like use global coordinates for calculations?"), 1);
  EXPECT_EQ(messages_.Count("Would you like recalculate to UTM?"), 0);
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1x", "c1y", "c2x", "c2y", "p1x", "p1y", "p2x", "p2y", "ro_a"}));
  // C1 at 7, C2 at 13, P1 at 9, P2 at 11.
  ExpectNumbers(c.text, 1, {1007, 2000, 1010, 2003, 1009, 2000, 1010, 2001, 100});

  messages_.AnswerNext(Answer::No);
  const Res2dInvConversion geo = Convert("n.dat", text);
  EXPECT_EQ(TokensOfLine(geo.text, 1).at(0), "geocoord");
  ExpectNumbers(geo.text, 2, {7, 9, 13, 11, 100});
}

// Two files chosen together: one converted file with two header lines, the second
// without value names, and one position shift asked per file.
TEST_F(Res2dInvReaderTest, TwoFilesAreJoinedWithTheirShifts) {
  const std::string a = Write("a.dat", StandardFile(1, 0, {"0 1 100", "1 1 110"}));
  const std::string b = Write("b.dat", StandardFile(3, 0, {"0 1 1 50"}));
  messages_.InputNext("0");
  messages_.InputNext("100");
  const Res2dInvConversion c = Convert({a, b});
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(messages_.Count("First electrode position shift"), 2);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "p1", "c2", "p2", "ro_a"}));
  EXPECT_EQ(TokensOfLine(c.text, 3), (Strings{"c1", "p1", "c2", "p2"}));
  ExpectNumbers(c.text, 4, {100, 102, 101, 103, 50});

  messages_.InputNext("0");
  messages_.InputNext("100");
  ASSERT_EQ(Read({a, b}), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_EQ(raw_.RawDataTable[2][rawcol::C1], 100);

  // Files whose electrodes need other columns cannot share one header line.
  const std::string eq = Write("e.dat", "eq\n1\n8\n5\n1\n0\n0\n0 2 50\n");
  const std::string refused = Write("r.dat", StandardFile(9, 0, {"0 1 1"}));
  for (const std::string& second : {eq, refused}) {
    messages_.Reset();
    dialog_ = OpenFileList();
    const RawImport before = CloneRawImport(raw_);
    EXPECT_EQ(Read({a, second}), readresult::Failed);
    EXPECT_EQ(dialog_.files, (Strings{a, second}));
    EXPECT_EQ(raw_.RawDataTable.Length(), before.RawDataTable.Length());
    EXPECT_NE(Shown().find(NameWithoutFolder(second)), std::string::npos) << Shown();
  }
}

// A separate topography list of distances along the ground (kind 2) whose point 1 is
// the first electrode's, and the underwater survey of electrodes on the bottom.
TEST_F(Res2dInvReaderTest, TopographyAndWater) {
  const std::string data = "Survey\n1\n1\n1\n0\n0\n10 2 100\n";
  const std::string listed = data +
                             "Topography in separate list\n2\n3\n0 100\n10 101\n20 99\n1\n"
                             "0\n0\n0\n";
  const Res2dInvConversion c = Convert("t.dat", listed);
  const Strings lines = SplitTextLines(c.text);
  ASSERT_EQ(lines.size(), 6u) << c.text;
  // The list moves by the first electrode's distance, 10, into the electrodes' frame.
  EXPECT_EQ(lines[2], "topo^");
  ExpectNumbers(c.text, 3, {10, 100});
  ExpectNumbers(c.text, 5, {30, 99});
  ASSERT_EQ(Read("t.dat", listed), readresult::Data);
  EXPECT_TRUE(raw_.TopoSlopeDistances);
  EXPECT_EQ(raw_.TopoReferencePoint.x, NoValue);
  EXPECT_EQ(raw_.TopoPoints.Length(), 3);

  const std::string bottom = data +
                             "0\n3\nWater resistivity\n20\nWater level\n105\n2\n"
                             "0 100\n30 100\n0\n";
  ASSERT_EQ(Read("b.dat", bottom), readresult::Data);
  EXPECT_EQ(raw_.WaterLevel, 105);
  EXPECT_EQ(raw_.WaterResistivity, 20);
  EXPECT_EQ(raw_.WaterSublayers, 5);
  EXPECT_TRUE(raw_.ElectrodesOnWaterBottom);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::FirstZ + kC1], -5);  // 100 under a surface at 105

  // A water layer without topography lies flat under the line, the surface at 0.
  const std::string layer = data + "0\n1\nNumber of water layers\n1\nthickness\n20 0 0 4 0\n";
  const Res2dInvConversion flat = Convert("l.dat", layer);
  EXPECT_EQ(TokensOfLine(flat.text, 2), (Strings{"topow", "0", "20", "5"}));
  ExpectNumbers(flat.text, 3, {10, -4});
  ExpectNumbers(flat.text, 4, {16, -4});

  // A level below the whole topography is asked for again.
  const std::string dry = data +
                          "Topography in separate list\n1\n2\n0 100\n20 100\n0\n0\n"
                          "1\n20 0 0 50 0\n";
  messages_.InputNext("102");
  ASSERT_EQ(Read("d.dat", dry), readresult::Data);
  EXPECT_EQ(messages_.Count("Enter correct water elevation"), 1);
  EXPECT_EQ(raw_.WaterLevel, 102);
}

// Error estimates (absolute or in percent) become weights; time sections follow the
// value, and a line that ends early leaves its last ones empty.
TEST_F(Res2dInvReaderTest, ErrorEstimatesAndTimeSections) {
  for (int kind : {0, 1}) {
    const Res2dInvConversion c =
        Convert("e.dat", StandardFile(1, 0, {"0 1 100 5"}) + "Error estimate\n" +
                             std::to_string(kind) + "\n");
    EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "p1", "c2", "p2", "ro_a", "weight"}));
    ExpectNumbers(c.text, 1, {0, 1, 3, 2, 100, ErrorWeight(kind == 0, 5, 100)});
  }
  const std::string sections =
      StandardFile(1, 0, {"0 1 100 110 120", "1 1 100 110"}) + "Number of time sections\n3\n";
  const Res2dInvConversion c = Convert("t.dat", sections);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "p1", "c2", "p2", "ro_a1", "ro_a2", "ro_a3"}));
  ExpectNumbers(c.text, 1, {0, 1, 3, 2, 100, 110, 120});
  EXPECT_EQ(TokensOfLine(c.text, 2).back(), "*");
  EXPECT_NE(log_.find("line 8: the line ends before all its values"), std::string::npos) << log_;
  ASSERT_EQ(Read("t.dat", sections), readresult::Data);
  ASSERT_EQ(raw_.ChannelList.Length(), 3);
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::FirstChannel + 2], 120);
}

// The blocks of fixed regions are passed over by their line counts: their numbers are
// not taken for the underwater flag.
TEST_F(Res2dInvReaderTest, FixedRegionsArePassedOver) {
  const std::string text =
      "Survey\n1\n1\n1\n0\n0\n10 2 100\n"
      "Topography in separate list\n1\n2\n0 100\n20 100\n0\n"
      "1\nFixed region\n2\n3\n5\n100\n0\n";
  ASSERT_EQ(Read("r.dat", text), readresult::Data);
  EXPECT_EQ(raw_.WaterLevel, NoValue);
  EXPECT_EQ(raw_.TopoPoints.Length(), 2);
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();
}

// A general array (type 11) whose electrodes carry elevations: they give the topography.
TEST_F(Res2dInvReaderTest, GeneralArrayElevationsGiveTheTopography) {
  const std::string text =
      "General\n1\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n1\n2\n0\n0\n"
      "4 0 100 3 99 1 100.5 2 100.2 0.25\n3 0 100 1 100.5 2 100.2 0.5\n0\n0\n";
  const Res2dInvConversion c = Convert("g.dat", text);
  ASSERT_TRUE(c.converted) << log_;
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "p1", "c2", "p2", "res"}));
  ExpectNumbers(c.text, 1, {0, 1, 3, 2, 0.25});
  EXPECT_EQ(TokensOfLine(c.text, 2), (Strings{"0", "1", "*", "2", "0.5"}));
  EXPECT_EQ(TokensOfLine(c.text, 3), (Strings{"topo^"}));
  ExpectNumbers(c.text, 4, {0, 100});
  ExpectNumbers(c.text, 5, {3, 99});
}

// "Type of geometric factor" says from which distances the apparent resistivities were
// computed: from horizontal ones (0) the resistances go back with the flat-ground
// factor ("%" on the topography line), from straight ones (1) with the true factor.
TEST_F(Res2dInvReaderTest, TheTypeOfGeometricFactorDecidesHowResistancesComeBack) {
  auto file = [](const std::string& factorLines) {
    return "General\n1\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n" +
           factorLines +
           "2\n0\n0\n4 0 100 3 99 1 100.5 2 100.2 25\n3 0 100 1 100.5 2 100.2 50\n0\n0\n";
  };
  struct Case {
    const char* lines;
    bool flat;
  };
  for (const Case& c :
       {Case{"Type of geometric factor (0=Horizontal distance,1=Linear distance)\n0\n", true},
        Case{"Type of geometric factor (0=Horizontal distance,1=Linear distance)\n1\n", false},
        Case{"", false}}) {
    SCOPED_TRACE(c.lines);
    const Res2dInvConversion converted = Convert("k.dat", file(c.lines));
    ASSERT_TRUE(converted.converted) << log_;
    EXPECT_EQ(TokensOfLine(converted.text, 3), (Strings{c.flat ? "topo^%" : "topo^"}));
    ClearForLoad(raw_);  // as the open command starts every file
    ASSERT_EQ(Read("k.dat", file(c.lines)), readresult::Data) << Shown();
    EXPECT_EQ(raw_.FlatApparentResistivity, c.flat);
  }
}

// With remote electrodes off the line and time sections, every section's resistance is
// taken by the file's factor, not only the first.
TEST_F(Res2dInvReaderTest, EverySectionOfARemoteReadingGetsItsResistance) {
  const std::string text =
      "Pole-dipole, remote C2\n1\n6\nRemote electrodes included\nRemote C2 electrode "
      "location\n-100, 80, 0\nExact Geometric factor used\n2\n0\n0\n0 1 1 10 20\n"
      "0 1 2 10 30\n0\n0\n0\nNumber of time sections\n2\n";
  auto k = [](double n) {
    const double c2m = std::hypot(100 + n, 80), c2n = std::hypot(101 + n, 80);
    return 2 * std::numbers::pi / (1 / n - 1 / (n + 1) - (1 / c2m - 1 / c2n));
  };
  ASSERT_EQ(Read("s.dat", text), readresult::Data) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  ASSERT_EQ(raw_.ChannelList.Length(), 2);
  for (int r = 0; r < 2; ++r) {
    const double second = r == 0 ? 20 : 30;
    EXPECT_NEAR(raw_.RawDataTable[r][rawcol::FirstChannel], 10 / k(r + 1), 1e-12);
    EXPECT_NEAR(raw_.RawDataTable[r][rawcol::FirstChannel + 1], second / k(r + 1), 1e-12);
    EXPECT_NEAR(raw_.RawDataTable[r][rawcol::Resistance], 10 / k(r + 1), 1e-12);
  }
}

// The general-array layout that the save path writes (type 11 with the sub-type of four
// electrodes, chargeabilities in mV/V after "0.0,1.0", the topography in a separate list
// and five closing zeros) reads back with its electrodes, values and topography.
TEST_F(Res2dInvReaderTest, TheSavedGeneralArrayLayoutReadsBack) {
  const std::string text =
      "Imported from Quarvelin\n5\n11\n15\n"
      "Type of measurement (0=app. resistivity,1=resistance)\n0\n2\n1\n1\n"
      "Chargeability\nmV/V\n0.0,1.0\n"
      "4 0.00 0.0  5.00 0.0  10.00 0.0  15.00 0.0  120.50 35.00\n"
      "4 5.00 0.0  10.00 0.0  15.00 0.0  20.00 0.0  98.25 0\n"
      "Topography in separate list\n1\n3\n0.000 100.000\n10.000 101.500\n20.000 99.000\n"
      "0\n0\n0\n0\n0\n";
  ASSERT_EQ(Read("s.dat", text), readresult::Data) << Shown();
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  const arofdoubleM& r = raw_.RawDataTable[0];
  EXPECT_EQ(r[rawcol::C1], 0);
  EXPECT_EQ(r[rawcol::C2], 5);
  EXPECT_EQ(r[rawcol::P1], 10);
  EXPECT_EQ(r[rawcol::P2], 15);
  EXPECT_EQ(r[rawcol::ApparentResistivity], 120.5);
  EXPECT_DOUBLE_EQ(r[rawcol::Chargeability], 3.5);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::Chargeability], 0);
  EXPECT_TRUE(raw_.HasIP);
  EXPECT_FALSE(raw_.TopoSlopeDistances);
  ASSERT_EQ(raw_.TopoPoints.Length(), 3);
  EXPECT_EQ(raw_.TopoPoints[1].im, 101.5);

  // Readings of mixed electrode counts are saved without the subtype line.
  std::string mixed = text;
  mixed.erase(mixed.find("15\n"), 3);
  mixed.replace(mixed.find("4 5.00 0.0  10.00 0.0 "), 22, "3 5.00 0.0 ");
  ASSERT_EQ(Read("m.dat", mixed), readresult::Data) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::C1], 5);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::P2], 20);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[0][rawcol::Chargeability], 3.5);
}

// An inversion file whose model the host reads gives data with a model.
TEST_F(Res2dInvReaderTest, AnInversionFileBringsItsModel) {
  struct ModelHost : testing::ReaderHost {
    std::string asked;
    bool readres2dmod(const std::string& fileName, RawImport&) override {
      asked = fileName;
      return true;
    }
  } host;
  ImportSession session{raw_, dialog_, host};
  const std::string inv = Write("r.inv", StandardFile(1, 0, {"0 1 100"}));
  Select({inv}, 4);
  EXPECT_EQ(ReadRes2dInvFile(session, inv), readresult::DataAndModel);
  EXPECT_EQ(host.asked, inv);
  const std::string dat = Write("r.dat", StandardFile(1, 0, {"0 1 100"}));
  Select({dat}, 4);
  EXPECT_EQ(ReadRes2dInvFile(session, dat), readresult::Data);
}

TEST_F(Res2dInvReaderTest, DamagedFilesAreRefusedOrReadWithTheirLinesNamed) {
  const std::string good = StandardFile(1, 0, {"0 1 100", "1 1 110", "2 1 120"});
  std::string textInValue = good;
  textInValue.replace(textInValue.find("110"), 3, "1l0");
  std::string textInType = good;
  textInType.replace(textInType.find("\n1\n3\n"), 5, "\nl\n3\n");
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;  // a part of the message shown; empty for none
  };
  const Case cases[] = {
      {"truncated after the header", good.substr(0, good.find("\n0\n0 1") + 1), -1, 0,
       "the file ends after line 5, where the IP flag belongs"},
      {"count larger than the rows", StandardFile(1, 0, {"0 1 100", "1 1 110"}, 9), 0, 2,
       "the file ends after 6 of 9 announced data lines"},
      {"count smaller than the rows", StandardFile(1, 0, {"0 1 100", "1 1 110"}, 1), 0, 1,
       "line 8: numbers after the announced data lines"},
      {"huge count", "Survey\n1.0\n1\n1e300\n0\n0\n0 1 100\n", -1, 0,
       "line 4: the number of data points \"1e300\" is out of range"},
      {"text in a value", textInValue, 0, 2, "line 8: \"1l0\" is no number"},
      {"text in the array type", textInType, -1, 0, "line 3: \"l\" where the array type"},
      {"refused type", StandardFile(9, 0, {"0 1 100"}), -1, 0, "line 3: array type 9"},
      {"nan and 1e308", StandardFile(1, 0, {"nan 1 100", "1e308 1 100", "0 1e308 5", "1 1 110"}), 0,
       1, "line 9: an electrode lies off the line"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"lone CR", testing::WithLineEnds(good, "\r"), 0, 3, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, 3, ""},
      {"NUL in a line", StandardFile(1, 0, {"0 1 100", std::string("1 1\0 110", 8)}), 0, 1,
       "line 8:"},
      {"empty", "", -1, 0, "the file is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    dialog_ = OpenFileList();
    EXPECT_EQ(Read("case.dat", c.bytes), c.result);
    EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    if (c.result == -1) {
      EXPECT_EQ(dialog_.files, Strings{PathOf("case.dat")});
    }
    if (*c.message) {
      EXPECT_NE(Shown().find("case.dat"), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else if (c.result != -1) {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

// The error-estimate block after the IP flag belongs to the head: every announced
// reading is read, with its error as weight (percent here), and nothing is left over.
TEST_F(Res2dInvReaderTest, ErrorEstimateBlockIsPartOfTheHead) {
  const std::string head = "Wenner with errors\n1\n1\n3\n0\n";
  const std::string block =
      "Error estimate for data present\nType of error estimate (0=same unit as data)\n1\n";
  const std::string text = head + "0\n" + block + "0 1 100 5\n1 1 110 5\n2 1 120 10\n0\n0\n0\n";
  ASSERT_EQ(Read("e.dat", text), readresult::Data);
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  const double values[] = {100, 110, 120}, errors[] = {5, 5, 10};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(raw_.RawDataTable[k][rawcol::ApparentResistivity], values[k]);
    EXPECT_DOUBLE_EQ(raw_.RawDataTable[k][rawcol::Weight],
                     ErrorWeight(false, errors[k], values[k]));
  }

  // With IP the block follows the IP description; the chargeability follows the error.
  const std::string ip = head + "1\nChargeability\nmsec\n0.12,0.9\n" + block +
                         "0 1 100 5 20\n1 1 110 5 30\n2 1 120 10 40\n0\n0\n0\n";
  ASSERT_EQ(Read("i.dat", ip), readresult::Data);
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[2][rawcol::Chargeability], 4.0);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[2][rawcol::Weight], ErrorWeight(false, 10, 120));
}

// A remote electrode off the line: the file's apparent resistivities hold the factor of
// its true place ("Exact Geometric factor used"), and the resistance is derived with
// that factor, so that the apparent resistivity rebuilt from it is the file's.
TEST_F(Res2dInvReaderTest, RemoteElectrodeOffTheLineGivesTheResistanceOfItsFactor) {
  auto file = [](const std::string& factorLine) {
    return "Pole-dipole, remote C2\n1\n6\nRemote electrodes included\nRemote C2 electrode "
           "location\n-100, 80, 0\n" +
           factorLine + "2\n0\n0\n0 1 1 10\n0 1 2 10\n0\n0\n0\n";
  };
  // C1 at 0, P1 at n, P2 at n + 1; C2 at (-100, 80).
  auto k = [](double n, bool exact) {
    const double c2m = std::hypot(100 + n, 80), c2n = std::hypot(101 + n, 80);
    const double sum = 1 / n - 1 / (n + 1) - (exact ? 1 / c2m - 1 / c2n : 0.0);
    return 2 * std::numbers::pi / sum;
  };
  struct Case {
    const char* factorLine;
    bool exact;
  };
  for (const Case& c : {Case{"Exact Geometric factor used\n", true},
                        Case{"Conventional geometric factor used\n", false}, Case{"", true}}) {
    SCOPED_TRACE(c.factorLine);
    ASSERT_EQ(Read("r.dat", file(c.factorLine)), readresult::Data) << Shown();
    ASSERT_EQ(raw_.RawDataTable.Length(), 2);
    EXPECT_TRUE(raw_.RemoteElectrodes[kC2]);
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(raw_.RawDataTable[r][rawcol::ApparentResistivity], 10);
      EXPECT_NEAR(raw_.RawDataTable[r][rawcol::Resistance], 10 / k(r + 1, c.exact), 1e-12);
    }
  }
}

// A negative apparent resistivity is left out and counted, not dropped without a word.
TEST_F(Res2dInvReaderTest, NegativeApparentResistivityIsCounted) {
  ASSERT_EQ(Read("n.dat", StandardFile(1, 0, {"0 1 100", "1 1 -110", "2 1 120"})),
            readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
}

}  // namespace
}  // namespace qv
