#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "sections/pseudo_section_data.h"
#include "sections/tests/pseudo_field_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace testing_fields;

std::map<std::int32_t, double> BandAreas(const PseudoSectionData& s) {
  std::map<std::int32_t, double> areas;
  for (const VectorShape& shape : s.VectorImage.Shapes)
    if (shape.Filled) areas[shape.Color] += PolygonArea(shape.Points);
  return areas;
}

// One triangle (three points) with corner values and the levels 10, 20, 30: the bands
// it is cut into, from the lowest interval up, and their colours.
TEST(PseudoVectorBands, OneTriangleIsCutIntoTheIntervalsItsValuesSpan) {
  struct Case {
    double a, b, c;
    std::vector<int> intervals;  // colours of the band polygons, in order
  };
  const Case cases[] = {
      {12, 15, 18, {1}},          // between two levels: one colour
      {1, 2, 3, {0}},             // below the first level
      {40, 50, 60, {3}},          // above the last level
      {15, 15, 15, {1}},          // all equal
      {20, 20, 20, {1}},          // all on a level: the interval below it
      {5, 25, 35, {0, 1, 2, 3}},  // three levels cross
      {25, 5, 15, {0, 1, 2}},     // the smallest value in another corner
      {18, 22, 21, {1, 2}},
  };
  for (const Case& c : cases) {
    PseudoSectionData s;
    s.AddPoint(0, 0, c.a, false);
    s.AddPoint(10, 0, c.b, false);
    s.AddPoint(4, 8, c.c, false);
    s.RebuildGeometry(true);
    s.UpdateExtent();
    ASSERT_EQ(s.TriangleCount, 1);
    SetLevels(s, {10, 20, 30});
    s.FillTriangleBands(1);
    std::vector<int> intervals;
    double area = 0;
    for (const VectorShape& shape : s.VectorImage.Shapes) {
      ASSERT_TRUE(shape.Filled);
      intervals.push_back(shape.Color - IntervalColor(0));
      area += PolygonArea(shape.Points);
    }
    EXPECT_EQ(intervals, c.intervals) << c.a << " " << c.b << " " << c.c;
    // The bands fill the triangle exactly (a lone triangle's level curves are chords).
    EXPECT_NEAR(area, 0.5 * 1e6 * 1e6, 1e6 * 10) << c.a << " " << c.b << " " << c.c;
    if (intervals.size() == 1) {
      EXPECT_EQ(s.VectorImage.Shapes[0].Points.size(), 3u);
    }
  }
}

// On f = x the levels are vertical lines: every band lies between its two levels and
// has the area of its strip, and every isoline is one open straight curve from the top
// border to the bottom one, also where nodes lie exactly on a level.
TEST(PseudoVectorImage, LinearRampGivesStripsAndBorderToBorderLines) {
  for (const std::vector<double>& levels :
       {std::vector<double>{2.5, 5.5, 7.25}, std::vector<double>{1, 4, 9}}) {
    PseudoSectionData s;
    MakeGridField(s, 0, 10, 11, 0, 5, 6, [](double x, double) { return x; });
    SetLevels(s, levels);
    s.BuildVectorImage();

    const double sx = s.MetaScaleX, sz = s.MetaScaleZ;
    ASSERT_NEAR(sx, 1e5, 1e-6);
    const std::map<std::int32_t, double> areas = BandAreas(s);
    double lower = 0;
    for (int i = 0; i <= static_cast<int>(levels.size()); ++i) {
      const double upper = i < static_cast<int>(levels.size()) ? levels[i] : 10.0;
      EXPECT_NEAR(areas.at(IntervalColor(i)), (upper - lower) * sx * 5 * sz, 1e-4 * 5e12)
          << "interval " << i;
      for (const VectorShape& shape : s.VectorImage.Shapes) {
        if (!shape.Filled || shape.Color != IntervalColor(i)) continue;
        for (const IntPoint& p : shape.Points) {
          EXPECT_GE(p.x, s.MetaX(lower) - 1);
          EXPECT_LE(p.x, s.MetaX(upper) + 1);
        }
      }
      lower = upper;
    }

    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
      const auto lines = Isolines(s, i);
      ASSERT_EQ(lines.size(), 1u) << "level " << levels[i];
      const VectorShape& line = *lines[0];
      EXPECT_FALSE(line.Closed);
      EXPECT_EQ(line.Color, IsolineColor(i));
      for (const IntPoint& p : line.Points) EXPECT_NEAR(p.x, s.MetaX(levels[i]), 1);
      const int top = std::min(line.Points.front().y, line.Points.back().y);
      const int bottom = std::max(line.Points.front().y, line.Points.back().y);
      EXPECT_EQ(top, 0);
      EXPECT_EQ(bottom, VectorImageSize);
    }
  }
}

// On f = r² around the middle of a square, the levels inside the square are closed
// smooth circles; a level beyond the sides gives four open arcs across the corners.
TEST(PseudoVectorImage, RadialFieldGivesClosedCirclesAndOpenCornerArcs) {
  PseudoSectionData s;
  const auto f = [](double x, double z) { return (x - 5) * (x - 5) + (z - 5) * (z - 5); };
  MakeGridField(s, 0, 10, 41, 0, 10, 41, f);
  SetLevels(s, {4, 9, 36});
  s.BuildVectorImage();

  for (int i = 0; i < 2; ++i) {
    const double r = i == 0 ? 2 : 3;
    const auto lines = Isolines(s, i);
    ASSERT_EQ(lines.size(), 1u);
    const VectorShape& circle = *lines[0];
    EXPECT_TRUE(circle.Closed);
    EXPECT_EQ(circle.Points.front().x, circle.Points.back().x);
    EXPECT_EQ(circle.Points.front().y, circle.Points.back().y);
    EXPECT_GT(circle.Points.size(), 50u);
    for (const IntPoint& p : circle.Points) {
      const double x = p.x / s.MetaScaleX, z = p.y / s.MetaScaleZ;
      EXPECT_NEAR(std::hypot(x - 5, z - 5), r, 0.05);
    }
  }
  const auto arcs = Isolines(s, 2);
  ASSERT_EQ(arcs.size(), 4u);
  for (const VectorShape* arc : arcs) {
    EXPECT_FALSE(arc->Closed);
    for (const IntPoint& end : {arc->Points.front(), arc->Points.back()})
      EXPECT_TRUE(end.x == 0 || end.x == VectorImageSize || end.y == 0 || end.y == VectorImageSize);
  }
  // The disc inside the first level has the area of its circle (less what the linear
  // interpolation of r² between the nodes cuts off).
  EXPECT_NEAR(BandAreas(s).at(IntervalColor(0)) / s.MetaScaleX / s.MetaScaleZ, M_PI * 4,
              0.01 * M_PI * 4);
}

TEST(PseudoVectorImage, SwitchesDecideWhatIsDrawn) {
  PseudoSectionData s;
  MakeGridField(s, 0, 10, 11, 0, 5, 6, [](double x, double z) { return x + z; });
  SetLevels(s, {3, 6, 9});
  const auto count = [&](bool filled) {
    return std::count_if(s.VectorImage.Shapes.begin(), s.VectorImage.Shapes.end(),
                         [&](const VectorShape& shape) { return shape.Filled == filled; });
  };
  s.BuildVectorImage();
  EXPECT_GT(count(true), s.TriangleCount - 1);
  EXPECT_EQ(count(false), 3);

  // Without bands only isolines; in smooth mode the colours come from the smooth image.
  FillVectorBands = false;
  s.BuildVectorImage();
  FillVectorBands = true;
  EXPECT_EQ(count(true), 0);
  EXPECT_EQ(count(false), 3);
  s.SmoothMode = true;
  s.BuildVectorImage();
  EXPECT_EQ(count(true), 0);
  EXPECT_EQ(count(false), 3);
  s.SmoothMode = false;

  // Visibility flags: one per level chooses; any other number draws every level.
  s.LevelVisible[1] = false;
  s.BuildVectorImage();
  EXPECT_TRUE(Isolines(s, 1).empty());
  EXPECT_EQ(count(false), 2);
  s.LevelVisible = arofboolM(2, false);
  s.BuildVectorImage();
  EXPECT_EQ(count(false), 3);
  s.IsolinesVisible = false;
  s.BuildVectorImage();
  EXPECT_EQ(count(false), 0);
  EXPECT_GT(count(true), 0);

  // Too few triangles or no levels: an empty image, not the one of earlier points.
  s.LevelCount = 0;
  const std::uint64_t revision = s.VectorImage.Revision;
  s.BuildVectorImage();
  EXPECT_TRUE(s.VectorImage.Shapes.empty());
  EXPECT_NE(s.VectorImage.Revision, revision);
}

TEST(PseudoVectorImage, AntiAliasingOnlyForPlainOffIsolinesOverBands) {
  struct Case {
    bool plain, smooth, isolines, antiAlias;
  };
  for (const Case& c : {Case{true, false, true, false}, Case{false, false, true, true},
                        Case{false, true, true, false}, Case{false, false, false, false}}) {
    PseudoSectionData s;
    MakeGridField(s, 0, 10, 5, 0, 5, 3, [](double x, double) { return x; });
    SetLevels(s, {5});
    PlainVectorImage = c.plain;
    s.SmoothMode = c.smooth;
    s.IsolinesVisible = c.isolines;
    s.BuildVectorImage();
    PlainVectorImage = true;
    EXPECT_EQ(s.AntiAliasVector, c.antiAlias) << c.plain << c.smooth << c.isolines;
  }
}

// Neighbouring triangles build the same curve around their shared crossing: over a
// scattered (Delaunay) survey the bands cover the triangulated area exactly once, and
// the levels' labels are reset and their colours made distinct when labels are shown.
TEST(PseudoVectorImage, BandsOfAScatteredSurveyTileItsTriangles) {
  PseudoSectionData s;
  for (int level = 1; level <= 6; ++level)
    for (int i = 0; i + 3 * level <= 40; ++i) {
      const double x = i + 1.5 * level, z = 0.5 * level;
      s.AddPoint(x, z, 50 + 40 * std::sin(x / 5) * std::cos(z), false);
    }
  s.RebuildGeometry(true);
  s.UpdateColorScaleLimits();
  s.UpdateExtent();
  s.LabelsVisible = true;
  s.LabelCacheRect[0] = 100;
  s.BuildVectorImage();
  EXPECT_EQ(s.LabelCacheRect[0], -1);

  double triangles = 0;
  for (int t = 1; t <= s.TriangleCount; ++t) {
    std::vector<IntPoint> corners;
    for (int c = 0; c < 3; ++c) {
      const dVertex3d& v = s.Vertices[s.Triangles[t].Vertex[c]];
      corners.push_back({s.MetaX(v.X), s.MetaZ(v.Z)});
    }
    triangles += PolygonArea(corners);
  }
  double bands = 0;
  for (const auto& [color, area] : BandAreas(s)) bands += area;
  EXPECT_NEAR(bands, triangles, 1e-5 * triangles);
  for (int i = 0; i < s.IsolineColors.Length(); ++i)
    for (int j = 0; j < s.IntervalColors.Length(); ++j)
      EXPECT_NE(s.IsolineColors[i], s.IntervalColors[j]);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using namespace testing_fields;

// Triangles are open fields: links that do not hold (corners beyond the points,
// neighbours beyond the triangles, edge numbers beyond 2, a count beyond the array)
// draw and trace what is sound and read nothing outside the arrays.
TEST(PseudoVectorImage, BrokenTriangleLinksAreSkipped) {
  PseudoSectionData s;
  MakeGridField(s, 0, 10, 11, 0, 5, 6, [](double x, double z) { return x + z; });
  SetLevels(s, {3, 6, 9});
  s.Triangles[1].Vertex[0] = s.PointCount + 5;
  s.Triangles[2].Neighbour[1] = s.TriangleCount + 100;
  s.Triangles[3].NeighbourEdge[0] = 7;
  s.Triangles[4].Vertex[2] = -3;
  s.TriangleCount = s.Triangles.Length() + 10;
  s.BuildVectorImage();
  EXPECT_FALSE(s.VectorImage.Shapes.empty());
  double value = 0;
  arofcomplexM line;
  s.TraceIsolineAtPoint(value, line, 2.3, 4.4);
  EXPECT_NEAR(value, 6.7, 1e-9);
  EXPECT_GE(line.Length(), 2);
  int triangle = 1, edge = 9;
  complex crossing{};
  EXPECT_FALSE(s.StepIsoline(triangle, edge, crossing, 5.0));
}

}  // namespace
}  // namespace qv
