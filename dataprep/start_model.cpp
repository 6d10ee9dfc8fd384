#include <algorithm>
#include <cmath>
#include <vector>

#include "dataprep/decimal_rounding.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/value_completion.h"
#include "state/main_state.h"

// The homogeneous start model and the common inversion limits derived from the data,
// and the small settings of a fresh survey that go with them.

namespace qv {

namespace {

// Up to this many rows the pseudosection draws every record.
constexpr int kFullDisplayRows = 2001;
constexpr double kMinResistivityFloor = 0.01;
constexpr double kMaxResistivityCeiling = 1000000;
constexpr double kMaxChargeabilityCeiling = 99;
// An electrode this far from every x node of the file's model lies off the mesh nodes.
constexpr double kOffNode = 0.1;

// v rounded to a multiple of the power of ten one below its own order of magnitude
// (two significant digits near the limits).
double RoundLimit(double v) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  return RoundToPowerOfTen(v, static_cast<int>(std::nearbyint(std::log10(v))) - 1);
}

// The observed apparent resistivities (logarithms) and chargeabilities that are present
// and positive, ascending.
void CollectValues(MainState& st, std::vector<double>& logRho, std::vector<double>& eta) {
  for (source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      const RecordValues v = RecordValueSlots(s, r, SlotLayoutMode(st));
      if (v.Rho && *v.Rho != NoValue && *v.Rho > 0) logRho.push_back(std::log(*v.Rho));
      if (v.Eta && *v.Eta != NoValue && *v.Eta > 0) eta.push_back(*v.Eta);
    }
  std::sort(logRho.begin(), logRho.end());
  std::sort(eta.begin(), eta.end());
}

std::size_t IndexAt(double fraction, std::size_t last) {
  return static_cast<std::size_t>(std::nearbyint(fraction * static_cast<double>(last)));
}

void ResistivityFromData(MainState& st, const std::vector<double>& l) {
  StartModelSettings& m = st.startModel;
  const std::size_t k = l.size() - 1;
  m.StartResistivity = std::exp(l.size() < 3 ? l[0] : l[k / 2]);
  const double lo = std::exp(l[IndexAt(0.1, k)]) / 3;
  const double hi = std::exp(l[IndexAt(0.9, k)]) * 3;
  // The limits are only ever widened; data with the N term reversed keep them.
  if (st.raw.NTermSign != -1) {
    if (lo < m.minres0) m.minres0 = std::max(RoundLimit(lo), kMinResistivityFloor);
    if (hi > m.maxres0) m.maxres0 = std::min(RoundLimit(hi), kMaxResistivityCeiling);
  }
}

void ChargeabilityFromData(MainState& st, const std::vector<double>& e) {
  StartModelSettings& m = st.startModel;
  if (e.empty()) {
    m.StartChargeability = 0;
  } else if (e.size() < 3) {
    m.StartChargeability = std::max(e[0], 0.0);
  } else {
    m.StartChargeability = std::max(e[(e.size() - 1) / 2] / 2, 0.0);
  }
  if (m.StartChargeability != 0) m.StartChargeability = RoundToOneDigit(m.StartChargeability);
  if (e.size() >= 5) {
    const double hi = e[IndexAt(0.9, e.size() - 1)] * 2;
    m.minres1 = 0;
    if (hi > m.maxres1) m.maxres1 = std::min(RoundLimit(hi), kMaxChargeabilityCeiling);
  }
}

}  // namespace

void SetDisplayDecimation(MainState& st, PrepareHost&) {
  const int rows = st.raw.RawDataTable.Length();
  st.view.DisplayEveryN =
      rows <= kFullDisplayRows ? 1 : static_cast<std::int32_t>(std::nearbyint((rows - 1) / 2000.0));
}

void PresetSmoothingOptions(MainState& st, PrepareHost&) {
  if (st.raw.ModelFromFile) return;
  st.setup.CheckBox4 = true;
  st.mesh.MeshScriptText.clear();
}

void StartModelAndLimits(MainState& st, PrepareHost&) {
  if (st.raw.ModelFromFile) return;
  StartModelSettings& m = st.startModel;
  if (st.flags.HasData) {
    std::vector<double> logRho, eta;
    CollectValues(st, logRho, eta);
    if (!logRho.empty()) ResistivityFromData(st, logRho);
    // Also a start value kept for want of positive data gets its one digit.
    m.StartResistivity = RoundToOneDigit(m.StartResistivity);
    if (st.raw.HasIP) ChargeabilityFromData(st, eta);
  } else {
    m.StartResistivity = 10;
    m.StartChargeability = 0;
  }
  m.ResistivityScaleMin = m.StartResistivity / 10;
  m.ResistivityScaleMax = m.StartResistivity * 10;
  m.ChargeabilityScaleMin = 0;
  m.ChargeabilityScaleMax = std::max(2 * m.StartChargeability, 1.0);
}

void CheckFixedMeshPositions(MainState& st, PrepareHost&) {
  const arofdoubleM& nodes = st.raw.FileModelXNodes;
  st.mesh.ElectrodesOffNodes = false;
  if (nodes.Length() < 2) return;
  // Remote electrodes stand off the model anyway.
  for (const elecrec& e : st.data.Electrodes) {
    if (IsRemote(e)) continue;
    const bool onNode = std::any_of(nodes.begin(), nodes.end(),
                                    [&](double x) { return std::abs(x - e.x) <= kOffNode; });
    if (!onNode) {
      st.mesh.ElectrodesOffNodes = true;
      return;
    }
  }
}

}  // namespace qv
