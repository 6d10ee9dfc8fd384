#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>

#include "platform/messages.h"
#include "sections/pseudo_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

double Cross(const dVertex3d& a, const dVertex3d& b, const dVertex3d& c, double zScale = 1) {
  return (b.X - a.X) * (c.Z - a.Z) * zScale - (b.Z - a.Z) * zScale * (c.X - a.X);
}

double TriangleArea(const PseudoSectionData& s, int t) {
  const TriangleRec& r = s.Triangles[t];
  return std::fabs(
             Cross(s.Vertices[r.Vertex[0]], s.Vertices[r.Vertex[1]], s.Vertices[r.Vertex[2]])) /
         2;
}

// Area of the convex hull (monotone chain) of points 1..n.
double HullArea(const PseudoSectionData& s) {
  std::vector<std::pair<double, double>> p;
  for (int i = 1; i < s.PointCount; ++i) p.emplace_back(s.Vertices[i].X, s.Vertices[i].Z);
  std::sort(p.begin(), p.end());
  const auto cross = [](auto o, auto a, auto b) {
    return (a.first - o.first) * (b.second - o.second) -
           (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  double area = 0;
  for (size_t i = 0; i + 1 < k; ++i)
    area += h[i].first * h[i + 1].second - h[i + 1].first * h[i].second;
  return std::fabs(area) / 2;
}

// A valid triangulation of the hull: no flat triangles, every edge used once or twice,
// links symmetric, and the areas add up to the hull.
void ExpectCoversHull(const PseudoSectionData& s) {
  std::map<std::pair<int, int>, int> uses;
  double area = 0;
  for (int t = 1; t <= s.TriangleCount; ++t) {
    const TriangleRec& r = s.Triangles[t];
    EXPECT_GT(TriangleArea(s, t), 0) << "triangle " << t;
    area += TriangleArea(s, t);
    for (int e = 0; e < 3; ++e) {
      const int a = r.Vertex[e], b = r.Vertex[(e + 1) % 3];
      ++uses[{std::min(a, b), std::max(a, b)}];
      if (r.Neighbour[e] != 0) {
        const TriangleRec& n = s.Triangles[r.Neighbour[e]];
        ASSERT_LT(r.NeighbourEdge[e], 3);
        EXPECT_EQ(n.Neighbour[r.NeighbourEdge[e]], t);
      }
      EXPECT_EQ(r.Border[e], r.Neighbour[e] == 0 ? 1 : 0);
    }
  }
  for (const auto& [edge, count] : uses) EXPECT_LE(count, 2);
  EXPECT_NEAR(area, HullArea(s), 1e-9 * std::max(1.0, HullArea(s)));
}

// No point lies inside a triangle's circumcircle, with depths scaled by zScale.
void ExpectDelaunay(const PseudoSectionData& s, double zScale) {
  for (int t = 1; t <= s.TriangleCount; ++t) {
    const TriangleRec& r = s.Triangles[t];
    const dVertex3d &a = s.Vertices[r.Vertex[0]], &b = s.Vertices[r.Vertex[1]],
                    &c = s.Vertices[r.Vertex[2]];
    const double ax = a.X, az = a.Z * zScale, bx = b.X, bz = b.Z * zScale, cx = c.X,
                 cz = c.Z * zScale;
    const double d = 2 * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz));
    const double ux = ((ax * ax + az * az) * (bz - cz) + (bx * bx + bz * bz) * (cz - az) +
                       (cx * cx + cz * cz) * (az - bz)) /
                      d;
    const double uz = ((ax * ax + az * az) * (cx - bx) + (bx * bx + bz * bz) * (ax - cx) +
                       (cx * cx + cz * cz) * (bx - ax)) /
                      d;
    const double r2 = (ax - ux) * (ax - ux) + (az - uz) * (az - uz);
    for (int p = 1; p < s.PointCount; ++p) {
      const double dx = s.Vertices[p].X - ux, dz = s.Vertices[p].Z * zScale - uz;
      EXPECT_GE(dx * dx + dz * dz, r2 * (1 - 1e-9)) << "point " << p << " in triangle " << t;
    }
  }
}

struct RawTriangulationGuard {
  bool saved = RawTriangulation;
  ~RawTriangulationGuard() { RawTriangulation = saved; }
};

TEST(PseudoTriangulation, SquareCornersGiveTwoTrianglesSharingOneEdge) {
  PseudoSectionData s;
  s.AddPoint(0, 0, 1, false);
  s.AddPoint(10, 0, 2, false);
  s.AddPoint(0, 10, 3, false);
  s.AddPoint(10, 10, 4, false);
  s.RebuildGeometry(true);
  ASSERT_EQ(s.TriangleCount, 2);
  for (int t = 1; t <= 2; ++t) {
    const TriangleRec& r = s.Triangles[t];
    EXPECT_EQ(r.Border[0] + r.Border[1] + r.Border[2], 2);
    EXPECT_EQ(r.Hidden, 0);
    int linked = 0;
    for (int e = 0; e < 3; ++e)
      if (r.Neighbour[e] == 3 - t) ++linked;
    EXPECT_EQ(linked, 1);
  }
  ExpectCoversHull(s);
  s.BuildBoundaryOutline();
  ASSERT_EQ(BoundaryOutline.Length(), 1);
  EXPECT_EQ(BoundaryOutline[0].Length(), 4);
}

TEST(PseudoTriangulation, TheOutlineGoesRoundATrimmedBorderTriangle) {
  PseudoSectionData s;
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 3; ++k) s.AddPoint(10.0 * j + 0.1 * k, 10.0 * k, 1 + j + k, false);
  s.RebuildGeometry(true);
  // Hide a triangle on the hull, as the border trimming does.
  int hidden = 0;
  for (int t = 1; t <= s.TriangleCount && hidden == 0; ++t)
    for (int e = 0; e < 3; ++e)
      if (s.Triangles[t].Neighbour[e] == 0) hidden = t;
  ASSERT_NE(hidden, 0);
  s.Triangles[hidden].Hidden = 1;
  // The border of the shown triangles, counted by their vertex pairs: an edge that only
  // one shown triangle has.
  std::map<std::pair<int, int>, int> uses;
  for (int t = 1; t <= s.TriangleCount; ++t) {
    if (s.Triangles[t].Hidden) continue;
    for (int e = 0; e < 3; ++e)
      ++uses[std::minmax(s.Triangles[t].Vertex[e], s.Triangles[t].Vertex[(e + 1) % 3])];
  }
  int border = 0;
  for (const auto& [edge, n] : uses) border += n == 1;
  s.BuildBoundaryOutline();
  // One closed ring: as many points as border edges.
  ASSERT_EQ(BoundaryOutline.Length(), 1);
  EXPECT_EQ(BoundaryOutline[0].Length(), border);
}

TEST(PseudoTriangulation, RandomPointsAreDelaunayInMetresOrInTheStretchedPlane) {
  RawTriangulationGuard guard;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> along(0, 1000), down(0, 50);
  PseudoSectionData s;
  for (int i = 0; i < 300; ++i) s.AddPoint(along(random), down(random), i, false);
  for (bool raw : {true, false}) {
    RawTriangulation = raw;
    s.RebuildGeometry(true);
    ExpectCoversHull(s);
    double xmin, xmax, zmin, zmax;
    s.PlottedExtent(xmin, xmax, zmin, zmax);
    // Stretched: the depth range counts as much as the x range.
    ExpectDelaunay(s, raw ? 1.0 : (xmax - xmin) / (zmax - zmin));
  }
}

TEST(PseudoTriangulation, RegularLevelsWithSharedPositionsCoverTheHull) {
  // A dipole-dipole-like layout: every level on the same x steps, so that rectangles of
  // points (four on one circle) abound and many points share an x.
  PseudoSectionData s;
  for (int level = 1; level <= 6; ++level)
    for (int i = level; i <= 40 - level; ++i) s.AddPoint(i * 2.5, level * 1.25, i + level, false);
  s.RebuildGeometry(true);
  EXPECT_GT(s.TriangleCount, 150);
  ExpectCoversHull(s);
}

TEST(PseudoTriangulation, RepeatedMeasurementsAtOnePlaceDoNotOverlap) {
  // The same layout measured two and three times: the repeats share their positions,
  // exactly or up to the last digits (the same place reached by other arithmetic).
  for (const auto& [copies, shift] : {std::pair{2, 0.0}, {3, 0.0}, {2, 1e-12}, {3, 1e-10}}) {
    PseudoSectionData once, repeated;
    for (int level = 1; level <= 4; ++level)
      for (int i = 0; i < 10; ++i) {
        const double x = i + 0.5 * level, z = level;
        once.AddPoint(x, z, i * level, false);
        for (int c = 0; c < copies; ++c)
          repeated.AddPoint(x + c * shift * (i % 3 - 1), z + c * shift * (level % 2), i * level + c,
                            false);
      }
    once.RebuildGeometry(true);
    repeated.RebuildGeometry(true);
    EXPECT_EQ(repeated.TriangleCount, once.TriangleCount) << copies << " " << shift;
    ExpectCoversHull(repeated);
  }
}

TEST(PseudoTriangulation, VerticesGrowByThousandsAndKeepThreeSpareEntries) {
  PseudoSectionData s;
  EXPECT_EQ(s.Vertices.Length(), 4);
  for (int i = 0; i < 1500; ++i) {
    s.AddPoint(i, i % 7, i, false);
    EXPECT_GE(s.Vertices.Length() - s.PointCount, 3);
  }
  EXPECT_EQ(s.Vertices.Length(), 2004);
  EXPECT_EQ(s.PointCount, 1501);
  EXPECT_EQ(s.Vertices[1500].Label, "1499");
}

TEST(PseudoTriangulation, RebuildWithoutGeometryKeepsTheTrianglesAndRenewsTheLimits) {
  PseudoSectionData s;
  for (int i = 0; i < 5; ++i)
    for (int k = 1; k <= 3; ++k) s.AddPoint(i, k, 10 + i + k, false);
  s.RebuildGeometry(true);
  const int count = s.TriangleCount;
  const TriangleRec first = s.Triangles[1];
  for (int p = 1; p < s.PointCount; ++p) s.Vertices[p].Value *= 10;
  s.RebuildGeometry(false);
  EXPECT_EQ(s.TriangleCount, count);
  EXPECT_EQ(s.Triangles[1].Vertex[0], first.Vertex[0]);
  EXPECT_EQ(s.ScaleMin, 110);
  EXPECT_EQ(s.ScaleMax, 170);

  // Emptied down to two points, no triangle is left pointing at the old ones.
  s.PointCount = 3;
  s.RebuildGeometry(true);
  EXPECT_EQ(s.TriangleCount, 0);
}

// A section on a wide plot: the trimming judges shapes as they look on the screen.
struct WidePlotSection : PseudoSectionData {
  void PlotSizeForTrimming(double& width, double& height) const override {
    width = 1500;
    height = 200;
  }
};

// A pseudosection whose sides curve inward: the Delaunay triangulation bridges the
// bays between the deep ends and the surface with long thin triangles.
void FillCurvedSection(PseudoSectionData& s) {
  s.PointCount = 1;
  for (int level = 1; level <= 8; ++level) {
    const double z = level + 0.02 * level * level;
    for (double x = 0.3 * level * level; x <= 60 - 0.3 * level * level; x += 1)
      s.AddPoint(x, z, level, false);
  }
}

int ShownTriangles(const PseudoSectionData& s) {
  int shown = 0;
  for (int t = 1; t <= s.TriangleCount; ++t) shown += s.Triangles[t].Hidden ? 0 : 1;
  return shown;
}

TEST(PseudoTriangulation, BorderTrimmingRemovesSliversOnlyWhenAsked) {
  WidePlotSection s;
  FillCurvedSection(s);
  s.BorderTrimMode = -1;
  s.RebuildGeometry(true);
  ExpectCoversHull(s);
  EXPECT_EQ(ShownTriangles(s), s.TriangleCount);

  for (int mode : {0, 1, 2}) {
    s.BorderTrimMode = mode;
    s.RebuildGeometry(true);
    const int shown = ShownTriangles(s);
    if (mode == 0) {
      EXPECT_LT(shown, s.TriangleCount - 5);
    }
    EXPECT_GT(shown, s.TriangleCount * 9 / 10) << "mode " << mode;
    for (int t = 1; t <= s.TriangleCount; ++t) {
      const TriangleRec& r = s.Triangles[t];
      if (r.Hidden) {
        // Only thin triangles go: twice the inradius is well under the longest side.
        const dVertex3d &a = s.Vertices[r.Vertex[0]], &b = s.Vertices[r.Vertex[1]],
                        &c = s.Vertices[r.Vertex[2]];
        const double ab = std::hypot(b.X - a.X, b.Z - a.Z), bc = std::hypot(c.X - b.X, c.Z - b.Z),
                     ca = std::hypot(a.X - c.X, a.Z - c.Z);
        const double inradius = TriangleArea(s, t) / ((ab + bc + ca) / 2);
        EXPECT_LT(2 * inradius / std::max({ab, bc, ca}), 0.15);
        continue;
      }
      // Links to hidden triangles are gone and the border flags follow the links.
      for (int e = 0; e < 3; ++e) {
        if (r.Neighbour[e] != 0) {
          EXPECT_EQ(s.Triangles[r.Neighbour[e]].Hidden, 0);
        }
        EXPECT_EQ(r.Border[e], r.Neighbour[e] == 0 ? 1 : 0);
      }
    }
  }
}

TEST(PseudoGridCells, ThreeByThreeGridGivesEightTrianglesWithAlternatingDiagonals) {
  PseudoSectionData s;
  s.GridMode = true;
  s.GridX = {0, 1, 2};
  s.GridZ = {0, 1, 2};
  s.GridValues = {arofdoubleM{1, 2, 3}, arofdoubleM{4, 5, 6}, arofdoubleM{7, 8, 9}};
  s.RebuildGeometry(true);
  ASSERT_EQ(s.TriangleCount, 8);
  EXPECT_EQ(s.PointCount, 10);
  ExpectCoversHull(s);
  // The diagonal of cell (j, k) runs from node (j, k) to (j + 1, k + 1) when j and k
  // have the same parity, else from (j, k + 1) to (j + 1, k).
  const auto node = [](int j, int k) { return j * 3 + k + 1; };
  for (int j = 0; j < 2; ++j) {
    for (int k = 0; k < 2; ++k) {
      const int t = 2 * (j * 2 + k) + 1;
      std::pair<int, int> diagonal = j % 2 == k % 2 ? std::pair{node(j, k), node(j + 1, k + 1)}
                                                    : std::pair{node(j, k + 1), node(j + 1, k)};
      int shared = 0;
      for (int e = 0; e < 3; ++e) {
        const int a = s.Triangles[t].Vertex[e], b = s.Triangles[t].Vertex[(e + 1) % 3];
        if (std::minmax(a, b) == std::minmax(diagonal.first, diagonal.second)) {
          ++shared;
          EXPECT_EQ(s.Triangles[t].Neighbour[e], t + 1);
        }
      }
      EXPECT_EQ(shared, 1) << "cell " << j << "," << k;
    }
  }
  EXPECT_TRUE(s.Vertices[node(0, 1)].Flag);
  EXPECT_FALSE(s.Vertices[node(1, 1)].Flag);
  EXPECT_EQ(s.Vertices[node(2, 1)].Value, 8);
  s.BuildBoundaryOutline();
  ASSERT_EQ(BoundaryOutline.Length(), 1);
  EXPECT_EQ(BoundaryOutline[0].Length(), 8);
}

TEST(PseudoGridCells, LargeGridIsCutToTheNodeLimitWithAMessage) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  PseudoSectionData s;
  s.GridMode = true;
  s.GridX = arofdoubleM(300);
  s.GridZ = arofdoubleM(200);
  s.GridValues = ararofdoubleM(300);
  for (int j = 0; j < 300; ++j) {
    s.GridX[j] = j;
    s.GridValues[j] = arofdoubleM(200, 1.0 + j);
  }
  for (int k = 0; k < 200; ++k) s.GridZ[k] = k;
  s.RebuildGeometry(true);
  EXPECT_EQ(s.GridZ.Length(), 133);
  EXPECT_EQ(s.GridValues[299].Length(), 133);
  EXPECT_EQ(s.PointCount, 300 * 133 + 1);
  EXPECT_EQ(s.TriangleCount, 2 * 299 * 132);
  EXPECT_EQ(messages.Count("Very large nodes number!"), 1);
}

TEST(PseudoGridCells, FlatteningDecidesHowFarTheTopLineReachesDown) {
  PseudoSectionData s;
  s.GridMode = true;
  s.GridX = {0, 10};
  s.GridZ = {0, 5, 20};
  s.GridTop = {0, 4};  // the second column starts 4 lower
  s.GridValues = {arofdoubleM{1, 2, 3}, arofdoubleM{4, 5, 6}};
  const auto depth = [&](int j, int k) { return s.Vertices[j * 3 + k + 1].RawZ; };

  s.GridFlattening = 0;  // every column follows its top offset
  s.RebuildGeometry(true);
  EXPECT_EQ(depth(0, 2), 20);
  EXPECT_EQ(depth(1, 1), 9);
  EXPECT_EQ(depth(1, 2), 24);
  EXPECT_EQ(s.ZMin, 0);
  EXPECT_EQ(s.ZMax, 24);

  s.GridFlattening = 1;  // the last row lies level at T + z[last]
  s.GridTop = {4, 0};
  s.RebuildGeometry(true);
  EXPECT_EQ(depth(0, 2), 24);
  EXPECT_EQ(depth(1, 2), 24);
  EXPECT_DOUBLE_EQ(depth(1, 1), 0 + (4.0 / 20 + 1) * 5);

  s.GridFlattening = 0;
  s.GridFlatBottom = true;
  s.RebuildGeometry(true);
  EXPECT_EQ(depth(1, 2), 24);
  EXPECT_EQ(depth(1, 1), 5);
}

}  // namespace
}  // namespace qv
