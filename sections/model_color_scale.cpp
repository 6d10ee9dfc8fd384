#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

// Where a cell value falls on the model section's colour scale.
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

std::int32_t ModelSectionData::ColorOfValue(double value) const {
  const arofintM& table = Palette.ColorTable;
  if (table.IsEmpty()) return 0;
  const double lo = ScaleMin, hi = ScaleMax;
  const double v = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
  double f = 0.0;
  switch (ScaleMode) {
    case 0:
      f = (v - lo) / (hi - lo);
      break;
    case 1:
      f = std::log(v / lo) / std::log(hi / lo);
      break;
    case 2:
      f = (SignedLog10(v, SignedLogZone) - SignedLog10(lo, SignedLogZone)) /
          (SignedLog10(hi, SignedLogZone) - SignedLog10(lo, SignedLogZone));
      break;
    default:
      break;
  }
  // Equal limits or a logarithmic scale through 0 give no fraction: the low end.
  if (!std::isfinite(f)) f = 0.0;
  const double index = std::nearbyint(ColorTableHigh * f);
  return table[static_cast<int>(std::clamp(index, 0.0, static_cast<double>(table.High())))];
}

}  // namespace qv
