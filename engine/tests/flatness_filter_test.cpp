#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/flatness_filter.h"
#include "engine/point_in_ring.h"
#include "engine/tests/regularisation_test_support.h"

namespace qv {
namespace {

using inversion_testing::InversionCalc;
using regularisation_testing::CellRows;
using regularisation_testing::ExpectMirroredPairs;
using regularisation_testing::LinkCount;
using regularisation_testing::Links;
using regularisation_testing::LoadCells;
using regularisation_testing::MarkBorderCells;
using regularisation_testing::SingleCells;

const double kSqrt2 = std::sqrt(2.0);

// The parameter of cell (column, row).
int ParameterAt(const ResForwardInvers& calc, int column, int row) {
  return calc.cellMap.cellParameter[row][column];
}

// The weight of the only link of row i to q.
double Weight(const ResForwardInvers& calc, int i, int q) {
  const std::vector<FilterLink> links = Links(calc, i, q);
  EXPECT_EQ(links.size(), 1u) << i << " -> " << q;
  return links.empty() ? 0.0 : links[0].Weight;
}

// The weight of the only link of row i to q of the given kind.
double WeightOfKind(const ResForwardInvers& calc, int i, int q, std::int32_t kind) {
  std::vector<FilterLink> links;
  for (const FilterLink& link : Links(calc, i, q))
    if (link.Kind == kind) links.push_back(link);
  EXPECT_EQ(links.size(), 1u) << i << " -> " << q << " kind " << kind;
  return links.empty() ? 0.0 : links[0].Weight;
}

TEST(FlatnessFilter, NaturalRuleOnSquareCellsFollowsTheFlatnessRatio) {
  struct Case {
    double ratio, vertical, horizontal;
  };
  for (const Case& c : {Case{1.0, 1.0, 1.0}, Case{4.0, 2.0, 0.5}}) {
    SCOPED_TRACE(c.ratio);
    InversionCalc f;
    LoadCells(f, SingleCells(5, 5));
    ResForwardInvers& calc = f.calc;
    calc.modelNorm = ModelNormL2;
    calc.flatnessRatio = c.ratio;
    calc.BorderCells = arofboolM(25, false);
    calc.ImageGuidedJoint = true;  // no usable picture: the ordinary filter
    calc.BuildFlatnessFilter(false);
    EXPECT_FALSE(calc.ImageGuidedJoint);
    EXPECT_EQ(f.host.statuses,
              (std::vector<std::string>{"Constructing flatness filter", "Flatness filter done"}));

    // Interior cell 12 = (2, 2): up and left at distance d, S = 2d.
    const std::vector<FilterLink> up = Links(calc, 12, 7);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].Kind, LinkUp);
    EXPECT_DOUBLE_EQ(up[0].Weight, kSqrt2 * c.vertical);
    const std::vector<FilterLink> left = Links(calc, 12, 11);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Kind, LinkLeft);
    EXPECT_DOUBLE_EQ(left[0].Weight, kSqrt2 * c.horizontal);
    EXPECT_EQ(left[0].WorkWeight, 0.0);
    // A top-row cell has its left neighbour alone: S = d.
    EXPECT_DOUBLE_EQ(Weight(calc, 2, 1), c.horizontal);
    // The mirrored links of cell 12 (from 13 and 17) carry their owners' weights.
    EXPECT_DOUBLE_EQ(Weight(calc, 12, 17), kSqrt2 * c.vertical);
    EXPECT_DOUBLE_EQ(Weight(calc, 12, 13), kSqrt2 * c.horizontal);

    // 20 vertical and 20 horizontal neighbour pairs, each linked both ways.
    EXPECT_EQ(LinkCount(calc), 80);
    ExpectMirroredPairs(calc);
  }
}

TEST(FlatnessFilter, NaturalRuleWeighsGroupsByTheDistanceOfTheirCentres) {
  // Two-cell groups 0 (top) and 2 (below it), single cells 1 and 3 on the right.
  InversionCalc f;
  LoadCells(f, {{7, 7, 8}, {9, 9, 10}});
  ResForwardInvers& calc = f.calc;
  calc.modelNorm = ModelNormL2;
  calc.flatnessRatio = 4.0;  // a = 2, b = 0.5
  calc.BorderCells = arofboolM(4, false);
  calc.BuildFlatnessFilter(false);
  // Group 2 meets group 0 through both its cells: one link, the only one (S = d).
  EXPECT_DOUBLE_EQ(Weight(calc, 2, 0), 2.0);
  EXPECT_EQ(calc.FlatnessFilter[2].Length(), 2);  // and the mirror of 3's left link
  // Cell 3: above at 1, group 2's centre 1.5 to the left; S = 2.5.
  EXPECT_DOUBLE_EQ(Weight(calc, 3, 1), std::sqrt(2.5) * 2.0);
  EXPECT_DOUBLE_EQ(Weight(calc, 3, 2), std::sqrt(2.5 / 1.5) * 0.5);
  // Cell 1: its left neighbour alone.
  EXPECT_DOUBLE_EQ(Weight(calc, 1, 0), 0.5);
  EXPECT_EQ(LinkCount(calc), 8);
  ExpectMirroredPairs(calc);
}

TEST(FlatnessFilter, EdgeParametersAreTiedFourTimesMoreStrongly) {
  InversionCalc f;
  LoadCells(f, SingleCells(5, 5));
  ResForwardInvers& calc = f.calc;
  calc.modelNorm = ModelNormL2;
  MarkBorderCells(calc);
  calc.BuildFlatnessFilter(false);
  // (1, 2) and its left neighbour in the first column.
  EXPECT_DOUBLE_EQ(Weight(calc, 11, 10), 4.0 * kSqrt2);
  // (1, 4) in the last row and the interior cell above it.
  EXPECT_DOUBLE_EQ(Weight(calc, 21, 16), 4.0 * kSqrt2);
  // Two edge cells: no extra tie. (0, 1) has its upper neighbour alone.
  EXPECT_DOUBLE_EQ(Weight(calc, 5, 0), 1.0);
  EXPECT_DOUBLE_EQ(Weight(calc, 23, 22), kSqrt2);
  // Interior pairs keep theirs.
  EXPECT_DOUBLE_EQ(Weight(calc, 12, 7), kSqrt2);
  ExpectMirroredPairs(calc);
}

TEST(FlatnessFilter, DiagonalLinksOfTheNaturalRuleUnderL0) {
  CalcSettings s;
  s.Diagonalflatnessfilter1 = true;
  InversionCalc f;
  LoadCells(f, SingleCells(4, 4), s);
  ResForwardInvers& calc = f.calc;
  calc.modelNorm = ModelNormL0;
  calc.BorderCells = arofboolM(16, false);
  calc.BuildFlatnessFilter(false);
  // Cell 10 = (2, 2): up and left at 1, both diagonals at sqrt 2.
  const double S = 2.0 + 2.0 * kSqrt2;
  struct Expected {
    int neighbour, kind, mirroredKind;
    double weight;
  };
  for (const Expected& e :
       {Expected{6, LinkUp, 5, std::sqrt(S)}, Expected{9, LinkLeft, 6, std::sqrt(S)},
        Expected{5, LinkUpLeft, 7, std::sqrt(S / kSqrt2)},
        Expected{7, LinkUpRight, 8, std::sqrt(S / kSqrt2)}}) {
    SCOPED_TRACE(e.neighbour);
    const std::vector<FilterLink> own = Links(calc, 10, e.neighbour);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].Kind, e.kind);
    EXPECT_DOUBLE_EQ(own[0].Weight, e.weight);
    const std::vector<FilterLink> back = Links(calc, e.neighbour, 10);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Kind, e.mirroredKind);
  }
  ExpectMirroredPairs(calc);

  // A parameter that is also the right neighbour is no upper-right diagonal.
  InversionCalc g;
  LoadCells(g, {{0, 1}, {2, 1}}, s);
  g.calc.modelNorm = ModelNormL0;
  g.calc.BuildFlatnessFilter(false);
  const std::vector<FilterLink> fromC = Links(g.calc, 2, 1);
  ASSERT_EQ(fromC.size(), 1u);
  EXPECT_EQ(fromC[0].Kind, 6);  // only the mirror of B's left link
  EXPECT_EQ(Links(g.calc, 2, 0).size(), 1u);
  ExpectMirroredPairs(g.calc);
}

TEST(FlatnessFilter, SurfaceLayersAndDepthScaleTheLinks) {
  // Parameter X has two of its four cells in the three surface layers.
  const CellRows rows = {{0, 1, 2, 3},     {4, 5, 6, 7},     {8, 99, 99, 9},
                         {10, 99, 99, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}};
  for (const double alfa : {0.0, 2.0}) {
    SCOPED_TRACE(alfa);
    InversionCalc base, f;
    LoadCells(base, rows);
    LoadCells(f, rows);
    for (ResForwardInvers* calc : {&base.calc, &f.calc}) {
      calc->modelNorm = ModelNormL2;
      calc->BorderCells = arofboolM(21, false);
    }
    f.calc.reducedTopRows = 3;
    f.calc.alpha = alfa;
    base.calc.BuildFlatnessFilter(false);
    f.calc.BuildFlatnessFilter(false);
    const ResForwardInvers& calc = f.calc;
    const double zmax = 6.0;
    auto ratio = [&](int i, int q) { return Weight(calc, i, q) / Weight(base.calc, i, q); };

    const int x = ParameterAt(calc, 1, 2), below = ParameterAt(calc, 1, 4);
    const double belowD = 1.0 + alfa * 4.5 / zmax;
    const double xD = std::pow(ratio(below, x), 2) / belowD;
    EXPECT_NEAR(xD, 0.55 * (1.0 + alfa * 3.0 / zmax), 1e-12);

    // Two cells wholly in the surface layers: 0.1 each.
    const int a = ParameterAt(calc, 0, 1), b = ParameterAt(calc, 0, 0);
    EXPECT_NEAR(ratio(a, b),
                std::sqrt(0.1 * (1.0 + alfa * 1.5 / zmax) * 0.1 * (1.0 + alfa * 0.5 / zmax)),
                1e-12);
    ExpectMirroredPairs(calc);
  }
}

TEST(FlatnessFilter, BlockRuleSharesTheSidesAndMirrorsL0KindsToFiveToEight) {
  CalcSettings s;
  s.NaturalSmoothness = false;
  s.Diagonalflatnessfilter1 = true;
  InversionCalc f;
  // C is a 3-column block under A (its first column) and B (its other two).
  LoadCells(f, {{'D', 'A', 'B', 'B'}, {'E', 'C', 'C', 'C'}}, s);
  ResForwardInvers& calc = f.calc;
  calc.modelNorm = ModelNormL0;
  calc.flatnessRatio = 4.0;  // a = 2, b = 0.5
  calc.BorderCells = arofboolM(5, false);
  calc.BuildFlatnessFilter(false);
  const int D = ParameterAt(calc, 0, 0), A = ParameterAt(calc, 1, 0), B = ParameterAt(calc, 2, 0);
  const int E = ParameterAt(calc, 0, 1), C = ParameterAt(calc, 1, 1);

  struct Expected {
    int neighbour, kind;
    double weight;
  };
  for (const Expected& e :
       {Expected{A, LinkUp, 2.0 / 3.0}, Expected{B, LinkUp, 4.0 / 3.0}, Expected{E, LinkLeft, 0.5},
        Expected{D, LinkUpLeft, 0.25}, Expected{B, LinkUpRight, 0.25}}) {
    SCOPED_TRACE(e.kind);
    int found = 0;
    for (const FilterLink& link : Links(calc, C, e.neighbour))
      if (link.Kind == e.kind) {
        EXPECT_DOUBLE_EQ(link.Weight, e.weight);
        ++found;
      }
    EXPECT_EQ(found, 1);
    found = 0;
    for (const FilterLink& link : Links(calc, e.neighbour, C))
      if (link.Kind == e.kind + 4) ++found;
    EXPECT_EQ(found, 1);
  }
  // Own links: C 5, E 2 (up, upper right), A 1 (left), B 1 (left); each mirrored once.
  EXPECT_EQ(LinkCount(calc), 2 * 9);
  ExpectMirroredPairs(calc);
}

TEST(FlatnessFilter, BlocksLinkedToLaterBlocksAreMirroredOnce) {
  // Y owns a left link to Z, which has the larger index.
  const CellRows rows = {{'X', 'Y'}, {'X', 'Y'}, {'Z', 'Y'}};
  for (const std::int32_t norm : {ModelNormL1, ModelNormL2, ModelNormL0}) {
    for (const bool diagonal : {false, true}) {
      SCOPED_TRACE(testing::Message() << "norm " << norm << " diagonal " << diagonal);
      CalcSettings s;
      s.NaturalSmoothness = false;
      s.Diagonalflatnessfilter1 = diagonal;
      InversionCalc f;
      LoadCells(f, rows, s);
      ResForwardInvers& calc = f.calc;
      calc.modelNorm = norm;
      calc.BorderCells = arofboolM(3, false);
      calc.BuildFlatnessFilter(false);
      const int X = 0, Y = 1, Z = 2;
      const std::int32_t back = MirroredLinkKind(LinkLeft, norm, diagonal);
      EXPECT_DOUBLE_EQ(WeightOfKind(calc, Y, X, LinkLeft), 2.0 / 3.0);
      EXPECT_DOUBLE_EQ(WeightOfKind(calc, Y, Z, LinkLeft), 1.0 / 3.0);
      EXPECT_DOUBLE_EQ(WeightOfKind(calc, Z, Y, back), 1.0 / 3.0);
      EXPECT_DOUBLE_EQ(WeightOfKind(calc, Z, X, LinkUp), 1.0);
      // Own links Y-X, Y-Z, Z-X, and with diagonals Z's upper right, Y.
      EXPECT_EQ(LinkCount(calc), diagonal ? 8 : 6);
      ExpectMirroredPairs(calc);
    }
  }
}

TEST(FlatnessFilter, BuriedElectrodeCellsSmoothLessAndAreSkippedOnTheLeft) {
  CalcSettings s;
  s.NaturalSmoothness = false;
  s.Diagonalflatnessfilter1 = true;
  const CellRows rows = SingleCells(4, 2);  // P Q R S / T U V W
  const int P = 0, Q = 1, R = 2, S = 3, T = 4, U = 5, V = 6, W = 7;
  {
    InversionCalc f;
    LoadCells(f, rows, s);
    ResForwardInvers& calc = f.calc;
    calc.modelNorm = ModelNormL2;
    calc.reducedTopRows = 1;
    calc.BorderCells = arofboolM(8, false);
    calc.BuriedElectrodes = true;
    calc.ElectrodeCells = arofboolM(8, false);
    calc.ElectrodeCells[U] = true;
    calc.BuildFlatnessFilter(false);
    // U keeps its upper link alone, weakened by its surface factor 0.1.
    EXPECT_EQ(calc.FlatnessFilter[U].Length(), 1);
    EXPECT_NEAR(Weight(calc, U, Q), std::sqrt(0.1), 1e-15);
    // V looks past U for its left neighbour; its diagonals stay.
    EXPECT_DOUBLE_EQ(Weight(calc, V, T), 1.0);
    EXPECT_TRUE(Links(calc, V, U).empty());
    EXPECT_EQ(Links(calc, V, Q).size(), 1u);
    EXPECT_EQ(Links(calc, V, S).size(), 1u);
    ExpectMirroredPairs(calc);
  }
  {
    // A flagged upper-left neighbour ends the diagonals; a flagged upper-right one only
    // loses its own.
    InversionCalc f;
    LoadCells(f, rows, s);
    ResForwardInvers& calc = f.calc;
    calc.modelNorm = ModelNormL2;
    calc.reducedTopRows = 1;
    calc.BorderCells = arofboolM(8, false);
    calc.BuriedElectrodes = true;
    calc.ElectrodeCells = arofboolM(8, false);
    calc.ElectrodeCells[P] = true;
    calc.ElectrodeCells[S] = true;
    calc.BuildFlatnessFilter(false);
    EXPECT_TRUE(Links(calc, U, P).empty());
    EXPECT_TRUE(Links(calc, U, R).empty());
    EXPECT_EQ(Links(calc, V, Q).size(), 1u);
    EXPECT_TRUE(Links(calc, V, S).empty());
    EXPECT_EQ(Links(calc, W, S).size(), 1u);  // the upper link stays
    ExpectMirroredPairs(calc);
  }
  {
    // The natural rule: the share of electrode cells is that of the flag.
    InversionCalc f;
    LoadCells(f, rows);
    ResForwardInvers& calc = f.calc;
    calc.modelNorm = ModelNormL2;
    calc.reducedTopRows = 1;
    calc.BorderCells = arofboolM(8, false);
    calc.BuriedElectrodes = true;
    calc.ElectrodeCells = arofboolM(8, false);
    calc.ElectrodeCells[U] = true;
    calc.BuildFlatnessFilter(false);
    EXPECT_NEAR(Weight(calc, U, Q), kSqrt2 * std::sqrt(0.1), 1e-15);
    EXPECT_DOUBLE_EQ(Weight(calc, W, V), kSqrt2);
  }
}

TEST(FlatnessFilter, ExtensionZoneAndCutWeakenTheirLinks) {
  // Whole-model mode with one absorbed column on each side and one extension row.
  InversionCalc base, f;
  LoadCells(base, SingleCells(4, 3));
  LoadCells(f, SingleCells(4, 3));
  for (ResForwardInvers* calc : {&base.calc, &f.calc}) {
    calc->modelNorm = ModelNormL2;
    calc->BorderCells = arofboolM(12, false);
  }
  f.calc.WholeModel = true;
  f.calc.AbsorbedSideColumns = 1;
  f.calc.padRows = 1;
  base.calc.BuildFlatnessFilter(false);
  f.calc.BuildFlatnessFilter(false);
  auto ratio = [&](int i, int q) { return Weight(f.calc, i, q) / Weight(base.calc, i, q); };
  EXPECT_DOUBLE_EQ(ratio(4, 0), 0.1);  // owned by the extension cell (0, 1)
  EXPECT_DOUBLE_EQ(ratio(0, 4), 0.1);  // and its mirror
  EXPECT_DOUBLE_EQ(ratio(9, 5), 0.1);  // owned by (1, 2) in the extension row
  EXPECT_DOUBLE_EQ(ratio(5, 4), 1.0);  // owned by the inner (1, 1)
  EXPECT_DOUBLE_EQ(ratio(6, 5), 1.0);
  ExpectMirroredPairs(f.calc);

  // "OFF in cut": links of a parameter with a cell outside the cut polygon.
  struct Case {
    bool offInCut, groupCells, mask;
    double oneEnd;
  };
  for (const Case& c : {Case{true, false, true, std::sqrt(0.1)}, Case{true, true, true, 1.0},
                        Case{false, false, true, 1.0}, Case{true, false, false, 1.0}}) {
    SCOPED_TRACE(testing::Message() << c.offInCut << c.groupCells << c.mask);
    CalcSettings s;
    s.OFFoutofcut1 = c.offInCut;
    s.Groupcells1 = c.groupCells;
    InversionCalc g;
    LoadCells(g, SingleCells(4, 3), s);
    g.calc.modelNorm = ModelNormL2;
    g.calc.BorderCells = arofboolM(12, false);
    if (c.mask) {
      g.calc.cellMap.insideCut = MakeMatrix<arofboolM>(3, 4);
      for (arofboolM& row : g.calc.cellMap.insideCut) std::fill(row.begin(), row.end(), true);
      g.calc.cellMap.insideCut[1][1] = false;  // parameter 5
    }
    g.calc.BuildFlatnessFilter(false);
    EXPECT_DOUBLE_EQ(Weight(g.calc, 5, 1) / Weight(base.calc, 5, 1), c.oneEnd);
    EXPECT_DOUBLE_EQ(Weight(g.calc, 6, 5) / Weight(base.calc, 6, 5), c.oneEnd);
    EXPECT_DOUBLE_EQ(Weight(g.calc, 6, 2) / Weight(base.calc, 6, 2), 1.0);
  }
}

TEST(PointInRing, EvenOddWithVertexTolerance) {
  const arofcomplexM square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  // A concave ring: the notch (1..2, 1..2) is outside.
  const arofcomplexM notched{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  struct Case {
    const arofcomplexM* ring;
    double x, z;
    bool inside;
  };
  for (const Case& c : {Case{&square, 1, 1, true}, Case{&square, 3, 1, false},
                        Case{&square, 1, -0.5, false}, Case{&square, 2 + 5e-11, 2 - 5e-11, true},
                        Case{&square, 2 + 1e-9, 2 + 1e-9, false}, Case{&notched, 0.5, 1.5, true},
                        Case{&notched, 1.5, 1.5, false}, Case{&notched, 1.5, 0.5, true}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    EXPECT_EQ(PointInRing(*c.ring, c.x, c.z), c.inside);
  }
  EXPECT_FALSE(PointInRing(arofcomplexM(), 0, 0));
}

// A 3 x 3 mesh of unit cells without padding: node (c, r) = c * 4 + r.
void LoadUnitMesh(ResForwardInvers& calc) {
  const int R = 4;
  calc.rowCount = R;
  calc.columnCount = 4;
  calc.nodeX = arofdoubleM{0, 1, 2, 3};
  calc.nodes = arnode(16);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < R; ++r)
      calc.nodes[c * R + r] = {static_cast<double>(c), static_cast<double>(r)};
  calc.elements = artr(9);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      MeshElement& e = calc.elements[c * 3 + r];
      e.nodeIndex = {c * R + r, c * R + r + 1, (c + 1) * R + r, (c + 1) * R + r + 1};
      e.cellColumn = c;
      e.cellRow = r;
    }
}

elecrec Electrode(double x, double z, bool surface) {
  elecrec e;
  e.x = x;
  e.zMesh = z;
  e.onSurfaceEngine = surface;
  return e;
}

TEST(FlatnessFilter, ElectrodeCellsHoldAnElectrodeOnTheirClosedCell) {
  InversionCalc f;
  LoadCells(f, SingleCells(3, 3));
  ResForwardInvers& calc = f.calc;
  LoadUnitMesh(calc);
  calc.reducedTopRows = 1;
  // Buried in (1, 1); on the edge between (1, 2) and (2, 2); one on the surface of (0, 0).
  calc.electrodes =
      elecarray{Electrode(1.5, 1.5, false), Electrode(2.0, 2.5, false), Electrode(0.5, 0.0, true)};
  calc.FindElectrodeCells();
  ASSERT_TRUE(calc.BuriedElectrodes);
  std::vector<int> flagged;
  for (int p = 0; p < calc.ElectrodeCells.Length(); ++p)
    if (calc.ElectrodeCells[p]) flagged.push_back(p);
  EXPECT_EQ(flagged, (std::vector<int>{0, 4, 7, 8}));

  // Without surface layers, or with every electrode on the surface: no buried electrodes.
  calc.reducedTopRows = 0;
  calc.FindElectrodeCells();
  EXPECT_FALSE(calc.BuriedElectrodes);
  calc.reducedTopRows = 1;
  calc.electrodes = elecarray{Electrode(0.5, 0.0, true)};
  calc.FindElectrodeCells();
  EXPECT_FALSE(calc.BuriedElectrodes);
}

}  // namespace
}  // namespace qv
