#include "dataio/data_table_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dataio/tests/test_support.h"

namespace qv {
namespace {

using platform::Answer;

class ParseDataTableTest : public testing::DataFileTest {
 protected:
  // Reads the files as the open dialog's selection; the data set is named by the first.
  int Parse(const std::vector<std::string>& paths) {
    dialog_.files = paths;
    return ParseDataTable(session_, paths.front());
  }
  int ParseText(std::string_view text, const std::string& name = "data.qvd") {
    return Parse({Write(name, text)});
  }
  const arofdoubleM& Row(int i) const { return raw_.RawDataTable[i]; }

  RawImport raw_;
  OpenFileList dialog_;
  testing::RecordingHost host_;
  ImportSession session_{raw_, dialog_, host_};
};

TEST_F(ParseDataTableTest, StarFieldIsMissingElectrodeAndStarredHeaderIsRemote) {
  // A "*" reading: a pole-dipole row without C2.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a\n0 * 2 3 100\n"), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_EQ(Row(0)[rawcol::C2], NoValue);
  EXPECT_EQ(Row(0).Length(), RawRowBaseWidth);
  EXPECT_TRUE(raw_.ChannelList.IsEmpty());

  // "c1*": the single remote current electrode becomes C2, lowered by 1e8.
  ASSERT_EQ(ParseText("c1* c2 p1 p2 ro_a\n10 0 2 3 100\n"), readresult::Data);
  EXPECT_EQ(Row(0)[rawcol::C2], 10 - RemoteShift);
  EXPECT_EQ(Row(0)[rawcol::C1], 0.0);
  EXPECT_FALSE(raw_.RemoteElectrodes[kC1]);
  EXPECT_TRUE(raw_.RemoteElectrodes[kC2]);
}

TEST_F(ParseDataTableTest, AcceptanceRuleOnFilesAndAppResColumn) {
  // A negative apparent resistivity is left out, beside a resistance or not, and
  // counted; the positive one stays.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a res\n0 1 2 3 -5 0.2\n0 1 2 3 -5 *\n0 1 2 3 5 0.2\n"), 0);
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_EQ(Row(0)[rawcol::ApparentResistivity], 5);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 2);

  // Without a resistance column the negative reading is gone, and so is the file.
  EXPECT_EQ(ParseText("c1 c2 p1 p2 ro_a\n0 1 2 3 -5\n"), readresult::Failed);

  // "app.res" is the apparent resistivity; the resistance is derived from it later.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 app.res\n0 1 2 3 42,5\n"), 0);
  EXPECT_EQ(Row(0)[rawcol::ApparentResistivity], 42.5);
  EXPECT_EQ(Row(0)[rawcol::Resistance], NoValue);

  // Beside a resistance column, in either order, each keeps its own values.
  for (const char* header :
       {"c1 c2 p1 p2 app.res res\n0 1 2 3 42 0.5\n", "c1 c2 p1 p2 res app.res\n0 1 2 3 0.5 42\n"}) {
    SCOPED_TRACE(header);
    ASSERT_EQ(ParseText(header), 0);
    EXPECT_EQ(Row(0)[rawcol::ApparentResistivity], 42);
    EXPECT_EQ(Row(0)[rawcol::Resistance], 0.5);
  }

  // Numbered "app.res" fields are apparent-resistivity channels, not resistance sets.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 app.res1 app.res2\n0 1 2 3 10 20\n"), 0);
  ASSERT_EQ(raw_.ChannelList.Length(), 2);
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(raw_.ChannelList[k].Kind, channelkind::ApparentResistivitySet);
  EXPECT_EQ(Row(0)[rawcol::ApparentResistivity], 10);
  EXPECT_EQ(Row(0)[rawcol::Resistance], NoValue);
}

TEST_F(ParseDataTableTest, DamagedElectrodePositionDropsTheReadingAndIsCounted) {
  struct Case {
    const char* c1;
    bool read;
  };
  const Case cases[] = {
      {"x1", false}, {"1e999", false}, {"nan", false},      {"-inf", false},
      {"5m", false}, {"?", false},     {"*", true},         {"***", true},
      {"5,5", true}, {"-2.5e1", true}, {"123456789", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c1);
    const std::string text = std::string("c1 c2 p1 p2 ro_a\n") + "0 15 5 10 100\n" + c.c1 +
                             " 20 10 15 200\n" + "10 25 15 20 300\n";
    ASSERT_EQ(ParseText(text), readresult::Data);
    EXPECT_EQ(raw_.LeftOut.badPosition, c.read ? 0 : 1);
    ASSERT_EQ(raw_.RawDataTable.Length(), c.read ? 3 : 2);
    EXPECT_EQ(Row(0)[rawcol::ApparentResistivity], 100);
    EXPECT_EQ(raw_.RawDataTable.back()[rawcol::ApparentResistivity], 300);
    if (c.read) {
      EXPECT_EQ(Row(1)[rawcol::ApparentResistivity], 200);
      // A missing C1 leaves a pole reading; a number is the position.
      const double c1 = Row(1)[rawcol::C1];
      EXPECT_TRUE(c1 == NoValue || c1 == 5.5 || c1 == -25);
    }
  }

  // The damaged field may stand in any electrode column, also a remote one; the
  // count runs over every file of a concatenation.
  const std::string a = Write("a.qvd", "c1 c2* p1 p2 ro_a\n0 z 5 10 100\n0 * 5 10 100\n");
  const std::string b = Write("b.qvd", "c1 c2 p1 p2 ro_a\n0 15 5 10q 100\n0 15 5 10 100\n");
  messages_.AnswerNext(Answer::No);
  messages_.InputNext("0");
  messages_.InputNext("0");
  ASSERT_EQ(Parse({a, b}), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.LeftOut.badPosition, 2);
}

TEST_F(ParseDataTableTest, ColumnsWithoutCoordinatesReadZeroAndIndexMinusOne) {
  ASSERT_EQ(ParseText("c1 c2 p1 p2 c1y p1z ro_a weight current selfp\n"
                      "0 5 10 15 1.5 -2 80 0.9 200 12\n"),
            0);
  const arofdoubleM& r = Row(0);
  EXPECT_EQ(r[rawcol::FirstY + kC1], 1.5);
  EXPECT_EQ(r[rawcol::FirstY + kC2], 0.0);
  EXPECT_EQ(r[rawcol::FirstZ + kP1], -2);
  EXPECT_EQ(r[rawcol::FirstZ + kP2], 0.0);
  EXPECT_EQ(r[rawcol::Weight], 0.9);
  EXPECT_EQ(r[rawcol::Current], 200);
  EXPECT_EQ(r[rawcol::SelfPotential], 12);
  EXPECT_EQ(r[rawcol::Resistance], NoValue);
  EXPECT_EQ(raw_.ElectrodeYColumns[kC1], 4);
  EXPECT_EQ(raw_.ElectrodeYColumns[kP1], -1);
  EXPECT_EQ(raw_.ElectrodeZColumns[kP1], 5);
  EXPECT_EQ(raw_.ElectrodeZColumns[kP2], -1);
  EXPECT_TRUE(raw_.HasYCoordinates);
}

TEST_F(ParseDataTableTest, HeaderFoundAfterShortPreambleLines) {
  ASSERT_EQ(ParseText("Line 7\n2024-05-14 survey\n\nc1 c2 p1 p2 ro_a\n0 1 2 3 10\n"), 0);
  EXPECT_EQ(raw_.RawDataTable.Length(), 1);
}

TEST_F(ParseDataTableTest, TimeDomainWindowsGetTheIntegralChargeabilityChannelFirst) {
  ASSERT_EQ(ParseText("#chan_time 0.1 0.2 0.4\n"
                      "c1 c2 p1 p2 ro_a eta_a ipi1 ipi2 ipi3\n"
                      "0 1 2 3 100 12 20 10 5\n"),
            0);
  ASSERT_EQ(raw_.ChannelList.Length(), 4);
  EXPECT_EQ(raw_.ChannelList[0].Name, "chargeability");
  EXPECT_EQ(raw_.ChannelList[0].Kind, channelkind::IntegralChargeability);
  EXPECT_EQ(raw_.ChannelList[0].Time, 0.0);
  const double times[] = {0.1, 0.2, 0.4};
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(raw_.ChannelList[k].Kind, channelkind::IPWindow);
    EXPECT_EQ(raw_.ChannelList[k].Time, times[k - 1]);
    EXPECT_TRUE(raw_.ChannelList[k].Name.empty());
  }
  const arofdoubleM& r = Row(0);
  ASSERT_EQ(r.Length(), RawRowBaseWidth + 4);
  EXPECT_EQ(r[rawcol::Chargeability], 12);
  EXPECT_EQ(r[rawcol::FirstChannel], 12);
  EXPECT_EQ(r[rawcol::FirstChannel + 1], 20);
  EXPECT_EQ(r[rawcol::FirstChannel + 3], 5);
  EXPECT_TRUE(raw_.HasIP);

  // Without "eta_a" the middle window serves as the chargeability.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a ipi1 ipi2 ipi3\n0 1 2 3 100 20 10 5\n"), 0);
  EXPECT_EQ(Row(0)[rawcol::Chargeability], 10);
  EXPECT_TRUE(raw_.HasIP);
  EXPECT_EQ(raw_.ChannelList.Length(), 4);
}

TEST_F(ParseDataTableTest, NumberedResistivityFieldsAreChannelsAndTheFirstIsThePlainColumn) {
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a1 ro_a2 ro_a3\n0 1 2 3 10 20 30\n"), 0);
  ASSERT_EQ(raw_.ChannelList.Length(), 3);
  EXPECT_EQ(raw_.ChannelList[2].Kind, channelkind::ApparentResistivitySet);
  EXPECT_EQ(Row(0)[rawcol::ApparentResistivity], 10);
  EXPECT_EQ(Row(0)[rawcol::FirstChannel + 2], 30);
  EXPECT_FALSE(raw_.HasIP);
}

TEST_F(ParseDataTableTest, SignedResistanceAndModelingModeFields) {
  ASSERT_EQ(ParseText("c1 c2 p1 p2 sres+ t_res\n0 1 2 3 -0.5 7\n"), 0);
  EXPECT_TRUE(raw_.SignedResistance);
  EXPECT_EQ(raw_.NTermSign, -1);
  EXPECT_TRUE(host_.Called("TickOpenInModelingMode"));
  // A resistance column named earlier keeps its place; "sres" still signs it.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 res sres\n0 1 2 3 0.5 -7\n"), 0);
  EXPECT_EQ(Row(0)[rawcol::Resistance], 0.5);
  EXPECT_TRUE(raw_.SignedResistance);
}

TEST_F(ParseDataTableTest, WaterLineSetsWaterAndPlacesElectrodesOnTheBottom) {
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a\n"
                      "0 30 10 20 100\n"
                      "topow 10 0.3 5 *\n"
                      "0 12\n10 8\n20 6\n30 11\n"),
            0);
  EXPECT_EQ(raw_.WaterLevel, 10);
  EXPECT_EQ(raw_.WaterResistivity, 0.3);
  EXPECT_EQ(raw_.WaterSublayers, 5);
  EXPECT_TRUE(raw_.ElectrodesOnWaterBottom);
  const arofdoubleM& r = Row(0);
  EXPECT_EQ(r[rawcol::FirstZ + kC1], 0.0);  // height 12 is above the water: as read
  EXPECT_EQ(r[rawcol::FirstZ + kC2], 0.0);  // 11, above the water
  EXPECT_EQ(r[rawcol::FirstZ + kP1], -2);   // 8 - 10
  EXPECT_EQ(r[rawcol::FirstZ + kP2], -4);   // 6 - 10
  for (int e = 0; e < 4; ++e) EXPECT_EQ(raw_.ElectrodeZColumns[e], 0);
  EXPECT_EQ(raw_.TopoPoints.Length(), 4);
}

TEST_F(ParseDataTableTest, TopographyBlockFlagsReferenceAndDuplicates) {
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a\n"
                      "geocoord 500000 6100000 500100,5 6100020\n"
                      "0 3 1 2 100\n"
                      "*** 47.5\n"
                      "topo % ~ ^ #\n"
                      "5 6.5\n"
                      "0 100\n0.000001 99\n10 101\n"),
            0);
  EXPECT_TRUE(raw_.FlatApparentResistivity);
  EXPECT_TRUE(raw_.TopoTrendRotation);
  EXPECT_TRUE(raw_.TopoSlopeDistances);
  EXPECT_EQ(raw_.TopoReferencePoint.x, 5);
  EXPECT_EQ(raw_.TopoReferencePoint.distance, 6.5);
  ASSERT_EQ(raw_.TopoPoints.Length(), 2);  // the near-duplicate x is dropped
  EXPECT_EQ(raw_.TopoPoints[0].im, 100);
  ASSERT_EQ(raw_.GeoCoords.Length(), 2);
  EXPECT_EQ(raw_.GeoCoords[1].re, 500100.5);
  ASSERT_EQ(raw_.ExtraElectrodePositions.Length(), 1);
  EXPECT_EQ(raw_.ExtraElectrodePositions[0], 47.5);
  EXPECT_EQ(raw_.WaterLevel, NoValue);
  EXPECT_FALSE(raw_.ElectrodesOnWaterBottom);
}

constexpr const char* kModelFile =
    "c1 c2 p1 p2 ro_a eta_a\n"
    "0 3 1 2 100 5\n"
    "topo\n0 10\n3 11\n"
    "model\n"
    "50 1 1000 0.5 1\n"
    "0 1 2\n"
    "0 1 3\n"
    "1 0 1\n"
    "10 20\n30 40\n"
    "0 1\n1 0\n"
    "2 0 50\n"
    "3 4\n5 6\n";

TEST_F(ParseDataTableTest, ModelBlockWithIPGivesDataAndModel) {
  ASSERT_EQ(ParseText(kModelFile), readresult::DataAndModel);
  EXPECT_TRUE(raw_.ModelFromFile);
  EXPECT_EQ(raw_.StartResistivity, 50);
  EXPECT_EQ(raw_.MaxResistivity, 1000);
  EXPECT_EQ(raw_.FileModelTopoDecay, 0.5);
  EXPECT_TRUE(raw_.FileModelSplinedTopography);
  EXPECT_EQ(raw_.FileModelXNodes.Length(), 3);
  EXPECT_EQ(raw_.FileModelZNodes.Length(), 3);
  ASSERT_EQ(raw_.FileModelFlags.Length(), 3);
  EXPECT_TRUE(raw_.FileModelFlags[0]);
  EXPECT_FALSE(raw_.FileModelFlags[1]);
  ASSERT_EQ(raw_.FileModelRho.Length(), 2);
  EXPECT_EQ(raw_.FileModelRho[1][1], 40);
  EXPECT_TRUE(raw_.FileModelFixed[1][0]);
  EXPECT_EQ(raw_.StartPolarizability, 2);
  EXPECT_EQ(raw_.FileModelEta[1][0], 5);
  EXPECT_EQ(raw_.TopoPoints.Length(), 2);
}

// The same survey, with its topography and model blocks, read with every kind of line
// end gives the same hand-off.
TEST_F(ParseDataTableTest, LineEndsDoNotChangeWhatIsRead) {
  auto withLineEnds = [](const std::string& text, const std::string& end) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? end : std::string(1, ch);
    return out;
  };
  const std::string survey = std::string("Line 4\n") + kModelFile;
  ASSERT_EQ(ParseText(survey), readresult::DataAndModel);
  const RawImport lf = CloneRawImport(raw_);
  ASSERT_EQ(lf.RawDataTable.Length(), 1);

  for (const char* end : {"\r\n", "\r"}) {
    SCOPED_TRACE(std::string(end) == "\r" ? "CR" : "CR LF");
    ASSERT_EQ(ParseText(withLineEnds(survey, end)), readresult::DataAndModel);
    ASSERT_EQ(raw_.RawDataTable.Length(), lf.RawDataTable.Length());
    for (int i = 0; i < lf.RawDataTable.Length(); ++i) {
      ASSERT_EQ(Row(i).Length(), lf.RawDataTable[i].Length());
      for (int c = 0; c < Row(i).Length(); ++c) EXPECT_EQ(Row(i)[c], lf.RawDataTable[i][c]);
    }
    ASSERT_EQ(raw_.TopoPoints.Length(), lf.TopoPoints.Length());
    for (int k = 0; k < lf.TopoPoints.Length(); ++k) {
      EXPECT_EQ(raw_.TopoPoints[k].re, lf.TopoPoints[k].re);
      EXPECT_EQ(raw_.TopoPoints[k].im, lf.TopoPoints[k].im);
    }
    EXPECT_EQ(raw_.FileModelXNodes.Length(), lf.FileModelXNodes.Length());
    ASSERT_EQ(raw_.FileModelEta.Length(), lf.FileModelEta.Length());
    EXPECT_EQ(raw_.FileModelEta[1][0], lf.FileModelEta[1][0]);
    EXPECT_EQ(raw_.StartPolarizability, lf.StartPolarizability);
  }
}

TEST_F(ParseDataTableTest, IncompleteModelBlockIsNotTaken) {
  std::string truncated(kModelFile);
  truncated.resize(truncated.find("3 4\n"));
  ASSERT_EQ(ParseText(truncated), readresult::Data);
  EXPECT_FALSE(raw_.ModelFromFile);
  EXPECT_EQ(raw_.RawDataTable.Length(), 1);

  // Four z nodes make three rows of cells; columns of two cells do not fill the mesh.
  std::string shortColumns(kModelFile);
  shortColumns.replace(shortColumns.find("0 1 3\n"), 6, "0 1 3 6\n");
  ASSERT_EQ(ParseText(shortColumns), readresult::Data);
  EXPECT_FALSE(raw_.ModelFromFile);
  EXPECT_TRUE(raw_.FileModelRho.IsEmpty());
}

TEST_F(ParseDataTableTest, TwoFilesAsTimeLapseSet) {
  std::string first = "c1 c2 p1 p2 ro_a res\n", second = "c1 c2 p1 p2 res\n";
  for (int i = 0; i < 120; ++i) {
    const std::string pos = std::to_string(i) + " " + std::to_string(i + 3) + " " +
                            std::to_string(i + 1) + " " + std::to_string(i + 2);
    first += pos + " 100 " + std::to_string(1 + i) + "\n";
    second += pos + " " + std::to_string(1000 + i) + "\n";
  }
  first += "topo\n0 5\n10 6\n";
  messages_.AnswerNext(Answer::Yes);
  ASSERT_EQ(Parse({Write("a.qvd", first), Write("b.qvd", second)}), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 120);
  EXPECT_EQ(Row(0).Length(), 25);
  ASSERT_EQ(raw_.ChannelList.Length(), 2);
  EXPECT_EQ(raw_.ChannelList[0].Time, 1);
  EXPECT_EQ(raw_.ChannelList[1].Time, 2);
  EXPECT_EQ(raw_.ChannelList[1].Kind, channelkind::ResistanceSet);
  EXPECT_EQ(Row(7)[rawcol::FirstChannel], 8);
  EXPECT_EQ(Row(7)[rawcol::FirstChannel + 1], 1007);
  EXPECT_EQ(raw_.TopoPoints.Length(), 2);  // blocks of the first file only
  EXPECT_EQ(messages_.Count("Is it time lapse data"), 1);
  EXPECT_EQ(messages_.Count("First electrode position shift"), 0);
}

// Reading i of every file of a time-lapse set is the same reading, whatever the first
// file's reading i was: a "*" reading keeps its row, and a reading the first file
// drops takes the later files' values with it instead of shifting them.
TEST_F(ParseDataTableTest, TimeLapseValuesStayWithTheirReadings) {
  struct Case {
    const char* name;
    const char* spoiled;  // reading 1 of the first file
    int rows;
    int dropped;
  };
  const Case cases[] = {
      {"no values", "5 20 10 15 * *", 4, 0},
      {"no current electrode", "* * 10 15 101 2", 3, 0},
      {"damaged position", "5 20 x1 15 101 2", 3, 1},
      {"negative value alone", "5 20 10 15 -101 *", 3, 0},
  };
  // Wenner a = 5 along the line: reading i has C1 at 5 i.
  auto positions = [](int i) {
    return std::to_string(5 * i) + " " + std::to_string(5 * i + 15) + " " +
           std::to_string(5 * i + 5) + " " + std::to_string(5 * i + 10);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string first = "c1 c2 p1 p2 ro_a res\n", second = "c1 c2 p1 p2 res\n";
    for (int i = 0; i < 4; ++i) {
      first += i == 1 ? std::string(c.spoiled)
                      : positions(i) + " " + std::to_string(100 + i) + " " + std::to_string(1 + i);
      first += "\n";
      second += positions(i) + " " + std::to_string(1000 + i) + "\n";
    }
    messages_.AnswerNext(Answer::Yes);
    ASSERT_EQ(Parse({Write("a.qvd", first), Write("b.qvd", second)}), readresult::Data);
    ASSERT_EQ(raw_.RawDataTable.Length(), c.rows);
    EXPECT_EQ(raw_.LeftOut.badPosition, c.dropped);
    bool lastReadingThere = false;
    for (const arofdoubleM& row : raw_.RawDataTable) {
      ASSERT_EQ(row.Length(), RawRowBaseWidth + 2);
      const int reading = static_cast<int>(row[rawcol::C1] / 5);
      EXPECT_EQ(row[rawcol::FirstChannel + 1], 1000 + reading) << "reading " << reading;
      if (reading != 1) {
        EXPECT_EQ(row[rawcol::FirstChannel], 1 + reading);
      }
      lastReadingThere = lastReadingThere || reading == 3;
    }
    EXPECT_TRUE(lastReadingThere);
  }
}

// A later file of a time-lapse set is untrusted like the first: damaged lines, readings
// at electrodes the first file has not, and a file of the other kind. Its lines that
// name no reading of the first file are left out and counted; a file with none that
// does, or of the other kind, refuses the whole set, naming the file.
TEST_F(ParseDataTableTest, DamagedLaterFilesOfATimeLapseSet) {
  const std::string first = "c1 c2 p1 p2 res\n0 15 5 10 1\n5 20 10 15 2\n10 25 15 20 3\n";
  constexpr double kNone = NoValue;
  struct Case {
    const char* name;
    const char* later;
    const char* reason;  // part of the refusal; empty: the set is read
    int notInFirst;
    double values[3];  // the later set of the first file's three readings
  };
  const Case cases[] = {
      {"damaged lines among good ones",
       "c1 c2 p1 p2 res\n5 20 10 15 20\nx y z w 9\n5 20 nan 15 7\n0 15 5\n1e400 15 5 10 8\n"
       "10 25 15 20 30\n",
       "",
       3,
       {kNone, 20, 30}},
      {"a quadripole once more than in the first file",
       "c1 c2 p1 p2 res\n0 15 5 10 10\n0 15 5 10 11\n",
       "",
       1,
       {10, kNone, kNone}},
      {"in another order",
       "c1 c2 p1 p2 res\n10 25 15 20 30\n0 15 5 10 10\n",
       "",
       0,
       {10, kNone, 30}},
      {"another survey", "c1 c2 p1 p2 res\n100 115 105 110 1\n", "b.qvd", 1, {}},
      {"no readings at all", "c1 c2 p1 p2 res\n", "b.qvd", 0, {}},
      {"apparent resistivities after resistances",
       "c1 c2 p1 p2 ro_a\n0 15 5 10 100\n",
       "one kind",
       0,
       {}},
      {"no header", "0 15\n", "b.qvd", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raw_ = RawImport{};
    messages_.AnswerNext(Answer::Yes);
    std::string reason;
    dialog_.files = {Write("a.qvd", first), Write("b.qvd", c.later)};
    const int result = ParseDataTable(session_, dialog_.files.front(), &reason);
    if (*c.reason != 0) {
      EXPECT_EQ(result, readresult::Failed);
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      continue;
    }
    ASSERT_EQ(result, readresult::Data) << reason;
    ASSERT_EQ(raw_.RawDataTable.Length(), 3);
    EXPECT_EQ(raw_.LeftOut.notInFirstSet, c.notInFirst);
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Row(i).Length(), RawRowBaseWidth + 2);
      EXPECT_EQ(Row(i)[rawcol::FirstChannel], i + 1);
      EXPECT_EQ(Row(i)[rawcol::FirstChannel + 1], c.values[i]) << i;
    }
  }
}

// The values of a later file of a time-lapse set, and of the set columns of one file,
// pass the rule the readings pass: a negative value no geometry explains, a value that
// is no number and one no instrument gives are left out and counted.
TEST_F(ParseDataTableTest, EveryValueOfATimeLapseSetPassesTheRuleOfAReading) {
  auto positions = [](int i) {
    return std::to_string(5 * i) + " " + std::to_string(5 * i + 15) + " " +
           std::to_string(5 * i + 5) + " " + std::to_string(5 * i + 10);
  };
  const char* later[] = {"1000", "-1001", "nan", "1e15"};
  std::string first = "c1 c2 p1 p2 res\n", second = "c1 c2 p1 p2 res\n";
  std::string sets = "c1 c2 p1 p2 res1 res2\n";
  for (int i = 0; i < 4; ++i) {
    first += positions(i) + " " + std::to_string(1 + i) + "\n";
    second += positions(i) + " " + later[i] + "\n";
    sets += positions(i) + " " + std::to_string(1 + i) + " " + later[i] + "\n";
  }
  messages_.AnswerNext(Answer::Yes);
  ASSERT_EQ(Parse({Write("a.qvd", first), Write("b.qvd", second)}), readresult::Data);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "a later file" : "set columns");
    if (pass == 1) {
      ASSERT_EQ(ParseText(sets), readresult::Data);
    }
    ASSERT_EQ(raw_.RawDataTable.Length(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Row(i)[rawcol::FirstChannel], 1 + i) << i;
    EXPECT_EQ(Row(0)[rawcol::FirstChannel + 1], 1000);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Row(i)[rawcol::FirstChannel + 1], NoValue) << i;
    EXPECT_EQ(raw_.LeftOut.unexplainedSign, 1);
    EXPECT_EQ(raw_.LeftOut.impossibleValue, 2);
  }
}

TEST_F(ParseDataTableTest, ConcatenationShiftsEachFileAndIgnoresNonNumberAnswers) {
  const std::string a = Write("a.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n***  9\n");
  const std::string b = Write("b.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 200\ntopo\n0 50\n");
  const std::string c = Write("c.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 300\n");
  messages_.AnswerNext(Answer::No);
  messages_.InputNext("100");
  messages_.InputNext("abc");         // no number: the file keeps its positions
  messages_.InputNext(std::nullopt);  // cancelled: the same
  ASSERT_EQ(Parse({a, b, c}), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 3);
  EXPECT_EQ(Row(0)[rawcol::C1], 100);
  EXPECT_EQ(Row(0)[rawcol::C2], 103);
  EXPECT_EQ(Row(1)[rawcol::C1], 0);
  EXPECT_EQ(Row(2)[rawcol::P2], 2);
  EXPECT_EQ(raw_.ExtraElectrodePositions[0], 109);
  EXPECT_TRUE(raw_.TopoPoints.IsEmpty());  // the last file has no topography
  EXPECT_EQ(messages_.Count("First electrode position shift"), 3);
}

TEST_F(ParseDataTableTest, ModelBlockIsNotReadWithASecondFile) {
  const std::string a = Write("a.qvd", kModelFile);
  const std::string b = Write("b.qvd", "c1 c2 p1 p2 ro_a eta_a\n0 3 1 2 100 5\n");
  messages_.AnswerNext(Answer::No);
  ASSERT_EQ(Parse({a, b}), readresult::Data);
  EXPECT_FALSE(raw_.ModelFromFile);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
}

TEST_F(ParseDataTableTest, BatchRunAsksNothing) {
  host_.scriptRunMode = 2;
  const std::string a = Write("a.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n");
  const std::string b = Write("b.qvd", "c1 c2 p1 p2 ro_a\n0 3 1 2 200\n");
  ASSERT_EQ(Parse({a, b}), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_TRUE(messages_.Log().empty());
}

TEST_F(ParseDataTableTest, DataFileNameAndConfigurationBesideTheData) {
  raw_.ResetCellGrouping = true;
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a\n0 3 1 2 100\n", "line.qvd"), 0);
  EXPECT_EQ(raw_.DataFileName, PathOf("line.qvd"));
  EXPECT_TRUE(raw_.ResetCellGrouping);

  Write("line2.cfg", "quarvelin1.01\n");
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a\n0 3 1 2 100\n", "line2.qvd"), 0);
  EXPECT_FALSE(raw_.ResetCellGrouping);

  // Hand-off files of the converting readers do not rename the data set.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a\n0 3 1 2 100\n", "TMP.tmp"), 0);
  EXPECT_EQ(raw_.DataFileName, PathOf("line2.qvd"));
}

// Values no instrument gives and negative values no geometry explains are left out and
// counted; the rest of the file is read.
TEST_F(ParseDataTableTest, ImpossibleAndNegativeValuesAreLeftOutAndCounted) {
  // Electrodes A B M N of a dipole-dipole (negative factor) and of a Wenner (positive).
  ASSERT_EQ(ParseText("c1 c2 p1 p2 ro_a res\n"
                      "0 1 2 3 * 0.5\n"    // kept
                      "0 1 2 3 1e300 *\n"  // impossible
                      "0 1 2 3 inf *\n"    // impossible, not read as missing
                      "0 1 2 3 * 1e999\n"  // impossible
                      "0 1 2 3 * -0.5\n"   // negative factor: kept with its sign
                      "0 3 1 2 * -0.5\n"   // positive factor: left out
                      "0 3 1 2 -80 *\n"),  // negative apparent resistivity: left out
            readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(Row(0)[rawcol::Resistance], 0.5);
  EXPECT_EQ(Row(1)[rawcol::Resistance], -0.5);
  EXPECT_EQ(raw_.LeftOut.impossibleValue, 3);
  EXPECT_EQ(raw_.LeftOut.unexplainedSign, 2);
  EXPECT_EQ(raw_.LeftOut.badPosition, 0);

  // Signed resistances ("sres") keep every sign.
  ASSERT_EQ(ParseText("c1 c2 p1 p2 sres\n0 3 1 2 -0.5\n0 1 2 3 0.5\n"), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(raw_.LeftOut.Total(), 0);
}

// Why a file gives no data set, with the line where it shows.
TEST_F(ParseDataTableTest, RefusedFilesTellWhy) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"", "the file is empty"},
      {"\n  \n", "the file is empty"},
      {"a title\nthe date\n", "no header line (a line of three or more column names)"},
      {"Survey of the north field\n",
       "line 1: \"Survey of the north field\" is no header it knows: no column C1 or C2, P1 or "
       "P2 nor ro_a or res"},
      {"#chan_time 1 2\nc1 c2 res\n0 1 0.5\n",
       "line 2: \"c1 c2 res\" is no header it knows: no column P1 or P2"},
      {"c1 c2 p1 p2 ro_a\n", "no line below the header holds a usable reading"},
      {"c1 c2 p1 p2 ro_a\n0 3 1 2 -5\n0 3 1 2 1e20\n",
       "no line below the header holds a usable reading (1 negative reading, 1 reading with an "
       "impossible value left out)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    raw_.RawDataTable = ararofdoubleM{arofdoubleM{1, 2}};
    std::string reason;
    dialog_.files = {Write("r.qvd", c.text)};
    EXPECT_EQ(ParseDataTable(session_, dialog_.files[0], &reason), readresult::Failed);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(raw_.RawDataTable.Length(), 1);  // nothing replaced
  }

  // Through the open dispatcher's collection, named after the reader.
  std::vector<std::string> refusals;
  session_.refusals = &refusals;
  EXPECT_EQ(ParseText("c1 c2 p1 p2 ro_a\n"), readresult::Failed);
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_EQ(refusals[0],
            std::string(OwnFormatReaderName) + ": no line below the header holds a usable reading");
  EXPECT_TRUE(messages_.Messages().empty());
}

}  // namespace
}  // namespace qv
