/*
 * Counts model and data values in bins over one common range, so that both histograms can be
 * compared at the same positions. With a logarithmic scale, range and bins are worked out in log10
 * and positions are converted back.
 */
#include "sections/value_histograms.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv {
namespace {

// The value as binned, or nothing for a value that takes no part.
std::optional<double> Binned(double v, bool logarithmic) {
  if (v == NoValue || !std::isfinite(v)) return std::nullopt;
  if (!logarithmic) return v;
  if (!(v > 0)) return std::nullopt;
  return std::log10(v);
}

struct Range {
  double low = 0.0, high = 0.0;
  bool set = false;
  void Widen(double v) {
    low = set ? std::min(low, v) : v;
    high = set ? std::max(high, v) : v;
    set = true;
  }
};

}  // namespace

ValueHistograms BuildValueHistograms(const arofdoubleM& modelValues, const arofdoubleM& dataValues,
                                     double lowerLimit, double upperLimit, bool logarithmic,
                                     int binCount) {
  Range range;
  for (double limit : {lowerLimit, upperLimit})
    if (const auto v = Binned(limit, logarithmic)) range.Widen(*v);
  for (double value : modelValues)
    if (const auto v = Binned(value, logarithmic)) range.Widen(*v);
  // Data values set the range only when neither limits nor model values gave one.
  if (!range.set)
    for (double value : dataValues)
      if (const auto v = Binned(value, logarithmic)) range.Widen(*v);

  ValueHistograms h;
  if (!range.set) return h;
  h.RangeLow = range.low;
  h.RangeHigh = range.high;
  const double width = range.high - range.low;
  // A single distinct value gets one bin, which avoids dividing by a zero width.
  const int bins = width > 0 ? std::max(binCount, 2) : 1;
  auto binOf = [&](double v) {
    if (bins == 1) return 0;
    // Bins are centred on their positions: from 0 to 10 with 5 bins, 3 gives 1.2, so bin 1 at 2.5.
    const double b = std::nearbyint((v - range.low) / width * (bins - 1));
    // Data outside the range count in the end bins; clamping precedes the cast, so huge values
    // cannot overflow int.
    return static_cast<int>(std::clamp(b, 0.0, double(bins - 1)));
  };
  h.ModelCounts.assign(bins, 0);
  h.DataCounts.assign(bins, 0);
  for (double value : modelValues)
    if (const auto v = Binned(value, logarithmic)) ++h.ModelCounts[binOf(*v)];
  for (double value : dataValues)
    if (const auto v = Binned(value, logarithmic)) ++h.DataCounts[binOf(*v)];
  for (int i = 0; i < bins; ++i) {
    const double p = bins > 1 ? range.low + double(i) / (bins - 1) * width : range.low;
    h.Positions.push_back(logarithmic ? std::pow(10.0, p) : p);
  }
  return h;
}

}  // namespace qv
