/*
 * Edits the layer table of a start model and turns it into staircase curves for drawing. Tops and
 * thicknesses describe the same layering, so an edit of one is followed by recomputing the other,
 * and the thicknesses are one fewer than the tops because the last layer has none. Values and
 * limits run parallel to the tops. Typed cells and dragged curves or boundaries are checked
 * against neighbouring layers and limits first, and a refused edit returns false with the table
 * unchanged.
 */
#include "modeltools/start_model_layers.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

namespace {

int LayerCount(const StartModelTable& t) {
  return static_cast<int>(t.LayerValue.size());
}

// Added rows repeat the last top and value and get no limits, while existing rows keep theirs; a
// smaller n cuts rows off at the bottom.
void Resize(StartModelTable& t, int n) {
  t.LayerTops.resize(n, t.LayerTops.empty() ? 0.0 : t.LayerTops.back());
  t.LayerValue.resize(n, t.LayerValue.empty() ? 0.0 : t.LayerValue.back());
  t.LayerLower.resize(n, NoValue);
  t.LayerUpper.resize(n, NoValue);
  t.LayerThickness.resize(std::max(n - 1, 0), 0.0);
}

double& Limit(StartModelTable& t, StairCurve curve, int layer) {
  return curve == StairCurve::Lower ? t.LayerLower[layer] : t.LayerUpper[layer];
}

}  // namespace

// Sums downward from a first top that is set to 0: thicknesses 4 and 6 give tops 0, 4 and 10.
void DepthsFromThicknesses(StartModelTable& t) {
  if (t.LayerTops.empty()) return;
  t.LayerTops[0] = 0.0;
  for (std::size_t i = 0; i + 1 < t.LayerTops.size() && i < t.LayerThickness.size(); ++i)
    t.LayerTops[i + 1] = t.LayerTops[i] + t.LayerThickness[i];
}

void ThicknessesFromDepths(StartModelTable& t) {
  t.LayerThickness.assign(t.LayerTops.empty() ? 0 : t.LayerTops.size() - 1, 0.0);
  for (std::size_t i = 0; i < t.LayerThickness.size(); ++i)
    t.LayerThickness[i] = t.LayerTops[i + 1] - t.LayerTops[i];
}

// Each row needs a depth below it, so n model depths give at most n - 1 layers. The chosen pair of
// limit profiles must hold at least that many entries. With no rows the table stays as it was.
void SetFromModelProfile(StartModelTable& t, bool spread) {
  const std::size_t rows =
      std::min(t.ProfileMean.size(), t.ModelDepths.empty() ? 0 : t.ModelDepths.size() - 1);
  if (rows == 0) return;
  t.LayerTops.assign(t.ModelDepths.begin(), t.ModelDepths.begin() + static_cast<long>(rows));
  t.LayerValue.assign(t.ProfileMean.begin(), t.ProfileMean.begin() + static_cast<long>(rows));
  const auto& lo = spread ? t.ProfileLow : t.ProfileMin;
  const auto& hi = spread ? t.ProfileHigh : t.ProfileMax;
  t.LayerLower.assign(lo.begin(), lo.begin() + static_cast<long>(rows));
  t.LayerUpper.assign(hi.begin(), hi.begin() + static_cast<long>(rows));
  ThicknessesFromDepths(t);
  t.TableLayerCount = static_cast<int>(rows);
}

// On a log scale p is a percentage used as a factor, otherwise a plain distance: value 100 with p
// = 25 gives 80 to 125 on the log scale and 75 to 125 on the linear one, both cut to the table's
// limits.
std::pair<double, double> LimitsAround(const StartModelTable& t, double value, double p) {
  if (t.LogScale)
    return {std::max(t.MinLimit, value / (1.0 + p / 100.0)),
            std::min(t.MaxLimit, value * (1.0 + p / 100.0))};
  return {std::max(t.MinLimit, value - p), std::min(t.MaxLimit, value + p)};
}

// The count mainly gives the direction: a larger or smaller one adds or removes a single layer at
// the selected row, whatever the difference, and TableLayerCount then takes the real number. An
// equal count only brings the arrays to that length.
bool ChangeLayerCount(StartModelTable& t, int count, int selected, double limitField) {
  const int n = LayerCount(t);
  if (count <= 1 || n == 0) return false;
  const int r = std::clamp(selected, 0, n - 1);
  if (count == t.TableLayerCount) {
    Resize(t, count);
    t.TableLayerCount = LayerCount(t);
    return true;
  }
  if (count > t.TableLayerCount) {
    // One layer behind r, a copy of it.
    t.LayerValue.insert(t.LayerValue.begin() + r + 1, t.LayerValue[r]);
    t.LayerLower.insert(t.LayerLower.begin() + r + 1, t.LayerLower[r]);
    t.LayerUpper.insert(t.LayerUpper.begin() + r + 1, t.LayerUpper[r]);
    if (t.LimitsOn && limitField != NoValue && std::isfinite(limitField)) {
      const auto [lo, hi] = LimitsAround(t, t.LayerValue[r + 1], limitField);
      t.LayerLower[r + 1] = lo;
      t.LayerUpper[r + 1] = hi;
    }
    const double bottom = t.ModelDepths.empty() ? 0.0 : t.ModelDepths.back();
    if (n + 1 == 2) {
      const double first = t.ModelDepths.empty() ? 0.0 : t.ModelDepths.front();
      t.LayerTops = {0.0, (first + bottom) / 2.0};
    } else if (r + 1 < n) {
      // Between the tops of layers r and r + 2 (the old r + 1).
      t.LayerTops.insert(t.LayerTops.begin() + r + 1, (t.LayerTops[r] + t.LayerTops[r + 1]) / 2.0);
    } else {
      // Behind the last layer the new top lies halfway to the model bottom, or, if the bottom is
      // not deeper, one widest thickness further down. Tops 0, 4, 10 give 15 with bottom 20, and
      // 16 with bottom 10.
      double widest = 0.0;
      ThicknessesFromDepths(t);
      for (const double h : t.LayerThickness) widest = std::max(widest, h);
      const double deepest = t.LayerTops.back();
      t.LayerTops.push_back(bottom > deepest ? (t.LayerTops[r] + bottom) / 2.0 : deepest + widest);
    }
  } else {
    // Layer r goes; the layer below takes over its top.
    t.LayerValue.erase(t.LayerValue.begin() + r);
    t.LayerLower.erase(t.LayerLower.begin() + r);
    t.LayerUpper.erase(t.LayerUpper.begin() + r);
    // Erasing the next top instead of its own lets the lower layer move up: removing layer 1 from
    // tops 0, 4, 10 leaves 0, 4. It also keeps the first top in place when layer 0 goes.
    t.LayerTops.erase(t.LayerTops.begin() + (r + 1 < n ? r + 1 : r));
  }
  ThicknessesFromDepths(t);
  t.TableLayerCount = LayerCount(t);
  return true;
}

// Rows count from 1. The first top is fixed and the last layer has no thickness, so those two
// cells are closed.
bool CanEditLayerCell(const StartModelTable& t, int row, LayerColumn column) {
  const int n = LayerCount(t);
  if (row < 1 || row > n || column == LayerColumn::Number) return false;
  if (column == LayerColumn::Top && row == 1) return false;
  if (column == LayerColumn::Thickness && row == n) return false;
  return true;
}

bool ValidateLayerCell(StartModelTable& t, int row, LayerColumn column, std::string_view text) {
  if (!CanEditLayerCell(t, row, column)) return false;
  const int n = LayerCount(t);
  const int k = row - 1;
  const double typed = StrToValue(text);
  if (typed != NoValue && !std::isfinite(typed)) return false;
  switch (column) {
    case LayerColumn::Top: {
      // Row 1 was refused above, so k - 1 exists. The 0.01 margin on both sides keeps the tops in
      // ascending order.
      if (typed == NoValue || !(typed > t.LayerTops[k - 1] + 0.01)) return false;
      if (row < n && !(typed < t.LayerTops[k + 1] - 0.01)) return false;
      t.LayerTops[k] = typed;
      ThicknessesFromDepths(t);
      return true;
    }
    case LayerColumn::Thickness: {
      const double h = StrToValue(text, 0.01, 10000.0, true);
      if (h == NoValue) return false;
      t.LayerThickness[k] = h;
      // A new thickness shifts every deeper top: with tops 0, 4, 10, setting the first thickness
      // to 5 gives 0, 5, 11.
      DepthsFromThicknesses(t);
      return true;
    }
    case LayerColumn::Value: {
      const double v = StrToValue(text, t.MinLimit, t.MaxLimit, true);
      if (v == NoValue) return false;
      t.LayerValue[k] = v;
      // A limit the new value has passed is pulled along to it, so lower ≤ value ≤ upper still
      // holds.
      if (t.LayerLower[k] != NoValue && t.LayerLower[k] > v) t.LayerLower[k] = v;
      if (t.LayerUpper[k] != NoValue && t.LayerUpper[k] < v) t.LayerUpper[k] = v;
      return true;
    }
    case LayerColumn::Lower:
    case LayerColumn::Upper: {
      if (typed == NoValue) {
        // Text that is no number removes both limits of the layer.
        t.LayerLower[k] = t.LayerUpper[k] = NoValue;
        return true;
      }
      const bool lower = column == LayerColumn::Lower;
      const double v =
          lower ? StrToValue(text, t.MinLimit, std::min(t.LayerValue[k], t.MaxLimit), true)
                : StrToValue(text, std::max(t.LayerValue[k], t.MinLimit), t.MaxLimit, true);
      if (v == NoValue) return false;
      (lower ? t.LayerLower[k] : t.LayerUpper[k]) = v;
      return true;
    }
    case LayerColumn::Number:
      break;
  }
  return false;
}

// Each layer gives two points, at its top and at the next top, with the same value. The last one
// reaches the model bottom, or 0.1 below its own top if that is deeper.
std::vector<StairPoint> StaircaseCurve(const StartModelTable& t, StairCurve curve) {
  std::vector<StairPoint> points;
  const int n = std::min<int>(LayerCount(t), static_cast<int>(t.LayerTops.size()));
  const double bottom = t.ModelDepths.empty() ? 0.0 : t.ModelDepths.back();
  for (int k = 0; k < n; ++k) {
    const double top = t.LayerTops[k];
    const double next = k + 1 < n ? t.LayerTops[k + 1] : std::max(top + 0.1, bottom);
    double value = t.LayerValue[k];
    bool visible = true;
    if (curve != StairCurve::Value) {
      const bool both = t.LayerLower[k] != NoValue && t.LayerUpper[k] != NoValue;
      if (both)
        value = curve == StairCurve::Lower ? t.LayerLower[k] : t.LayerUpper[k];
      else
        visible = false;
    }
    // A limit curve is hidden where a layer lacks either limit, and the flag is cleared from the
    // end point of the layer above: if only the second of three layers lacks them, the six flags
    // are on, off, off, off, on, on.
    if (!visible && !points.empty()) points.back().visible = false;
    points.push_back({value, top, visible});
    points.push_back({value, next, visible});
  }
  return points;
}

// The value moves between its own limits, or the table's where one is not set; a limit moves
// between the table's limit and the value.
std::pair<double, double> ValueDragBounds(const StartModelTable& t, StairCurve curve, int layer) {
  const double lo = t.LayerLower[layer], hi = t.LayerUpper[layer];
  switch (curve) {
    case StairCurve::Value:
      return {lo != NoValue ? lo : t.MinLimit, hi != NoValue ? hi : t.MaxLimit};
    case StairCurve::Lower:
      return {t.MinLimit, t.LayerValue[layer]};
    case StairCurve::Upper:
      return {t.LayerValue[layer], t.MaxLimit};
  }
  return {t.MinLimit, t.MaxLimit};
}

bool DragValue(StartModelTable& t, StairCurve curve, int layer, double value) {
  if (layer < 0 || layer >= LayerCount(t) || !std::isfinite(value)) return false;
  const auto [lo, hi] = ValueDragBounds(t, curve, layer);
  // Both ends are excluded, so a dragged curve cannot land exactly on its bound.
  if (!(value > lo && value < hi)) return false;
  if (curve == StairCurve::Value)
    t.LayerValue[layer] = value;
  else
    Limit(t, curve, layer) = value;
  return true;
}

// Boundary i is the top of layer i, so 0 cannot be dragged. Moving one changes the thicknesses on
// either side and leaves the other tops alone; the lowest boundary is held by the axis maximum.
bool DragBoundary(StartModelTable& t, int boundary, double depth, double depthAxisMaximum) {
  const int n = LayerCount(t);
  if (boundary < 1 || boundary >= n || !std::isfinite(depth)) return false;
  const double above = t.LayerTops[boundary - 1];
  const double below = boundary + 1 < n ? t.LayerTops[boundary + 1] : depthAxisMaximum;
  if (!(depth > above && depth < below)) return false;
  t.LayerTops[boundary] = depth;
  ThicknessesFromDepths(t);
  return true;
}

}  // namespace qv
