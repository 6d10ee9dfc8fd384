/*
 * Checks how a plan's background is read from DXF drawings, .sec files and bitmaps, and how
 * location lines are matched to the points of a plan. The file tests write small inputs into a
 * folder of their own under the build directory, read them back through ReadPlanPicture and look
 * at the extents, the rectangle or the error text. ReadDxfShapes is also fed directly with lines
 * in memory, so that a fault in parsing shows apart from one in opening the file.
 */
#include "platform/tests/test_paths.h"
#include "survey/plan_background.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "survey/plan_coordinates.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Empties the folder first, so that a file left by an earlier run cannot make a test pass. Each
// test needs a name of its own, or it would delete another's files.
fs::path Folder(const std::string& name) {
  fs::path folder = fs::path(QV_BINARY_DIR) / "survey_tests" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next call reads it.
void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Keeps empty lines and a last line without a newline; "a\n\nb" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n')
      out.push_back(line), line.clear();
    else
      line += c;
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Every entity kind the plan shows, and one it passes over (a POINT).
constexpr const char* kDrawing =
    "0\nSECTION\n2\nHEADER\n10\n-99\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n"
    "0\nLWPOLYLINE\n90\n3\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n"
    "0\nPOLYLINE\n66\n1\n70\n0\n0\nVERTEX\n10\n1\n20\n2\n0\nVERTEX\n10\n3\n20\n4\n0\nSEQEND\n"
    "0\nARC\n10\n50\n20\n50\n40\n5\n50\n0\n51\n90\n"
    "0\nCIRCLE\n10\n50\n20\n-20\n40\n10\n"
    "0\nTEXT\n10\n5\n20\n5\n40\n2\n1\nWell 7\n"
    "0\nPOINT\n10\n999\n20\n999\n"
    "0\nENDSEC\n0\nEOF\n";

TEST(PlanBackground, TheDrawingsShapesAndExtents) {
  std::string error;
  const auto shapes = ReadDxfShapes(Lines(kDrawing), error);
  ASSERT_TRUE(shapes) << error;
  // LINE, LWPOLYLINE, POLYLINE, ARC, CIRCLE and TEXT, in file order; the indices below rely on
  // that order.
  ASSERT_EQ(shapes->size(), 6u);
  using K = DrawingShape::Kind;
  EXPECT_EQ((*shapes)[0].points.size(), 2u);
  EXPECT_EQ((*shapes)[0].points[1].x, 100);
  EXPECT_TRUE((*shapes)[1].closed);
  ASSERT_EQ((*shapes)[1].points.size(), 3u);
  EXPECT_EQ((*shapes)[1].points[2].y, 10);
  ASSERT_EQ((*shapes)[2].points.size(), 2u);  // the old-style polyline's vertices
  EXPECT_EQ((*shapes)[2].points[1].y, 4);
  EXPECT_EQ((*shapes)[3].kind, K::Arc);
  EXPECT_EQ((*shapes)[3].endAngle, 90);
  EXPECT_EQ((*shapes)[4].endAngle, 360);  // a circle: the whole round
  EXPECT_EQ((*shapes)[5].kind, K::Text);
  EXPECT_EQ((*shapes)[5].text, "Well 7");

  const fs::path folder = Folder("plan_background_dxf");
  Write(folder / "plan.DXF", kDrawing);
  const auto picture = ReadPlanPicture((folder / "plan.DXF").string(), error);
  ASSERT_TRUE(picture) << error;
  EXPECT_FALSE(picture->hasRectangle);
  // The -99 in the header and the POINT at 999 would both widen these extents if they were
  // counted.
  EXPECT_EQ(picture->x0, 0);
  EXPECT_EQ(picture->x1, 100);
  EXPECT_EQ(picture->y0, -30);  // the circle's bottom
  EXPECT_EQ(picture->y1, 55);   // the arc's top
}

TEST(PlanBackground, SectionFilesNameAPictureAndItsRectangle) {
  const fs::path folder = Folder("plan_background_sec");
  // Two bytes are enough here, because the test asks only which file is named and not what the
  // picture shows.
  Write(folder / "air.bmp", "BM");
  // The picture's own path does not exist; the same name beside the .sec file does.
  Write(folder / "a.sec", "/nowhere/air.bmp\n10 20 110 -80\n");
  std::string error;
  const auto picture = ReadPlanPicture((folder / "a.sec").string(), error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(fs::path(picture->pictureFile), folder / "air.bmp");
  EXPECT_TRUE(picture->hasRectangle);
  EXPECT_EQ(picture->x1, 110);
  EXPECT_EQ(picture->y1, -80);
  const auto bmp = ReadPlanPicture((folder / "air.bmp").string(), error);
  ASSERT_TRUE(bmp);
  EXPECT_FALSE(bmp->hasRectangle);
}

TEST(PlanBackground, FilesItCannotUseAreNamedWithTheReason) {
  const fs::path folder = Folder("plan_background_bad");
  Write(folder / "air.bmp", "BM");
  // air.bmp exists, so the cases that name it fail only for the reason in `says`. A reported line
  // counts from 1: in number.dxf "abc" is the eighth line.
  const struct {
    const char* name;
    const char* text;
    const char* says;
  } cases[] = {
      {"three.sec", "air.bmp\n1 2 3\n", "Line 2"},
      {"gone.sec", "missing.bmp\n1 2 3 4\n", "line 1"},
      {"short.sec", "air.bmp\n", "two lines"},
      {"code.dxf", "0\nSECTION\nxx\nENTITIES\n", "line 3: \"xx\" is no group code"},
      {"number.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n", "line 8: \"abc\" is no number"},
      {"binary.dxf", "AutoCAD Binary DXF\r\n", "binary"},
      {"empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "no line"},
      {"plan.emf", "", "no picture the plan can show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(folder / c.name, c.text);
    std::string error;
    EXPECT_FALSE(ReadPlanPicture((folder / c.name).string(), error));
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ReadPlanPicture((folder / "none.dxf").string(), error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST(Locations, FileLinesGoToTheFirstPointNamedInThem) {
  ar3 points(3);
  points[0].name = "A1";
  points[1].name = "a12";
  // The unnamed point matches nothing.
  EXPECT_EQ(MatchLocationLine(points, "a12 100 200 7"), 0);  // "a1" occurs in "a12"
  EXPECT_EQ(points[0].x, 100);
  EXPECT_EQ(points[0].z, 7);
  // No point has a name that occurs in this line, so the result is -1 although two numbers follow.
  EXPECT_EQ(MatchLocationLine(points, "B 5 6"), -1);
  EXPECT_EQ(MatchLocationLine(points, "A1 only 5"), -1);  // one number
  // The refused line with one number has left the first point as the earlier match set it.
  EXPECT_EQ(points[0].y, 200);

  // Red rows: a checked row with a later checked row at its place, up to the first
  // unchecked row.
  ar3 rows(4);
  for (p3& p : rows) p.attached = true;
  // Rows 0, 2 and 3 now share the place 0, 0 and row 1 stands apart. While row 2 is unchecked the
  // search ends there, so row 3 does not make row 0 a repeat. Once row 2 is checked, rows 0 and 2
  // both have a later twin; row 3 is the last and has none.
  rows[3].x = rows[3].y = 0;
  rows[1].x = 5;
  rows[2].attached = false;
  EXPECT_EQ(RepeatedLocations(rows), (std::vector<bool>{false, false, false, false}));
  rows[2].attached = true;
  EXPECT_EQ(RepeatedLocations(rows), (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace qv
