/*
 * Checks how gravity and magnetic text files become the points and field settings of a survey.
 * Most tests write a small text to a temporary file, let ReadGMFile turn it into import tables and
 * pass these to StoreGMRows, whose first argument chooses between replacing the points (false) and
 * appending to them (true). The reader answers 0, or -1 with a message, and rows or values it
 * could not use are noted in the tables, so the tests look at both the tables and the survey.
 */
#include "methods/gm_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

fs::path TestDir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() /
                 (std::string("qv_gm_file_") + info->test_suite_name() + "_" + info->name());
  // Emptied on each call, so nothing from an earlier run or an earlier call in the same test is
  // left.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Write(const std::string& text, const std::string& name = "data.gm") {
  // The count keeps the names apart, but TestDir clears the directory each time: a file has to be
  // read before the next call of Write removes it.
  static int count = 0;
  const fs::path p = TestDir() / (std::to_string(++count) + name);
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // path is returned; binary mode keeps the line ends as given.
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// Reads and stores into a fresh store; the read must succeed.
survey Load(const std::string& text, GMImportTables* tablesOut = nullptr) {
  GMImportTables tables;
  std::string error;
  EXPECT_EQ(ReadGMFile(Write(text), tables, error), 0) << error;
  survey s;
  StoreGMRows(false, tables, s);
  if (tablesOut) *tablesOut = tables;
  return s;
}

// In the last text of the list a blank stands before the first equals sign: that 3 is not taken
// and the later inclin=65.2 counts. A name without a number gives NoValue, just as a missing name
// does.
TEST(GMFile, HeaderValueAcceptsEqualsColonAndBlank) {
  for (const char* line : {"inclin=65.2", "inclin: 65.2", "inclin 65.2", "inclination: 65.2",
                           "x 1 inclin = 3 inclin=65.2"})
    EXPECT_EQ(HeaderValue(line, "inclin"), 65.2) << line;
  EXPECT_EQ(HeaderValue("inclin", "inclin"), NoValue);
  EXPECT_EQ(HeaderValue("field 5", "inclin"), NoValue);
}

TEST(GMFile, HeaderWordsChooseTheColumns) {
  const survey s = Load("Prof Pos Grav Mag\n2 10 0.5 40\n2 20 0.6 41\n");
  ASSERT_EQ(s.GMPoints.Length(), 2);
  const obs& p = s.GMPoints[1];
  EXPECT_EQ(p.Line, 2.0);
  EXPECT_EQ(p.Pos, 20.0);
  EXPECT_EQ(p.GravObs, 0.6);
  EXPECT_EQ(p.GravObsRaw, 0.6);
  EXPECT_EQ(p.MagObs, 41.0);
  // Not computed yet: no calculated curve is drawn and the export writes the mark.
  EXPECT_EQ(p.GravCalc, NoValue);
  EXPECT_EQ(p.MagCalc, NoValue);
  EXPECT_EQ(p.GravWeight, 1.0);
  EXPECT_EQ(p.MagHeight, 0.0);  // the start default
  EXPECT_TRUE(s.GravitySurvey);
  EXPECT_TRUE(s.MagneticSurvey);

  // One word counts for the line number and for x.
  const survey both = Load("profile_xpos pos gr\n7 1 0.5\n7 2 0.6\n");
  EXPECT_EQ(both.GMPoints[0].Line, 7.0);
  EXPECT_EQ(both.GMPoints[0].X, 7.0);
  EXPECT_FALSE(both.MagneticSurvey);
}

TEST(GMFile, RefusedFilesNameTheFileAndTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The word "distance" does not name a position column, and z counts as neither gravity nor
  // magnetic data. A file needs at least two usable rows.
  const Case cases[] = {
      {"distance grav\n1 2\n3 4\n", "no position column"},
      {"pos z\n1 2\n3 4\n", "no gravity"},
      {"pos grav\n1 2\n", "fewer than two"},
      {"pos grav\n1 2\n3", "fewer than two"},  // truncated in the last row
      {"", "empty"},
  };
  for (const Case& c : cases) {
    GMImportTables tables;
    std::string error;
    const std::string name = Write(c.text);
    EXPECT_EQ(ReadGMFile(name, tables, error), -1) << c.text;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  GMImportTables tables;
  std::string error;
  // TestDir has just emptied the directory, so this file cannot exist; the message must still name
  // it.
  EXPECT_EQ(ReadGMFile((TestDir() / "missing.gm").string(), tables, error), -1);
  EXPECT_NE(error.find("missing.gm"), std::string::npos);
}

TEST(GMFile, RowsShortOfARoleColumnAreLeftOutAndNoted) {
  // N is 2, the roles sit in columns 3 and 4.
  GMImportTables tables;
  const survey s = Load("a b c pos grav\n1 2 3 10 0.5\n7 8\n1 2 3 20 0.7\n1 2 3 x 0.7\n", &tables);
  ASSERT_EQ(s.GMPoints.Length(), 2);
  EXPECT_EQ(s.GMPoints[1].GravObs, 0.7);
  ASSERT_EQ(tables.Notes.size(), 2u);
  EXPECT_NE(tables.Notes[0].find("line 3"), std::string::npos) << tables.Notes[0];
  EXPECT_NE(tables.Notes[1].find("line 5"), std::string::npos) << tables.Notes[1];
}

TEST(GMFile, TextInAValueColumnReadsAsNoValueAndIsNoted) {
  GMImportTables tables;
  // Text in a value column costs that value alone and the row stays, unlike text in the position
  // column.
  const survey s = Load("pos grav mag\n1 abc 40\n2 0.5 *\n", &tables);
  EXPECT_EQ(s.GMPoints[0].GravObs, NoValue);
  EXPECT_EQ(s.GMPoints[1].MagObs, NoValue);
  ASSERT_EQ(tables.Notes.size(), 1u);  // "*" is the placeholder, not a fault
  EXPECT_NE(tables.Notes[0].find("line 2"), std::string::npos);
}

TEST(GMFile, HeightsDefaultsAndBases) {
  // A dash leaves the gravity height at its default of 0.1; the magnetic height has a default of
  // its own, 0.
  const survey dash = Load("pos grav galt\n1 0.5 -\n2 0.5 1.5\n");
  EXPECT_EQ(dash.GMPoints[0].GravHeight, 0.1);
  EXPECT_EQ(dash.GMPoints[1].GravHeight, 1.5);
  EXPECT_EQ(dash.GMPoints[0].MagHeight, 0.0);

  // Keyword lines act on the rows after them. The first row follows gheight 3 but precedes both
  // gbase lines, so its base is the default 1; mheight -1 also comes too late for it and marks the
  // second row.
  const survey kw =
      Load("pos grav\ngheight 3\n1 0.5\nmheight -1\ngbase 0.5\n2 0.5\ngbase 2.5\n3 1\n");
  ASSERT_EQ(kw.GMPoints.Length(), 3);
  EXPECT_EQ(kw.GMPoints[0].GravHeight, 3.0);
  EXPECT_EQ(kw.GMPoints[0].GravBase, 1.0);
  EXPECT_EQ(kw.GMPoints[1].GravBase, 0.0);  // 0.5 rounds to even
  EXPECT_EQ(kw.GMPoints[2].GravBase, 2.0);  // 2.5 too
  EXPECT_TRUE(kw.GMPoints[1].MagBelowSurface);
  EXPECT_FALSE(kw.GMPoints[0].MagBelowSurface);

  // Components round half to even like the bases: 0.5 gives 0 and 1.5 gives 2.
  const survey comp = Load("pos grav gcomp\n1 0.5 0.5\n2 0.5 1.5\n");
  EXPECT_EQ(comp.GMPoints[0].GravComponent, 0);
  EXPECT_EQ(comp.GMPoints[1].GravComponent, 2);
}

TEST(GMFile, SettingsLinesBindToTheNextRowsLine) {
  GMImportTables tables;
  std::string error;
  ASSERT_EQ(
      ReadGMFile(Write("line pos mag\ninclin=60\n4 1 40\n4 2 41\ndeclin 5\nfield 48000\n5 1 1\n"),
                 tables, error),
      0);
  ASSERT_EQ(tables.GMLineSettings.Length(), 3);
  EXPECT_EQ(tables.GMLineSettings[0].Line, 4.0);
  EXPECT_EQ(tables.GMLineSettings[0].Settings[0], 60.0);
  EXPECT_EQ(tables.GMLineSettings[1].Line, kUnboundLine);  // only the newest binds
  EXPECT_EQ(tables.GMLineSettings[2].Line, 5.0);

  survey without;  // no settings yet: nothing copied
  StoreGMRows(false, tables, without);
  EXPECT_TRUE(without.GMFieldSettings.IsEmpty());

  survey with;
  with.GMFieldSettings = arofdoubleM(15, NoValue);
  with.GMFieldSettings[1] = 3.0;
  StoreGMRows(false, tables, with);
  EXPECT_EQ(with.GMFieldSettings[0], 60.0);
  EXPECT_EQ(with.GMFieldSettings[1], 3.0);  // the declination record stayed unbound
  EXPECT_EQ(with.GMFieldSettings[2], 48000.0);
}

TEST(GMFile, RowsAreSortedAndTopoEndsTheData) {
  // Sorted by line, station and position; equal keys keep their order.
  const survey s = Load(
      "line station pos grav\n2 1 5 0.1\n1 2 9 0.2\n1 1 8 0.3\n1 1 3 0.4\n1 1 3 0.5\n"
      "1 1 1 0.9 topo\n0 0 0 9\n");
  ASSERT_EQ(s.GMPoints.Length(), 6);  // the topo line is still read
  const double line[] = {1, 1, 1, 1, 1, 2};
  const double grav[] = {0.9, 0.4, 0.5, 0.3, 0.2, 0.1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.GMPoints[i].Line, line[i]);
    EXPECT_EQ(s.GMPoints[i].GravObs, grav[i]);
  }
}

TEST(GMFile, AppendKeepsTheOldPoints) {
  survey s = Load("pos grav\n30 1\n10 2\n");
  GMImportTables tables;
  std::string error;
  ASSERT_EQ(ReadGMFile(Write("pos mag\n5 40\n1 41\n"), tables, error), 0);
  StoreGMRows(true, tables, s);
  ASSERT_EQ(s.GMPoints.Length(), 4);
  // Each file is sorted by itself and the new points go behind the old ones: 10, 30, then 1, 5.
  // The survey flags add up, gravity from the first file and magnetic from the second.
  const double pos[] = {10, 30, 1, 5};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.GMPoints[i].Pos, pos[i]);
  EXPECT_TRUE(s.GravitySurvey);
  EXPECT_TRUE(s.MagneticSurvey);

  // Storing leaves the tables usable: the same two rows now replace all four points.
  StoreGMRows(false, tables, s);
  EXPECT_EQ(s.GMPoints.Length(), 2);
}

TEST(GMFile, RefusedReadLeavesTheStoreAsItWas) {
  survey s = Load("pos grav\n30 1\n10 2\n");
  GMImportTables tables;
  std::string error;
  // The reader is given the tables and not the survey, so points change through StoreGMRows, which
  // is not called after -1.
  EXPECT_EQ(ReadGMFile(Write("pos grav\n1 2\n"), tables, error), -1);
  EXPECT_EQ(s.GMPoints.Length(), 2);
}

}  // namespace
}  // namespace qv
