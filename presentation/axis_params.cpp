#include "presentation/axis_params.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

bool AxisLabelCounts(std::string_view text, double minimum, double maximum, double labelOffset,
                     double labelFactor) {
  const double shown = StrToValue(text);
  if (shown == NoValue || labelFactor == 0.0) return false;
  const double value = shown / labelFactor - labelOffset;
  if (!std::isfinite(value)) return false;
  // The label text is rounded: an end label may read a hair beyond the end it marks.
  const double lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
  const double slack = 1e-9 * std::max(hi - lo, std::fabs(hi) + std::fabs(lo));
  return lo - slack <= value && value <= hi + slack;
}

}  // namespace qv
