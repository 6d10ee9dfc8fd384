/*
 * Connects the gravity or magnetic maps to the joint inversion, which works with scaled data and a
 * scaled model. Setup copies the grid and builds the maps; after that TakeModel unscales and
 * limits a model, Forward computes its data and Data returns them scaled. AddJacobianBlock passes
 * on sensitivities that already carry the scales. Row k stands for the k-th point with an observed
 * value throughout.
 */
#include "engine/joint/gm_term.h"

#include <algorithm>

#include "engine/calc_host.h"
#include "engine/data_weights.h"
#include "platform/messages.h"

namespace qv {

// Must stay the same test as HasData in gm_joint_terms.cpp; otherwise the rows here and the
// sensitivity columns there would refer to different points.
bool GMTerm::HasObserved(const GMPoint& p) const {
  return (terms.GMKind == 0 ? p.gravityObserved : p.magneticObserved) != NoValue;
}

int GMTerm::RowCount() const {
  int count = 0;
  for (const GMPoint& p : terms.GMPoints)
    if (HasObserved(p)) ++count;
  return count;
}

// SetKind has to come first, because the kind decides which points count and which store the host
// is asked about (1 for gravity, 2 for magnetics). A count mismatch returns false before any map
// is built.
bool GMTerm::Setup(const PartnerGrid& grid, CalcHost& host) {
  GMJointTerms& t = terms;
  t.WholeModel = grid.wholeModel;
  // Cloned because BuildGMSensitivity moves the outer nodes in place, which must not reach the
  // caller's grid.
  t.GMGridX = grid.x.Clone();
  t.GMGridDepth = grid.depth.Clone();
  t.GMGridTopo = grid.topo.Clone();
  // Depths are positive downward, so the largest value is the lowest surface.
  t.GMLowestSurface =
      grid.topo.IsEmpty() ? 0.0 : *std::max_element(grid.topo.begin(), grid.topo.end());
  t.GMStretch = grid.topoFlattening;
  t.GMCellParams = grid.cellParameter;
  t.GMParamCount = grid.parameterCount;
  range_ = grid.range;
  weight_ = grid.dataWeight;

  // The rows of the system were counted from the window's store.
  const int rows = host.JointPartnerDatumCount(t.GMKind + 1);
  if (rows != RowCount()) {
    platform::ShowMessage(Name() + " points handed over (" + std::to_string(RowCount()) +
                              ") differ from the rows counted for them (" + std::to_string(rows) +
                              "): the inversion was not started.",
                          platform::MessageKind::Error);
    return false;
  }
  // Without observation settings the user is asked for them; the term takes what the
  // dialog leaves.
  BuildGMSensitivity(t, [&host](arofdoubleM& settings) {
    host.ShowObservationSettings();
    settings = host.ObservationSettings();
  });
  // Has to follow BuildGMSensitivity, which sets the point count, the cell matrix and both scales
  // used here.
  BuildGMParameterSensitivity(t);
  return true;
}

// The limits apply in physical units, and the limited value goes back to the caller so both models
// agree. With B = 4 and an upper limit of 1, a grid value of 6 becomes 1.5, is cut to 1 and
// returns as 4. A limit of NoValue leaves that side open.
void GMTerm::TakeModel(ararofdoubleM& partnerGrid) {
  const double B = terms.GMScaleB;
  const double lower = range_.re, upper = range_.im;
  terms.GMModel = ararofdoubleM(partnerGrid.Length());
  for (int i = 0; i < partnerGrid.Length(); ++i) {
    terms.GMModel[i] = arofdoubleM(partnerGrid[i].Length());
    for (int j = 0; j < partnerGrid[i].Length(); ++j) {
      double v = partnerGrid[i][j] / B;
      if (lower != NoValue) v = std::max(v, lower);
      if (upper != NoValue) v = std::min(v, upper);
      terms.GMModel[i][j] = v;
      partnerGrid[i][j] = v * B;
    }
  }
}

// Uses the model of the last TakeModel, so that call comes first.
bool GMTerm::Forward() {
  CalcGMForward(terms);
  return true;
}

// Every length is checked before the first write, so a mismatch leaves the columns untouched. The
// data depend linearly on the model, so the block stays the same until the next Setup.
bool GMTerm::AddJacobianBlock(arTSSEVector& columns, int row0, int col0) const {
  const ararofdoubleM& S = terms.GMParamSensitivity;
  const int rows = RowCount();
  for (int j = 0; j < S.Length(); ++j)
    if (S[j].Length() != rows) {
      platform::ShowMessage(Name() + " sensitivities of parameter " + std::to_string(j) + " have " +
                                std::to_string(S[j].Length()) + " rows, not " +
                                std::to_string(rows) + ".",
                            platform::MessageKind::Error);
      return false;
    }
  if (!JointBlockFits(columns, row0, col0, rows, S.Length(), Name())) return false;
  for (int j = 0; j < S.Length(); ++j) {
    TSSEVector& v = *columns[col0 + j];
    for (int k = 0; k < rows; ++k) v.SetValue(row0 + k, static_cast<float>(S[j][k]));
  }
  return true;
}

void GMTerm::Data(arofdoubleM& observed, arofdoubleM& calculated) const {
  const int count = RowCount();
  observed = arofdoubleM(count);
  calculated = arofdoubleM(count);
  const double A = terms.GMScaleA;
  int q = 0;
  for (const GMPoint& p : terms.GMPoints) {
    if (!HasObserved(p)) continue;
    const double o = terms.GMKind == 0 ? p.gravityObserved : p.magneticObserved;
    const double c = terms.GMKind == 0 ? p.gravityCalculated : p.magneticCalculated;
    // Only the scale is applied; the incident field or gravity level stays in both values and
    // cancels in their difference.
    observed[q] = o * A;
    // A point not computed yet adds no residual.
    calculated[q] = c == NoValue ? o * A : c * A;
    ++q;
  }
}

bool GMTerm::RowWeights(std::vector<JointRow>& rows) const {
  rows.assign(static_cast<std::size_t>(RowCount()), JointRow{weight_, PartnerDatum});
  return true;
}

void GMTerm::WriteBack(CalcHost& host, const ararofdoubleM& shown) const {
  host.Drawsect(shown, terms.GMKind == 0 ? 2 : 3);
  host.DrawGMData();
}

}  // namespace qv
