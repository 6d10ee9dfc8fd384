// The display block: the smoothed cutting line, the reset of axis strings, the items of
// old versions and the background picture named in a project.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dataio/data_table_reader.h"
#include "mainwindow/axis_string.h"
#include "mainwindow/project_picture.h"
#include "modeltools/smooth_polyline.h"
#include "mainwindow/tests/project_old_layout.h"
#include "mainwindow/tests/project_test_support.h"

namespace qv {
namespace {

using testing::FilledState;
using testing::Project;
using testing::ToBytes;
using testing::ToReals;

std::vector<double> DisplayBlock(const MainState& st) {
  RealWriter out;
  WriteDisplayBlock(out, st);
  return ToReals(out.Buffer());
}

void ReadDisplay(const std::vector<double>& reals, MainState& st, int version) {
  const std::vector<unsigned char> bytes = ToBytes(reals);
  RealReader in(bytes.data(), bytes.size());
  ProjectReadContext context;
  context.version = version;
  ReadDisplayBlock(in, st, context);
  EXPECT_EQ(in.RealsLeft(), 0u);
}

complex At(const complex& p, double a, const complex& m0, double b, const complex& m1) {
  return complex{p.re + a * (m0.re - p.re) + b * (m1.re - p.re),
                 p.im + a * (m0.im - p.im) + b * (m1.im - p.im)};
}

TEST(SmoothPolyline, ThreePointsGiveSixOnTheQuadraticThroughTheMidpoints) {
  const arofcomplexM two{{0.0, 1.0}, {4.0, 3.0}};
  const arofcomplexM same = SmoothPolyline(two);
  EXPECT_FALSE(same.SharesWith(two));
  ASSERT_EQ(same.Length(), 2);
  EXPECT_EQ(same[1].im, 3.0);
  EXPECT_TRUE(SmoothPolyline(arofcomplexM{}).IsEmpty());

  const complex p0{0.0, 0.0}, p1{4.0, 8.0}, p2{12.0, 0.0};
  const complex m0{2.0, 4.0}, m1{8.0, 4.0};
  const arofcomplexM out = SmoothPolyline(arofcomplexM{p0, p1, p2});
  const complex expected[] = {
      p0, m0, At(p1, 0.5625, m0, 0.0625, m1), At(p1, 0.0625, m0, 0.5625, m1), m1, p2};
  ASSERT_EQ(out.Length(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(out[i].re, expected[i].re) << i;
    EXPECT_DOUBLE_EQ(out[i].im, expected[i].im) << i;
  }
  // The quadratic Bezier curve from m0 over p1 to m1 at t = 1/4 and 3/4.
  EXPECT_DOUBLE_EQ(out[2].re, 0.5625 * m0.re + 0.375 * p1.re + 0.0625 * m1.re);
  EXPECT_DOUBLE_EQ(out[3].im, 0.0625 * m0.im + 0.375 * p1.im + 0.5625 * m1.im);

  // n points give 3n - 3; the ends stay.
  const arofcomplexM five = SmoothPolyline(arofcomplexM{{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}});
  ASSERT_EQ(five.Length(), 12);
  EXPECT_EQ(five[11].re, 4.0);
  EXPECT_EQ(five[10].re, 3.5);  // the last midpoint
}

TEST(ResetAxisString, TwoSwitchesAfterTheCountedBlockBecomeZero) {
  auto tokens = [](int count, int second) {
    std::string s = "A " + std::to_string(second);
    for (int i = 2; i < count; ++i) s += " " + std::to_string(i);
    return s;
  };
  // 17 fields: unchanged, tabs and all.
  std::string short17 = tokens(17, 0);
  short17.replace(short17.find(' '), 1, "\t\t");
  const std::string kept = short17;
  ResetAxisString(short17);
  EXPECT_EQ(short17, kept);

  struct Case {
    int count, second;
    std::vector<int> zeroed;  // field indexes that become "0"
  };
  const Case cases[] = {
      {18, 0, {8, 16}},                      // a = 2
      {17 + 1, -3, {8, 16}}, {18, 1, {12}},  // a = 6: field 20 does not exist
      {21, 1, {12, 20}},                     // a = 6
      {30, 2, {16, 24}},                     // a = 10
      {20, 9, {}},                           // a = 38: beyond the string
  };
  for (const Case& c : cases) {
    std::string s = tokens(c.count, c.second);
    std::string expected = s;
    {
      std::vector<std::string> fields;
      std::string f;
      for (const char ch : expected + " ")
        if (ch == ' ') {
          fields.push_back(f);
          f.clear();
        } else {
          f += ch;
        }
      for (const int z : c.zeroed) fields[static_cast<std::size_t>(z)] = "0";
      expected = fields[0];
      for (std::size_t i = 1; i < fields.size(); ++i) expected += " " + fields[i];
    }
    // Runs of blanks and tabs come back as single blanks.
    std::string spaced = s;
    for (std::size_t at = spaced.find(' '); at != std::string::npos; at = spaced.find(' ', at + 3))
      spaced.replace(at, 1, " \t ");
    ResetAxisString(spaced);
    EXPECT_EQ(spaced, expected) << c.count << " fields, n = " << c.second;
  }
  std::string word = tokens(18, 0);
  word.replace(2, 1, "x");  // the count is no number: nothing to reset
  std::string expected = word;
  ResetAxisString(word);
  EXPECT_EQ(word, expected);
}

class ProjectDisplay : public testing::ProjectFileTest {};

// Items of the end of the block by version: the user's cutting line and its tick (153),
// the ray line (154), the reassigned array (155) and the record filter (157).
TEST_F(ProjectDisplay, CuttingLinesAndArraySettingsOfOldVersions) {
  const MainState full = FilledState("display");
  const std::vector<double> block = DisplayBlock(full);
  const std::size_t n = block.size();
  // The last items: user line (7 reals), its tick, ray line (5), array kind, filter.
  ASSERT_EQ(block[n - 15], 3.0);
  struct Case {
    int version;
    std::size_t cut;  // reals left out at the end
    bool userLine, userDefined, rayLine;
    std::int32_t reassign, filter;
  };
  const Case cases[] = {
      {157, 0, true, true, true, arrayreassign::Symmetric, 3},
      {156, 1, true, true, true, arrayreassign::Symmetric, -1},
      {154, 2, true, true, true, arrayreassign::Automatic, -1},
      {153, 7, true, true, false, arrayreassign::Automatic, -1},
      {152, 15, false, false, false, arrayreassign::Automatic, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    MainState st = FilledState("before");
    st.prep.ArrayReassign = arrayreassign::Gradient;
    st.prep.RecordFilterIndex = 5;
    ReadDisplay(std::vector<double>(block.begin(), block.end() - static_cast<long>(c.cut)), st,
                c.version);
    EXPECT_EQ(st.cut.UserCuttingPolygon.Length(), c.userLine ? 3 : 0);
    EXPECT_EQ(st.cut.AppliedUserCuttingPolygon.Length(), c.userLine ? 6 : 0);
    EXPECT_EQ(st.cut.Mode, c.userDefined ? CutMode::UserDefined : CutMode::NoCutting);
    EXPECT_EQ(st.cut.RayCuttingPolygon.Length(), c.rayLine ? 2 : 0);
    EXPECT_EQ(st.prep.ArrayReassign, c.reassign);
    EXPECT_EQ(st.prep.RecordFilterIndex, c.filter);
  }
  // The applied line is the smoothed user line.
  MainState st;
  ReadDisplay(block, st, 157);
  const arofcomplexM smoothed = SmoothPolyline(full.cut.UserCuttingPolygon);
  ASSERT_EQ(st.cut.AppliedUserCuttingPolygon.Length(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(st.cut.AppliedUserCuttingPolygon[i].im, smoothed[i].im);
}

// Reading rules inside the block: the mesh constructor takes its number only when it
// exists; an empty list of viewer ranges becomes four open pairs; the viewer's palette
// flag is stored negated; its drawing hook follows the switch whatever the version; a
// picture that is not shown gives no corners.
TEST_F(ProjectDisplay, ReadingRules) {
  MainState full = FilledState("display");
  full.kept.display.viewer3d.Ranges = arofcomplexM();
  full.kept.BackgroundPictureShown = false;
  full.kept.display.picture.Placement = {1.0, 2.0, 3.0, 4.0};
  const std::vector<double> block = DisplayBlock(full);
  // Items 1 to 8: two switches, the name "pictures/bg.png", a switch, four corners.
  const std::size_t corners = 1 + 1 + 16 + 1;
  const std::size_t viewer = corners + 4;  // items 9 to 40 follow
  ASSERT_EQ(std::vector<double>(block.begin() + corners, block.begin() + viewer),
            std::vector<double>(4, 0.0));

  MainState noWindow;
  noWindow.kept.display.picture.Placement = {9.0, 9.0, 9.0, 9.0};
  ReadDisplay(block, noWindow, 157);
  EXPECT_EQ(noWindow.meshConstructor.MaxAdditionalNumber, 5);
  EXPECT_EQ(noWindow.kept.display.picture.Placement[0], 9.0);
  EXPECT_EQ(noWindow.kept.display.picture.FileName, "pictures/bg.png");
  const Viewer3DState& v = noWindow.kept.display.viewer3d;
  ASSERT_EQ(v.Ranges.Length(), 4);
  EXPECT_EQ(v.Ranges[3].re, 1e10);
  EXPECT_EQ(v.Ranges[3].im, -1e10);
  EXPECT_TRUE(v.PaletteStepped);
  EXPECT_TRUE(v.HookInstalled);
  MainState window;
  window.meshConstructor.Exists = true;
  ReadDisplay(block, window, 157);
  EXPECT_EQ(window.meshConstructor.MaxAdditionalNumber, 7);
  // The stepped flag is written negated.
  EXPECT_EQ(block[viewer + 28], 0.0);

  // A file of 143 has none of the viewer's items; the hook follows the switch held.
  MainState old;
  old.kept.display.viewer3d.HookSwitch = true;
  ReadDisplay(std::vector<double>(block.begin(), block.begin() + viewer), old, 143);
  EXPECT_TRUE(old.kept.display.viewer3d.HookInstalled);
}

// The background picture named in a project is looked for beside the project; one that
// cannot be used is reported and the project opens without it.
TEST_F(ProjectDisplay, BackgroundPictureBesideTheProject) {
  std::filesystem::create_directories(PathOf("pictures"));
  std::ofstream(PathOf("pictures/bg.png")) << "picture";
  MainState st = FilledState(PathOf("line.qvd"));
  st.kept.BackgroundPictureShown = true;
  st.kept.display.picture.Placement = {1.5, 2.5, 3.5, 4.5};
  const std::string project = Write("line.qvd", Project(st));

  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, project), readresult::Project);
  EXPECT_TRUE(messages_.Log().empty());
  EXPECT_TRUE(opened.kept.BackgroundPictureShown);
  EXPECT_EQ(opened.kept.display.picture.Placement[3], 4.5);
  EXPECT_TRUE(std::filesystem::equivalent(opened.kept.display.picture.ResolvedFile,
                                          PathOf("pictures/bg.png")));
  EXPECT_EQ(Project(opened), Project(st));

  struct Case {
    const char* name;
    const char* problem;
  };
  std::filesystem::create_directories(PathOf("folder.png"));
  std::filesystem::resize_file(std::filesystem::path(Write("huge.png", {})),
                               kMaxPictureFileBytes + 1);
  const Case cases[] = {
      {"missing.png", "was not found"},
      {"folder.png", "is not a file"},
      {"huge.png", "is larger than a picture can be"},
      {"", "has no file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.kept.display.picture.FileName = c.name;
    messages_.Reset();
    MainState reopened;
    ASSERT_EQ(OpenProjectB(reopened, Write("line.qvd", Project(st))), readresult::Project);
    ASSERT_EQ(messages_.Log().size(), 1u);
    EXPECT_EQ(messages_.Log()[0].messageKind, platform::MessageKind::Warning);
    EXPECT_EQ(messages_.Log()[0].text, std::string("The background picture \"") + c.name +
                                           "\" of the project line.qvd " + c.problem +
                                           "; the project opens without it.");
    EXPECT_TRUE(reopened.kept.display.picture.ResolvedFile.empty());
    EXPECT_EQ(reopened.kept.display.picture.FileName, c.name);  // kept for the next save
  }

  // An absolute name is taken as it is; a relative one never in the working folder.
  EXPECT_EQ(FindBackgroundPicture(project, PathOf("pictures/bg.png")).path,
            PathOf("pictures/bg.png"));
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_ / "pictures");
  const PictureFileCheck elsewhere = FindBackgroundPicture("/nonexistent/p.qvd", "bg.png");
  std::filesystem::current_path(here);
  EXPECT_EQ(elsewhere.problem, "was not found");
  // A picture that is not shown is not looked for.
  st.kept.BackgroundPictureShown = false;
  messages_.Reset();
  MainState hidden;
  ASSERT_EQ(OpenProjectB(hidden, Write("line.qvd", Project(st))), readresult::Project);
  EXPECT_TRUE(messages_.Log().empty());
}

}  // namespace
}  // namespace qv
