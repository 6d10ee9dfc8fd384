/*
 * Runs the resistivity forward on a flat 100 ohm m half-space, hands its discretisation to the
 * time-domain object and compares the apparent resistivities of the two. The copies are taken
 * after the resistivity forward has succeeded, and the time filter is built before the time-domain
 * forward. Since the cell matrices and wavenumbers are the same, the mesh error is common to both
 * results and a much tighter tolerance holds between them than against the true 100.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/forward_setup.h"
#include "engine/testing/quadrupole_survey.h"
#include "numeric/cole_cole.h"
#include "tdip/res_forward_invers_td.h"

// The time-domain forward on the resistivity engine's own mesh, electrodes and
// wavenumbers: a Cole-Cole half-space gives the engine's DC apparent resistivity times
// Re rho*(omega_0) / rho0, the two differing only in the form of the outer boundary term.
namespace qv {
namespace {

TEST(TDForwardOnEngineMesh, ColeColeHalfSpaceAgreesWithTheResistivityForward) {
  // Positions are in the order A, B, M, N. In the third reading the dipoles 0-1 and 3-4 are 2
  // apart, which is n = 2 times a = 1.
  const std::vector<fixtures::Quadrupole> readings = {
      {0.0, 9.0, 3.0, 6.0},   // Wenner a = 3
      {2.0, 8.0, 4.0, 6.0},   // Wenner a = 2
      {0.0, 1.0, 3.0, 4.0},   // dipole-dipole a = 1, n = 2
      {4.0, 6.0, 10.0, 12.0}  // dipole-dipole a = 2, n = 2
  };
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings, 100.0);
  arofdoubleM gridX;
  // The grid runs from -2 to 16 in steps of 0.5, past the outermost electrodes at 0 and 12.
  for (int i = -4; i <= 32; ++i) gridX.Append(0.5 * i);
  const arofdoubleM gridDepth = fixtures::LayerDepths(0.25, 1.1, 20);
  ResForwardInvers calc(1);
  fixtures::LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX,
                       gridDepth);
  calc.model = fixtures::UniformModel(gridX, gridDepth, 100.0);
  ASSERT_TRUE(calc.CalcForward(true));

  // The preparation's hand-over, for this test: mesh, electrodes, wavenumbers, data.
  ResForwardInversTD td(1);
  td.TDNodeColumns = calc.columnCount;
  td.TDNodeRows = calc.rowCount;
  td.Nodes = td::arnode(calc.nodes.Length());
  for (int i = 0; i < calc.nodes.Length(); ++i)
    td.Nodes[i] = {calc.nodes[i].x, calc.nodes[i].z, calc.nodes[i].boundaryKind};
  td.Elements = td::artr(calc.elements.Length());
  int columns = 0, rows = 0;
  for (int i = 0; i < calc.elements.Length(); ++i) {
    const MeshElement& e = calc.elements[i];
    td::trrec& c = td.Elements[i];
    std::copy(e.stiffness.begin(), e.stiffness.end(), c.Stiffness);
    c.MassDiagonal = e.massDiag;
    c.MassOffDiagonal = e.massOff;
    std::copy(e.nodeIndex.begin(), e.nodeIndex.end(), c.Nodes);
    c.Column = e.cellColumn;
    c.Row = e.cellRow;
    // The model grids below need a value for any cell an element refers to, so their size follows
    // from the largest indexes met.
    columns = std::max(columns, c.Column + 1);
    rows = std::max(rows, c.Row + 1);
  }
  td.CentreX = calc.bcSourceX;
  td.CentreZ = 0.0;
  td.TDElectrodes = td::elecarray(calc.electrodes.Length());
  for (int e = 0; e < calc.electrodes.Length(); ++e)
    td.TDElectrodes[e].NodeWeights = calc.electrodes[e].nodeWeights;
  td.SourceElectrodes = calc.sourceElectrodes;
  td.Wavenumbers = calc.waves;
  td.WavenumberWeights = calc.waveWeights;
  const double values[4] = {100.0, 0.2, 0.1, 0.5};
  ararofdoubleM* grids[4] = {&td.ResGrid, &td.ChargeGrid, &td.TauGrid, &td.ExpGrid};
  for (int k = 0; k < 4; ++k) {
    *grids[k] = ararofdoubleM(columns);
    for (arofdoubleM& column : *grids[k]) column = arofdoubleM(rows, values[k]);
  }
  td.Data = td::Asource(calc.data.Length());
  for (int i = 0; i < calc.data.Length(); ++i) {
    td::source& r = td.Data[i];
    r.AIndex = calc.data[i].aIndex;
    r.BIndex = calc.data[i].bIndex;
    r.MIndexes = calc.data[i].mIndex;
    r.NIndexes = calc.data[i].nIndex;
    r.Receivers = DynArray<td::grpar>(calc.data[i].mIndex.Length());
    r.ChannelObs = ararofdoubleM(calc.data[i].mIndex.Length());
    // One window per receiver, to match the single entry in Times.
    for (arofdoubleM& obs : r.ChannelObs) obs = arofdoubleM(1, 1.0);
  }
  td.Times = arofdoubleM{0.1};
  td.FilterFreqCount = 10;
  td.FilterFreqLow = 1e-2;
  td.FilterFreqHigh = 1e4;
  ASSERT_TRUE(td.BuildTDTimeFilter());
  ASSERT_TRUE(td.CalcForward(true));

  // For a chargeability of 0.2 the real part lies between 80 and 100 ohm m, so scale lies between
  // 0.8 and 1. Dividing by it leaves the half-space's DC resistivity.
  const double scale = ColeColeComplexResistivity(td.Omegas[0], 100.0, 0.2, 0.1, 0.5).re / 100.0;
  for (int i = 0; i < calc.data.Length(); ++i) {
    const double k = calc.data[i].receivers[0].geomFactor;
    const double engine = calc.data[i].appCalc[0];
    // The factor is negative for the dipole-dipole readings: 1/3 - 1/2 - 1/4 + 1/3 is below 0 for
    // the third one. DCCalc is compared as a positive value, hence the magnitude.
    const double timeDomain = std::fabs(k) * td.Data[i].DCCalc[0] / scale;
    // Both solve the same mesh; they differ in the outer boundary term only.
    EXPECT_NEAR(timeDomain, engine, 1e-4 * engine) << i;
    EXPECT_NEAR(engine, 100.0, 5.0) << i;
  }
}

}  // namespace
}  // namespace qv
