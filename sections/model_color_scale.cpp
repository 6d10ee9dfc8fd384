#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

// Where a cell value falls on the model section's colour scale: linear, logarithmic or
// signed logarithmic (a logarithm on either side of a linear zone around 0) between
// ScaleMin and ScaleMax.
namespace qv {

namespace {

// The decade of |v| rounded up; -100 for 0.
double Decade(double v) {
  return v != 0.0 ? std::ceil(std::log10(std::fabs(v))) : -100.0;
}

}  // namespace

void ModelSectionData::UpdateSignedLogZone() {
  SignedLogZone = std::pow(10.0, std::max(Decade(ScaleMax), Decade(ScaleMin)) - 3.0);
}

double ModelSectionData::ScaleFraction(double v) const {
  const double lo = ScaleMin, hi = ScaleMax;
  switch (ScaleModeInUse()) {
    case 0:
      return (v - lo) / (hi - lo);
    case 1:
      return std::log(v / lo) / std::log(hi / lo);
    case 2: {
      const double s = SignedLog10(lo, SignedLogZone);
      return (SignedLog10(v, SignedLogZone) - s) / (SignedLog10(hi, SignedLogZone) - s);
    }
    default:
      return 0.0;
  }
}

double ModelSectionData::ScaleValueAt(double t) const {
  const double lo = ScaleMin, hi = ScaleMax;
  switch (ScaleModeInUse()) {
    case 0:
      return lo + (hi - lo) * t;
    case 1:
      return std::exp(std::log(lo) + std::log(hi / lo) * t);
    case 2: {
      const double s = SignedLog10(lo, SignedLogZone);
      return SignedExp10(s + (SignedLog10(hi, SignedLogZone) - s) * t, SignedLogZone);
    }
    default:
      return lo;
  }
}

std::int32_t ModelSectionData::ColorOfValue(double value) const {
  const arofintM& table = Palette.ColorTable;
  if (table.IsEmpty()) return 0;
  const double v = std::clamp(value, std::min(ScaleMin, ScaleMax), std::max(ScaleMin, ScaleMax));
  double f = ScaleFraction(v);
  // Equal limits or a logarithmic scale through 0 give no fraction: the low end.
  if (!std::isfinite(f)) f = 0.0;
  const double index = std::nearbyint(ColorTableHigh * f);
  return table[static_cast<int>(std::clamp(index, 0.0, static_cast<double>(table.High())))];
}

double ModelSectionData::ScalePosition(double value) const {
  const double f = ScaleFraction(value);
  // A value the scale cannot place counts as below it, as in the colour of a value.
  if (std::isnan(f)) return 0.01;
  return std::clamp(f, 0.01, 0.99);
}

double ModelSectionData::ValueDifference(double a, double b) const {
  const double lo = ScaleMin, hi = ScaleMax;
  a = std::clamp(a, std::min(lo, hi), std::max(lo, hi));
  b = std::clamp(b, std::min(lo, hi), std::max(lo, hi));
  switch (ScaleModeInUse()) {
    case 0:
      return std::fabs(a - b) / std::max(hi - lo, 1e-10) * 100.0;
    case 1:
      return std::fabs(std::log(a / b)) / std::max(std::log(hi / lo), 1e-10) * 100.0;
    case 2: {
      const double z = SignedLogZone;
      return std::fabs(SignedLog10(a, z) - SignedLog10(b, z)) /
             std::max(SignedLog10(hi, z) - SignedLog10(lo, z), 1e-10) * 100.0;
    }
    default:
      return 0.0;
  }
}

}  // namespace qv
