/*
 * Tests saving the scene to a project file and loading it again. SceneWithFiles sets up the
 * current line in row 1 and model files from row 2 on; a project holds the view and, for each
 * model row, a file name and its line coordinates. Recorder stands in for the user: it keeps the
 * notes and questions LoadProject raises and gives a preset answer. A project that cannot be read
 * must leave rows and view untouched, so one scene serves for all the damaged files.
 */
#include "viewer3d/viewer_project.h"

#include <gtest/gtest.h>

#include "dataio/readers/text_lines.h"
#include "viewer3d/tests/viewer_fixture.h"

namespace qv {
namespace {

using testing_viewer::SmallModel;
using testing_viewer::TestFolder;
using testing_viewer::WriteModel;
using testing_viewer::WriteText;

// A scene whose current line runs (0,0)-(20,0), with the model files given as rows.
ViewerScene SceneWithFiles(
    const std::vector<std::pair<std::string, std::vector<PlanPoint>>>& files) {
  ViewerScene scene;
  scene.Rows.resize(2);
  fdata& current = scene.Rows[1];
  current.XNodes = {0, 10, 20};
  current.ZNodes = {0, 5, 15};
  current.Values = {CellGrid{{10, 100}, {1000, 10}}};
  current.Line = {{0, 0}, {20, 0}};
  current.Visible = true;
  scene.BuildRowSoundings(1);
  scene.BuildRow(1);
  for (const auto& [name, line] : files) {
    fdata row;
    std::string error;
    EXPECT_TRUE(scene.LoadModelFile(name, row, error)) << error;
    // Loading gives the row a line of its own, from the file or along X, so the test's line has to
    // be set afterwards, and before the soundings are built.
    row.Line = line;
    scene.Rows.push_back(row);
    scene.BuildRowSoundings(static_cast<int>(scene.Rows.size()) - 1);
  }
  return scene;
}

// The prompts hold a pointer to the Recorder, so it has to outlive them and stay in place. The
// answer is read when a question is asked: false keeps the row in question, true drops it.
struct Recorder {
  std::vector<std::string> notes, questions;
  bool answer = false;
  ProjectPrompts Prompts() {
    return {[this](const std::string& q) {
              questions.push_back(q);
              return answer;
            },
            [this](const std::string& n) { notes.push_back(n); }};
  }
};

TEST(ViewerProject, RoundTripKeepsFilesLinesAndView) {
  const auto dir = TestFolder();
  const std::string a = WriteModel(dir / "a.mod2d", SmallModel());
  const std::string b = WriteModel(dir / "b.mod2d", SmallModel());
  ViewerScene scene =
      SceneWithFiles({{a, {{1234.56, 10}, {1300, 10}}}, {b, {{0.04, 0.05}, {20.04, 0}}}});
  scene.Axes = {false, 35, 12, 40};
  const std::string prj = (dir / "p.prj").string();
  ASSERT_TRUE(SaveProject(scene, prj));
  const auto lines = *ReadTextLines(prj);
  // Three leading lines, the view, the count and two lines for each of two files: 3 + 1 + 1 + 4 =
  // 9.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "35 12 40");
  // The count is stored as the index of the last file: two files give 1, one gives 0, none gives
  // -1.
  EXPECT_EQ(lines[4], "1");

  ViewerScene back = SceneWithFiles({});
  Recorder recorder;
  std::string error;
  ASSERT_TRUE(LoadProject(back, prj, recorder.Prompts(), error)) << error;
  ASSERT_EQ(back.Rows.size(), 4u);
  EXPECT_EQ(back.Rows[2].FileName, a);
  EXPECT_DOUBLE_EQ(back.Rows[2].Line[0].x, 1234.6);  // one decimal kept for values of 1 and more
  EXPECT_TRUE(back.Rows[2].Visible);
  EXPECT_FALSE(back.Rows[3].Visible);  // its ends lie within 0.1 of the current line's
  EXPECT_FALSE(back.Rows[2].Nodes.empty());
  EXPECT_EQ(back.Axes.Zoom, 35);
  EXPECT_EQ(back.Axes.Elevation, 40);
  // The recorder answered no, so the row was kept, though hidden.
  EXPECT_EQ(recorder.questions.size(), 1u);  // row b has the current line's coordinates
}

TEST(ViewerProject, NoModelRowsAndMovedFiles) {
  const auto dir = TestFolder();
  ViewerScene empty = SceneWithFiles({});
  EXPECT_EQ(ReadTextLines((dir / "x").string()), std::nullopt);
  ASSERT_TRUE(SaveProject(empty, (dir / "empty.prj").string()));
  EXPECT_EQ((*ReadTextLines((dir / "empty.prj").string()))[4], "-1");

  // Written for files in another folder, which no longer exist there.
  const std::string moved = WriteModel(dir / "moved.mod2d", SmallModel());
  const std::string prj =
      WriteText(dir / "m.prj",
                "\r\n\r\n0\r\n20 0 0\r\n1\r\n/nowhere/old/moved.mod2d\r\n100 0 200 0\r\n"
                "C:\\survey\\gone.mod2d\r\n0 50 10 50\r\n");
  ViewerScene scene = SceneWithFiles({});
  Recorder recorder;
  std::string error;
  ASSERT_TRUE(LoadProject(scene, prj, recorder.Prompts(), error)) << error;
  // The moved file is found beside the project. The other is left out and noted by its bare name,
  // even though its path uses backslashes.
  ASSERT_EQ(scene.Rows.size(), 3u);
  EXPECT_EQ(scene.Rows[2].FileName, moved);
  ASSERT_EQ(recorder.notes.size(), 1u);
  EXPECT_EQ(recorder.notes[0], "File not found gone.mod2d");

  // Answering yes to "same coordinates" drops the row.
  WriteText(dir / "same.prj", "\r\n\r\n0\r\n20 0 0\r\n0\r\n" + moved + "\r\n0 0 20 0\r\n");
  recorder.answer = true;
  ASSERT_TRUE(LoadProject(scene, (dir / "same.prj").string(), recorder.Prompts(), error));
  // The slice and the current line are left: the model row of the load before has been replaced as
  // well.
  EXPECT_EQ(scene.Rows.size(), 2u);
}

TEST(ViewerProject, DamagedFilesLeaveTheRowsAlone) {
  const auto dir = TestFolder();
  const std::string a = WriteModel(dir / "a.mod2d", SmallModel());
  const std::string good = "\r\n\r\n0\r\n20 0 0\r\n0\r\n" + a + "\r\n0 10 20 10\r\n";
  const struct {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"truncated", "\r\n\r\n0\r\n", 4},
      {"short view line", "\r\n\r\n0\r\n20 0\r\n0\r\n" + a + "\r\n0 10 20 10\r\n", 4},
      {"count text", "\r\n\r\n0\r\n20 0 0\r\nmany\r\n" + a + "\r\n0 10 20 10\r\n", 5},
      {"count too large", "\r\n\r\n0\r\n20 0 0\r\n5\r\n" + a + "\r\n0 10 20 10\r\n", 5},
      {"huge count", "\r\n\r\n0\r\n20 0 0\r\n1e300\r\n", 5},
      {"odd coordinates", "\r\n\r\n0\r\n20 0 0\r\n0\r\n" + a + "\r\n0 10 20\r\n", 7},
      {"one point", "\r\n\r\n0\r\n20 0 0\r\n0\r\n" + a + "\r\n0 10\r\n", 7},
      {"zero length", "\r\n\r\n0\r\n20 0 0\r\n0\r\n" + a + "\r\n5 5 5 5\r\n", 7},
      {"missing coordinates", "\r\n\r\n0\r\n20 0 0\r\n0\r\n" + a + "\r\n", 5},
  };
  ViewerScene scene = SceneWithFiles({});
  Recorder recorder;
  std::string error;
  ASSERT_TRUE(LoadProject(scene, WriteText(dir / "good.prj", good), recorder.Prompts(), error))
      << error;
  ASSERT_EQ(scene.Rows.size(), 3u);
  // 77 differs from the 20 in the project files, so a view taken over before the whole file was
  // checked would show.
  scene.Axes.Zoom = 77;
  for (const auto& c : cases) {
    const std::string file = WriteText(dir / "bad.prj", c.text);
    EXPECT_FALSE(LoadProject(scene, file, recorder.Prompts(), error)) << c.name;
    EXPECT_NE(error.find(file), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("line " + std::to_string(c.line)), std::string::npos)
        << c.name << ": " << error;
    EXPECT_EQ(scene.Rows.size(), 3u) << c.name;
    EXPECT_EQ(scene.Rows[2].FileName, a) << c.name;
    EXPECT_EQ(scene.Axes.Zoom, 77) << c.name;
  }
  EXPECT_FALSE(LoadProject(scene, (dir / "none.prj").string(), recorder.Prompts(), error));
  EXPECT_EQ(scene.Rows.size(), 3u);
}

// Ends may differ by a little: 0.5 on a length of 100 passes, 2 does not. The number of points has
// to agree even when the extra one lies on the line, and a line without length does not match even
// itself.
TEST(ViewerProject, SameLineCoordinates) {
  const std::vector<PlanPoint> a{{0, 0}, {100, 0}};
  EXPECT_TRUE(SameLineCoordinates(a, {{0.5, 0}, {100, 0.4}}));
  EXPECT_FALSE(SameLineCoordinates(a, {{2, 0}, {100, 0}}));
  EXPECT_FALSE(SameLineCoordinates(a, {{0, 0}, {50, 0}, {100, 0}}));
  EXPECT_FALSE(SameLineCoordinates({{1, 1}, {1, 1}}, {{1, 1}, {1, 1}}));  // no length
}

}  // namespace
}  // namespace qv
