/*
 * Checks the text that each sequence format writes and the files that SaveSequence leaves on disk.
 * Records come either from a real SurveyDesigner run or from short hand-written lists, where
 * electrodes count from 0 and -1 stands for a remote one. The formats differ in numbering, in the
 * code for a remote electrode and in the order within a pair, and the expected lines pin down
 * these differences. The last tests cover file names and failed saves.
 */
#include "platform/tests/test_paths.h"
#include "survey/sequence_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "survey/survey_design.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The designer's steps build on each other: the electrode count must be set before the levels are
// built, and the levels activated before the pattern is made from them.
SequenceSource FromDesign(int type, int subType, int electrodes = 48) {
  SurveyDesigner d;
  d.ElectrodeCount = electrodes;
  d.BuildLevels(type, subType);
  d.SetDefaultActive(type);
  d.BuildPattern(type, subType);
  SequenceSource s;
  s.records = d.ToSurveyDesign().patterns;
  s.arrayType = type;
  s.electrodeCount = electrodes;
  s.spacing = d.Spacing;
  return s;
}

// Splits at CR LF only. A bare newline stays inside a line and text after the last CR LF fails the
// expectation, so wrong line ends do not pass unnoticed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

fs::path Folder(const char* name) {
  fs::path folder = fs::path(QV_BINARY_DIR) / "survey_tests" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(SequenceFiles, OneRecordPerLineFormats) {
  const SequenceSource pd = FromDesign(kPoleDipole, 0);
  const auto syscal = Lines(SyscalText(pd.records));
  EXPECT_EQ(syscal[0], "#  A   B   M   N");
  // The leading 1 is the record's number; the electrodes 0, -1, 1, 2 follow unchanged.
  EXPECT_EQ(syscal[1], "1 0 -1 1 2");
  EXPECT_EQ(syscal.size(), pd.records.size() + 1);
  // The remote electrode is written as 255. With `true` another line comes first, and the record
  // gets a leading number.
  EXPECT_EQ(Lines(MultimaxText(pd.records, false))[0], "0 255 1 2");
  EXPECT_EQ(Lines(MultimaxText(pd.records, true))[1], "1 0 255 1 2");
  // Electrodes count from 1 here and the remote one is -1000, so 0, -1, 1, 2 becomes 1, -1000, 2,
  // 3.
  EXPECT_EQ(Lines(MaeText(pd.records))[0], "1;-1000;2;3");

  // Wenner beta: B between A and M gives a negative sum.
  const std::vector<SequenceRecord> beta = {{0, 1, 2, 3}};
  // The first layout swaps A and B to turn the sign, the second swaps M and N.
  EXPECT_EQ(Lines(MaeText(beta))[0], "2;1;3;4");
  EXPECT_EQ(Lines(MaeSecondLayoutText(beta))[0], "1;2;4;3");
  const std::vector<SequenceRecord> mixed = {{0, -1, 1, -1}, {0, -1, 1, 2}};
  // With B remote the current pair is written B first. A remote N is 1000, not -1000, and comes
  // before M; a real pair M, N keeps its order.
  EXPECT_EQ(Lines(MaeSecondLayoutText(mixed)),
            (std::vector<std::string>{"-1000;1;1000;2", "-1000;1;2;3"}));

  // An empty pattern.
  EXPECT_EQ(SyscalText({}), "#  A   B   M   N\r\n");
  EXPECT_EQ(MaeText({}), "");
}

TEST(SequenceFiles, PasiListsRemoteElectrodes) {
  SequenceSource pd = FromDesign(kPoleDipole, 0);
  // Changed after the pattern is built; the records hold electrode numbers, so only the written
  // positions follow the new spacing.
  pd.spacing = 2.5;
  const auto lines = Lines(PasiText(pd));
  EXPECT_EQ(lines[6], "Method\tTOM - Pole-Dipole");
  EXPECT_EQ(lines[16], "Electrodes_distance [m]\t2.5");
  // The 48 electrodes of the cable and the remote one, which gets number 49 and NA for its
  // position.
  EXPECT_EQ(lines[19], "Electrodes_number\t49");
  EXPECT_EQ(lines[35], "1\t1\t1\t2.5\t0.00\t0.00") << "x is the position of electrode 1";
  EXPECT_EQ(lines[35 + 48], "49\t1\t49\tNA\tNA\tNA");
  EXPECT_EQ(lines[35 + 49], "Measures_list\t" + std::to_string(pd.records.size()));
  EXPECT_EQ(lines[35 + 51], "1\t1\t49\t2\t3\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-");
}

TEST(SequenceFiles, RollAlongLeavesOutRecordsOfThePreviousPosition) {
  const SequenceSource pd = FromDesign(kPoleDipole, 0);
  // This is record 0, -1, 1, 2 moved on by 24 electrodes. As the previous cable position has
  // measured it already, the rolled list must leave the unmoved record out.
  ASSERT_NE(std::find(pd.records.begin(), pd.records.end(), SequenceRecord{24, -1, 25, 26}),
            pd.records.end());
  const auto rolled = RollAlongRecords(pd.records, 24);
  EXPECT_EQ(std::find(rolled.begin(), rolled.end(), SequenceRecord{0, -1, 1, 2}), rolled.end());
  EXPECT_LT(rolled.size(), pd.records.size());
  // A shift by the whole cable leaves no electrode in common, so nothing is dropped.
  EXPECT_EQ(RollAlongRecords(pd.records, 48), pd.records);
}

TEST(SequenceFiles, AbemGroupsByCurrentPairAndSide) {
  SequenceSource s;
  s.arrayType = kPoleDipole;
  // One current pair, with two potential dipoles to its right and two to its left: two blocks,
  // though eight channels would hold the four records.
  s.records = {{10, -1, 11, 12}, {10, -1, 12, 13}, {10, -1, 9, 8}, {10, -1, 8, 7}};
  s.channels = 8;
  const std::string text = AbemText(s, false);
  size_t blocks = 0;
  for (size_t at = 0; (at = text.find("<Measure>", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 2u);
  // Numbers count from 1 and the remote B is 0: A 10 becomes 11, and the dipole 11, 12 is written
  // as 13 12.
  EXPECT_NE(text.find("<Tx> 11 0</Tx>\r\n<Rx>\r\n13 12\r\n"), std::string::npos);
  // Focus of the first record: x = 11.5, z = 1.5 spacings.
  EXPECT_NE(text.find("<Z>  1.50000000000000E+0000 </Z>"), std::string::npos);

  s.channels = 1;
  blocks = 0;
  const std::string single = AbemText(s, false);
  for (size_t at = 0; (at = single.find("<Measure>", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, s.records.size());

  s.records = {{0, -1, 1, -1}};
  s.arrayType = kPolePole;
  EXPECT_NE(AbemText(s, false).find("<Tx> 1 0</Tx>\r\n<Rx>\r\n2 0\r\n"), std::string::npos);

  // Roll-along: a position that only repeats the previous one writes no measure block.
  s.records = {{0, -1, 1, -1}, {1, -1, 2, -1}};
  // The first record moved by one electrode equals the second, so the rolled text keeps only the
  // second, whose A is written as 2.
  s.cableShift = 1;
  const std::string rolled = AbemText(s, true);
  blocks = 0;
  for (size_t at = 0; (at = rolled.find("<Measure>", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_EQ(blocks, 1u);
  EXPECT_NE(rolled.find("<Tx> 2 0</Tx>"), std::string::npos);
}

TEST(SequenceFiles, AgiCommandLines) {
  SequenceSource s;
  s.arrayType = kDipoleDipole;
  s.spacing = 5;
  s.records = {{0, 1, 4, 5}, {0, 1, 2, 3}, {0, 1, 3, 4}};
  auto lines = Lines(AgiText(s));
  // Records of one current pair share a line. The dipoles 2-3, 3-4 and 4-5 are put in order and
  // chained as 3,4,5,6, which serves channels 1, 2 and 3.
  EXPECT_EQ(lines.back(), "2,1,3,4,5,6,0,0,0,0,0,123");
  EXPECT_EQ(lines[10], "1,0,0.00");

  // Schlumberger: the potential pair in the A, B columns.
  s.arrayType = kSchlumberger;
  s.records = {{0, 5, 2, 3}};
  EXPECT_EQ(Lines(AgiText(s)).back(), "4,3,1,6,0,0,0,0,0,0,0,1");

  // Pole-pole: eight channels per line, the ninth record opens a new one.
  s.arrayType = kPolePole;
  s.records.clear();
  for (int m = 1; m <= 9; ++m) s.records.push_back({0, -1, m, -1});
  lines = Lines(AgiText(s));
  EXPECT_EQ(lines[lines.size() - 2], "1,0,2,3,4,5,6,7,8,9,0,12345678");
  EXPECT_EQ(lines.back(), "1,0,10,0,0,0,0,0,0,0,0,1");
}

TEST(SequenceFiles, AgiGeometryCoversEveryElectrodeNamed) {
  SequenceSource s;
  s.arrayType = kDipoleDipole;
  s.spacing = 2;
  s.records = {{0, 1, 8, 9}};
  const auto lines = Lines(AgiText(s));
  const auto start = std::find(lines.begin(), lines.end(), ":geometry") - lines.begin();
  // The last electrode used is 9, written as 10, at 9 * 2 = 18. The list runs as far as the
  // records need; no electrode count is set in this source.
  EXPECT_EQ(lines[start + 10], "10,18,0.00");
  EXPECT_EQ(lines[start + 11], "");
}

TEST(SequenceFiles, SaveWritesTheNamedFiles) {
  const fs::path folder = Folder("save");
  SequenceSource s = FromDesign(kPoleDipole, 0);
  // One shift gives two cable positions, hence the two file names below.
  s.shiftCount = 1;
  const std::string target = (folder / "line.txt").string();
  ASSERT_EQ(SaveSequence(kSyscalSequence, target, s), "");
  EXPECT_TRUE(fs::exists(folder / "line1.txt"));
  EXPECT_TRUE(fs::exists(folder / "line2_n.txt"));
  ASSERT_EQ(SaveSequence(kMaeSequence, target, s), "");
  EXPECT_TRUE(fs::exists(folder / "line2_n_roll.sem"));
  s.shiftCount = 0;
  EXPECT_EQ(SequenceFileNames(kMultimaxSequence, target, 0),
            std::vector<std::string>{(folder / "line1.txt").string()});
  // This format gets a single file, even with three shifts.
  EXPECT_EQ(SequenceFileNames(kAgiSequence, target, 3),
            std::vector<std::string>{(folder / "line.cmd").string()});
}

TEST(SequenceFiles, FailedSaveNamesTheFile) {
  const fs::path missing = Folder("missing") / "no such folder" / "line.txt";
  const std::string message = SaveSequence(kPasiSequence, missing.string(), FromDesign(kPoleDipole, 0));
  EXPECT_NE(message.find((missing.parent_path() / "line.gpd").string()), std::string::npos) << message;
}

TEST(SequenceFiles, FailedSaveIntoReadOnlyFolderKeepsTheOldFile) {
  // Permissions do not hold root back, so the save would succeed and the test would mean nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path folder = Folder("readonly");
  { std::ofstream(folder / "old1.txt") << "kept"; }
  // Only the folder is closed; old1.txt itself could still be opened and overwritten. That the
  // save fails shows that it needs to create a new file first.
  chmod(folder.c_str(), 0555);
  const std::string message =
      SaveSequence(kSyscalSequence, (folder / "old.txt").string(), FromDesign(kPoleDipole, 0));
  // Reopened before the checks, so that the next run can empty the folder.
  chmod(folder.c_str(), 0755);
  EXPECT_NE(message.find((folder / "old1.txt").string()), std::string::npos) << message;
  std::stringstream kept;
  kept << std::ifstream(folder / "old1.txt").rdbuf();
  EXPECT_EQ(kept.str(), "kept");
}

}  // namespace
}  // namespace qv
