#include "mainwindow/value_drag.h"

#include <cmath>

#include "dataprep/value_completion.h"

namespace qv {

namespace {

// The quotient a / b, or false for a divisor that gives no finite value.
bool Divide(double a, double b, double& result) {
  if (b == 0.0 || !std::isfinite(b)) return false;
  result = a / b;
  return std::isfinite(result);
}

}  // namespace

bool DragReceiverValue(source& record, int receiver, int dataType, int paramMode, double value) {
  if (receiver < 0 || receiver >= record.receivers.Length()) return false;
  const RecordValues v = RecordValueSlots(record, receiver, paramMode == 1 ? 1 : 0);
  if (paramMode == 1) {
    // The working pair (R_eta, eta) and the uncorrected resistance V0.
    if (!v.REta || !v.Eta || !v.R) return false;
    const double v0 = *v.R;
    if (v0 == NoValue) return false;
    double follows = 0.0;
    if (dataType == 1) {
      if (!Divide(v0, value, follows)) return false;
      *v.REta = value;
      *v.Eta = (1.0 - follows) * 100.0;
    } else {
      if (!Divide(v0, 1.0 - value / 100.0, follows)) return false;
      *v.Eta = value;
      *v.REta = follows;
    }
    return true;
  }
  if (!v.R || !v.Rho) return false;
  const double k = record.receivers[receiver].geomFactor;
  if (dataType == 1) {
    if (!std::isfinite(k)) return false;
    *v.R = value;
    *v.Rho = k * value;
  } else {
    double r = 0.0;
    if (!Divide(value, k, r)) return false;
    *v.Rho = value;
    *v.R = r;
  }
  return true;
}

}  // namespace qv
