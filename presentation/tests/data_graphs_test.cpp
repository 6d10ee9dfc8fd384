/*
 * Checks how readings are gathered into graph curves, ordered within a curve and marked where the
 * line has to break. The sorting tests use hand-made points; the curve tests collect from the
 * small state built by TwoSources after changing its settings. Results are compared mainly through
 * the flat number, which runs through the receivers of all sources in turn and so tells which
 * reading a point came from, wherever sorting or grouping has put it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataio/error_weight.h"
#include "presentation/data_graph_points.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

namespace qv {
namespace {

using testing::RecordWithReceivers;

// The flat number serves as the identity of a point after sorting, and y follows from x so that a
// value separated from its point would show.
GraphPoint Point(double x, int kind, double dipole, int flat) {
  GraphPoint p;
  p.x = x;
  p.y = x * 10;
  p.kind = kind;
  p.dipole = dipole;
  p.flat = flat;
  return p;
}

std::vector<int> Flats(const GraphCurve& curve) {
  std::vector<int> flats;
  for (const GraphPoint& p : curve) flats.push_back(p.flat);
  return flats;
}

// A break is stored on the last point before the gap, so a true at position i separates points i
// and i + 1.
std::vector<bool> Breaks(const GraphCurve& curve) {
  std::vector<bool> breaks;
  for (const GraphPoint& p : curve) breaks.push_back(p.breakAfter);
  return breaks;
}

TEST(SortGraphPoints, AlternatingKindsAreSortedIntoKindOrderAndBrokenBetween) {
  GraphCurve curve = {Point(0, 3, 1, 0), Point(1, 1, 1, 1), Point(2, 3, 1, 2), Point(3, 1, 1, 3),
                      Point(4, 3, 1, 4)};
  SortGraphPoints(curve);
  EXPECT_EQ(Flats(curve), (std::vector<int>{1, 3, 0, 2, 4}));
  EXPECT_EQ(Breaks(curve), (std::vector<bool>{false, true, false, false, false}));
  // The point moves whole: its value goes with it.
  EXPECT_EQ(curve[2].y, 0.0);
}

TEST(SortGraphPoints, WithinAKindLongerDipolesFirstThenAlongTheLine) {
  GraphCurve curve = {Point(5, 1, 1.0, 0), Point(1, 1, 2.0, 1), Point(3, 1, 1.05, 2),
                      Point(0, 1, 2.0, 3)};
  SortGraphPoints(curve);
  // The two 2.0 dipoles come first, ordered by x as 0 and 1. Then 1.05 at x 3 precedes 1.0 at x 5.
  EXPECT_EQ(Flats(curve), (std::vector<int>{3, 1, 2, 0}));
  // Break between the 2 m and the 1 m dipoles; 1.05 and 1.0 lie within 10 %.
  EXPECT_EQ(Breaks(curve), (std::vector<bool>{false, true, false, false}));
}

TEST(SortGraphPoints, EndsOnDipolesWhoseToleranceChains) {
  // Dipoles a few percent apart chain beyond the 10 % of one comparison; the passes
  // still end.
  GraphCurve curve;
  // Dipoles run from 1.0 to 1.36 in steps of 0.06: neighbours count as equal but the ends do not,
  // so this equality is not transitive and no single order is certain to satisfy it. That is why
  // just the number of points is checked. The x values fall, so points with equal dipoles start in
  // the wrong order.
  for (int i = 0; i < 40; ++i) curve.push_back(Point(40 - i, 1, 1.0 + 0.06 * (i % 7), i));
  SortGraphPoints(curve);
  EXPECT_EQ(curve.size(), 40u);
}

// Two sources of two receivers; receiver r of source s at x = 10 s + r.
MainState TwoSources() {
  MainState st;
  st.flags.HasData = true;
  st.lists.CoefficientLevels = arofdoubleM{1.0, 2.0, 3.0};
  st.lists.ReceiverPairs = arofcomplexM(2);
  Asource sources;
  for (int s = 0; s < 2; ++s) {
    source rec = RecordWithReceivers(2, 1.0);
    for (int r = 0; r < 2; ++r) {
      rec.resObs[r] = 1.0 + r;
      rec.appObs[r] = 100.0 * (s + 1) + r;
      rec.dvCalc[r] = 2.0;
      rec.appCalc[r] = 50.0;
      rec.weight[r] = 0.5;
      grpar& g = rec.receivers[r];
      g.pseudoX = 10.0 * s + r;
      // The negated position reverses the order along the line, which shows whether a curve was
      // sorted by the second position or by pseudo-x.
      g.secondX = -g.pseudoX;
      // Levels run from 0 to 2, and level 1 is shared by the second receiver of source 0 and the
      // first of source 1.
      g.coefficientLevel = s + r;
      g.receiverPairIndex = r;
      g.receiverDipole = 1.0;
      g.arrayKind = 3;
    }
    sources.Append(rec);
  }
  st.data.Sources = sources;
  return st;
}

TEST(GraphCurves, OneCurvePerSourceCoefficientOrReceiverPosition) {
  MainState st = TwoSources();
  // The flat number is 2 s + r. Type 0 groups by s, type 1 by the level s + r, which joins 1 and
  // 2, and type 2 by the receiver pair r. In type 2 reading 2 lies at -10 and so comes before
  // reading 0.
  struct Case {
    int graphicsType;
    std::vector<std::vector<int>> flats;
    double firstX;
  } cases[] = {
      {0, {{0, 1}, {2, 3}}, 0.0},
      {1, {{0}, {1, 2}, {3}}, 0.0},
      // Iso-PP: the second position is the abscissa (and the order along the line).
      {2, {{2, 0}, {3, 1}}, -10.0},
  };
  for (const Case& c : cases) {
    st.view.GraphicsType = c.graphicsType;
    const std::vector<GraphCurve> curves = CollectGraphCurves(st, true, DataViewOptionsOf(st));
    ASSERT_EQ(curves.size(), c.flats.size()) << c.graphicsType;
    for (size_t i = 0; i < curves.size(); ++i) EXPECT_EQ(Flats(curves[i]), c.flats[i]);
    EXPECT_EQ(curves[0][0].x, c.firstX);
    // The last point of each curve carries the curve's number.
    EXPECT_EQ(curves[1].back().label, "2");
  }
}

TEST(GraphCurves, ObservedPointsCarryTheirErrorGates) {
  MainState st = TwoSources();
  const std::vector<GraphCurve> observed = CollectGraphCurves(st, true, DataViewOptionsOf(st));
  const GraphPoint& p = observed[0][0];
  double upper = 0, lower = 0;
  // Weight 0.5 and value 100 are those of the first receiver of source 0, so the point must carry
  // the very same bounds.
  ErrorBounds(false, upper, lower, 0.5, 100.0);
  EXPECT_EQ(p.upper, upper);
  EXPECT_EQ(p.lower, lower);
  // A resistivity gate is symmetric on a logarithmic scale.
  EXPECT_NEAR(p.upper * p.lower, 100.0 * 100.0, 1e-6);
  EXPECT_GT(p.upper, 100.0);
  // Calculated points have none.
  const std::vector<GraphCurve> calculated = CollectGraphCurves(st, false, DataViewOptionsOf(st));
  EXPECT_EQ(calculated[0][0].upper, calculated[0][0].y);
  EXPECT_EQ(calculated[0][0].lower, calculated[0][0].y);
  EXPECT_EQ(calculated[0][0].y, 50.0);
}

TEST(GraphCurves, InactiveAndFilteredRecordsAreLeftOut) {
  MainState st = TwoSources();
  st.data.Sources[0].receivers[1].activeRes = false;
  st.data.Sources[1].receivers[0].arrayKind = -1;
  st.prep.RecordFilterIndex = 3;
  const std::vector<GraphCurve> curves = CollectGraphCurves(st, true, DataViewOptionsOf(st));
  // The remaining points keep their numbers: left-out readings 1 and 2 are still counted.
  EXPECT_EQ(Flats(curves[0]), std::vector<int>{0});
  EXPECT_EQ(Flats(curves[1]), std::vector<int>{3});
}

TEST(ResistanceCurves, ResistanceAgainstGeometricFactorOfEveryRecordInTheFilter) {
  MainState st = TwoSources();
  st.data.Sources[0].receivers[0].geomFactor = -4.0;
  st.data.Sources[0].resObs[0] = -3.0;
  st.data.Sources[0].receivers[1].activeRes = false;  // shown all the same
  st.data.Sources[1].resObs[1] = NoValue;             // no observed resistance: left out
  std::vector<GraphCurve> curves = CollectResistanceCurves(st, true, DataViewOptionsOf(st));
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(Flats(curves[0]), (std::vector<int>{0, 1}));
  EXPECT_EQ(Flats(curves[1]), std::vector<int>{2});
  // Unsigned display drops the sign of both coordinates, -4 and -3. Below, SignedResistance brings
  // back the -4.
  EXPECT_EQ(curves[0][0].x, 4.0);
  EXPECT_EQ(curves[0][0].y, 3.0);
  st.raw.SignedResistance = true;
  curves = CollectResistanceCurves(st, false, DataViewOptionsOf(st));
  EXPECT_EQ(curves[0][0].x, -4.0);
  EXPECT_EQ(curves[0][0].y, 2.0);  // the calculated resistance
}

}  // namespace
}  // namespace qv
