/*
 * Compares the cell derivatives of CalcLayeredForwardSens with those of CalcJacobian on the same
 * small survey. Each case solves the forward problem, takes the Jacobian, rescales its columns
 * into expected values and then runs the layered calculation, which delivers its result in the
 * same JacobianColumns. The cases cover the total and secondary schemes, resistivity and IP, and
 * one or three threads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/tests/forward_test_support.h"
#include "platform/messages.h"

namespace qv {
namespace {

using fixtures::ArrayType;

// The layered inversion's cell derivatives against the Jacobian of the same cells as
// single-cell parameters: d ln|V| / d rho = (d ln|V| / d ln rho) / rho in resistivity,
// d eta_a / d eta = J PseudoLogDerivative(c, eta_a) / IPDerivative(eta) in IP.
TEST(CellSensitivities, SingleCellParametersAreTheRescaledJacobian) {
  struct Case {
    bool secondary;
    bool ip;
    int threads;
  };
  for (const Case& c : std::vector<Case>{{false, false, 1}, {true, false, 3}, {true, true, 1}}) {
    SCOPED_TRACE(std::string(c.secondary ? "secondary" : "total") + (c.ip ? ", IP" : "") + ", " +
                 std::to_string(c.threads) + " threads");
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scope(messages);
    fixtures::FlatLineOptions o;
    o.electrodeCount = 12;
    o.maxLevel = 3;
    o.arrays = {ArrayType::Wenner, ArrayType::DipoleDipole, ArrayType::PolePole};
    o.withIP = c.ip;
    ResForwardInvers calc(c.threads);
    calc.secondaryScheme = c.secondary;
    testing_support::LoadFlatLine(calc, fixtures::BuildFlatLineSurvey(o), 1.0, 100.0);
    for (int col = 8; col <= 13; ++col)
      for (int r = 1; r <= 4; ++r) calc.model[col][r] = 20.0;
    calc.groupsGiven = false;
    calc.busy = true;
    calc.ipPseudoLogCoefficient = 1.0;
    ASSERT_TRUE(calc.SetupWavenumbers(true));
    ASSERT_TRUE(calc.BuildMesh());
    ASSERT_TRUE(calc.AssignCellsFromPolygons());
    // IP takes two forward runs: one for the resistivities in modelRes, then, with the parameter
    // sets swapped and ipMode 1, the common one below. The swap must come between them.
    if (c.ip) {
      calc.modelRes = testing_support::UniformModel(calc.gridX, calc.gridDepth, 4.0);
      calc.modelRes[10][2] = 12.0;
      ASSERT_TRUE(calc.CalcForward(false));
      calc.SwapParameterSets();
      calc.ipMode = 1;
    }
    ASSERT_TRUE(calc.CalcForward(false));
    calc.IterationNumber = 1;
    calc.SetDataNormKinds();
    ASSERT_TRUE(calc.CalcJacobian());
    const int P = calc.parameterCount, N = DatumCount(calc.data);
    // The expected values are copied out before the layered runs, because those put their own
    // columns into JacobianColumns. A cell of value 20 with j = 0.4 gives 0.4 / 20 = 0.02 in
    // resistivity.
    std::vector<std::vector<double>> expected(static_cast<std::size_t>(P));
    std::vector<double> eta;
    for (const source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) eta.push_back(s.appCalc[j]);
    for (int p = 0; p < P; ++p) {
      const IntPoint cell = calc.cellMap.parameterCells[p][0];
      const double value = calc.model[cell.x][cell.y];
      for (int d = 0; d < N; ++d) {
        const double j = calc.JacobianColumns[p]->GetValue(d);
        expected[p].push_back(c.ip ? j * PseudoLogDerivative(1.0, eta[d]) / calc.IPDerivative(value)
                                   : j / value);
      }
    }

    // The order matters: the run with false reuses the set-up that the run with true has made, and
    // must give the same derivatives.
    for (const bool setUp : {true, false}) {
      ASSERT_TRUE(calc.CalcLayeredForwardSens(setUp));
      ASSERT_EQ(calc.JacobianColumns.Length(), P);
      for (int p = 0; p < P; ++p) {
        // The tolerance follows the column's largest entry, so tiny entries are not held to their
        // own relative accuracy: 0.02 allows 2e-7. The 1e-30 keeps it above zero for an all-zero
        // column.
        double largest = 0.0;
        for (const double v : expected[p]) largest = std::max(largest, std::abs(v));
        for (int d = 0; d < N; ++d)
          ASSERT_NEAR(calc.JacobianColumns[p]->GetValue(d), expected[p][d], 1e-5 * largest + 1e-30)
              << "parameter " << p << ", datum " << d << (setUp ? "" : ", reused set-up");
      }
    }
    EXPECT_FALSE(calc.crossGradientJoint);
    EXPECT_FALSE(calc.WholeModel);
    EXPECT_TRUE(messages.Messages().empty());
  }
}

}  // namespace
}  // namespace qv
