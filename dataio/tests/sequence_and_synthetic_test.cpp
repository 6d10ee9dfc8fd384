/*
 * Tests two ways of filling a RawImport with electrode positions: reading a sequence file and
 * generating rows from a survey design. Both turn electrode numbers into positions, but from
 * different origins: in a file without electrode records number 1 lies at 0, in a design it lies
 * one spacing along. Numbers that stand for no electrode become NoValue.
 */
#include <gtest/gtest.h>

#include "dataio/sequence_file.h"
#include "dataio/synthetic_survey.h"
#include "dataio/tests/test_support.h"

namespace qv {
namespace {

class SequenceFileTest : public testing::DataFileTest {};

TEST_F(SequenceFileTest, SemicolonFileWithoutElectrodeRecords) {
  RawImport raw;
  // Four lines give three rows, as the line of letters yields none. A position is (number - 1)
  // times the spacing of 2, so electrode 4 lies at 6.
  ASSERT_EQ(ReadSequenceFile(raw, Write("s.sem", "1;2;3;4\n1;2;4;5\nA;B;M;N\n1;2;0;999\n"), 2.0),
            3);
  const arofdoubleM& r = raw.RawDataTable[0];
  ASSERT_EQ(r.Length(), SequenceRowWidth);
  EXPECT_EQ(r[kC1], 0);  // A1
  EXPECT_EQ(r[kC2], 2);  // B2
  EXPECT_EQ(r[kP1], 4);  // M3
  EXPECT_EQ(r[kP2], 6);  // N4
  // 0 and 999 are no electrode numbers.
  EXPECT_EQ(raw.RawDataTable[2][kP1], NoValue);
  EXPECT_EQ(raw.RawDataTable[2][kP2], NoValue);
  // A and B never change: remote marks for them only.
  EXPECT_TRUE(raw.RemoteElectrodes[kC1]);
  EXPECT_TRUE(raw.RemoteElectrodes[kC2]);
  EXPECT_FALSE(raw.RemoteElectrodes[kP1]);
  EXPECT_TRUE(raw.HasIP);
  EXPECT_TRUE(raw.HasYCoordinates);
  EXPECT_EQ(raw.ElectrodeYColumns[kC1], 3);
}

TEST_F(SequenceFileTest, BlockFileWithElectrodeRecords) {
  RawImport raw;
  const std::string text =
      "Sequence for line 4\n"
      "# X Y Z\n"
      "1 0 0.5 0\n2 5 0.5 -1\n3 10 0.5 0\n4 15 0.5 0\n"
      "# A B M N\n"
      "1 1 2 3 4\n"
      "2 4 3 2 1\n"
      "3 1 2 3 7\n";  // electrode 7 has no record
  // The row naming electrode 7 is dropped, leaving 2. Positions come from the records and not from
  // the spacing of 1: electrode 4 is at 15, not 3.
  ASSERT_EQ(ReadSequenceFile(raw, Write("s.txt", text), 1.0), 2);
  const arofdoubleM& r = raw.RawDataTable[0];
  EXPECT_EQ(r[kP2], 15);
  EXPECT_EQ(r[rawcol::FirstY + kC2], 0.5);
  EXPECT_EQ(r[rawcol::FirstZ + kC2], -1);
  EXPECT_EQ(r[rawcol::FirstZ + kC1], NoValue);  // z 0 is not written
  EXPECT_EQ(raw.RawDataTable[1][kC1], 15);

  // A marker value shows that a failed read returns -1 and leaves the earlier table in place.
  raw.RawDataTable = ararofdoubleM{arofdoubleM{42}};
  EXPECT_EQ(ReadSequenceFile(raw, PathOf("missing.txt"), 1.0), -1);
  EXPECT_EQ(raw.RawDataTable[0][0], 42);
}

TEST(SyntheticSurveyTest, PatternsRepeatAlongTheCable) {
  RawImport raw;
  raw.ElectrodeZColumns = {1, 2, 3, 4};
  SurveyDesign design;
  design.electrodeSpacing = 2.5;
  design.cableShift = 4;
  design.patterns = {{1, 4, 2, 3}, {1, -1, 2, -1}};
  BuildSyntheticSurveyTable(raw, design);
  ASSERT_EQ(raw.RawDataTable.Length(), 2);
  EXPECT_EQ(raw.RawDataTable[0].Length(), SyntheticRowWidth);
  EXPECT_EQ(raw.RawDataTable[0][kC2], 10);
  EXPECT_EQ(raw.RawDataTable[1][kC2], NoValue);
  EXPECT_EQ(raw.ElectrodeZColumns[kC1], -1);
  EXPECT_TRUE(raw.HasIP);

  design.numberOfShifts = 2;
  BuildSyntheticSurveyTable(raw, design);
  ASSERT_EQ(raw.RawDataTable.Length(), 6);
  // Two patterns at three cable places make six rows, ordered by shift and then by pattern. Row 4
  // is therefore the first pattern at shift 2: (8 + 1) * 2.5 = 22.5.
  EXPECT_EQ(raw.RawDataTable[4][kC1], (2 * 4 + 1) * 2.5);
}

}  // namespace
}  // namespace qv
