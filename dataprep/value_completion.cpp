/*
 * Completes one receiver's record in place. Pointers to the four values are first picked by role
 * for the parameter mode, then rho_a and R are derived from each other, and R_eta comes last
 * because it needs R. Writes go through those pointers straight into the source's arrays.
 */
#include "dataprep/value_completion.h"

#include <cmath>

#include "state/main_state.h"

namespace qv {

namespace {

double* Slot(const arofdoubleM& values, int receiver) {
  return receiver >= 0 && receiver < values.Length() ? &values[receiver] : nullptr;
}

bool Missing(double v) {
  return v == NoValue;
}
// The tests that compare the magnitude with the mark.
bool MissingMagnitude(double v) {
  return std::abs(v) == NoValue;
}

}  // namespace

RecordValues RecordValueSlots(source& s, int receiver, int paramMode) {
  RecordValues v;
  if (paramMode == 1) {
    v.R = Slot(s.resObsAlt, receiver);
    v.Rho = Slot(s.appObsAlt, receiver);
    v.Eta = Slot(s.appObs, receiver);
    v.REta = Slot(s.resObs, receiver);
  } else {
    v.R = Slot(s.resObs, receiver);
    v.Rho = Slot(s.appObs, receiver);
    v.Eta = Slot(s.appObsAlt, receiver);
    v.REta = Slot(s.resObsAlt, receiver);
  }
  return v;
}

int SlotLayoutMode(const MainState& state) {
  return state.prep.FreshRecords ? 0 : state.view.ParamMode;
}

double IpCorrectedResistance(double resistance, double eta) {
  if (eta == 100.0) return NoValue;
  // For example, R = 10 and eta = 20 give 10 / 0.8 = 12.5.
  return resistance / (1.0 - eta / 100.0);
}

void reprocessp(MainState& state, int source, int receiver) {
  if (!state.flags.HasData) return;
  const int mode = state.view.ParamMode;
  if (mode != 0 && mode != 1) return;
  if (source < 0 || source >= state.data.Sources.Length()) return;
  // The parameter named source hides the type here, hence the qualified name.
  qv::source& s = state.data.Sources[source];
  if (receiver < 0 || receiver >= s.receivers.Length()) return;
  const double k = s.receivers[receiver].geomFactor;
  const RecordValues v = RecordValueSlots(s, receiver, mode);

  // The result is a magnitude: R = 2 with K = -50 stores 100, so the sign of K is lost.
  if (v.R && v.Rho && MissingMagnitude(*v.Rho) && !MissingMagnitude(*v.R))
    *v.Rho = std::abs(*v.R * k);
  if (mode == 0 && v.R && v.Rho && MissingMagnitude(*v.R) && !MissingMagnitude(*v.Rho))
    *v.R = std::abs(*v.Rho / k);

  // An R derived just above already counts, so in mode 0 a record holding only rho_a and eta still
  // gets its R_eta.
  if (!state.raw.HasIP || !v.R || !v.Eta || !v.REta) return;
  const bool rEtaMissing = mode == 0 ? MissingMagnitude(*v.REta) : *v.REta == NoValue;
  if (rEtaMissing && !Missing(*v.R) && !Missing(*v.Eta))
    *v.REta = IpCorrectedResistance(*v.R, *v.Eta);
}

}  // namespace qv
