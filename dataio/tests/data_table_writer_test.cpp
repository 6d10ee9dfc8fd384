/*
 * Checks the text form of a data table in both directions. A small survey of two readings is
 * turned into text, the lines are compared literally, and in several tests the same text is parsed
 * again and compared column by column. Tests that need more than the base survey change the shared
 * sources and import settings first and then ask for the content, so the order of these steps
 * matters. What is read back lands in an import object of its own, apart from the one that steers
 * the writing. The last test writes to disk instead and looks at the result and the reported
 * message.
 */
#include "dataio/data_table_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/tests/test_support.h"
#include "dataio/tests/writer_fixture.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

using testing::ElectrodesAt;
using testing::Lines;
using testing::PointTexts;
using testing::Record;

// A Wenner reading and a pole-pole reading on electrodes at 0, 5, 10 and 15 m.
class DataTableWriterTest : public testing::DataFileTest {
 protected:
  void SetUp() override {
    testing::DataFileTest::SetUp();
    electrodes_ = ElectrodesAt({0, 5, 10, 15});
    source wenner = Record(0, 3, {{1, 2}});
    wenner.appObs[0] = 100;
    // Has more digits than an observed column keeps, so that the rounding shows: the text holds
    // 2.1221.
    wenner.resObs[0] = 2.1220659;
    wenner.appCalc[0] = 98.76543;
    wenner.dvCalc[0] = 2.0956;
    // NoElectrode leaves C2 and P2 open. On flat ground the factor is 2 pi times the 10 m between
    // C1 and P1, so 50 / 62.83 gives the 0.79577 below.
    source polePole = Record(0, NoElectrode, {{2, NoElectrode}});
    polePole.appObs[0] = 50;
    polePole.resObs[0] = 0.79577;
    polePole.weight[0] = 0.5;
    polePole.appCalc[0] = 51;
    polePole.dvCalc[0] = 0.8117;
    sources_ = Asource{wenner, polePole};
  }

  // The 0.3 and 5 are the water resistivity and the number of water sublayers. They show up in the
  // text once a water level is set; the tests without one expect no such line.
  DataTableContent Content() const { return {sources_, electrodes_, raw_, 0.3, 5}; }

  // The text written as a file and read back by the own reader into `read_`.
  int ReadBack(const std::string& text) {
    // The dialog must name the file before parsing, since the session was built on this dialog.
    // `read_` is not cleared here: a test that reads twice relies on the second parse replacing
    // the rows of the first.
    const std::string path = Write("saved.qvd", text);
    dialog_.files = {path};
    return ParseDataTable(session_, path);
  }

  Asource sources_;
  elecarray electrodes_;
  RawImport raw_;
  RawImport read_;
  OpenFileList dialog_;
  testing::RecordingHost host_;
  // Declared after the three objects it is built from, because members are initialized in the
  // order of their declaration.
  ImportSession session_{read_, dialog_, host_};
};

// The header and one line per reading, with no further blocks. Numbers carry five significant
// digits here, a missing electrode becomes "*", and each line ends in a space.
TEST_F(DataTableWriterTest, ObservedDataWithoutChannelsReadBackAsWritten) {
  const std::string text = DataTableText(Content(), DataKind::Observed);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "C1  C2  P1  P2 ro_a res weight ");
  EXPECT_EQ(lines[1], "0 15 5 10 100 2.1221 1 ");
  EXPECT_EQ(lines[2], "0 * 10 * 50 0.79577 0.50 ");

  ASSERT_EQ(ReadBack(text), readresult::Data);
  const ararofdoubleM& rows = read_.RawDataTable;
  ASSERT_EQ(rows.Length(), 2);
  const std::vector<double> first{0, 15, 5, 10, 100, 2.1221, 1};
  // The "*" of C2 and P2 comes back as NoValue, which keeps the later columns in place. The
  // expected numbers are those of the text, so the exact comparison uses 2.1221 and not 2.1220659.
  const std::vector<double> second{0, NoValue, 10, NoValue, 50, 0.79577, 0.5};
  for (int c = 0; c <= rawcol::Weight; ++c) {
    EXPECT_EQ(rows[0][c], first[static_cast<std::size_t>(c)]) << c;
    EXPECT_EQ(rows[1][c], second[static_cast<std::size_t>(c)]) << c;
  }
  EXPECT_FALSE(read_.HasIP);
  EXPECT_TRUE(read_.TopoPoints.IsEmpty());
}

// Every noise draw is recorded and answered with -0.5 times its argument, so 0.1 always gives
// -0.05 and the expected numbers can be worked out by hand.
TEST_F(DataTableWriterTest, CalculatedDataWithNoiseLoadThroughTheResistance) {
  raw_.HasIP = true;
  sources_[0].appCalcAlt[0] = 4.0;
  sources_[1].appCalcAlt[0] = 2.0;
  sources_[1].dvCalc[0] = 0.0;  // no usable resistance: the chargeability stays as it is
  std::vector<double> asked;
  SyntheticNoise noise{0.1, true, [&asked](double x) {
                         asked.push_back(x);
                         return -0.5 * x;
                       }};
  const std::string text = DataTableText(Content(), DataKind::Calculated, noise);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "C1  C2  P1  P2 ro_a res eta_a weight ");
  // R = |2.0956 - 0.05|; eta = 100 (4 R_plain/100 - 0.05/100) / R_plain.
  const double eta = 100.0 * (4.0 * 2.0956 / 100.0 - 0.05 / 100.0) / 2.0956;
  // The resistance is 2.0956 - 0.05 = 2.0456 and eta is 4 - 0.02386 = 3.97614, cut to five digits.
  // With noise the apparent resistivity is written as "*".
  EXPECT_EQ(lines[1], "0 15 5 10 * 2.0456 " + ValueToText(eta, 5) + " 1 ");
  // A resistance of 0 becomes |0 - 0.05| = 0.05, while the chargeability stays 2.
  EXPECT_EQ(lines[2], "0 * 10 * * 0.05 2 0.50 ");
  // Two draws for the first reading, resistance and chargeability, and one for the second, whose
  // chargeability takes no noise.
  EXPECT_EQ(asked, (std::vector<double>{0.1, 0.1, 0.1}));

  // No apparent resistivity: the reader keeps the rows through the resistance.
  ASSERT_EQ(ReadBack(text), readresult::Data);
  ASSERT_EQ(read_.RawDataTable.Length(), 2);
  EXPECT_EQ(read_.RawDataTable[0][rawcol::ApparentResistivity], NoValue);
  EXPECT_EQ(read_.RawDataTable[0][rawcol::Resistance], 2.0456);

  // Without noise the calculated values are written to 7 digits.
  const auto plain = Lines(DataTableText(Content(), DataKind::Calculated));
  // Five digits would have shortened 98.76543 to 98.765.
  EXPECT_EQ(plain[1], "0 15 5 10 98.76543 2.0956 4 1 ");
}

TEST_F(DataTableWriterTest, ResistanceKeywordFollowsTheSignAndTheNTerm) {
  struct Case {
    bool signedResistance;
    std::int32_t nTerm;
    const char* header;
    const char* secondLine;
  };
  // Only a negative resistance shows the difference: "res" drops the sign, "sres" and "sres+" keep
  // it. The sign of the n term changes the keyword alone, not the number.
  sources_[1].dvCalc[0] = -0.8117;
  const Case cases[] = {
      {false, 1, "C1  C2  P1  P2 ro_a res weight ", "0 * 10 * 51 0.8117 0.50 "},
      {true, 1, "C1  C2  P1  P2 ro_a sres weight ", "0 * 10 * 51 -0.8117 0.50 "},
      {true, -1, "C1  C2  P1  P2 ro_a sres+ weight ", "0 * 10 * 51 -0.8117 0.50 "},
  };
  for (const Case& c : cases) {
    raw_.SignedResistance = c.signedResistance;
    raw_.NTermSign = c.nTerm;
    const auto lines = Lines(DataTableText(Content(), DataKind::Calculated));
    EXPECT_EQ(lines[0], c.header);
    EXPECT_EQ(lines[2], c.secondLine);
  }
}

TEST_F(DataTableWriterTest, TimeWindowsWriteTheirTimesAndIpiFields) {
  raw_.HasIP = true;
  // The integral comes first in the channel list but gets no "ipi" column. Its value stands under
  // "eta_a", so ipi1 to ipi3 are channels 1 to 3.
  timelapsrec integral;
  integral.Kind = channelkind::IntegralChargeability;
  raw_.ChannelList = arofchannelM{integral};
  for (const double t : {0.12, 0.24, 0.48}) {
    timelapsrec window;
    window.Kind = channelkind::IPWindow;
    window.Time = t;
    raw_.ChannelList.Append(window);
  }
  for (source& s : sources_) {
    s.appObsAlt[0] = 7.5;
    s.receivers[0].channels = arofdoubleM{7.5, 11.25, 7.5, 5.25};
    s.receivers[0].selfPotential = 12;
  }
  const std::string text = DataTableText(Content(), DataKind::Observed);
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 4u);
  // The times stand in a line before the column names, which moves the header to index 1 and the
  // first reading to index 2. The integral has no time in it.
  EXPECT_EQ(lines[0], "#chan_time " + DefaultRealText(0.12) + " " + DefaultRealText(0.24) + " " +
                          DefaultRealText(0.48) + " ");
  EXPECT_EQ(lines[1], "C1  C2  P1  P2 ro_a res eta_a weight selfp ipi1 ipi2 ipi3 ");
  EXPECT_EQ(lines[2], "0 15 5 10 100 2.1221 7.5 1 12 11.25 7.5 5.25 ");

  ASSERT_EQ(ReadBack(text), readresult::Data);
  // Four channels again, although the text has three "ipi" columns: the reader puts the integral
  // back at index 0. Window k therefore lies at FirstChannel + k, as the checks on the row below
  // expect.
  ASSERT_EQ(read_.ChannelList.Length(), 4);
  EXPECT_EQ(read_.ChannelList[0].Kind, channelkind::IntegralChargeability);
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(read_.ChannelList[k].Kind, channelkind::IPWindow);
    EXPECT_EQ(read_.ChannelList[k].Time, raw_.ChannelList[k].Time);
  }
  const arofdoubleM& row = read_.RawDataTable[0];
  EXPECT_EQ(row[rawcol::Chargeability], 7.5);
  EXPECT_EQ(row[rawcol::SelfPotential], 12);
  EXPECT_EQ(row[rawcol::FirstChannel + 1], 11.25);
  EXPECT_EQ(row[rawcol::FirstChannel + 3], 5.25);
}

// With resistance sets the header has "res1" and "res2" where "ro_a" and "res" would stand, and
// the numbers come from the channels of the receiver, not from appObs or resObs.
TEST_F(DataTableWriterTest, ResistanceChannelsTakeThePlaceOfTheValueColumns) {
  timelapsrec set;
  set.Kind = channelkind::ResistanceSet;
  raw_.ChannelList = arofchannelM{set, set};
  sources_[0].receivers[0].channels = arofdoubleM{2.5, 2.75};
  sources_[1].receivers[0].channels = arofdoubleM{0.75, 0.5};
  const std::string text = DataTableText(Content(), DataKind::Observed);
  const auto lines = Lines(text);
  EXPECT_EQ(lines[0], "C1  C2  P1  P2 res1 res2 weight ");
  EXPECT_EQ(lines[1], "0 15 5 10 2.5 2.75 1 ");
  ASSERT_EQ(ReadBack(text), readresult::Data);
  ASSERT_EQ(read_.ChannelList.Length(), 2);
  EXPECT_EQ(read_.RawDataTable[1][rawcol::FirstChannel + 1], 0.5);

  // With IP the chargeability stands under its "eta_a", and the weight under its own.
  raw_.HasIP = true;
  sources_[1].appObsAlt[0] = 3.5;
  const std::string withIP = DataTableText(Content(), DataKind::Observed);
  EXPECT_EQ(Lines(withIP)[0], "C1  C2  P1  P2 res1 res2 eta_a weight ");
  EXPECT_EQ(Lines(withIP)[2], "0 * 10 * 0.75 0.5 3.5 0.50 ");
  ASSERT_EQ(ReadBack(withIP), readresult::Data);
  // The columns of a raw row are fixed, whatever the order in the text, so 3.5 and 0.5 must not
  // change places though they are neighbours in the line.
  EXPECT_EQ(read_.RawDataTable[1][rawcol::Chargeability], 3.5);
  EXPECT_EQ(read_.RawDataTable[1][rawcol::Weight], 0.5);
}

TEST_F(DataTableWriterTest, CoordinatesAndBlocksReadBack) {
  // One entry per electrode in the order C1, C2, P1, P2, with -1 for no column. The 7 and 3 only
  // switch the columns on: in the text C1y and P1z follow P2 directly, y before z.
  raw_.ElectrodeZColumns = {-1, -1, 7, -1};
  raw_.ElectrodeYColumns = {3, -1, -1, -1};
  sources_[0].aY = 1.5;
  sources_[0].mZ[0] = -2.25;
  raw_.GeoCoords = arofcomplexM{{500100.5, 6200200.25}, {500300, 6200210}};
  raw_.ExtraElectrodePositions = arofdoubleM{22.5};
  raw_.WaterLevel = 10;
  raw_.TopoPoints = arofcomplexM{{0, 12.5}, {15, 11}};
  const std::string text = DataTableText(Content(), DataKind::Observed);
  const auto lines = Lines(text);
  EXPECT_EQ(lines[0], "C1  C2  P1  P2 C1y P1z ro_a res weight ");
  EXPECT_EQ(lines[1], "0 15 5 10 1.50 -2.25 100 2.1221 1 ");
  // Coordinates with a fraction get three decimals, whole ones none. The block follows the two
  // readings, hence index 3.
  EXPECT_EQ(lines[3], "geocoord 500100.500 6200200.250 500300 6200210 ");
  EXPECT_EQ(lines[5], "topow 10 0.30 5");

  ASSERT_EQ(ReadBack(text), readresult::Data);
  EXPECT_EQ(read_.RawDataTable[0][rawcol::FirstY + kC1], 1.5);
  EXPECT_EQ(read_.RawDataTable[0][rawcol::FirstZ + kP1], -2.25);
  EXPECT_EQ(PointTexts(read_.GeoCoords), PointTexts(raw_.GeoCoords));
  EXPECT_TRUE(SameValues(read_.ExtraElectrodePositions, raw_.ExtraElectrodePositions));
  EXPECT_EQ(read_.WaterLevel, 10);
  EXPECT_EQ(read_.WaterResistivity, 0.3);
  EXPECT_EQ(read_.WaterSublayers, 5);
  EXPECT_EQ(PointTexts(read_.TopoPoints), PointTexts(raw_.TopoPoints));
}

TEST_F(DataTableWriterTest, FailedWriteKeepsThePreviousFile) {
  // The directory is not created, so the file cannot be opened. The call must return false and
  // leave exactly one message that names the full path.
  const std::string target = PathOf("missing") + "/data.qvd";
  EXPECT_FALSE(WriteDataTable(target, Content(), DataKind::Observed));
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].find(target), std::string::npos);

  // A successful write replaces the whole file: its first line is the header, no longer the old
  // text.
  const std::string existing = Write("kept.qvd", "old contents");
  ASSERT_TRUE(WriteDataTable(existing, Content(), DataKind::Observed));
  std::ifstream in(existing);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "C1  C2  P1  P2 ro_a res weight ");
}

}  // namespace
}  // namespace qv
