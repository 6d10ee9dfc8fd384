/*
 * Checks the roughness penalty on a model m against its reference m0: the value, its gradient, its
 * matrix product and the row weights. Small grids go through LoadFilter, which builds the flatness
 * filter; JoinPartner then sizes the partner half from that filter, so it has to come second.
 * Expected numbers come either from short chains worked out by hand or from one method checked
 * against another, such as the gradient against differences of the roughness and the product
 * against the gradient. ModelTermGradient also refreshes the WorkWeight of the links, so the tests
 * call it before they read those weights or apply the product.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/model_term.h"
#include "engine/tests/regularisation_test_support.h"

namespace qv {
namespace {

using inversion_testing::InversionCalc;
using regularisation_testing::CellRows;
using regularisation_testing::LoadCells;
using regularisation_testing::SingleCells;

// Reproducible values in [lo, hi).
class Values {
 public:
  // The same seed gives the same sequence, so a failing case can be repeated. Each draw moves the
  // state on, so adding or reordering calls in a test changes the values drawn after that point.
  explicit Values(std::uint32_t seed) : state_(seed) {}
  double Next(double lo, double hi) {
    // The unsigned product wraps modulo 2^32, which is well defined, and dividing by 2^32 gives a
    // fraction from 0 up to but not including 1.
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * (state_ / 4294967296.0);
  }
  arofdoubleM Array(int n, double lo, double hi) {
    arofdoubleM a(n);
    for (double& v : a) v = Next(lo, hi);
    return a;
  }

 private:
  std::uint32_t state_;
};

// The filter of a small grid with one group of two cells, for the term's algebra.
void LoadFilter(InversionCalc& f, std::int32_t norm, bool diagonal, const CellRows& rows) {
  CalcSettings s;
  s.Diagonalflatnessfilter1 = diagonal;
  LoadCells(f, rows, s);
  ResForwardInvers& calc = f.calc;
  calc.modelNorm = norm;
  calc.flatnessRatio = 2.0;
  // One flag per parameter, none marked as a border, set ahead of the build. The array is sized by
  // parameters, not cells: the grouped grid has 12 cells but 11 entries.
  calc.BorderCells = arofboolM(calc.cellMap.parameterCells.Length(), false);
  calc.BuildFlatnessFilter(false);
  calc.FocusingThreshold = 0.01;
  // The hand-computed numbers rest on this value, for example eps / b = 0.005 in the L2 rows of
  // the chain. Changing it means working them out again.
  calc.eps = 0.01;
}

const CellRows kGroupedCells = {{0, 1, 2, 3}, {4, 5, 5, 6}, {7, 8, 9, 10}};  // 11 parameters

// The joint partner of the term: every main parameter has one, `uncovered` (-1: none)
// without ray coverage.
void JoinPartner(ResForwardInvers& calc, int uncovered) {
  // The count comes from the built filter, so LoadFilter must have run. Main parameters take the
  // indices 0 to G - 1 and their partners G to 2G - 1; with G = 2, entry 3 is the partner of
  // parameter 1.
  const int G = calc.FlatnessFilter.Length();
  calc.crossGradientJoint = true;
  calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
  calc.MainParameterCount = G;
  calc.partnerRayCoverage = arofboolM(G, true);
  if (uncovered >= 0) calc.partnerRayCoverage[uncovered] = false;
}

// Sums in double, so that adding many float products loses little, and rounds once at the end.
float Dot(const TFVector& a, const TFVector& b) {
  double sum = 0.0;
  for (int j = 0; j < a.Length(); ++j) sum += static_cast<double>(a.GetValue(j)) * b.GetValue(j);
  return static_cast<float>(sum);
}

// The vector must already have the length of the values; each one is narrowed to float, which is
// why checks on products use looser tolerances than those on doubles.
void Fill(TFVector& v, const arofdoubleM& values) {
  v.Clear();
  for (int j = 0; j < values.Length(); ++j) v.SetValue(j, static_cast<float>(values[j]));
}

TEST(ModelTerm, RobustWeightOfTheStyles) {
  struct Case {
    std::int32_t style;
    double x, weight;
  };
  // "Focused" is 2e / (e + x^2): 2 at zero and 0.02 / 0.02 = 1 at x = 0.1. "Occam" is atan(x) / x,
  // with its limit 1 at zero, where the quotient itself would be 0 / 0. At x = 1e6 it would be
  // about 1.6e-6, so the floor 0.001 applies. The other two styles do not depend on x.
  for (const Case& c : {Case{StyleFocused, 0.0, 2.0}, Case{StyleFocused, 0.1, 0.02 / 0.02},
                        Case{StyleFocused, 10.0, 0.001},  // 2e/(e + 100) is below the floor
                        Case{StyleOccam, 0.0, 1.0}, Case{StyleOccam, -1.0, std::atan(1.0)},
                        Case{StyleOccam, 1e6, 0.001}, Case{StyleSmoothness, 5.0, 1.0},
                        Case{StyleMarquardt, 5.0, 1.0}}) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " x " << c.x);
    InversionCalc f;
    f.calc.inversionStyle = c.style;
    f.calc.eps = 0.01;
    EXPECT_DOUBLE_EQ(f.calc.RobustWeight(c.x), c.weight);
  }
}

TEST(ModelTerm, RoughnessOfAChainInClosedForm) {
  // Three parameters in a row, links of weight 1; dm = (0, 1, 3) against m0 = 0.
  // L2 (eps / b = 0.005): kind 2 rows -1, -3 + 2.005, -1 + 1.005 * 3; kind 1 rows have no
  // links and add nothing. L0 (eps / b = 0.0025) sums the two directions apart: own
  // links 1.0025, -1 + 3.0075; mirrored ones -1, -3 + 1.0025. L1 (eps = 0.01): -1,
  // -3 + 2.01, -1 + 1.01 * 3.
  const arofdoubleM m{0.0, 1.0, 3.0};
  struct Case {
    std::int32_t norm;
    double weight;  // every ModelWeights entry, read unless unweighted
    bool unweighted;
    double mainSum;
  };
  // Row 1 under L2 is 2.005 * 1 - (0 + 3) = -0.995: its own value times the link count plus eps /
  // b, less the neighbours. L2 and L0 sum the squares of the rows, L1 their absolute values, each
  // halved.
  const double l2 = 0.5 * (1.0 + 0.995 * 0.995 + 2.015 * 2.015);
  const double l0 = 0.5 * (1.0025 * 1.0025 + 2.0075 * 2.0075 + 1.0 + 1.9975 * 1.9975);
  const double l1 = 0.5 * (1.0 + 0.99 + 2.03);
  // A weight of 2 multiplies the row before it is squared, so L2 grows fourfold, while L1 is
  // linear in the row and only doubles. The weight 7 in the unweighted cases must leave no trace
  // in the result.
  for (const Case& c : {Case{ModelNormL2, 7.0, true, l2}, Case{ModelNormL2, 2.0, false, 4.0 * l2},
                        Case{ModelNormL0, 1.0, true, l0}, Case{ModelNormL1, 7.0, true, l1},
                        Case{ModelNormL1, 2.0, false, 2.0 * l1}}) {
    SCOPED_TRACE(testing::Message() << "norm " << c.norm << " weighted " << !c.unweighted);
    InversionCalc f;
    LoadFilter(f, c.norm, false, SingleCells(3, 1));
    ResForwardInvers& calc = f.calc;
    calc.flatnessRatio = 1.0;
    // LoadFilter has built the links for a ratio of 2, and the ratio is taken up by the build, so
    // the filter is built again for the 1 that the closed form assumes.
    calc.BuildFlatnessFilter(false);
    calc.referenceModel = arofdoubleM(3, 0.0);
    calc.UnweightedModelTerm = c.unweighted;
    for (arofdoubleM& w : calc.ModelWeights) w = arofdoubleM(3, c.weight);
    // Starting both sums at -1 shows that the call writes them, even a partner sum of 0 when there
    // is no partner.
    double partnerSum = -1.0, mainSum = -1.0;
    EXPECT_NEAR(calc.ModelRoughness(m, m, partnerSum, mainSum), c.mainSum, 1e-12);
    EXPECT_NEAR(mainSum, c.mainSum, 1e-12);
    EXPECT_EQ(partnerSum, 0.0);
  }

  // A parameter without links: no eps term under L2, always one under L1.
  for (const std::int32_t norm : {ModelNormL2, ModelNormL1}) {
    InversionCalc f;
    LoadFilter(f, norm, false, SingleCells(1, 1));
    f.calc.referenceModel = arofdoubleM{1.0};
    double partnerSum = 0.0, mainSum = 0.0;
    const arofdoubleM lonely{5.0};
    f.calc.ModelRoughness(lonely, lonely, partnerSum, mainSum);
    // With a difference of 5 - 1 = 4 and no neighbour, L1 still has the row 0.01 * 4 = 0.04,
    // halved to 0.02. Under L2 the eps part comes with the links, so the sum is exactly 0.
    EXPECT_DOUBLE_EQ(mainSum, norm == ModelNormL1 ? 0.5 * 0.01 * 4.0 : 0.0);
  }
}

TEST(ModelTerm, PartnerRowsCountTwiceWithoutRayCoverage) {
  // Two parameters and their partners; only the partner's second value differs from m0.
  const arofdoubleM m{0.0, 0.0, 0.0, 1.0};
  struct Case {
    bool joint;
    bool covered;
    double partnerSum;
  };
  // With coverage the partner rows are -1 and 1.005. Without coverage of the second one, its
  // contribution is 2^2 = 4 with no eps part; merely doubling the covered row would give 2.01^2 =
  // 4.0401.
  for (const Case& c : {Case{false, true, 0.0}, Case{true, true, 0.5 * (1.0 + 1.005 * 1.005)},
                        Case{true, false, 0.5 * (1.0 + 4.0)}}) {
    SCOPED_TRACE(testing::Message() << c.joint << c.covered);
    InversionCalc f;
    LoadFilter(f, ModelNormL2, false, SingleCells(2, 1));
    ResForwardInvers& calc = f.calc;
    calc.flatnessRatio = 1.0;
    calc.BuildFlatnessFilter(false);
    calc.referenceModel = arofdoubleM(4, 0.0);
    if (c.joint) JoinPartner(calc, c.covered ? -1 : 1);
    double partnerSum = -1.0, mainSum = -1.0;
    calc.ModelRoughness(m, m, partnerSum, mainSum);
    EXPECT_NEAR(partnerSum, c.partnerSum, 1e-12);
    // The main half equals m0, so a difference in the partner half must not leak into the main
    // sum.
    EXPECT_EQ(mainSum, 0.0);
  }
}

TEST(ModelTerm, GradientIsTheDerivativeOfTheRoughness) {
  struct Case {
    std::int32_t style, norm;
    bool diagonal, partner;
  };
  // L1 is absent because its gradient is defined as the row residual, not as the derivative of its
  // roughness; it has a test of its own.
  for (const Case& c :
       {Case{StyleSmoothness, ModelNormL2, false, false},
        Case{StyleSmoothness, ModelNormL0, true, false},
        Case{StyleSmoothness, ModelNormL2, true, true},
        Case{StyleSmoothness, ModelNormL0, false, true},
        Case{StyleOccam, ModelNormL2, false, false}, Case{StyleOccam, ModelNormL0, true, false},
        Case{StyleOccam, ModelNormL2, true, false}}) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " norm " << c.norm << " diagonal "
                                    << c.diagonal << " partner " << c.partner);
    InversionCalc f;
    LoadFilter(f, c.norm, c.diagonal, kGroupedCells);
    ResForwardInvers& calc = f.calc;
    calc.inversionStyle = c.style;
    const int G = calc.FlatnessFilter.Length();
    // Leaving parameter 3 without ray coverage puts both kinds of partner rows, the filtered and
    // the doubled, into the same comparison.
    if (c.partner) JoinPartner(calc, 3);
    const int P = (c.partner ? 2 * G : G) + 1;  // and one static shift the term leaves alone
    Values values(7);
    calc.referenceModel = values.Array(P, -1.0, 1.0);
    arofdoubleM m = values.Array(P, -2.0, 2.0);

    arofdoubleM g;
    calc.ModelTermGradient(m, g);
    ASSERT_EQ(g.Length(), P);
    auto roughness = [&](const arofdoubleM& at) {
      double partnerSum = 0.0, mainSum = 0.0;
      return calc.ModelRoughness(at, at, partnerSum, mainSum);
    };
    const double h = 1e-6;
    for (int j = 0; j < P; ++j) {
      const double keep = m[j];
      m[j] = keep + h;
      const double up = roughness(m);
      m[j] = keep - h;
      const double down = roughness(m);
      // Restores the saved value instead of adding h back, so rounding does not build up in m from
      // one entry to the next.
      m[j] = keep;
      // A central difference: its error falls with h^2. The tolerance is absolute for small
      // entries and relative for large ones.
      EXPECT_NEAR(g[j], (up - down) / (2.0 * h), 1e-6 * (1.0 + std::abs(g[j]))) << "entry " << j;
    }
    EXPECT_EQ(g[P - 1], 0.0);
  }
}

TEST(ModelTerm, OccamDerivativeWeightIsTheSlopeOfTheWeightedDifference) {
  // With m0 = 0 a link's term is w(D) D with D = m[n] - m[i]; for "Occam" that is
  // atan(D), whose slope is 1 / (1 + D^2).
  InversionCalc f;
  LoadFilter(f, ModelNormL2, true, SingleCells(3, 3));
  ResForwardInvers& calc = f.calc;
  calc.inversionStyle = StyleOccam;
  calc.referenceModel = arofdoubleM(9, 0.0);
  Values values(3);
  const arofdoubleM m = values.Array(9, -3.0, 3.0);
  arofdoubleM g;
  // Called for its side effect on the links; g itself is not checked here. For D = 1 the stored
  // weight is 0.5, whereas the plain "Occam" weight atan(1) / 1 is about 0.785.
  calc.ModelTermGradient(m, g);
  for (const arFilterLink& row : calc.FlatnessFilter)
    for (const FilterLink& link : row) {
      const double delta = m[link.Col] - m[link.Row];
      EXPECT_NEAR(link.WorkWeight, 1.0 / (1.0 + delta * delta), 1e-7);
    }
  // The links still hold the "Occam" weights at this point, so this also checks that a change of
  // style sets them back to exactly 1.
  calc.inversionStyle = StyleSmoothness;
  calc.ModelTermGradient(m, g);
  for (const arFilterLink& row : calc.FlatnessFilter)
    for (const FilterLink& link : row) EXPECT_EQ(link.WorkWeight, 1.0);
}

// "Focused" keeps w(D) - w'(D) D as the derivative weight of a link (m0 uniform): for
// e = 0.01 it lies between w and 3 w, also beyond |D| = sqrt(e) = 0.1 where the slope of
// the weighted difference w(D) D turns negative; so the model term of the system stays
// positive across the sharp steps the style builds.
TEST(ModelTerm, FocusedDerivativeWeightStaysPositiveAcrossSharpSteps) {
  InversionCalc f;
  LoadFilter(f, ModelNormL2, false, SingleCells(3, 1));
  ResForwardInvers& calc = f.calc;
  calc.inversionStyle = StyleFocused;
  calc.referenceModel = arofdoubleM(3, 0.0);
  const arofdoubleM m{0.0, 0.05, 1.05};  // steps 0.05 (smooth) and 1.0 (sharp)
  arofdoubleM g;
  calc.ModelTermGradient(m, g);
  const double e = calc.eps;
  auto w = [&](double d) { return 2.0 * e / (e + d * d); };
  for (const arFilterLink& row : calc.FlatnessFilter)
    for (const FilterLink& link : row) {
      const double d = m[link.Col] - m[link.Row];
      const double slope = -4.0 * e * d / ((e + d * d) * (e + d * d));
      // Worked out, the weight is w * (1 + 2 d^2 / (e + d^2)), whose factor runs from 1 to 3. For
      // d = 0.05 it is 1.6 * 1.4 = 2.24; for d = 1 about 0.0198 * 2.98 = 0.059, where the true
      // slope w + w' d would be about -0.019.
      EXPECT_NEAR(link.WorkWeight, w(d) - slope * d, 1e-4 * w(d)) << link.Row << " to " << link.Col;
      EXPECT_GE(link.WorkWeight, w(d) - 1e-9);
      EXPECT_LE(link.WorkWeight, 3.0 * w(d));
    }
  // x^T A x of the term for the difference across the sharp step.
  TSSEVector x(3), ax(3);
  // Opposite signs on the two sides of the sharp step make its link count most; a negative weight
  // there could turn the quadratic form negative.
  Fill(x, arofdoubleM{0.0, 1.0, -1.0});
  ax.Clear();
  calc.ApplyModelTerm(m, x, ax, 1.0);
  EXPECT_GT(Dot(x, ax), 0.0f);
}

TEST(ModelTerm, L1GradientIsTheScaledRowResidual) {
  // The chain of RoughnessOfAChainInClosedForm: rows -1, -0.99, 2.03.
  InversionCalc f;
  LoadFilter(f, ModelNormL1, false, SingleCells(3, 1));
  ResForwardInvers& calc = f.calc;
  calc.flatnessRatio = 1.0;
  calc.BuildFlatnessFilter(false);
  calc.referenceModel = arofdoubleM(3, 0.0);
  calc.ParamScale = arofdoubleM{1.0, 2.0, 4.0};
  calc.BoundScale = arofdoubleM{1.0, 1.0, 0.5};
  const arofdoubleM m{0.0, 1.0, 3.0};
  for (const bool bounded : {false, true}) {
    // BoundScale is filled in both rounds but counts only when this is on: entry 2 is 2.03 / 4
    // without bounds and 2.03 / (4 * 0.5) with them.
    calc.transforms.BoundedInversion = bounded;
    arofdoubleM g;
    calc.ModelTermGradient(m, g);
    EXPECT_NEAR(g[0], -1.0, 1e-12);
    EXPECT_NEAR(g[1], -0.99 / 2.0, 1e-12);
    EXPECT_NEAR(g[2], 2.03 / (bounded ? 2.0 : 4.0), 1e-12);
  }
}

TEST(ModelTerm, ProductIsSymmetricAndMatchesTheGradient) {
  struct Case {
    std::int32_t style, norm;
    bool diagonal, partner, weighted;
  };
  for (const Case& c : {Case{StyleSmoothness, ModelNormL2, false, false, false},
                        Case{StyleSmoothness, ModelNormL2, true, true, true},
                        Case{StyleSmoothness, ModelNormL0, true, true, false},
                        Case{StyleOccam, ModelNormL2, false, true, true},
                        Case{StyleOccam, ModelNormL0, true, false, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "style " << c.style << " norm " << c.norm << " diagonal " << c.diagonal
                 << " partner " << c.partner << " weighted " << c.weighted);
    InversionCalc f;
    LoadFilter(f, c.norm, c.diagonal, kGroupedCells);
    ResForwardInvers& calc = f.calc;
    calc.inversionStyle = c.style;
    const int G = calc.FlatnessFilter.Length();
    if (c.partner) JoinPartner(calc, 5);
    const int P = c.partner ? 2 * G : G;
    Values values(11);
    calc.referenceModel = values.Array(P, -1.0, 1.0);
    const arofdoubleM m = values.Array(P, -2.0, 2.0);
    arofdoubleM g;
    calc.ModelTermGradient(m, g);  // the derivative weights of "Occam"
    if (c.weighted) {
      // The weights are filled before the unweighted flag is cleared, so the product has current
      // arrays of length P to read.
      calc.UpdateModelWeights(m, m);
      calc.UnweightedModelTerm = false;
    }

    TSSEVector x(P), y(P), ax(P), ay(P);
    Fill(x, values.Array(P, -1.0, 1.0));
    Fill(y, values.Array(P, -1.0, 1.0));
    // ApplyModelTerm adds to its output, so the result must start from zero.
    ax.Clear();
    ay.Clear();
    calc.ApplyModelTerm(m, x, ax, 1.5);
    calc.ApplyModelTerm(m, y, ay, 1.5);
    const double xay = Dot(x, ay), yax = Dot(y, ax);
    // Guards the symmetry check, which two products near zero would pass without proving anything.
    EXPECT_GT(std::abs(xay), 1e-3);
    // The tolerance is scaled by the quadratic forms too, since the terms of x^T A y can cancel
    // and leave a value much smaller than the float rounding in it.
    EXPECT_NEAR(xay, yax, 1e-5 * (std::abs(xay) + Dot(x, ax) + Dot(y, ay)));
    EXPECT_GE(Dot(x, ax), 0.0f);
  }

  // "Smoothness constrained", unweighted: the term is (1/2) |L (m - m0)|^2, so its
  // product with the scaled x is the gradient at m0 + scale x.
  InversionCalc f;
  LoadFilter(f, ModelNormL0, true, kGroupedCells);
  ResForwardInvers& calc = f.calc;
  const int G = calc.FlatnessFilter.Length();
  JoinPartner(calc, 2);
  const int P = 2 * G;
  Values values(5);
  calc.referenceModel = values.Array(P, -1.0, 1.0);
  calc.ParamScale = values.Array(P, 0.5, 2.0);
  calc.BoundScale = values.Array(P, 0.2, 1.0);
  calc.transforms.BoundedInversion = true;
  const arofdoubleM xs = values.Array(P, -1.0, 1.0);
  arofdoubleM shifted(P);
  // The product takes x in scaled units, so the matching model is m0 plus x times both scales.
  // BoundScale belongs here because BoundedInversion is on.
  for (int j = 0; j < P; ++j)
    shifted[j] = calc.referenceModel[j] + xs[j] * calc.ParamScale[j] * calc.BoundScale[j];
  arofdoubleM g;
  calc.ModelTermGradient(shifted, g);
  TSSEVector x(P), y(P);
  Fill(x, xs);
  y.Clear();
  // A value already in the output must survive: entry 0 ends as 1 + 2 g[0], the others as 2 g[j],
  // with 2 the factor passed to the product.
  y.SetValue(0, 1.0f);
  calc.ApplyModelTerm(shifted, x, y, 2.0);
  for (int j = 0; j < P; ++j)
    EXPECT_NEAR(y.GetValue(j), (j == 0 ? 1.0 : 0.0) + 2.0 * g[j], 1e-4 * (1.0 + std::abs(g[j])))
        << "entry " << j;
}

TEST(ModelTerm, WeightsOfAHomogeneousModelStayOne) {
  struct Case {
    std::int32_t norm;
    bool diagonal, partner;
  };
  for (const Case& c : {Case{ModelNormL1, false, false}, Case{ModelNormL2, true, false},
                        Case{ModelNormL0, true, true}, Case{ModelNormL0, false, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "norm " << c.norm << " diagonal " << c.diagonal << " partner " << c.partner);
    InversionCalc f;
    LoadFilter(f, c.norm, c.diagonal, kGroupedCells);
    ResForwardInvers& calc = f.calc;
    const int G = calc.FlatnessFilter.Length();
    if (c.partner) JoinPartner(calc, 4);
    const int P = c.partner ? 2 * G : G;
    const arofdoubleM m(P, 3.0);
    calc.referenceModel = arofdoubleM(P, 3.0);
    // With m equal to m0 every row value is 0, so all raw weights are sqrt(1 / 0.01) = 10, and
    // dividing by their mean gives 1, whatever the norm or the coverage.
    calc.UpdateModelWeights(m, m);
    for (int k = 0; k < kModelWeightArrays; ++k) {
      const arofdoubleM& w = calc.ModelWeights[k];
      ASSERT_EQ(w.Length(), P);
      for (int j = 0; j < P; ++j) EXPECT_NEAR(w[j], 1.0, 1e-14) << "W" << k << "[" << j << "]";
    }
  }
}

TEST(ModelTerm, WeightsFavourSmoothRowsWithMeanOne) {
  // The chain 0 - 1 - 2 with dm = (0, 1, 3): raw row values |Sw dm_i + Sr| = 1, 1, 2 for
  // the L1 array and for kind 2 of L2; weights sqrt(1 / (raw + e)) normed to the mean 1.
  const double e = 0.01;
  // The raw rows carry no eps part, unlike those of the roughness: 2 * 1 - 3 gives 1 for the
  // middle one. The raw weights are about 0.995, 0.995 and 0.705, and scaled to the mean 1 they
  // become about 1.107, 1.107 and 0.785, so the roughest row counts least.
  const double s[3] = {std::sqrt(1.0 / (1.0 + e)), std::sqrt(1.0 / (1.0 + e)),
                       std::sqrt(1.0 / (2.0 + e))};
  const double total = s[0] + s[1] + s[2];
  for (const std::int32_t norm : {ModelNormL1, ModelNormL2}) {
    SCOPED_TRACE(norm);
    InversionCalc f;
    LoadFilter(f, norm, false, SingleCells(3, 1));
    ResForwardInvers& calc = f.calc;
    calc.flatnessRatio = 1.0;
    calc.BuildFlatnessFilter(false);
    calc.referenceModel = arofdoubleM(3, 0.0);
    const arofdoubleM m{0.0, 1.0, 3.0};
    calc.UpdateModelWeights(m, m);
    // L1 keeps its weights in the first array, while L2 has one array per link kind.
    const arofdoubleM& w = calc.ModelWeights[norm == ModelNormL1 ? 0 : LinkLeft];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], 3.0 * s[i] / total, 1e-12);
    // Kind 1 has no links: every row 0, so all 1.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(calc.ModelWeights[LinkUp][i], 1.0, 1e-14);
  }
}

TEST(ModelTerm, ModelGradientOfStaticShifts) {
  for (const bool shifts : {false, true}) {
    InversionCalc f;
    LoadFilter(f, ModelNormL2, false, kGroupedCells);
    ResForwardInvers& calc = f.calc;
    const int G = calc.FlatnessFilter.Length();
    calc.parameterCount = G + 2;
    calc.firstStaticShift = G;
    // Both extra parameters are plain static shifts: the MT ones would start at the end of the
    // vector, so their range is empty.
    calc.firstMTStaticShift = G + 2;
    calc.staticShiftMode = shifts ? 1 : 0;
    calc.staticShifts = arofdoubleM(shifts ? 2 : 0);
    Values values(9);
    calc.referenceModel = values.Array(G + 2, -1.0, 1.0);
    calc.modelVector = values.Array(G + 2, -1.0, 1.0);
    // Reads the model from modelVector, which must be set first, and leaves the result in
    // modelGradient. The first G entries are those of ModelTermGradient; a shift in use adds the
    // slope of (m - m0)^2, so 0.3 against 0.1 gives 0.4.
    calc.CalcModelGradient();
    arofdoubleM g;
    calc.ModelTermGradient(calc.modelVector, g);
    ASSERT_EQ(calc.modelGradient.Length(), G + 2);
    for (int j = 0; j < G; ++j) EXPECT_DOUBLE_EQ(calc.modelGradient[j], g[j]);
    for (int j = G; j < G + 2; ++j)
      EXPECT_DOUBLE_EQ(calc.modelGradient[j],
                       shifts ? 2.0 * (calc.modelVector[j] - calc.referenceModel[j]) : 0.0);
  }
}

}  // namespace
}  // namespace qv
