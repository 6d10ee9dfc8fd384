/*
 * Condenses a mesh model into lateral statistics per row and a one-layer start table, and spreads
 * a layer table back over the mesh rows. LoadFromModel fills the Profile fields, the overall mean,
 * the limit text and the single layer. MapTableToModel samples the layer vectors through
 * TableValueAt and writes row values and limits. Both average through ToScale and FromScale, so
 * LogScale makes the means geometric.
 */
#include "modeltools/start_model_table.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

namespace {

// The shortest column decides: four depths with columns of 3 and 2 cells give 2 rows, so column[i]
// stays in range.
int RowCount(const StartModelTable& t) {
  if (t.ModelDepths.size() < 2 || t.ModelGrid.empty()) return 0;
  std::size_t rows = t.ModelDepths.size() - 1;
  for (const auto& column : t.ModelGrid) rows = std::min(rows, column.size());
  return static_cast<int>(rows);
}

// A value taken to the averaging scale; a non-positive value has no logarithm and
// counts as the lower bound.
double ToScale(const StartModelTable& t, double v) {
  // The floor 1e-300 keeps the logarithm finite when MinLimit is zero or negative.
  return t.LogScale ? std::log(std::max(v, std::max(t.MinLimit, 1e-300))) : v;
}
double FromScale(const StartModelTable& t, double v) {
  return t.LogScale ? std::exp(v) : v;
}

}  // namespace

bool LoadFromModel(StartModelTable& t) {
  const int rows = RowCount(t);
  if (rows == 0) return false;
  const auto clamp = [&](double v) { return std::clamp(v, t.MinLimit, t.MaxLimit); };
  t.ProfileMean.assign(rows, 0.0);
  t.ProfileMin.assign(rows, 0.0);
  t.ProfileMax.assign(rows, 0.0);
  t.ProfileLow.assign(rows, 0.0);
  t.ProfileHigh.assign(rows, 0.0);
  const double columns = static_cast<double>(t.ModelGrid.size());
  for (int i = 0; i < rows; ++i) {
    double sum = 0.0, mn = 1e300, mx = -1e300;
    for (const auto& column : t.ModelGrid) {
      sum += ToScale(t, column[i]);
      mn = std::min(mn, column[i]);
      mx = std::max(mx, column[i]);
    }
    const double mean = clamp(FromScale(t, sum / columns));
    t.ProfileMean[i] = mean;
    t.ProfileMin[i] = clamp(mn);
    t.ProfileMax[i] = clamp(mx);
    double d = 0.0;
    // Mean deviation on the averaging scale: cells 10 and 1000 with LogScale have mean 100 and d =
    // ln 10, so the band is 10 .. 1000 before the bounds cut it.
    for (const auto& column : t.ModelGrid) d += std::abs(ToScale(t, column[i]) - ToScale(t, mean));
    d /= columns;
    t.ProfileLow[i] = std::max(t.MinLimit, FromScale(t, ToScale(t, mean) - d));
    t.ProfileHigh[i] = std::min(t.MaxLimit, FromScale(t, ToScale(t, mean) + d));
  }
  double sum = 0.0;
  for (const double m : t.ProfileMean) sum += ToScale(t, m);
  t.OverallMean = FromScale(t, sum / rows);

  double p = 0.0;
  if (t.LogScale) {
    double r = 0.0;
    for (int i = 0; i < rows; ++i)
      r += (t.ProfileMean[i] / t.ProfileLow[i] + t.ProfileHigh[i] / t.ProfileMean[i]) / 2.0;
    r /= rows;
    // r is the average factor between mean and band: 1.5 gives 50 per cent, and a nearly uniform
    // model still gets 20.
    p = 100.0 * std::max(0.2, r - 1.0);
    t.LimitFieldText = FormatValue(p, 0, true);
  } else {
    double d = 0.0;
    for (int i = 0; i < rows; ++i)
      d += (std::abs(t.ProfileMean[i] - t.ProfileLow[i]) +
            std::abs(t.ProfileMean[i] - t.ProfileHigh[i])) /
           2.0;
    d /= rows;
    // A uniform grid has no deviation; without the default its limits would collapse onto the
    // mean.
    p = d < 1e-7 ? t.DefaultLimit : d;
    t.LimitFieldText = FormatValue(p, 1, true);
  }

  t.LayerTops = {0.0};
  t.LayerThickness.clear();
  t.LayerValue = {t.OverallMean};
  if (!t.LimitsOn) {
    t.LayerLower = {NoValue};
    t.LayerUpper = {NoValue};
  } else if (t.LogScale) {
    t.LayerLower = {std::max(t.MinLimit, t.OverallMean / (1.0 + p / 100.0))};
    t.LayerUpper = {std::min(t.MaxLimit, t.OverallMean * (1.0 + p / 100.0))};
  } else {
    t.LayerLower = {std::max(t.MinLimit, t.OverallMean - p)};
    t.LayerUpper = {std::min(t.MaxLimit, t.OverallMean + p)};
  }
  t.TableLayerCount = 1;
  return true;
}

double TableValueAt(const StartModelTable& t, const std::vector<double>& values, double depth) {
  const std::size_t n = std::min(values.size(), t.LayerTops.size());
  if (n == 0) return NoValue;
  std::size_t layer = 0;
  // The last top not below the depth wins: tops 0, 5, 10 and depth 5 give layer 1. A depth above
  // the first top stays in layer 0.
  for (std::size_t k = 0; k < n; ++k)
    if (depth >= t.LayerTops[k]) layer = k;
  return values[layer];
}

void MapTableToModel(StartModelTable& t) {
  const int rows = t.ModelDepths.empty() ? 0 : static_cast<int>(t.ModelDepths.size()) - 1;
  t.RowValues.assign(std::max(rows, 0), 0.0);
  t.RowLimits.assign(std::max(rows, 0), {0.0, 0.0});
  t.LimitRange = {1e30, -1e30};
  for (int i = 0; i < rows; ++i) {
    const double z0 = t.ModelDepths[i], z1 = t.ModelDepths[i + 1];
    double sum = 0.0, lo = 1e30, hi = -1e30;
    int noLower = 0;
    for (int j = 1; j <= 3; ++j) {
      // A row 0 .. 4 is sampled at 1, 2 and 3, so a layer boundary at 2.5 weighs the upper layer
      // twice and the lower once.
      const double z = z0 + (z1 - z0) * j / 4.0;
      sum += ToScale(t, TableValueAt(t, t.LayerValue, z));
      const double lower = TableValueAt(t, t.LayerLower, z);
      const double upper = TableValueAt(t, t.LayerUpper, z);
      if (lower == NoValue)
        ++noLower;
      else
        lo = std::min(lo, lower);
      if (upper != NoValue) hi = std::max(hi, upper);
    }
    double value = FromScale(t, sum / 3.0);
    // Two samples without a lower limit make the row unlimited, marked (0, 0), which also keeps it
    // out of LimitRange.
    if (noLower >= 2) lo = hi = 0.0;
    if (lo != 0.0 && hi != 0.0) {
      value = std::clamp(value, std::min(lo, hi), std::max(lo, hi));
      t.LimitRange.first = std::min(t.LimitRange.first, lo);
      t.LimitRange.second = std::max(t.LimitRange.second, hi);
    }
    t.RowValues[i] = value;
    t.RowLimits[i] = {lo, hi};
  }
}

}  // namespace qv
