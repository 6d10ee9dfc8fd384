#pragma once

#include <vector>

#include "numeric/arrays.h"

// The distributions of the model and of the data values on one axis, for the histogram
// window in which the user drags the colour-scale limits.
namespace qv {

struct ValueHistograms {
  double RangeLow = 0.0;  // the binned range (decimal logarithms on a logarithmic axis)
  double RangeHigh = 0.0;
  std::vector<double> Positions;  // bar positions, as the axis shows them
  std::vector<int> ModelCounts;
  std::vector<int> DataCounts;
};

// Bins both value lists over one range: from the limits (those that are set, not the
// no-value mark) widened to every model value (to the data values where neither gives
// a range). `binCount` bars evenly over the range, a value in the bar nearest to it and
// values beyond the range in the end bars. On a logarithmic axis values are binned by
// their decimal logarithm and values of 0 or below (and such limits) take no part. A
// range of no width gives one bar. No-value marks are never counted.
ValueHistograms BuildValueHistograms(const arofdoubleM& modelValues, const arofdoubleM& dataValues,
                                     double lowerLimit, double upperLimit, bool logarithmic,
                                     int binCount = 40);

}  // namespace qv
