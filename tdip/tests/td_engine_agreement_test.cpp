#include <gtest/gtest.h>

#include <cmath>

#include "engine/fe_element.h"
#include "engines64/td_forward.h"
#include "engines64/td_mesh.h"
#include "engines64/td_state.h"
#include "engines64/td_task_reader.h"
#include "tdip/tests/td_forward_fixture.h"

// The forward solution of the console engine against the program's own on one survey:
// the same mesh, model, electrodes, wavenumbers and time filter handed to both.
namespace qv {
namespace {

using tdtest::Quadrupole;
namespace e64 = engine64::td;

// The engine's task for the survey the in-process calculation holds.
e64::StateTD EngineTask(const ResForwardInversTD& td, const std::vector<Quadrupole>& q) {
  e64::StateTD st;
  const int nc = td.TDNodeColumns, nr = td.TDNodeRows;
  st.MeshX = td.NodeX;
  st.MeshZ = td.NodeZ;
  st.MeshTopo = arofdoubleM(nc, 0.0);
  st.TopoDamping = 1;
  st.ModelX = td.NodeX;
  st.ModelZ = arofdoubleM{0.0, td.NodeZ[nr - 1]};
  st.RhoGrid = td.ResGrid;
  st.ChargeabilityGrid = td.ChargeGrid;
  st.TauGrid = td.TauGrid;
  st.ExponentGrid = td.ExpGrid;
  st.CellParam = ararofintM(nr - 1);
  for (auto& row : st.CellParam) row = arofintM(nc - 1, -1);
  st.ElectrodeList = DynArray<e64::Electrode>(td.TDElectrodes.Length());
  for (int e = 0; e < td.TDElectrodes.Length(); ++e) {
    st.ElectrodeList[e].x = td.TDElectrodes[e].Position[0];
    st.ElectrodeList[e].NodeWeights = DynArray<e64::NodeWeight>{{td.TDElectrodes[e].Node, 1.0}};
  }
  st.SourceList = DynArray<e64::Source>(static_cast<int>(q.size()));
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    e64::Source& s = st.SourceList[i];
    s.AElectrode = q[i].a;
    s.BElectrode = q[i].b;
    s.MElectrodes = arofintM{q[i].m};
    s.NElectrodes = arofintM{q[i].n};
    s.ObsDC = arofdoubleM{1.0};
    s.Weights = arofdoubleM{1.0};
    s.Active = arofboolM{true};
    s.ObsWindows = ararofdoubleM{arofdoubleM(td.TimeFilter.Length(), 1.0)};
    s.RowAM = s.RowAN = s.RowBM = s.RowBN = arofintM{0};
  }
  st.CurrentElectrodes = td.SourceElectrodes;
  st.ChannelList = DynArray<e64::Channel>(1);
  st.AngularFrequencies = td.Omegas;
  st.WindowTimes = arofdoubleM(td.TimeFilter.Length(), 1.0);
  st.WindowWeights = td.TimeFilter;
  st.Wavenumbers = td.Wavenumbers;
  st.WavenumberCount = td.WavenumberCount;
  st.WavenumberWeights = td.WavenumberWeights;
  st.UseDCData = st.UseIPData = true;
  st.SignedPotentials = td.WindowSettings().SignedResistances;
  st.IPDataOffset = 0.01;
  st.SmoothingDecrease = 1.1;  // the engine's default, by which a fixed smoothing factor falls
  e64::CheckTaskTD(st);
  return st;
}

// The surface row as the program's own mesh builds it (the two diagonal splits, which the
// flat test mesh leaves out).
void SplitSurfaceRow(ResForwardInversTD& td) {
  const int nc = td.TDNodeColumns, nr = td.TDNodeRows;
  for (int c = 0; c + 1 < nc; ++c) {
    MeshElement e;
    ComputeElementCoefficients({td.NodeX[c], td.NodeX[c], td.NodeX[c + 1], td.NodeX[c + 1]},
                               {td.NodeZ[0], td.NodeZ[1], td.NodeZ[0], td.NodeZ[1]}, true, e);
    td::trrec& cell = td.Elements[c * (nr - 1)];
    std::copy(e.stiffness.begin(), e.stiffness.end(), cell.Stiffness);
    cell.MassDiagonal = e.massDiag;
    cell.MassOffDiagonal = e.massOff;
  }
}

TEST(TDForwardAgainstEngine, BothCalculationsGiveOneResponseOfAColeColeHalfSpace) {
  const std::vector<Quadrupole> arrays = {
      {0, 6, 2, 4}, {3, 12, 6, 9}, {0, 1, 2, 3}, {2, 4, 10, 12}, {5, -1, 7, 8}};
  const double model[4] = {100.0, 0.2, 0.1, 0.5};
  ResForwardInversTD td(1);
  tdtest::BuildFlatMesh(td);
  SplitSurfaceRow(td);
  tdtest::SetModel(td, model);
  td.Times = arofdoubleM{0.01, 0.03, 0.1, 0.3};
  td.FilterFreqCount = 12;
  td.FilterFreqLow = 1e-2;
  td.FilterFreqHigh = 1e4;
  Asource sources;
  tdtest::SetSurvey(td, arrays, 4, sources);
  td.MainSources = &sources;
  ASSERT_TRUE(td.BuildTDTimeFilter() && td.CalcForward(true));

  e64::StateTD st = EngineTask(td, arrays);
  e64::BuildMeshTD(st);
  // The program measures its boundary distances from the line's centre.
  st.SourceCentreX = td.CentreX;
  st.SourceCentreZ = td.CentreZ;
  e64::ForwardModelTD(st, true, nullptr);

  for (int i = 0; i < static_cast<int>(arrays.size()); ++i) {
    SCOPED_TRACE(i);
    const double k = tdtest::GeometricFactor(arrays[i]);
    const double program = td.Data[i].DCCalc[0], engine = st.SourceList[i].CalcDC[0];
    // Apparent resistivities: both are the half-space's to their mesh's accuracy (a few
    // percent on these two nodes per electrode spacing, up to 10 % for the closest
    // dipole-dipole), and as both integrate the cells the same way (the surface row over
    // both diagonal splits, the rows below as bilinear quadrilaterals) they agree.
    EXPECT_NEAR(k * program, 100.0, 11.0);
    EXPECT_NEAR(k * engine, k * program, 1e-6 * k * program);
    for (int t = 0; t < 4; ++t) {
      const double ratioProgram = td.Data[i].ChannelCalc[0][t] / program;
      const double ratioEngine = st.SourceList[i].CalcWindows[0][t] / engine;
      EXPECT_NEAR(ratioEngine, ratioProgram, 1e-9 * std::fabs(ratioProgram)) << t;
    }
  }
}

}  // namespace
}  // namespace qv
