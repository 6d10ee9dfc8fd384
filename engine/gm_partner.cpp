#include <algorithm>

#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"

// Gravity or magnetics as the cross-gradient partner: the term's grid and parameters
// from the calculation object, its model from the partner grid and back, its data rows,
// its Jacobian block and what the window gets after each iteration.
namespace qv {
namespace {

bool HasObserved(const GMJointTerms& t, const GMPoint& p) {
  return (t.GMKind == 0 ? p.gravityObserved : p.magneticObserved) != NoValue;
}

}  // namespace

int ResForwardInvers::GMPartnerPointCount() const {
  GMJointTerms probe;
  probe.GMKind = JointPartner == 2 ? 1 : 0;
  int count = 0;
  for (const GMPoint& p : GravityMagneticTerms.GMPoints)
    if (HasObserved(probe, p)) ++count;
  return count;
}

bool ResForwardInvers::SetupGravMagJoint() {
  GMJointTerms& t = GravityMagneticTerms;
  t.GMKind = JointPartner == 2 ? 1 : 0;
  t.WholeModel = WholeModel;
  const arofdoubleM& x = WholeModel ? nodeX : gridX;
  const arofdoubleM& depth = WholeModel ? nodeDepth : gridDepth;
  const arofdoubleM& topo = WholeModel ? nodeTopo : gridTopo;
  t.GMGridX = x.Clone();
  t.GMGridDepth = depth.Clone();
  t.GMGridTopo = topo.Clone();
  t.GMLowestSurface = topo.IsEmpty() ? 0.0 : *std::max_element(topo.begin(), topo.end());
  t.GMStretch = topoFlattening;
  t.GMCellParams = CopyIntMatrix(cellMap.cellParameter);
  t.GMParamCount = cellMap.parameterCells.Length();

  // The rows of the system were counted from the window's store.
  const int rows = host_->JointPartnerDatumCount(JointPartner);
  if (rows != GMPartnerPointCount()) {
    platform::ShowMessage(std::string(JointPartner == 1 ? "Gravity" : "Magnetic") +
                              " points handed over (" + std::to_string(GMPartnerPointCount()) +
                              ") differ from the rows counted for them (" + std::to_string(rows) +
                              "): the inversion was not started.",
                          platform::MessageKind::Error);
    return false;
  }
  // Without observation settings the user is asked for them; the term takes what the
  // dialog leaves.
  BuildGMSensitivity(t, [this](arofdoubleM& settings) {
    host_->ShowObservationSettings();
    settings = host_->ObservationSettings();
  });
  BuildGMParameterSensitivity(t);
  return true;
}

void ResForwardInvers::BuildGMPartnerModel(bool withForward) {
  GMJointTerms& t = GravityMagneticTerms;
  const double B = t.GMScaleB;
  const double lower = PartnerRange.re, upper = PartnerRange.im;
  t.GMModel = ararofdoubleM(partnerGrid.Length());
  for (int i = 0; i < partnerGrid.Length(); ++i) {
    t.GMModel[i] = arofdoubleM(partnerGrid[i].Length());
    for (int j = 0; j < partnerGrid[i].Length(); ++j) {
      double v = partnerGrid[i][j] / B;
      if (lower != NoValue) v = std::max(v, lower);
      if (upper != NoValue) v = std::min(v, upper);
      t.GMModel[i][j] = v;
      partnerGrid[i][j] = v * B;
    }
  }
  if (withForward) CalcGMForward(t);
}

void ResForwardInvers::BuildGMPartnerData() {
  const GMJointTerms& t = GravityMagneticTerms;
  const int count = GMPartnerPointCount();
  partnerObserved = arofdoubleM(count);
  partnerCalculated = arofdoubleM(count);
  const double A = t.GMScaleA;
  int q = 0;
  for (const GMPoint& p : t.GMPoints) {
    if (!HasObserved(t, p)) continue;
    const double o = t.GMKind == 0 ? p.gravityObserved : p.magneticObserved;
    const double c = t.GMKind == 0 ? p.gravityCalculated : p.magneticCalculated;
    partnerObserved[q] = o * A;
    // A point not computed yet adds no residual.
    partnerCalculated[q] = c == NoValue ? o * A : c * A;
    ++q;
  }
}

void ResForwardInvers::AddGMSensitivities(int mainRows) {
  BuildGMPartnerModel(false);
  const ararofdoubleM& S = GravityMagneticTerms.GMParamSensitivity;
  for (int j = 0; j < S.Length(); ++j) {
    const int column = MainParameterCount + j;
    if (column >= JacobianColumns.Length() || !JacobianColumns[column]) continue;
    TSSEVector& v = *JacobianColumns[column];
    for (int k = 0; k < S[j].Length(); ++k)
      if (mainRows + k < v.Length()) v.SetValue(mainRows + k, static_cast<float>(S[j][k]));
  }
}

void ResForwardInvers::WriteGMToWindow(bool withHistory) {
  // The term's model and the points' values follow the partner grid as it stands (a step
  // not taken has put the grid back).
  BuildGMPartnerModel(true);
  ararofdoubleM grid;
  CropModelGrid(GravityMagneticTerms.GMModel, grid);
  if (waterLevel != NoValue) {
    ararofdoubleM dry;
    DropWaterRows(grid, dry);
    grid = dry;
  }
  GMPartnerGrid = grid;
  if (withHistory && !settings_.PolygonChartVisible)
    IterHistory.lists[1].Append(
        {CopyDoubleMatrix(GMPartnerGrid), PartnerMisfitPercent(), iterationRejected});
  host_->Drawsect(GMPartnerGrid, JointPartner == 1 ? 2 : 3);
  host_->DrawGMData();
}

}  // namespace qv
