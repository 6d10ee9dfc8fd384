#pragma once

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engines64/datum_derivatives.h"
#include "engines64/engine_parameters.h"
#include "engines64/jacobian_products.h"
#include "engines64/tests/small_mesh_system.h"

// A small survey on the test mesh for the sensitivities, the matrix-free products and the
// solvers that use them.
namespace qv::engine64::testing {

// A 4 x 3 model of one parameter per cell under six electrodes: five on the node columns
// x = 0 .. 4 and one between two of them at x = 2.5. Wenner, dipole-dipole, pole-dipole
// and pole-pole records, with wavenumbers and weights of a coarse transform.
struct SurveyFixture {
  EngineState st;
  std::unique_ptr<SmallMeshSystem> fs;

  explicit SurveyFixture(int threads = 1, int weightRows = 1, int ipMode = 0) {
    st.ThreadCount = threads;
    st.ModelX = arofdoubleM{0, 1, 2, 3, 4};
    st.ModelZ = arofdoubleM{0, 0.5, 1.2, 2.2};
    st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
    st.IPResistivity = MakeMatrix<arofdoubleM>(4, 3);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 3; ++r) {
        st.ParamGrid[c][r] = 50.0 * (1 + c) + 30.0 * r * r;
        st.IPResistivity[c][r] = 100.0 + 40.0 * ((c + r) % 3);
        if (ipMode) st.ParamGrid[c][r] = 2.0 + 3.0 * ((c * 2 + r) % 4);
      }
    st.IPMode = ipMode;
    st.CellParam = MakeMatrix<arofintM>(3, 4);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) st.CellParam[r][c] = 4 * r + c;
    st.Preconditioned = 0;
    NumberParameters(st);
    st.WaterLevels[0] = NoValue;
    st.BFactor = 1;
    st.Wavenumbers = arofdoubleM{0.02, 0.15, 0.6, 2.0};
    st.WavenumberCount = 4;
    st.WavenumberWeights = ararofdoubleM(weightRows);
    for (arofdoubleM& row : st.WavenumberWeights) row = arofdoubleM{0.12, 0.35, 0.9, 1.4};
    st.WeightsByDistance = weightRows > 1;
    fs = std::make_unique<SmallMeshSystem>(st, 4);

    st.ElectrodeList = elecarray(6);
    for (int e = 0; e < 5; ++e)
      st.ElectrodeList[e].NodeWeights = arofcomplexM{{double(fs->SurfaceNode(e)), 1.0}};
    st.ElectrodeList[5].NodeWeights =
        arofcomplexM{{double(fs->SurfaceNode(2)), 0.5}, {double(fs->SurfaceNode(3)), 0.5}};
    st.CurrentElectrodes = arofintM{0, 1, 2, 3, 4};
    AddSource(0, 3, {{1, 2}, {5, -1}});  // Wenner; a pole receiver between nodes
    AddSource(0, 1, {{2, 3}, {3, 4}});   // dipole-dipole
    AddSource(4, -1, {{3, 2}, {5, 1}});  // pole-dipole
    AddSource(1, 2, {{5, 4}});
    AddSource(2, -1, {{0, -1}});  // pole-pole
    const int data = DatumOffsets(st).back();
    st.DataCount = data;
    st.DataTransformKind = arofintM(data);
    st.DataScale = arofdoubleM(data, 1e-3);
    st.DataWeights = arofdoubleM(data, 1.0);
    st.FlatnessFilter = arfilt();
    st.IterationNumber = 1;
    BuildParamElements(st, *fs);
    if (ipMode) {
      // The resistance without chargeability effect, the base of the apparent value.
      const ararofdoubleM m = st.ParamGrid;
      st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
      PrepareIncompleteGN(st, *fs);
      for (Source& s : st.SourceList) s.UnpolarisedPotential = s.CalcPotential.Clone();
      st.ParamGrid = m;
      st.IPScale = ChargeabilityScaleOfModel();
    }
    PrepareIncompleteGN(st, *fs);
  }

  double ChargeabilityScaleOfModel() const { return 0.3; }

  void AddSource(int a, int b, std::vector<std::pair<int, int>> receivers) {
    Source s;
    s.AElectrode = a;
    s.BElectrode = b;
    const int n = static_cast<int>(receivers.size());
    s.MElectrodes = arofintM(n);
    s.NElectrodes = arofintM(n);
    for (int j = 0; j < n; ++j) {
      s.MElectrodes[j] = receivers[j].first;
      s.NElectrodes[j] = receivers[j].second;
    }
    s.Receivers = DynArray<grpar>(n);
    for (grpar& g : s.Receivers) {
      g.GeomFactor = 6.0;
      g.RowBM = 1 % st.WavenumberWeights.Length();
    }
    for (arofdoubleM* a : {&s.CalcPotential, &s.CalcApparent, &s.CalcPotentialDC,
                           &s.UnpolarisedPotential, &s.ObsApparent, &s.CalcApparentDC})
      *a = arofdoubleM(n);
    st.SourceList.Append(s);
  }

  // The transformed data of the current model from the engine's forward solution.
  std::vector<double> Data() {
    PrepareIncompleteGN(st, *fs);
    std::vector<double> out;
    int d = 0;
    for (const Source& s : st.SourceList)
      for (int j = 0; j < ReceiverCount(s); ++j, ++d)
        out.push_back(DataTransform(st, d, s.CalcApparent[j], s.CalcApparent[j]));
    return out;
  }

  // Central differences of the data for one parameter, step h in its transformed value.
  std::vector<double> FiniteDifferences(int p, double h) {
    const ararofdoubleM saved = st.ParamGrid;
    auto set = [&](double dm) {
      st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) st.ParamGrid[c][r] = saved[c][r];
      for (const IntPoint& c : st.ParamCells[p]) {
        const double v = saved[c.x][c.y];
        st.ParamGrid[c.x][c.y] = st.IPMode
                                     ? InverseSignedLog(SignedLog(v, st.IPScale) + dm, st.IPScale)
                                     : std::exp(std::log(v) + dm);
      }
    };
    set(h);
    const std::vector<double> plus = Data();
    set(-h);
    const std::vector<double> minus = Data();
    st.ParamGrid = saved;
    PrepareIncompleteGN(st, *fs);
    std::vector<double> out(plus.size());
    for (std::size_t d = 0; d < plus.size(); ++d) out[d] = (plus[d] - minus[d]) / (2 * h);
    return out;
  }

  std::vector<std::vector<float>> Matrix() const {
    std::vector<std::vector<float>> m;
    for (const arofsingleM& row : st.SensitivityMatrix) m.emplace_back(row.begin(), row.end());
    return m;
  }
};

}  // namespace qv::engine64::testing
