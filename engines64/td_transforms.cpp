/*
 * Maps model parameters and data to the scales the inversion works on and back, with the matching
 * slopes, and looks up parameter grids by kind. The parameter transforms defer to the shared
 * Cole-Cole functions.
 */
#include "engines64/td_transforms.h"

#include <cmath>

#include "numeric/cole_cole.h"

namespace qv::engine64::td {

namespace {
constexpr double kLn10Engine = 2.302585;  // the engines' constant, not the full ln 10
}  // namespace

double ToParamTD(int kind, double x) {
  return ColeColeLogParam(kind, x);
}

double FromParamTD(int kind, double p) {
  return ColeColeFromLogParam(kind, p);
}

double ParamSlopeTD(int kind, double x) {
  return ColeColeLogParamSlope(kind, x);
}

// A scale of -1 wins over any offset. With offset 1 and scale 1, d = -9 gives -log10(10) = -1.
double DataTransformTD(double d, double offset, double scale) {
  if (scale == -1) return d;
  if (offset < 0) return d / std::fabs(scale);
  const double sign = d >= 0 ? 1.0 : -1.0;
  return sign * std::log10(1 + std::fabs(d / scale) / offset);
}

double DataTransformSlopeTD(double d, double offset, double scale) {
  if (scale == -1) return 1;
  if (offset < 0) return 1 / std::fabs(scale);
  return 1 / ((std::fabs(d / scale) + offset) * kLn10Engine * scale);
}

ararofdoubleM& KindGridTD(StateTD& st, int kind) {
  switch (kind) {
    case KindRho:
      return st.RhoGrid;
    case KindCharge:
      return st.ChargeabilityGrid;
    case KindTau:
      return st.TauGrid;
    default:
      return st.ExponentGrid;
  }
}

const ararofdoubleM& KindGridTD(const StateTD& st, int kind) {
  // The cast only reuses the switch; the grid is returned as const again.
  return KindGridTD(const_cast<StateTD&>(st), kind);
}

double CellValueTD(const StateTD& st, int kind, int cell) {
  // Needs a cell with at least one position; x is the column, y the row.
  const IntPoint& at = st.ParamGroups[cell][0];
  return KindGridTD(st, kind)[at.x][at.y];
}

}  // namespace qv::engine64::td
