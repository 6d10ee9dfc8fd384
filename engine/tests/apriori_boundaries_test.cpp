#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/boundary_geometry.h"
#include "engine/tests/inversion_run_support.h"
#include "engine/tests/regularisation_test_support.h"

// A-priori boundary lines weaken the flatness filter between the parameters they
// separate, and so let the inversion change sharply across them.
namespace qv {
namespace {

using inversion_testing::InversionCalc;
using regularisation_testing::Links;
using regularisation_testing::LoadCells;
using regularisation_testing::SingleCells;

// The weights of every link of the filter, row by row.
std::vector<std::vector<double>> Weights(const ResForwardInvers& calc) {
  std::vector<std::vector<double>> out;
  for (const arFilterLink& row : calc.FlatnessFilter) {
    out.emplace_back();
    for (const FilterLink& link : row) out.back().push_back(link.Weight);
  }
  return out;
}

double WeightOf(const ResForwardInvers& calc, int i, int q) {
  const std::vector<FilterLink> links = Links(calc, i, q);
  EXPECT_EQ(links.size(), 1u) << i << " -> " << q;
  return links.empty() ? 0.0 : links[0].Weight;
}

// A filter of single unit cells, built with and without the given lines applied.
struct FilterPair {
  InversionCalc plain, withLines;
  FilterPair(int columns, int rows, DynArray<arofcomplexM> lines, bool mode = true,
             int emptyParameters = 0) {
    for (InversionCalc* f : {&plain, &withLines}) {
      CalcSettings s;
      s.BoundaryMode = mode;
      if (f == &withLines) s.BoundaryLines = lines;
      LoadCells(*f, SingleCells(columns, rows), s);
      ResForwardInvers& calc = f->calc;
      // Parameters without cells (static shifts) come after the cell parameters.
      for (int k = 0; k < emptyParameters; ++k) calc.cellMap.parameterCells.Append(Points());
      calc.modelNorm = ModelNormL2;
      calc.BorderCells = arofboolM(calc.cellMap.parameterCells.Length(), false);
      calc.BuildFlatnessFilter(false);
      calc.ApplyAprioriBoundaries();
    }
  }
  double Ratio(int i, int q) const {
    return WeightOf(withLines.calc, i, q) / WeightOf(plain.calc, i, q);
  }
};

arofcomplexM Line(std::initializer_list<complex> points) {
  return arofcomplexM(points);
}

TEST(AprioriBoundaries, VerticalLineThroughTheMiddleCellCutsBothSideLinks) {
  // Three columns in two rows; the line x = 1.5 runs through the middle column.
  FilterPair f(3, 2, {Line({{1.5, -1.0}, {1.5, 3.0}})});
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const int left = 3 * row, middle = left + 1, right = left + 2;
    // q_R = q_L = 0.5^4, in both rows of each pair.
    EXPECT_NEAR(f.Ratio(middle, right), 0.0625, 1e-12);
    EXPECT_NEAR(f.Ratio(right, middle), 0.0625, 1e-12);
    EXPECT_NEAR(f.Ratio(middle, left), 0.0625, 1e-12);
    EXPECT_NEAR(f.Ratio(left, middle), 0.0625, 1e-12);
  }
  // q_A = q_B = 1: the links along the line keep their weights.
  EXPECT_EQ(f.Ratio(1, 4), 1.0);
  EXPECT_EQ(f.Ratio(4, 1), 1.0);
  EXPECT_EQ(f.Ratio(0, 3), 1.0);
}

TEST(AprioriBoundaries, LineEndingInsideWeakensByTheSideItCrosses) {
  // Enters the middle cell's top 0.3 from its right corner and ends inside it.
  FilterPair f(3, 1, {Line({{1.7, -0.5}, {1.7, 0.5}})});
  EXPECT_NEAR(f.Ratio(1, 2), 0.09, 1e-3);
  EXPECT_NEAR(f.Ratio(2, 1), 0.09, 1e-3);
  EXPECT_NEAR(f.Ratio(1, 0), 0.49, 1e-3);
}

TEST(AprioriBoundaries, LinkAcrossALineAlongAGridLineIsCut) {
  // A horizontal line on the grid line between the rows: both boxes are crossed on both
  // sides close to the shared side.
  FilterPair f(3, 2, {Line({{-1.0, 1.0}, {4.0, 1.0}})});
  for (int c = 0; c < 3; ++c) EXPECT_LE(f.Ratio(c, c + 3), 1e-9) << c;
  EXPECT_EQ(f.Ratio(1, 0), 1.0);
}

TEST(AprioriBoundaries, NothingChangesWithoutTheModeOrWithoutTwoPoints) {
  struct Case {
    const char* name;
    DynArray<arofcomplexM> lines;
    bool mode;
  };
  const std::vector<Case> cases = {
      {"mode off", {Line({{1.5, -1.0}, {1.5, 3.0}})}, false},
      {"one-point lines", {Line({{1.5, 0.5}}), Line({})}, true},
      {"no lines", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterPair f(3, 2, c.lines, c.mode);
    EXPECT_EQ(Weights(f.withLines.calc), Weights(f.plain.calc));
  }
}

TEST(AprioriBoundaries, ParametersWithoutCellsTakeNoPart) {
  // Two static-shift parameters after the cells: no box, no factor, no stray index.
  FilterPair f(3, 1, {Line({{1.5, -1.0}, {1.5, 2.0}})}, true, 2);
  EXPECT_NEAR(f.Ratio(1, 2), 0.0625, 1e-12);
  EXPECT_TRUE(f.withLines.calc.FlatnessFilter[3].IsEmpty());
}

TEST(AprioriBoundaries, FactorsFloorAtASmallValueAndCollectByGeometricMean) {
  BoundaryFactorList list;
  AddBoundaryFactor(list, -1, 0.5);
  EXPECT_TRUE(list.IsEmpty());
  AddBoundaryFactor(list, 3, 0.25);
  AddBoundaryFactor(list, 3, 1.0);
  AddBoundaryFactor(list, 4, 0.0);
  ASSERT_EQ(list.Length(), 2);
  EXPECT_EQ(list[0].Count, 2);
  EXPECT_DOUBLE_EQ(std::exp(list[0].Factor / list[0].Count), 0.5);
  EXPECT_TRUE(std::isfinite(list[1].Factor));
  EXPECT_DOUBLE_EQ(std::exp(list[1].Factor), kSmallestBoundaryFactor);
}

TEST(AprioriBoundaries, SegmentCrossingRule) {
  struct Case {
    complex a, b, c, d;
    bool cross;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {{0, 0}, {2, 0}, {2, 0}, {3, 1}, false},   // a shared end point
      {{0, 0}, {2, 0}, {1, 1}, {1, 3}, false},   // beyond the box
      {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false},  // beyond the box in x
      // An end on the line counts with the non-negative side: touching from that side is
      // no crossing, from the other side it is one.
      {{0, 0}, {2, 0}, {1, 0}, {1, 1}, false},
      {{0, 0}, {2, 0}, {1, 0}, {1, -1}, true},
      {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false},  // parallel
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentsCross(c.a, c.b, c.c, c.d), c.cross);
  const complex x = LineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0});
  EXPECT_DOUBLE_EQ(x.re, 1.0);
  EXPECT_DOUBLE_EQ(x.im, 1.0);
}

TEST(AprioriBoundaries, WholeModelGridIsRestored) {
  InversionCalc f;
  CalcSettings s;
  s.BoundaryMode = true;
  s.BoundaryLines = {Line({{1.5, -1.0}, {1.5, 3.0}})};
  LoadCells(f, SingleCells(3, 2), s);
  ResForwardInvers& calc = f.calc;
  calc.BorderCells = arofboolM(6, false);
  calc.BuildFlatnessFilter(false);
  calc.WholeModel = true;
  calc.nodeX = arofdoubleM{0, 1, 2, 3};
  calc.nodeTopo = arofdoubleM{0, 0, 0, 0};
  calc.gridTopo = arofdoubleM{0.5, 0.5, 0.5, 0.5};
  const arofdoubleM gridX = calc.gridX, depth = calc.gridDepth;
  calc.ApplyAprioriBoundaries();
  EXPECT_EQ(calc.gridX.Length(), 4);
  EXPECT_EQ(calc.gridX.data(), gridX.data());
  EXPECT_EQ(calc.gridDepth.data(), depth.data());
  EXPECT_EQ(calc.gridTopo[0], 0.5);
  EXPECT_NEAR(WeightOf(calc, 1, 2), 0.0625, 1e-12);  // of a plain weight 1
}

TEST(AprioriBoundaries, GridNodeZFollowsTheSurfaceAndTheWater) {
  ResForwardInvers calc(1);
  calc.gridTopo = arofdoubleM{1.0, 3.0};
  calc.gridDepth = arofdoubleM{0.0, 2.0, 4.0};
  calc.deepestSurface = 3.0;
  calc.waterSurface = -1.0;
  calc.meshDeformation = 1.0;
  // d >= 0: min(S + d (1 + k (T - S) / Zb), T + d).
  EXPECT_DOUBLE_EQ(calc.GridNodeZ(0, 2.0), std::min(1.0 + 2.0 * 1.5, 5.0));
  EXPECT_DOUBLE_EQ(calc.GridNodeZ(1, 2.0), 5.0);
  // Water rows: S + d max(S - W, 0).
  EXPECT_DOUBLE_EQ(calc.GridNodeZ(0, -0.5), 1.0 - 0.5 * 2.0);
}

// ---- The inversion across a known contact

// A line of 32 electrodes (Wenner and Schlumberger, n = 1 .. 8) over 10 ohm-m down to
// 3 m and 100 ohm-m below, inverted from a 30 ohm-m start with or without a boundary
// line along the contact. Returns the geometric mean, over the middle of the line, of
// the resistivity just below the contact over that just above it.
double ContrastAcrossContact(bool withBoundary) {
  using namespace inversion_run_testing;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope{messages};
  RunHost host;
  ResForwardInvers calc(1);
  fixtures::FlatLineOptions o;
  o.electrodeCount = 32;
  o.maxLevel = 8;
  o.arrays = {fixtures::ArrayType::Wenner, fixtures::ArrayType::Schlumberger};
  const fixtures::FlatLineSurvey line = fixtures::BuildFlatLineSurvey(o);
  CalcSettings s;
  s.minres0 = 1.0;
  s.maxres0 = 10000.0;
  s.ResolutionMode = 1;
  fixtures::LoadFlatLine(calc, line, 1.0, 100.0, s);
  calc.SetHost(&host);
  fixtures::WindowInversionDefaults(calc, 6);
  // The grid line nearest 3 m moves onto it.
  int k = 1;
  for (int i = 1; i < calc.gridDepth.Length(); ++i)
    if (std::abs(calc.gridDepth[i] - 3.0) < std::abs(calc.gridDepth[k] - 3.0)) k = i;
  calc.gridDepth[k] = 3.0;
  ararofdoubleM truth = fixtures::UniformModel(calc.gridX, calc.gridDepth, 100.0);
  for (arofdoubleM& column : truth)
    for (int r = 0; r < k; ++r) column[r] = 10.0;
  calc.model = truth;
  EXPECT_TRUE(calc.CalcForward(true));
  for (source& src : calc.data)
    for (int j = 0; j < ReceiverCount(src); ++j) {
      src.appObs[j] = src.appCalc[j];
      src.resObs[j] = src.appObs[j] / src.receivers[j].geomFactor;
    }
  calc.model = fixtures::UniformModel(calc.gridX, calc.gridDepth, 30.0);
  CalcSettings run = calc.Settings();
  run.BoundaryMode = withBoundary;
  if (withBoundary) run.BoundaryLines = {Line({{-50.0, 3.0}, {80.0, 3.0}})};
  calc.ApplySettings(run);
  calc.Invert();

  const ararofdoubleM& grid = calc.SectionGrid;
  double sum = 0.0;
  int n = 0;
  for (int c = 0; c < grid.Length(); ++c) {
    const double x = 0.5 * (calc.gridX[c] + calc.gridX[c + 1]);
    if (x < 10.0 || x > 21.0) continue;
    sum += std::log(grid[c][k] / grid[c][k - 1]);
    ++n;
  }
  return std::exp(sum / n);
}

TEST(AprioriBoundaries, InversionKeepsAStrongerContrastAcrossAKnownContact) {
  const double without = ContrastAcrossContact(false);
  const double with = ContrastAcrossContact(true);
  RecordProperty("ratio_without_boundary", std::to_string(without));
  RecordProperty("ratio_with_boundary", std::to_string(with));
  std::printf("ratio across 3 m (true 10): without boundary %.3f, with boundary %.3f\n", without,
              with);
  EXPECT_GT(without, 1.0);
  EXPECT_GT(with, 1.5 * without);
}

}  // namespace
}  // namespace qv
