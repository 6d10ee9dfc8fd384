#include <gtest/gtest.h>

#include <cmath>

#include "numeric/bessel.h"
#include "platform/messages.h"
#include "tdip/tests/td_forward_fixture.h"

namespace qv {
namespace {

// One 1 m x 2 m cell whose corners are nodes 0..3, with the given boundary flags.
void OneCell(ResForwardInversTD& td, std::initializer_list<int> boundary) {
  td.Nodes = td::arnode(4);
  const double xz[4][2] = {{10.0, 0.0}, {10.0, 2.0}, {11.0, 0.0}, {11.0, 2.0}};
  int i = 0;
  for (int b : boundary) {
    td.Nodes[i] = {xz[i][0], xz[i][1], b};
    ++i;
  }
  td.Elements = td::artr(1);
  td::trrec& c = td.Elements[0];
  for (int k = 0; k < 10; ++k) c.Stiffness[k] = 0.1 * (k + 1);
  c.MassDiagonal = 0.5;
  c.MassOffDiagonal = 0.25;
  for (int k = 0; k < 4; ++k) c.Nodes[k] = k;
}

TEST(TDAssembly, CellMatrixTakesEdgeTermsOnlyOnBoundaryEdges) {
  ResForwardInversTD td(1);
  td.CentreX = 0.0;
  td.CentreZ = 0.0;
  td.Wavenumber = 0.5;
  double a[16];
  OneCell(td, {0, 0, 1, 0});  // one boundary node: no edge has both ends on it
  td.ElementMatrixTD(td.Elements[0], a);
  const int upper[4][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 5, 7, 8}, {3, 6, 8, 9}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_DOUBLE_EQ(a[4 * i + j], 0.1 * (upper[i][j] + 1) + 0.25 * (i == j ? 0.5 : 0.25));

  // The edge 1-3 (the bottom) on the boundary: its midpoint lies at (10.5, 2) from the
  // reference point; the term is beta k o / (12 r) with beta = K1/K0(k r), or 1 once
  // k r reaches 200.
  OneCell(td, {0, 1, 0, 1});
  double plain[16];
  for (double k : {0.5, 200.5 / std::hypot(10.5, 2.0)}) {
    td.Wavenumber = k;
    OneCell(td, {0, 0, 0, 0});
    td.ElementMatrixTD(td.Elements[0], plain);
    OneCell(td, {0, 1, 0, 1});
    td.ElementMatrixTD(td.Elements[0], a);
    const double r = std::hypot(10.5, 2.0);
    const double beta = k > 1.0 ? 1.0 : BesselK1K0Ratio(k * r);
    // o = |(dxa + dxb)(dza - dzb) - (dxa - dxb)(dza + dzb)| for (10, 2) and (11, 2).
    const double o = std::fabs(21.0 * 0.0 - (-1.0) * 4.0);
    const double e = beta / (12.0 * r) * k * o;
    EXPECT_NEAR(a[4 * 1 + 3] - plain[4 * 1 + 3], e, 1e-12) << k;
    EXPECT_NEAR(a[4 * 3 + 1] - plain[4 * 3 + 1], e, 1e-12);
    EXPECT_NEAR(a[4 * 1 + 1] - plain[4 * 1 + 1], 2 * e, 1e-12);
    EXPECT_NEAR(a[4 * 3 + 3] - plain[4 * 3 + 3], 2 * e, 1e-12);
    EXPECT_EQ(a[0], plain[0]);
  }
}

TEST(TDAssembly, AtZeroFrequencyEveryCellContributesItsMatrixOverRho0) {
  ResForwardInversTD td(1);
  tdtest::BuildFlatMesh(td);
  const double model[4] = {40.0, 0.3, 0.2, 0.5};
  tdtest::SetModel(td, model);
  td.ResGrid[30][3] = 400.0;  // one odd cell
  td.PrepareForwardStorage();
  td.Wavenumber = td.Wavenumbers[3];
  td.Omega = 0.0;
  ASSERT_TRUE(td.AssembleSystemTD());
  const ararofcomplexM polarised = td.TDBandMatrix;
  // The same mesh without chargeability, assembled by hand from the cell matrices.
  const int h = td.TDNodeRows + 1;
  ararofdoubleM expected(td.NodeCount);
  for (arofdoubleM& row : expected) row = arofdoubleM(h + 1);
  double a[16];
  for (const td::trrec& cell : td.Elements) {
    td.ElementMatrixTD(cell, a);
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j)
        expected[cell.Nodes[j]][h - (cell.Nodes[j] - cell.Nodes[i])] +=
            a[4 * i + j] / td.ResGrid[cell.Column][cell.Row];
  }
  for (int r = 0; r < td.NodeCount; ++r) {
    for (int c = 0; c <= h; ++c) {
      EXPECT_NEAR(polarised[r][c].re, expected[r][c], 1e-14 * (1.0 + std::fabs(expected[r][c])));
      EXPECT_EQ(polarised[r][c].im, 0.0);
    }
  }
  // At a frequency the imaginary parts appear.
  td.ClearBandMatrix();
  td.Omega = 10.0;
  ASSERT_TRUE(td.AssembleSystemTD());
  EXPECT_NE(td.TDBandMatrix[100][h].im, 0.0);
}

TEST(TDAssembly, CellsOutsideTheBandOrTheModelAreRefused) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  ResForwardInversTD td(1);
  tdtest::BuildFlatMesh(td);
  const double model[4] = {40.0, 0.3, 0.2, 0.5};
  tdtest::SetModel(td, model);
  td.PrepareForwardStorage();
  td.Wavenumber = 1.0;
  td.Elements[7].Nodes[3] = td.Elements[7].Nodes[0] + td.TDNodeRows + 2;  // beyond the band
  EXPECT_FALSE(td.AssembleSystemTD());
  td.Elements[7].Nodes[3] = td.Elements[7].Nodes[0] - 1;  // before its first corner
  EXPECT_FALSE(td.AssembleSystemTD());
  td.Elements[7].Nodes[3] = td.Elements[7].Nodes[0] + td.TDNodeRows + 1;
  td.Elements[9].Column = td.ResGrid.Length();  // no model value
  EXPECT_FALSE(td.AssembleSystemTD());
  EXPECT_EQ(messages.Messages().size(), 3u);
}

TEST(TDAssembly, ElectrodesInjectHalfTheirWeightsAndWeightSetsFollowTheYCoordinates) {
  ResForwardInversTD td(1);
  td.TDElectrodes = td::elecarray(1);
  td.TDElectrodes[0].NodeWeights = arofcomplexM{{2.0, 0.6}, {4.0, 0.4}, {99.0, 1.0}};
  arofcomplexM rhs(6, complex{7.0, 7.0});
  td.ElectrodeRightHandSide(0, rhs);
  const double expected[6] = {0.0, 0.0, 0.3, 0.0, 0.2, 0.0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(rhs[i].re, expected[i]);
    EXPECT_EQ(rhs[i].im, 0.0);
  }
  td.WavenumberWeights = ararofdoubleM{arofdoubleM{1.0, 2.0}, arofdoubleM{3.0, 4.0}};
  EXPECT_EQ(td.WavenumberWeightSet(1, 1), 2.0);
  TDWindowSettings w;
  w.HasYCoordinates = true;
  td.ApplyWindowSettings(w);
  EXPECT_EQ(td.WavenumberWeightSet(1, 1), 4.0);
}

}  // namespace
}  // namespace qv
