/*
 * Checks the horizontal slice through vertical sections on small meshes whose answers can be
 * worked out by hand. Some tests put whole sections into a scene, let BuildSlice cut them and read
 * the result from row 0. Others lay out plan points directly and pass them to TriangulateSlice,
 * whose triangles then go to SliceBoundary. Slice points are numbered from 1 throughout, because
 * node 0 is a placeholder.
 */
#include "viewer3d/viewer_slice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "numeric/arrays.h"

namespace qv {
namespace {

// A section standing on `columns` (plan points) with a top node (z 0, value 10) and a
// bottom node (z 10, value 30) per column; the faces join neighbouring columns.
fdata Section(const std::vector<PlanPoint>& columns) {
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  row.Line = columns;
  for (const PlanPoint& c : columns) {
    // The value grows linearly with z as 10 + 2 z, so a cut at 2.5 has to give 15 and a cut at 5
    // has to give 20.
    row.Nodes.push_back({c.x, c.y, 0.0, 0.0, 0.0, 10.0});
    row.Nodes.push_back({c.x, c.y, 10.0, 0.0, 10.0, 30.0});
  }
  // Column i owns nodes 2i (top) and 2i + 1 (bottom), so the face between columns 0 and 1 runs 0,
  // 2, 3, 1 around its edge. A single column gives no face.
  for (int i = 0; i + 1 < static_cast<int>(columns.size()); ++i)
    row.Cells.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  row.CellVisible.assign(row.Cells.size(), true);
  return row;
}

ViewerScene SceneOf(const std::vector<fdata>& sections) {
  ViewerScene scene;
  // The sections are appended after the rows a new scene already holds; the tests read the slice
  // from row 0, so they must not take its place.
  for (const fdata& s : sections) scene.Rows.push_back(s);
  return scene;
}

TEST(ViewerSlice, CutsSectionsAtADepthWithInterpolatedValues) {
  ViewerScene scene = SceneOf({Section({{0, 0}, {10, 0}, {10, 10}}), Section({{0, 10}, {5, 5}})});
  // The bottom edge at 10 still counts as cut, the top edge at 0 does not. The failing "0" comes
  // right after a successful "10", so the empty faces below show that a failed cut clears the
  // previous surface.
  const struct {
    const char* depth;
    bool built;
    double value;
  } cases[] = {{"2.5", true, 15.0}, {"10", true, 30.0}, {"0", false, 0.0}, {"11", false, 0.0}};
  for (const auto& c : cases) {
    SliceSettings settings;
    settings.DepthText = c.depth;
    EXPECT_EQ(BuildSlice(scene, settings, 0), c.built) << c.depth;
    const fdata& slice = scene.Rows[0];
    if (!c.built) {
      EXPECT_TRUE(slice.Cells.empty()) << c.depth;
      continue;
    }
    // The two sections have 3 + 2 columns, which give five points after the placeholder node 0.
    ASSERT_GE(slice.Nodes.size(), 6u);
    EXPECT_GE(slice.Cells.size(), 3u);
    for (size_t k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(slice.Nodes[k].NodeValue, c.value) << c.depth;
    EXPECT_DOUBLE_EQ(slice.Corners[2].NodeX, 10.0);
  }
  // Absolute mode: the typed value is an elevation, -5 lies 5 below the level 0.
  SliceSettings absolute;
  absolute.Mode = SliceMode::AbsoluteLevel;
  absolute.DepthText = "-5";
  ASSERT_TRUE(BuildSlice(scene, absolute, 0));
  // Elevations count upwards and NodeZ downwards, so -5 becomes z 5 with the value 10 + 2 * 5 =
  // 20.
  EXPECT_DOUBLE_EQ(scene.Rows[0].Nodes[1].NodeZ, 5.0);
  EXPECT_DOUBLE_EQ(scene.Rows[0].Nodes[1].NodeValue, 20.0);
}

TEST(ViewerSlice, FourPointsMakeNoSurfaceAndBadTextKeepsTheOldOne) {
  ViewerScene scene = SceneOf({Section({{0, 0}, {10, 0}}), Section({{0, 10}, {10, 10}})});
  SliceSettings settings;
  settings.DepthText = "5";
  EXPECT_FALSE(BuildSlice(scene, settings, 0));
  EXPECT_TRUE(scene.Rows[0].Cells.empty());

  // Two more columns raise the count from four points to six, enough for a surface.
  scene.Rows.push_back(Section({{5, 5}, {6, 5}}));
  ASSERT_TRUE(BuildSlice(scene, settings, 0));
  const auto faces = scene.Rows[0].Cells;
  // Text that is no number leaves row 0 as it was, unlike a depth that misses the sections, which
  // empties it.
  settings.DepthText = "abc";
  EXPECT_FALSE(BuildSlice(scene, settings, 0));
  EXPECT_EQ(scene.Rows[0].Cells, faces);
}

// Slice row nodes for points: placeholder, the points, room for the enclosing triangle.
fdata SlicePoints(const std::vector<PlanPoint>& points) {
  fdata slice;
  // Five points take nine nodes: 0 is the placeholder, 1 to 5 are the points and 6 to 8 the
  // enclosing triangle. Point i therefore has index i + 1 in the triangles.
  slice.Nodes.assign(points.size() + 4, ViewerNode{});
  for (size_t i = 0; i < points.size(); ++i) {
    slice.Nodes[i + 1].NodeX = points[i].x;
    slice.Nodes[i + 1].NodeY = points[i].y;
  }
  return slice;
}

TEST(ViewerSlice, SquareAndCentreGiveFourTrianglesAndAClosedOutline) {
  fdata slice = SlicePoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
  const auto triangles = TriangulateSlice(slice, 5);
  ASSERT_EQ(triangles.size(), 4u);
  for (const SliceTriangle& t : triangles)
    EXPECT_TRUE(t.a == 5 || t.b == 5 || t.c == 5);  // each uses the centre
  const auto outline = SliceBoundary(slice.Nodes, triangles);
  // Four corners and the first one again; the centre point is inside and must not appear.
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_DOUBLE_EQ(outline.front().x, outline.back().x);
  EXPECT_DOUBLE_EQ(outline.front().y, outline.back().y);
}

TEST(ViewerSlice, OutlineTouchingItselfIsWalkedOnce) {
  // Two triangles sharing only point 3: walking on from 3 by the first edge found would
  // circle 3-4-5 for ever.
  fdata slice = SlicePoints({{0, 0}, {0, 5}, {5, 0}, {10, 5}, {10, -5}});
  // The outline passes point 3 twice, so the walk has to keep track of used edges; marking used
  // points would not do.
  const std::vector<SliceTriangle> triangles{{1, 2, 3}, {3, 4, 5}};
  const auto outline = SliceBoundary(slice.Nodes, triangles);
  ASSERT_EQ(outline.size(), 7u);  // six edges, each once, and the first point again
  EXPECT_DOUBLE_EQ(outline.back().x, 0.0);
  EXPECT_DOUBLE_EQ(outline.back().y, 0.0);
}

TEST(ViewerSlice, ManyPointsAreNotCutOffAtAFixedTableSize) {
  std::mt19937 random(7);
  // On a grid of spacing 1 a shift of at most 0.2 keeps neighbours at least about 0.6 apart, so no
  // two points coincide.
  std::uniform_real_distribution<double> jitter(-0.2, 0.2);
  std::vector<PlanPoint> points;
  for (int i = 0; i < 120; ++i)
    for (int j = 0; j < 120; ++j) points.push_back({i + jitter(random), j + jitter(random)});
  fdata slice = SlicePoints(points);
  std::vector<std::string> progress;
  const auto triangles =
      TriangulateSlice(slice, static_cast<int>(points.size()), [&](int inserted, int n) {
        progress.push_back(SliceProgressText(inserted, n));
      });
  // Every hundredth point reports, from 100 of 14400 to 14300 of them.
  ASSERT_EQ(progress.size(), 143u);
  // 100 / 14400 is 0.69 percent. Entry 71 is the 72nd report, 7200 points, exactly half and shown
  // without decimals; 14300 / 14400 is 99.31 percent.
  EXPECT_EQ(progress.front(), "Building slice...0.7%");
  EXPECT_EQ(progress[71], "Building slice...50%");
  EXPECT_EQ(progress.back(), "Building slice...99.3%");
  // A triangulation of n points with h on the hull has 2n - 2 - h triangles.
  EXPECT_GT(triangles.size(), 26000u);
  EXPECT_LE(triangles.size(), 2 * points.size() - 2);
  double area = 0.0;
  for (const SliceTriangle& t : triangles) {
    const ViewerNode &a = slice.Nodes[t.a], &b = slice.Nodes[t.b], &c = slice.Nodes[t.c];
    // Half the cross product of two edges is a triangle's area; the absolute value makes its
    // turning direction irrelevant.
    area += std::abs((b.NodeX - a.NodeX) * (c.NodeY - a.NodeY) -
                     (c.NodeX - a.NodeX) * (b.NodeY - a.NodeY)) /
            2;
  }
  // The unshifted square has sides of 119. Each of its four sides can move by up to 0.2, which
  // allows 119 * 4 * 0.2 = 95.2, and 1 is added for the corners.
  EXPECT_NEAR(area, 119.0 * 119.0, 119.0 * 4 * 0.2 + 1.0);  // covers the grid's square
}

TEST(ViewerSlice, CircumCircleOfDegenerateCornersContainsEverything) {
  PlanPoint centre;
  double r2 = 0;
  // Three corners on one line have no circle. The answer is then true for a far point as well,
  // with NoValue as the squared radius.
  EXPECT_TRUE(CircumCircle({100, 100}, {0, 0}, {1, 0}, {2, 0}, centre, r2));
  EXPECT_EQ(r2, NoValue);
  // The right angle at (0, 0) puts the centre midway between the other two corners, with a squared
  // radius of 0.25 + 0.25. The point (2, 2) below lies at a squared distance of 4.5 and is
  // outside.
  EXPECT_TRUE(CircumCircle({0.5, 0.5}, {0, 0}, {1, 0}, {0, 1}, centre, r2));
  EXPECT_NEAR(centre.x, 0.5, 1e-12);
  EXPECT_NEAR(r2, 0.5, 1e-12);
  EXPECT_FALSE(CircumCircle({2, 2}, {0, 0}, {1, 0}, {0, 1}, centre, r2));
}

TEST(ViewerSlice, DepthRange) {
  ViewerScene scene = SceneOf({Section({{0, 0}, {10, 0}})});
  double from = 0, to = 0;
  SliceDepthRange(scene, SliceMode::DepthBelowSurface, from, to);
  EXPECT_DOUBLE_EQ(from, 0.0);
  EXPECT_DOUBLE_EQ(to, 10.0);
  SliceDepthRange(scene, SliceMode::AbsoluteLevel, from, to);
  // As elevations the range changes sign and its ends swap, so that the lower one still comes
  // first.
  EXPECT_DOUBLE_EQ(from, -10.0);
  EXPECT_DOUBLE_EQ(to, 0.0);
}

}  // namespace
}  // namespace qv
