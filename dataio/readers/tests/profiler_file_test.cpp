/*
 * Checks, both ways, a text format that numbers the electrodes and may give positions for just a
 * few of them, the nodes. On the reading side Read() writes a text to a file and ReadProfileRFile
 * fills raw_ with its rows and topography. On the writing side SetUp() builds electrodes and
 * readings, a test may alter them, and Content() hands them to the functions that write observed
 * or calculated values. One test passes written text back to the reader.
 */
#include "dataio/readers/profiler_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataio/tests/test_support.h"
#include "dataio/tests/writer_fixture.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

using testing::ElectrodesAt;
using testing::Lines;
using testing::PointTexts;
using testing::Record;

class ProfileRReaderTest : public testing::DataFileTest {
 protected:
  // The import is emptied in place, since session_ fills raw_ itself; otherwise a case in a loop
  // would be judged on what the one before it left.
  int Read(const std::string& text) {
    raw_ = RawImport();
    return ReadProfileRFile(session_, Write("line.in", text));
  }
  const arofdoubleM& Row(int i) const { return raw_.RawDataTable[i]; }

  RawImport raw_;
  OpenFileList dialog_;
  testing::RecordingHost host_;
  // Declared last: members are initialised in the order of declaration, and this one is built from
  // the three above.
  ImportSession session_{raw_, dialog_, host_};
};

TEST_F(ProfileRReaderTest, ElectrodesAreInterpolatedByNumberBetweenTheNodes) {
  // After the title and a line that starts with the number of electrodes come the node count and
  // the nodes as number, x, height; then a single number, the reading count and the readings. A
  // reading gives its own number, then P1 P2 C1 C2, then the resistance; with three electrodes C2
  // is left out, with two also P2.
  const std::string file =
      "From the field\n"
      "21 25.0 100.0 1 0\n"
      "3\n"
      "1 0 0\n"
      "11 50 -1.5\n"
      "21 150 -3\n"
      " 1.00000000000000E-0002\n"
      "4\n"
      "1 2 3 1 4 12.5\n"
      "2 13 14 12 15 1.25\n"
      "3 5 1 2.5\n"
      "4 6 7 5 3.5\n";
  ASSERT_EQ(Read(file), readresult::Data);
  EXPECT_EQ(PointTexts(raw_.TopoPoints), PointTexts(arofcomplexM{{0, 0}, {50, -1.5}, {150, -3}}));
  EXPECT_FALSE(raw_.HasIP);
  EXPECT_EQ(raw_.DataFileName, PathOf("line.in"));
  ASSERT_EQ(raw_.RawDataTable.Length(), 4);
  // 1 .. 11 every 5 m, 12 .. 21 every 10 m; columns C1 C2 P1 P2, resistance, weight.
  struct Expected {
    double c1, c2, p1, p2, r;
  };
  const double X = NoValue;
  // Reading 2 names 13 14 12 15: electrode 13 lies at 50 + 2 * 100 / 10 = 70, and in the same way
  // 14, 12 and 15 at 80, 60 and 90. Reading 3 has two electrodes, 5 at 20 m as P1 and 1 at 0 m as
  // C1.
  const Expected rows[] = {
      {0, 15, 5, 10, 12.5}, {60, 90, 70, 80, 1.25}, {0, X, 20, X, 2.5}, {20, X, 25, 30, 3.5}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Expected& e = rows[i];
    EXPECT_EQ(Row(i).Length(), SyntheticRowWidth);
    EXPECT_EQ(Row(i)[rawcol::C1], e.c1);
    EXPECT_EQ(Row(i)[rawcol::C2], e.c2);
    EXPECT_EQ(Row(i)[rawcol::P1], e.p1);
    EXPECT_EQ(Row(i)[rawcol::P2], e.p2);
    EXPECT_EQ(Row(i)[rawcol::Resistance], e.r);
    EXPECT_EQ(Row(i)[rawcol::Weight], 1.0);
    EXPECT_EQ(Row(i)[rawcol::ApparentResistivity], NoValue);
  }
}

TEST_F(ProfileRReaderTest, ReadingsOutsideTheNodesAreLeftOutAndCounted) {
  const std::string head = "t\n5 1 1 1 0\n2\n1 0 0\n5 20 0\n";
  ASSERT_EQ(Read(head + "2\n1 2 1 7.5\n2 6 1 2 8\n3 -1 1 2 3 4\n4 2.5 1 5\n"), readresult::Data);
  EXPECT_EQ(raw_.RawDataTable.Length(), 1);
  EXPECT_EQ(raw_.LeftOut.badPosition, 3);
}

// Files that stop early or carry unusable counts and numbers: -1, nothing read, no
// crash (also under the sanitizers), nothing allocated from a count that is not there.
TEST_F(ProfileRReaderTest, DamagedFilesAreRefused) {
  const std::string array = "t\n21 1 1 1 0\n";
  const std::string reading = "1 2 1 3.5\n";
  // 2000000000 still fits a 32-bit int, so parsing alone does not stop it; it fails against the
  // one node line that follows.
  const std::vector<std::pair<const char*, std::string>> files{
      {"empty", ""},
      {"title only", "t\n"},
      {"no node count", "t\n1 2 3 4 5\n1 2 3\n"},
      {"no nodes", array + "0\n" + reading},
      {"count beyond the lines", array + "5\n1 0 0\n2 5 0\n"},
      {"huge count", array + "2000000000\n1 0 0\n"},
      {"node number 0", array + "2\n0 0 0\n2 5 0\n" + reading},
      {"node number too large", array + "2\n1 0 0\n1000000000 5 0\n" + reading},
      {"node number not whole", array + "2\n1 0 0\n2.5 5 0\n" + reading},
      {"node twice", array + "2\n1 0 0\n1 5 0\n" + reading},
      {"nodes cut short", array + "3\n1 0 0\n2 5 0\n"},
      {"no readings", array + "2\n1 0 0\n2 5 0\n1\n"},
  };
  for (const auto& [what, text] : files) {
    SCOPED_TRACE(what);
    EXPECT_EQ(Read(text), readresult::Failed);
    EXPECT_TRUE(raw_.RawDataTable.IsEmpty());
    EXPECT_TRUE(raw_.TopoPoints.IsEmpty());
  }
}

TEST_F(ProfileRReaderTest, OpensThroughTheOpenPathWithAnyFilter) {
  const std::string path = Write("line.in", "t\n5 1 1 1 0\n2\n1 0 0\n5 20 0\n1 2 1 4 3 7.5\n");
  dialog_.files = {path};
  dialog_.filterIndex = openfilter::Scintrex;
  EXPECT_EQ(OpenData(session_, StandardReaders(), path), readresult::Data);
  ASSERT_EQ(raw_.RawDataTable.Length(), 1);
  // C2 is electrode 3: 20 * (3 - 1) / (5 - 1) = 10.
  EXPECT_EQ(raw_.RawDataTable[0][rawcol::C2], 10.0);
}

TEST_F(ProfileRReaderTest, MissingFileFails) {
  raw_ = RawImport();
  EXPECT_EQ(ReadProfileRFile(session_, PathOf("none.in")), readresult::Failed);
}

// Dipole-dipole readings on electrodes every 5 m to 50 m, then 60 and 70 m.
class ProfileRWriterTest : public testing::DataFileTest {
 protected:
  void SetUp() override {
    testing::DataFileTest::SetUp();
    electrodes_ = ElectrodesAt({0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70});
    // Records take indexes from 0, while the file numbers from 1: index 2 is written as 3.
    // Observed and calculated values differ, so that a writer taking the wrong set is noticed.
    source first = Record(0, 1, {{2, 3}, {3, 4}, {11, 12}});
    first.resObs = arofdoubleM{2.5, 0.75, 0.0625};
    first.dvCalc = arofdoubleM{2.25, 0.8, 0.06};
    source second = Record(5, 6, {{7, 8}});
    second.resObs[0] = 1.5;
    second.dvCalc[0] = 1.4;
    sources_ = Asource{first, second};
  }
  ProfileRContent Content() const { return {sources_, electrodes_, topo_, 30.5, 100, 0.1}; }

  elecarray electrodes_;
  Asource sources_;
  arofcomplexM topo_;
};

TEST_F(ProfileRWriterTest, ObservedDataListEveryElectrodeAndTheUsableReadings) {
  electrodes_[2].zMesh = 0.5;
  sources_[0].receivers[1].activeRes = false;  // not written: inactive,
  sources_[1].weight[0] = 0.0;                 // without weight,
  sources_[0].resObs[2] = NoValue;             // without a resistance
  const auto lines = Lines(ProfileRDataText(Content()));
  // Two head lines, the node count, 13 nodes, then the single number, the reading count and the
  // one reading left.
  ASSERT_EQ(lines.size(), 2u + 1u + 13u + 3u);
  EXPECT_EQ(lines[0], "Import from Quarvelin");
  EXPECT_EQ(lines[1], "13 30.50 100 1 0");
  EXPECT_EQ(lines[2], "13");
  EXPECT_EQ(lines[3], "1 0 0");
  EXPECT_EQ(lines[5], "3 10 -0.50");
  EXPECT_EQ(lines[15], "13 70 0");
  EXPECT_EQ(lines[16], DefaultRealText(0.1));
  EXPECT_EQ(lines[17], "1");
  EXPECT_EQ(lines[18], "1 3 4 1 2 2.500");
}

TEST_F(ProfileRWriterTest, CalculatedDataOnConstantSpacingListTheEndsAtHeightZero) {
  electrodes_ = ElectrodesAt({0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60});
  const auto lines = Lines(ProfileRCalculatedText(Content()));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Imported from Tamberlin");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
            (std::vector<std::string>{"2", "1 0 0", "13 60 0"}));
  // The reading count follows the nodes at once; the single number of the observed data is not
  // written here.
  EXPECT_EQ(lines[5], "4");
  EXPECT_EQ(lines[6], "1 3 4 1 2 2.250");
}

// The reduced nodes (the ends, a change of spacing, the electrode nearest to an inner
// topography point) with their heights; read back, they give the same electrodes.
TEST_F(ProfileRWriterTest, CalculatedNodesFollowSpacingAndTopographyAndReadBack) {
  topo_ = arofcomplexM{{0, 10}, {22, 12}, {70, 8}};
  const std::string text = ProfileRCalculatedText(Content());
  const auto lines = Lines(text);
  // Electrode 5 at 20 m is the nearest to the point at 22 m, its height 10 + 2 * 20 / 22 = 11.82.
  // At electrode 11 the spacing goes from 5 to 10 m; its height is 12 - 4 * 28 / 48 = 9.67.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 7),
            (std::vector<std::string>{"4", "1 0 10", "5 20 11.82", "11 50 9.67", "13 70 8"}));

  RawImport read;
  OpenFileList dialog;
  testing::RecordingHost host;
  ImportSession session{read, dialog, host};
  ASSERT_EQ(ReadProfileRFile(session, Write("calc.in", text)), readresult::Data);
  ASSERT_EQ(read.RawDataTable.Length(), 4);
  int row = 0;
  for (const source& s : sources_)
    for (int r = 0; r < ReceiverCount(s); ++r, ++row) {
      SCOPED_TRACE(row);
      const arofdoubleM& written = read.RawDataTable[row];
      EXPECT_EQ(written[rawcol::C1], electrodes_[s.aIndex].x);
      EXPECT_EQ(written[rawcol::C2], electrodes_[s.bIndex].x);
      EXPECT_EQ(written[rawcol::P1], electrodes_[s.mIndex[r]].x);
      EXPECT_EQ(written[rawcol::P2], electrodes_[s.nIndex[r]].x);
      // The expected value goes through the same rounding to text as the written one.
      EXPECT_EQ(written[rawcol::Resistance], StrToValue(FormatValue(s.dvCalc[r], 2, true)));
    }
}

TEST_F(ProfileRWriterTest, MixedArraysAreReportedAndOnlyTheCommonCountWritten) {
  source pole = Record(0, NoElectrode, {{2, 3}, {3, NoElectrode}});
  pole.resObs = arofdoubleM{1, 2};
  sources_ = Asource{sources_[0], pole};
  const auto lines = Lines(ProfileRDataText(Content()));
  EXPECT_EQ(messages_.Count("Mixed electrodes array in data!"), 1);
  // (4 + 4 + 4 + 3 + 2) / 5 electrodes: 3, the pole-dipole reading alone.
  EXPECT_EQ(lines[1], "13 30.50 100 1 1");
  EXPECT_EQ(lines[lines.size() - 2], "1");
  // Reading 1, electrodes 3, 4 and 1, then the resistance 1: the last field is no electrode
  // number.
  EXPECT_EQ(lines.back(), "1 3 4 1 1");
}

}  // namespace
}  // namespace qv
