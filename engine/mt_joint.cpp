#include <algorithm>
#include <cmath>

#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"

// The MT stations joined to the resistivity inversion: modes, the two MT objects on the
// model grid, the MT block of the joint data and its rows.
namespace qv {
namespace {

// The transformed observed and calculated values of one kind of datum per frequency.
MTDatumValues ValuesOf(const MTForwardInvers2d& mt, int kind, int mode, int station) {
  const int nf = mt.omegas.Length();
  MTDatumValues v{arofdoubleM(nf), arofdoubleM(nf)};
  for (int f = 0; f < nf; ++f) {
    v.observed[f] = mt.DatumValue(kind, false, true, f, mode, station);
    v.calculated[f] = mt.DatumValue(kind, true, true, f, mode, station);
  }
  return v;
}

}  // namespace

bool ResForwardInvers::MTSecondInUse() const {
  return MTInvers2 && (settings_.MTEffInversion || mtBothModes);
}

void ResForwardInvers::SetupMTJoint() {
  if (!MTInvers1) return;
  const CalcSettings& s = settings_;
  MTForwardInvers2d& first = *MTInvers1;
  mtBothModes = false;
  if (s.Mmode1 && s.Emode1) {
    first.mode = kMTModeTM;
    if (MTInvers2) MTInvers2->mode = kMTModeTE;
    mtBothModes = !s.MTEffInversion;
  } else if (s.MTEffInversion) {
    first.mode = kMTModeTM;
    if (MTInvers2) MTInvers2->mode = kMTModeTE;
  } else if (s.Mmode1) {
    first.mode = kMTModeTM;
  } else if (s.Emode1) {
    first.mode = kMTModeTE;
  }
  if (gridX.IsEmpty()) return;

  auto onModelGrid = [&](MTForwardInvers2d& mt) {
    mt.resistivity = CopyDoubleMatrix(model);
    mt.topoStretch = topoFlattening;
    mt.modelX = gridX.Clone();
    mt.modelDepths = gridDepth.Clone();
    mt.modelSurface = gridTopo.Clone();
    mt.effectiveImpedance = s.MTEffInversion;
    mt.berdImpedance = s.MTBerdImpedance;
    mt.stopRequested = [this] { return StopRequested(); };
    mt.whileWaiting = [this] { host_->ProcessMessages(); };
  };
  auto padded = [&](MTForwardInvers2d& mt) {
    mt.cellParameter = cellMap.cellParameter;
    mt.parameterCount = cellMap.parameterCells.Length();
    mt.jacobian.parameterCells = cellMap.parameterCells;
    mt.SetupStations();
    mt.BuildMesh();
  };
  onModelGrid(first);
  padded(first);
  first.tipperWanted = s.ipper1 && (s.MTEffInversion || first.mode == kMTModeTE || mtBothModes);
  if (MTInvers2) {
    MTForwardInvers2d& second = *MTInvers2;
    second.stations = first.stations;  // one station list for both objects
    second.omegas = first.omegas;
    onModelGrid(second);
    if (MTSecondInUse()) {
      second.mode = kMTModeTE;
      second.tipperWanted = first.tipperWanted;
      padded(second);
    }
  }
  mtOtherMode = 1 - first.mode;
  // Periods the grid cannot model are not fitted with a wrong response.
  const std::string refused = first.RefusedPeriodsText();
  if (!refused.empty()) platform::ShowMessage(refused, platform::MessageKind::Warning);

  const int count = first.NumberData(mtBothModes);
  MTRowOffset = dataRowCount;
  dataRowCount += count;

  // What the weights, residuals and goal function read of the block.
  jointRows.mtMode = first.mode;
  jointRows.mtStations = DynArray<MTStationRows>(first.stations.Length());
  for (int i = 0; i < first.stations.Length(); ++i) {
    const tstation& st = first.stations[i];
    MTStationRows& rows = jointRows.mtStations[i];
    for (int m = 0; m < 2; ++m) {
      rows.frequencyCount[m] = first.omegas.Length();
      rows.resistivityIndex[m] = st.rhoIndex[m];
      rows.phaseIndex[m] = st.phaseIndex[m];
      rows.staticShift[m] = st.staticShift[m];
    }
    rows.tipperRealIndex = st.tipperRealIndex;
    rows.tipperImagIndex = st.tipperImagIndex;
    rows.tipperWeight = st.tipperWeights;
  }
  UpdateMTRows();
}

void ResForwardInvers::UpdateMTRows() {
  if (!MTInvers1) return;
  const MTForwardInvers2d& first = *MTInvers1;
  const int n = std::min(first.stations.Length(), jointRows.mtStations.Length());
  for (int i = 0; i < n; ++i) {
    MTStationRows& rows = jointRows.mtStations[i];
    for (int m = 0; m < 2; ++m) {
      rows.resistivity[m] = ValuesOf(first, 0, m, i);
      rows.phase[m] = ValuesOf(first, 1, m, i);
    }
    rows.tipperReal = ValuesOf(first, 2, 1, i);
    rows.tipperImag = ValuesOf(first, 3, 1, i);
  }
}

void ResForwardInvers::SaveMTResponses() {
  savedMTResponses.clear();
  for (const MTForwardInvers2d* mt : {MTInvers1, MTInvers2}) {
    std::vector<MTStationResponses>& kept = savedMTResponses.emplace_back();
    if (!mt) continue;
    for (const tstation& st : mt->stations)
      kept.push_back({{st.rhoCalculated[0].Clone(), st.rhoCalculated[1].Clone()},
                      {st.phaseCalculated[0].Clone(), st.phaseCalculated[1].Clone()},
                      st.tipperCalculated.Clone()});
  }
}

void ResForwardInvers::RestoreMTResponses() {
  if (savedMTResponses.size() != 2) return;
  int k = 0;
  for (MTForwardInvers2d* mt : {MTInvers1, MTInvers2}) {
    const std::vector<MTStationResponses>& kept = savedMTResponses[k++];
    if (!mt || kept.size() != static_cast<std::size_t>(mt->stations.Length())) continue;
    for (int i = 0; i < mt->stations.Length(); ++i) {
      tstation& st = mt->stations[i];
      const MTStationResponses& r = kept[static_cast<std::size_t>(i)];
      for (int m = 0; m < 2; ++m) {
        st.rhoCalculated[m] = r.rho[m].Clone();
        st.phaseCalculated[m] = r.phase[m].Clone();
      }
      st.tipperCalculated = r.tipper.Clone();
    }
  }
  UpdateMTRows();
}

void ResForwardInvers::RunMTForward(bool withSensitivities) {
  if (!MTInvers1) return;
  std::vector<MTForwardInvers2d*> objects{MTInvers1};
  if (MTSecondInUse()) objects.push_back(MTInvers2);
  if (withSensitivities) {
    // d rho / d(model variable) per parameter at its first cell's resistivity, as the
    // main rows take it.
    const int P = MTInvers1->parameterCount;
    arofdoubleM F(P, 0.0);
    for (int p = 0; p < std::min(P, cellMap.parameterCells.Length()); ++p) {
      const Points& cells = cellMap.parameterCells[p];
      if (cells.IsEmpty()) continue;
      const IntPoint c = cells[0];
      if (c.x >= 0 && c.x < model.Length() && c.y >= 0 && c.y < model[c.x].Length())
        F[p] = ResDerivative(model[c.x][c.y]);
    }
    MTInvers1->PrepareJointFactors(F);
    MTInvers1->jacobian.columns = JacobianColumns;
    MTInvers1->jacobian.rowOffset = MTRowOffset;
    if (MTSecondInUse()) MTInvers2->jacobian = MTInvers1->jacobian;
  }
  // The TM object first: with the effective impedance its rows are the TE object's input.
  for (MTForwardInvers2d* mt : objects) {
    mt->resistivity = CopyDoubleMatrix(model);
    mt->CalcForward(withSensitivities);
  }
  UpdateMTRows();
}

}  // namespace qv
