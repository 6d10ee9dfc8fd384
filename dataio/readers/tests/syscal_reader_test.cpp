#include "dataio/readers/syscal_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/readers/terrameter_reader.h"
#include "dataio/readers/tests/reader_test_support.h"
#include "dataio/reading_acceptance.h"
#include "numeric/utm.h"

namespace qv {
namespace {

using platform::Answer;
using Strings = std::vector<std::string>;
using testing::NumbersOfLine;
using testing::TokensOfLine;

class SyscalReaderTest : public testing::ReaderTest {
 protected:
  SyscalConversion Convert(const std::string& name, const std::string& text) {
    ReaderLog log(PathOf(name));
    SyscalConversion c = ConvertSyscalExport(host_, Write(name, text), log);
    log_ = log.MessageText();
    return c;
  }
  int Read(const std::string& name, const std::string& text) {
    const std::string path = Write(name, text);
    Select({path});
    return ReadSyscalCsv(session_, path);
  }
  std::string log_;
};

// A Prosys export with IP: delay 20 ms, windows of 40, 80 and 160 ms. Dipole-dipole
// a = 1 along electrodes 0 .. 5: Vp 100 mV at In 50 mA, deviation 0.5 %.
const char* const kIpHeader =
    "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,M,Sp,Vp,In,MDly,TM1,TM2,TM3,M1,M2,M3\n";
std::string IpRow(int a) {
  return std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + 2) + "," +
         std::to_string(a + 3) + ",37.7,0.5,12.3,1.5,100,50,20,40,80,160,10,8,6\n";
}

TEST_F(SyscalReaderTest, IpExportGivesWindowTimesAndHandOffColumnsInOrder) {
  const std::string file = std::string(kIpHeader) + IpRow(0) + IpRow(1) + IpRow(2);
  const SyscalConversion c = Convert("ip.csv", file);
  ASSERT_TRUE(c.converted);
  ASSERT_FALSE(TokensOfLine(c.text, 0).empty());
  EXPECT_EQ(TokensOfLine(c.text, 0).front(), "#chan_time");
  const std::vector<double> centres = NumbersOfLine(c.text, 0);
  ASSERT_EQ(centres.size(), 3u);
  EXPECT_NEAR(centres[0], 0.02 + 0.02, 1e-12);  // delay + half of the first width
  EXPECT_NEAR(centres[1], 0.06 + 0.04, 1e-12);
  EXPECT_NEAR(centres[2], 0.14 + 0.08, 1e-12);
  EXPECT_EQ(TokensOfLine(c.text, 1),
            (Strings{"c1", "c2", "p1", "p2", "res", "ro_a", "weight", "current", "selfp", "eta_a",
                     "ipi1", "ipi2", "ipi3"}));
  const std::vector<double> row = NumbersOfLine(c.text, 2);
  const std::vector<double> expected{0, 1, 2, 3, 2.0, 37.7, 0.995, 50, 1.5, 1.23, 1.0, 0.8, 0.6};
  ASSERT_EQ(row.size(), expected.size());
  for (std::size_t k = 0; k < row.size(); ++k) EXPECT_NEAR(row[k], expected[k], 1e-12) << k;

  // Read through the own format: the integral chargeability channel first, then the
  // three windows with their times.
  ASSERT_EQ(Read("ip.csv", file), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  ASSERT_EQ(raw_.ChannelList.Length(), 4);
  EXPECT_EQ(raw_.ChannelList[0].Kind, channelkind::IntegralChargeability);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(raw_.ChannelList[k].Kind, channelkind::IPWindow);
    EXPECT_NEAR(raw_.ChannelList[k].Time, centres[static_cast<std::size_t>(k - 1)], 1e-12);
  }
  EXPECT_TRUE(raw_.HasIP);
  const arofdoubleM& r = raw_.RawDataTable[1];
  EXPECT_EQ(r[rawcol::C1], 1);
  EXPECT_EQ(r[rawcol::P2], 4);
  EXPECT_DOUBLE_EQ(r[rawcol::Resistance], 2.0);
  EXPECT_DOUBLE_EQ(r[rawcol::Current], 50);
  EXPECT_DOUBLE_EQ(r[rawcol::SelfPotential], 1.5);
  EXPECT_DOUBLE_EQ(r[rawcol::Chargeability], 1.23);
  EXPECT_DOUBLE_EQ(r[rawcol::FirstChannel + 3], 0.6);
  EXPECT_EQ(host_.instrument, "Syscal IRIS");
  EXPECT_EQ(raw_.DataFileName, PathOf("ip.csv"));
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();
}

TEST_F(SyscalReaderTest, HeaderFieldsAreMatchedExactlyWhereTheyMustBe) {
  // Windows named "M1(mV/V)" and "M2"; widths "Tm1(ms)" and "TM2"; an "M" at field 25
  // is no total chargeability; "Time" gives the pulse time.
  std::string header = "Spa.1,Spa.2,Spa.3,Spa.4,Vp,In,M1(mV/V),Tm1(ms),TM2,M2,Time";
  for (int i = 11; i < 25; ++i) header += ",f" + std::to_string(i);
  header += ",M\n";
  std::string row = "0,1,2,3,10,20,30,40,50,60,2000";
  for (int i = 11; i < 25; ++i) row += ",0";
  row += ",99\n";
  const SyscalConversion c = Convert("h.csv", header + row);
  ASSERT_TRUE(c.converted);
  // Two windows give no window line (it needs three).
  EXPECT_EQ(TokensOfLine(c.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "res", "current", "ipi1", "ipi2"}));
  const std::vector<double> values = NumbersOfLine(c.text, 1);
  ASSERT_EQ(values.size(), 8u);
  EXPECT_DOUBLE_EQ(values[4], 0.5);  // Vp / In
  EXPECT_DOUBLE_EQ(values[6], 3.0);  // M1 / 10
  EXPECT_DOUBLE_EQ(values[7], 6.0);  // M2 / 10
  EXPECT_DOUBLE_EQ(c.pulseTime, 2.0);

  // The same header with "M" at field 6 makes it the total chargeability.
  const SyscalConversion total =
      Convert("t.csv", "Spa.1,Spa.2,Spa.3,Spa.4,Vp,In,M,Name\n0,1,2,3,10,20,7,ab\n");
  EXPECT_EQ(TokensOfLine(total.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "res", "current", "eta_a"}));
}

TEST_F(SyscalReaderTest, ApparentResistivityAloneIsCopiedAsWritten) {
  const SyscalConversion c = Convert(
      "rho.csv", "xA (m),xB (m),xM  (m),xN (m),Rho,Dev.,Sp,Name\n0,3,1,2,1.2500E+02,0.3,1,ab\n");
  ASSERT_TRUE(c.converted);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "c2", "p1", "p2", "ro_a", "selfp"}));
  // Rows are read in lower case.
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"0", "3", "1", "2", "1.2500e+02", "1"}));
}

// Elevations of M and N: a topography along the ground while none is below zero, z
// columns of buried electrodes (with the sign turned) as soon as one is.
TEST_F(SyscalReaderTest, ElevationsGiveTopographyOrBuriedElectrodes) {
  const std::string header = "Spa.1,Spa.2,Spa.3,Spa.4,Spa.9,Spa.10,Spa.11,Spa.12,Rho\n";
  auto row = [](int a, double zm) {
    return std::to_string(a) + "," + std::to_string(a + 3) + "," + std::to_string(a + 1) + "," +
           std::to_string(a + 2) + ",0,0," + FormatValue(zm, 2, false) + ",1.5,100\n";
  };
  const SyscalConversion surface = Convert("s.csv", header + row(0, 1) + row(1, 2) + row(2, 3));
  EXPECT_EQ(TokensOfLine(surface.text, 0), (Strings{"c1", "c2", "p1", "p2", "ro_a"}));
  const std::vector<std::string> lines = SplitTextLines(surface.text);
  ASSERT_EQ(lines.size(), 1u + 3u + 1u + 4u);
  EXPECT_EQ(lines[4], "topo^");
  EXPECT_EQ(NumbersOfLine(surface.text, 5), (std::vector<double>{1, 1}));
  EXPECT_EQ(NumbersOfLine(surface.text, 6), (std::vector<double>{2, 1.5}));

  const SyscalConversion buried = Convert("b.csv", header + row(0, 1) + row(1, -2) + row(2, 3));
  EXPECT_EQ(TokensOfLine(buried.text, 0),
            (Strings{"c1", "c2", "p1", "p2", "c1z", "c2z", "p1z", "p2z", "ro_a"}));
  EXPECT_EQ(NumbersOfLine(buried.text, 2),
            (std::vector<double>{1, 4, 2, 3, -0.0, -0.0, 2, -1.5, 100}));
  EXPECT_EQ(SplitTextLines(buried.text).size(), 4u);  // no topography block
}

TEST_F(SyscalReaderTest, CrosslineOffsetsAskWhetherTopographyIsAlongTheGround) {
  const std::string header = "Spa.1,Spa.2,Spa.3,Spa.4,Spa.5,Spa.9,Spa.10,Spa.11,Spa.12,Rho\n";
  std::string rows;
  for (int a = 0; a < 3; ++a)
    rows += std::to_string(a) + "," + std::to_string(a + 3) + "," + std::to_string(a + 1) + "," +
            std::to_string(a + 2) + ",0.5,0,0,1,1,100\n";
  messages_.AnswerNext(Answer::No);
  const SyscalConversion c = Convert("y.csv", header + rows);
  EXPECT_EQ(messages_.Count("Is electrodes in distance? (No - X/Y)"), 1);
  EXPECT_EQ(SplitTextLines(c.text)[4], "topo");
  EXPECT_EQ(TokensOfLine(c.text, 0).at(4), "c1y");
}

TEST_F(SyscalReaderTest, GpsFixesBecomeAMapLine) {
  const std::string header = "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Latitude,Longitude\n";
  // Midpoints 1.5, 2.5 and again 2.5 (a second fix there is dropped), one fix of -1.
  const std::string rows =
      "0,3,1,2,100,0,45.5,9.25\n1,4,2,3,100,0,45.6,9.35\n2,3,1,4,100,0,50,10\n"
      "5,6,7,8,100,0,-1,9\n";
  const SyscalConversion c = Convert("gps.csv", header + rows);
  EXPECT_EQ(messages_.Count("Units of lon|lat? Yes - degree, No - degree,minutes"), 1);
  const std::vector<std::string> lines = SplitTextLines(c.text);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(TokensOfLine(c.text, 5).at(0), "geocoord");
  const std::vector<double> map = NumbersOfLine(c.text, 5);
  const UtmPosition first = LatLonToUTM(9.25, 45.5);
  const UtmPosition second = LatLonToUTM(9.35, 45.6);
  ASSERT_EQ(map.size(), 4u);
  EXPECT_NEAR(map[0], first.easting, 0.05);
  EXPECT_NEAR(map[1], first.northing, 0.05);
  EXPECT_NEAR(map[2], second.easting, 0.05);
  EXPECT_NEAR(map[3], second.northing, 0.05);
  EXPECT_EQ(c.utmZone, 32);

  // Degrees and minutes; a single fix writes no map line but still gives the zone.
  messages_.AnswerNext(Answer::No);
  const SyscalConversion one = Convert("one.csv", header + "0,3,1,2,100,0,4530.0,-7030.0\n");
  EXPECT_EQ(SplitTextLines(one.text).size(), 2u);
  EXPECT_EQ(one.utmZone, LatLonToUTM(-70.5, 45.5).zone);

  // Coordinate columns of zeros hold no fix: nothing is asked and no map line written.
  messages_.Reset();
  const SyscalConversion zeros =
      Convert("zeros.csv", header + "0,3,1,2,100,0,0,0\n1,4,2,3,100,0,0.0,0\n");
  EXPECT_TRUE(messages_.Log().empty());
  EXPECT_EQ(SplitTextLines(zeros.text).size(), 3u);
  EXPECT_EQ(zeros.utmZone, 0);
}

TEST_F(SyscalReaderTest, WaterDepthAndResistivityOfAnUnderwaterLine) {
  const std::string header =
      "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Water column (m),Water resistivity\n";
  const std::string rows =
      "0,1,2,3,100,0,5,20\n1,2,3,4,100,0,6,30\n3,4,5,6,100,0,4,45\n2,3,4,5,100,0,6.5,30\n";
  host_.distances = {0.0, 0.5, 0.25};
  ASSERT_EQ(Read("water.csv", header + rows), readresult::Data);
  EXPECT_EQ(host_.distanceQuestions, 1);
  // Water points at the midpoints plus the echo distance, sorted by position, with
  // negative depths; the electrodes lie on the bottom.
  EXPECT_TRUE(raw_.ElectrodesOnWaterBottom);
  EXPECT_EQ(raw_.WaterLevel, 0);
  ASSERT_EQ(raw_.TopoPoints.Length(), 4);
  const double positions[] = {1.0, 2.0, 3.0, 4.0};
  const double depths[] = {-5, -6, -6.5, -4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(raw_.TopoPoints[k].re, positions[k]);
    EXPECT_DOUBLE_EQ(raw_.TopoPoints[k].im, depths[k]);
  }
  ASSERT_EQ(raw_.ImportedWaterResistivity.Length(), 4);
  EXPECT_DOUBLE_EQ(raw_.ImportedWaterResistivity[0].re, 0.75);
  EXPECT_NEAR(raw_.WaterResistivity, std::pow(20.0 * 30 * 45 * 30, 0.25), 1e-9);

  // Water depth at one position only: no water block.
  const SyscalConversion one =
      Convert("one.csv", header + "0,1,2,3,100,0,5,20\n1,0,2,3,100,0,5,20\n");
  EXPECT_EQ(SplitTextLines(one.text).size(), 3u);
}

// The export writes the remote electrode of a pole array at a far coordinate, in
// whichever column it stands: that electrode, and only that one, is at infinity ("*"),
// also in a file that names the array and mixes in readings of four electrodes.
TEST_F(SyscalReaderTest, TheElectrodeFarOffTheLineIsTheRemoteOne) {
  const std::string rows =
      "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Sp,Name\n"
      "0,9999999.00,10,20,100,0,0,ab\n"
      "10,9999999.00,20,30,100,0,0,ab\n"
      "20,9999999.00,30,40,100,0,0,ab\n"
      "0,30,10,20,100,0,0,ab\n"
      "10,40,20,-9999999,100,0,0,ab\n"
      "0,100000,10,20,100,0,0,ab\n";
  const SyscalConversion pd = Convert("pd.csv", "Array: Pole Dipole\n" + rows);
  EXPECT_EQ(TokensOfLine(pd.text, 0), (Strings{"c1", "c2", "p1", "p2", "ro_a", "selfp"}));
  const std::vector<Strings> expected{
      {"0", "*", "10", "20", "100", "0"},  {"10", "*", "20", "30", "100", "0"},
      {"20", "*", "30", "40", "100", "0"}, {"0", "30", "10", "20", "100", "0"},
      {"10", "40", "20", "*", "100", "0"}, {"0", "*", "10", "20", "100", "0"}};
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(TokensOfLine(pd.text, k + 1), expected[k]) << k;

  // A long line is no remote electrode: positions spread evenly stay where they are.
  std::string line = "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Sp,Name\n";
  for (int a = 0; a < 40; ++a)
    line += std::to_string(10 * a) + "," + std::to_string(10 * a + 30) + "," +
            std::to_string(10 * a + 10) + "," + std::to_string(10 * a + 20) + ",100,0,0,ab\n";
  line += "0,390,130,260,100,0,0,ab\n";
  const SyscalConversion wide = Convert("wide.csv", line);
  EXPECT_EQ(TokensOfLine(wide.text, 41), (Strings{"0", "390", "130", "260", "100", "0"}));
}

// Readings with a negative value: the instrument's apparent resistivity tells whether a
// negative voltage is explained by the electrodes' geometry (its factor is negative
// too) or is a reading of no ground. The resistance keeps its sign in the hand-off.
TEST_F(SyscalReaderTest, NegativeReadingsKeepTheirSignOrAreLeftOut) {
  const std::string file =
      "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Vp,In,Name\n"
      "0,3,1,2,62.8,100,10,a\n"   // Wenner a = 1: K = 2 pi, R = 10
      "0,3,2,1,62.8,-100,10,a\n"  // M and N given the other way round: K = -2 pi
      "1,4,2,3,-31.4,-50,10,a\n"  // no geometry explains it
      "2,5,3,4,62.8,100,10,a\n";
  const SyscalConversion c = Convert("neg.csv", file);
  EXPECT_EQ(NumbersOfLine(c.text, 2), (std::vector<double>{0, 3, 2, 1, -10, 62.8, 10}));
  ASSERT_EQ(Read("neg.csv", file), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_EQ(raw_.RawDataTable[1][rawcol::Resistance], -10);
  EXPECT_EQ(raw_.RawDataTable[2][rawcol::C1], 2);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
}

// A pole-dipole export (B far off the line) whose instrument writes every "Rho"
// negative while K Vp/In is positive: Rho's sign is the instrument's convention, and the
// readings are judged by their resistance and geometry. With A at 0 and M, N at 10, 20
// (or the mirror image) K = 2 pi / (1/10 - 1/20) = 40 pi; Vp 100 mV at In 50 mA gives
// R = 2.
TEST_F(SyscalReaderTest, PoleDipoleRhoOfTheOtherSignIsTheInstrumentsConvention) {
  const std::string header = "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Vp,In\n";
  const std::string far = "9999999";
  const std::string rows = "0," + far + ",10,20,-251.327,0.1,100,50\n" +   // K > 0, R > 0
                           "40," + far + ",30,20,-251.327,0.1,100,50\n" +  // mirrored: K > 0
                           "0," + far + ",20,10,-251.327,0.1,-100,50\n" +  // M, N turned: K < 0
                           "10," + far + ",20,30,-502.655,0.1,200,50\n";   // R = 4
  ASSERT_EQ(Read("pd.csv", header + rows), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 4);
  const double resistance[] = {2, 2, -2, 4};
  const double apparent[] = {251.327, 251.327, 251.327, 502.655};
  const double a[] = {0, 40, 0, 10}, m[] = {10, 30, 20, 20}, n[] = {20, 20, 10, 30};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    const arofdoubleM& row = raw_.RawDataTable[r];
    EXPECT_EQ(row[rawcol::C1], a[r]);
    EXPECT_EQ(row[rawcol::C2], NoValue);  // at infinity
    EXPECT_EQ(row[rawcol::P1], m[r]);
    EXPECT_EQ(row[rawcol::P2], n[r]);
    EXPECT_EQ(row[rawcol::Resistance], resistance[r]);
    EXPECT_EQ(row[rawcol::ApparentResistivity], apparent[r]);
    EXPECT_NEAR(std::fabs(RowGeometricFactor(row) * row[rawcol::Resistance]), apparent[r], 1e-3);
  }
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 0);
  EXPECT_TRUE(messages_.Messages().empty()) << Shown();

  // Under that convention a negative resistance where K is positive (Rho positive) is a
  // reading no geometry explains.
  const std::string withNegative = header + rows + "20," + far + ",30,40,251.327,0.1,-100,50\n";
  raw_ = RawImport();
  ASSERT_EQ(Read("pd2.csv", withNegative), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 4);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);

  // Rho and K V/I disagreeing on some rows only: Rho's sign holds, as before.
  messages_.Reset();
  raw_ = RawImport();
  const std::string mixed = header + "0," + far + ",10,20,251.327,0.1,100,50\n" + "40," + far +
                            ",30,20,251.327,0.1,100,50\n" + "10," + far +
                            ",20,30,-502.655,0.1,200,50\n";
  ASSERT_EQ(Read("mixed.csv", mixed), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
}

// Exports whose lines begin with a tab: a separator at the start of a line makes no
// field, so the columns stay under their headings (the header led by a tab or not);
// a trailing tab, a line of tabs and CR LF change nothing.
TEST_F(SyscalReaderTest, TabLedLinesKeepTheirColumns) {
  const std::string header = "Spa.1\tSpa.2\tSpa.3\tSpa.4\tRho\tDev.\tM\tSp\tVp\tIn\n";
  const std::string rows =
      "0\t3\t1\t2\t62.832\t0.5\t12\t1.5\t100\t10\n"
      "1\t4\t2\t3\t31.416\t0.5\t8\t-2\t50\t10\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const auto led = [](const std::string& lines, const std::string& lead, const std::string& tail) {
    std::string out;
    for (const std::string& line : SplitTextLines(lines)) out += lead + line + tail + "\n";
    return out;
  };
  const Case cases[] = {
      {"every line led by a tab", led(header + rows, "\t", "")},
      {"rows led by a tab", header + led(rows, "\t", "")},
      {"trailing tabs", led(header + rows, "\t", "\t")},
      {"a line of tabs", led(header, "\t", "") + "\t\t\t\n" + led(rows, "\t", "")},
      {"CR LF", testing::WithLineEnds(led(header + rows, "\t", ""), "\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    ASSERT_EQ(Read("led.txt", c.text), readresult::Data) << Shown();
    ASSERT_EQ(raw_.RawDataTable.Length(), 2);
    const arofdoubleM& first = raw_.RawDataTable[0];
    EXPECT_EQ(first[rawcol::C1], 0);
    EXPECT_EQ(first[rawcol::C2], 3);
    EXPECT_EQ(first[rawcol::P1], 1);
    EXPECT_EQ(first[rawcol::P2], 2);
    EXPECT_EQ(first[rawcol::Resistance], 10);
    EXPECT_EQ(first[rawcol::ApparentResistivity], 62.832);
    EXPECT_EQ(first[rawcol::Chargeability], 1.2);
    EXPECT_EQ(first[rawcol::SelfPotential], 1.5);
    EXPECT_EQ(first[rawcol::Current], 10);
    const arofdoubleM& second = raw_.RawDataTable[1];
    EXPECT_EQ(second[rawcol::C1], 1);
    EXPECT_EQ(second[rawcol::P2], 3);
    EXPECT_EQ(second[rawcol::Resistance], 5);
    EXPECT_EQ(second[rawcol::ApparentResistivity], 31.416);
    EXPECT_EQ(second[rawcol::Chargeability], 0.8);
    EXPECT_EQ(second[rawcol::SelfPotential], -2);
    EXPECT_TRUE(messages_.Messages().empty()) << Shown();
  }
}

// Tab-separated text: a one-letter heading is a column when the rows have a cell for
// it, and an empty cell is a missing value in its own column. Where the header's cells
// are not the headings one by one, a row with an empty cell among the columns read is
// left out with a message.
TEST_F(SyscalReaderTest, TabSeparatedTextKeepsItsColumns) {
  const std::string text =
      "Spa.1\tSpa.2\tSpa.3\tSpa.4\tRho\tDev.\tM\tSp\tVp\tIn\tName\n"
      "0\t3\t1\t2\t37\t0.5\t12\t1.5\t100\t50\tab cd\n"
      "1\t4\t2\t3\t37\t0.5\t\t1.5\t100\t50\tx\n";
  const SyscalConversion c = Convert("tab.txt", text);
  ASSERT_TRUE(c.converted);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "c2", "p1", "p2", "res", "ro_a", "weight",
                                              "current", "selfp", "eta_a"}));
  EXPECT_EQ(NumbersOfLine(c.text, 1),
            (std::vector<double>{0, 3, 1, 2, 2, 37, 0.995, 50, 1.5, 1.2}));
  EXPECT_EQ(TokensOfLine(c.text, 2),
            (Strings{"1", "4", "2", "3", "2", "37", "0.995", "50", "1.5", "*"}));
  EXPECT_TRUE(log_.empty()) << log_;

  const SyscalConversion gap = Convert("gap.txt",
                                       "Spa.1\tSpa.2\tSpa.3\tSpa.4\t\tRho\tDev.\tSp\tVp\tIn\n"
                                       "0\t3\t1\t2\t37\t0.5\t1.5\t100\t50\n"
                                       "1\t4\t2\t3\t37\t0.5\t\t100\t50\n");
  EXPECT_EQ(SplitTextLines(gap.text).size(), 2u);
  EXPECT_NE(log_.find("line 3: an empty field"), std::string::npos) << log_;

  // Comma-separated: an empty cell is a missing value in its own column.
  const SyscalConversion csv =
      Convert("empty.csv", "Spa.1,Spa.2,Spa.3,Spa.4,Dev.,Sp,Vp,In\n0,3,1,2,,1.5,100,50\n");
  EXPECT_EQ(NumbersOfLine(csv.text, 1), (std::vector<double>{0, 3, 1, 2, 2, 1, 50, 1.5}));
}

// Blank-separated text: a text cut at its blanks is joined again, as far as the row has
// more fields than the header; two one-word texts side by side keep their columns.
TEST_F(SyscalReaderTest, BlankSeparatedTextJoinsOnlyWhatWasCutApart) {
  const SyscalConversion c = Convert("blank.txt",
                                     "Spa.1 Spa.2 Spa.3 Spa.4 Array Name Rho Dev.\n"
                                     "0 3 1 2 wn line1 100 0.5\n"
                                     "1 4 2 3 wn line one 110 0.5\n");
  ASSERT_TRUE(c.converted);
  EXPECT_EQ(TokensOfLine(c.text, 0), (Strings{"c1", "c2", "p1", "p2", "ro_a"}));
  EXPECT_EQ(TokensOfLine(c.text, 1), (Strings{"0", "3", "1", "2", "100"}));
  EXPECT_EQ(TokensOfLine(c.text, 2), (Strings{"1", "4", "2", "3", "110"}));
}

TEST_F(SyscalReaderTest, FilesOfOtherInstrumentsAreLeftToTheTerrameterReader) {
  const std::string path = Write("other.txt", "A(x)\tB(x)\n");
  ReaderLog log(path);
  const SyscalConversion c = ConvertSyscalExport(host_, path, log);
  EXPECT_FALSE(c.recognised);
  EXPECT_FALSE(c.converted);

  // A Syscal export opened as a text file is read by the Syscal reader.
  const std::string csv = Write("s.csv", std::string(kIpHeader) + IpRow(0));
  Select({csv});
  EXPECT_EQ(ReadTerrameterText(session_, csv), readresult::Data);
  EXPECT_EQ(host_.instrument, "Syscal IRIS");
}

// Damaged copies of one export: each is read as far as it can be, and what is left out
// is named by file and line.
TEST_F(SyscalReaderTest, DamagedFilesAreReadAsFarAsTheyCanBe) {
  const std::string good = std::string(kIpHeader) + IpRow(0) + IpRow(1) + IpRow(2);
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int rows;
    const char* message;  // a part of the message shown; empty for none
  };
  const std::string truncated = good.substr(0, good.size() - 20);
  std::string textInValue = good;
  textInValue.replace(textInValue.find(",100,50", textInValue.find(IpRow(1))), 7, ",1O0,50");
  std::string textInPosition = good;
  textInPosition.replace(textInPosition.find(IpRow(2)), 1, "x");
  const Case cases[] = {
      {"truncated", truncated, 0, 2, "line 4: 11 fields, the header needs 17"},
      // The reading stays, its resistance missing.
      {"text in a value", textInValue, 0, 3, "line 3: \"1o0\" under \"vp\" is not a number"},
      {"text in a position", textInPosition, 0, 2, "line 4: the position of A (\"x\")"},
      {"short row", good + "1,2,3\n", 0, 3, "line 5: 3 fields"},
      {"CR LF", testing::WithLineEnds(good, "\r\n"), 0, 3, ""},
      {"byte order mark", "\xEF\xBB\xBF" + good, 0, 3, ""},
      {"header only", kIpHeader, -1, 0, ""},
      {"no header", "1,2,3,4,5,6,7,8\n", -1, 0, ""},
      {"missing columns", "Spa.1,Spa.3,Dev.\n0,1,2\n", -1, 0, "no column of apparent resistivity"},
      {"binary", std::string("\0\x01\xff,Spa.1\n\0\0", 12), -1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Reset();
    raw_ = RawImport();
    EXPECT_EQ(Read("case.csv", c.bytes), c.result);
    if (c.result != -1) {
      EXPECT_EQ(raw_.RawDataTable.Length(), c.rows);
    }
    if (*c.message) {
      EXPECT_NE(Shown().find("case.csv"), std::string::npos) << Shown();
      EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    } else if (c.result != -1) {
      EXPECT_TRUE(messages_.Messages().empty()) << Shown();
    }
  }
}

}  // namespace
}  // namespace qv
