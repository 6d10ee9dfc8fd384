/*
 * Maps axis values to pixels and back and chooses the ticks and label texts. Conversions take the
 * stored range through EffectiveRange, which repairs it for scaling, and through Transform, which
 * makes a logarithmic axis linear in decades. The layout supplies a range (ApplyDataRange) and a
 * span (SetPlotSpan) before the steps that need both: InflateRange, WidenToScale and ComputeTicks.
 * ComputeTicks also sets the decimals that LabelText uses, and LabelExtent measures the ticks it
 * left, so both depend on its last run.
 */
#include "platform/chart/chart_axis.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/axis_ticks.h"

namespace qv::platform {
namespace {

// Pixels far outside any device still pass through QPainter's integer paths safely.
constexpr double kPixelLimit = 1.0e6;

}  // namespace

ChartAxis::ChartAxis(AxisPosition position) : position_(position) {
  Grid.color = kSilver;
  Grid.style = PenStyle::Dot;
  Grid.visible = true;
  MinorTicks.length = 2;
  MinorTicks.pen.color = kGray;
  Title.font.size = 8;
  Labels.font.size = 8;
}

void ChartAxis::SetMinMax(double minimum, double maximum) {
  // The stored range always ascends when set here; a reversed axis is expressed by Inverted
  // instead.
  if (minimum > maximum) std::swap(minimum, maximum);
  minimum_ = minimum;
  maximum_ = maximum;
  automatic_ = false;
}

// Inverse of DisplayValue. With offset -500 and factor -1 the value 200 shows as 300, and 300 / -1
// + 500 gives 200 again. A factor of 0 cannot be inverted, so only the offset is taken back.
double ChartAxis::ValueFromDisplay(double shown) const {
  if (LabelFactor == 0.0) return shown - LabelOffset;
  return shown / LabelFactor - LabelOffset;
}

// Repairs copies; minimum_ and maximum_ stay as they were set. A linear 50 to 50 becomes 45 to 55,
// and 0 to 0 becomes -1 to 1, so that scaling does not divide by zero.
void ChartAxis::EffectiveRange(double& lo, double& hi) const {
  lo = minimum_;
  hi = maximum_;
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0.0, hi = 1.0;
  if (Logarithmic) {
    // The upper limit is settled first because the lower one may derive from it: -5 to 1000
    // becomes 1 to 1000.
    if (hi <= 0.0) lo = 1.0, hi = 10.0;
    if (lo <= 0.0) lo = hi / 1000.0;
    if (hi == lo) lo /= 10.0, hi *= 10.0;
    return;
  }
  if (hi == lo) {
    const double d = lo == 0.0 ? 1.0 : std::abs(lo) * 0.1;
    lo -= d;
    hi += d;
  }
}

double ChartAxis::Transform(double value) const {
  if (!Logarithmic) return value;
  // A value without a logarithm lands far below the range instead of yielding NaN or minus
  // infinity.
  return value > 0.0 ? std::log10(value) : -1.0e9;
}

double ChartAxis::Untransform(double t) const {
  return Logarithmic ? std::pow(10.0, t) : t;
}

double ChartAxis::ValueToPixel(double value) const {
  double lo, hi;
  EffectiveRange(lo, hi);
  const double tlo = Transform(lo);
  const double t = (Transform(value) - tlo) / (Transform(hi) - tlo);
  // Pixels grow downward, so an upright vertical axis counts from its end, the bottom. With 0 to
  // 10 on pixels 20 to 220, the value 2.5 lies at 220 - 50 = 170, or at 70 when inverted.
  // PixelToValue must choose the same way.
  const bool fromEnd = Horizontal() ? Inverted : !Inverted;
  double pixel = fromEnd ? pixelEnd_ - t * PixelLength() : pixelStart_ + t * PixelLength();
  // Comes before the clamp, which would let NaN through.
  if (!std::isfinite(pixel)) pixel = t > 0 ? kPixelLimit : -kPixelLimit;
  return std::clamp(pixel, -kPixelLimit, kPixelLimit);
}

double ChartAxis::PixelToValue(double pixel) const {
  double lo, hi;
  EffectiveRange(lo, hi);
  const double length = PixelLength();
  // An axis without length has no scale to divide by; the lower limit stands for every pixel.
  if (length == 0.0) return lo;
  const bool fromEnd = Horizontal() ? Inverted : !Inverted;
  const double t = fromEnd ? (pixelEnd_ - pixel) / length : (pixel - pixelStart_) / length;
  const double tlo = Transform(lo);
  return Untransform(tlo + t * (Transform(hi) - tlo));
}

void ChartAxis::ApplyDataRange(double minimum, double maximum, bool valid) {
  if (!automatic_ || !valid) return;
  minimum_ = std::min(minimum, maximum);
  maximum_ = std::max(minimum, maximum);
}

void ChartAxis::SetPlotSpan(double start, double end) {
  const double span = end - start;
  // Positions of 50 and 100 percent on a plot from 40 to 240 give the axis pixels 140 to 240.
  pixelStart_ = start + span * StartPosition / 100.0;
  pixelEnd_ = start + span * EndPosition / 100.0;
}

// Fits the old range into the length less both margins. For 0 to 80 on 100 pixels with 10 to
// spare, d = 80 * 10 / 80 = 10, giving -10 to 90 with 0 ten pixels in. Each call widens further,
// so a repeated layout needs a fresh data range first.
void ChartAxis::InflateRange(double pixels) {
  const double length = std::abs(PixelLength());
  // At least a pixel must remain between the margins, or the division below would blow up or turn
  // negative.
  if (!automatic_ || pixels <= 0.0 || length <= 2.0 * pixels + 1.0) return;
  double lo, hi;
  EffectiveRange(lo, hi);
  const double tlo = Transform(lo), thi = Transform(hi);
  const double d = (thi - tlo) * pixels / (length - 2.0 * pixels);
  minimum_ = Untransform(tlo - d);
  maximum_ = Untransform(thi + d);
}

double ChartAxis::UnitsPerPixel() const {
  const double length = std::abs(PixelLength());
  if (Logarithmic || length < 1.0) return 0.0;
  return std::abs(maximum_ - minimum_) / length;
}

// A range of 0 to 50 on 100 pixels brought to 1 unit per pixel becomes -25 to 75. The automatic
// flag stays as it is. Widening again before UndoWidening keeps the range saved the first time.
void ChartAxis::WidenToScale(double unitsPerPixel) {
  const double length = std::abs(PixelLength());
  if (Logarithmic || length < 1.0 || !(unitsPerPixel > UnitsPerPixel())) return;
  const double centre = (minimum_ + maximum_) / 2;
  const double half = unitsPerPixel * length / 2;
  if (!widened_) {
    unwidenedMin_ = minimum_;
    unwidenedMax_ = maximum_;
  }
  minimum_ = widenedMin_ = centre - half;
  maximum_ = widenedMax_ = centre + half;
  widened_ = true;
}

void ChartAxis::UndoWidening() {
  // Exact comparison works because both pairs were assigned the same numbers; a difference means
  // the range was set since, and that newer range stays.
  if (widened_ && minimum_ == widenedMin_ && maximum_ == widenedMax_) {
    minimum_ = unwidenedMin_;
    maximum_ = unwidenedMax_;
  }
  widened_ = false;
}

QString ChartAxis::LabelText(double value) const {
  const double shown = DisplayValue(value);
  if (LabelFormatter) return LabelFormatter(shown);
  int decimals = labelDecimals_;
  if (labelDecimals_ < 0) {
    // Decade and 1-2-5 labels of a logarithmic axis: as many decimals as the value needs.
    const double magnitude = std::abs(shown);
    decimals = magnitude >= 1.0 || magnitude == 0.0 ? 0 : DecimalsForIncrement(magnitude);
  }
  // Trailing zeros go: 0.5 and 1 read better than 0.50 and 1.00 beside 0.05.
  std::string text = FormatTickValue(shown, decimals);
  // Without a decimal point, 100 would lose its zeros and read 1; with an exponent, the zeros at
  // the end belong to the exponent.
  if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return QString::fromStdString(text);
}

// Compares neighbours only, centre to centre. With 40 percent separation, two labels 30 pixels
// wide need 30 * 1.4 = 42 pixels. Texts come from LabelText, so labelDecimals_ must already suit
// the ticks being tried.
bool ChartAxis::LabelsFit(const std::vector<double>& ticks) const {
  if (ticks.size() < 2) return true;
  const QFontMetricsF metrics(Labels.font.ToQFont());
  const double spare = 1.0 + std::max(Labels.separation, 0) / 100.0;
  const double minimumGap = 4.0;
  double previousPixel = 0.0, previousSize = 0.0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    // Stacked labels need more air than labels side by side to read as a scale.
    double size = 1.5 * metrics.height();
    if (Horizontal() && Labels.visible) size = metrics.horizontalAdvance(LabelText(ticks[i]));
    // Hidden labels still get a nominal size, which keeps the ticks from crowding.
    if (!Labels.visible) size = Horizontal() ? 40.0 : 20.0;
    const double pixel = ValueToPixel(ticks[i]);
    if (i > 0) {
      const double gap = std::abs(pixel - previousPixel);
      if (gap < (size + previousSize) / 2.0 * spare || gap < minimumGap) return false;
    }
    previousPixel = pixel;
    previousSize = size;
  }
  return true;
}

void ChartAxis::ComputeTicks() {
  ticks_.clear();
  minorTicks_.clear();
  double lo, hi;
  EffectiveRange(lo, hi);
  const double length = std::max(std::abs(PixelLength()), 1.0);
  // Decimals follow the step as shown, not as plotted: a step of 5 with factor 0.01 is labelled in
  // steps of 0.05.
  const double factor = std::abs(LabelFactor) > 0 ? std::abs(LabelFactor) : 1.0;

  auto linear = [&]() {
    const double fontHeight = QFontMetricsF(Labels.font.ToQFont()).height();
    // A start below anything that could fit; the loop grows it until the labels fit.
    double increment = NiceIncrementAtLeast((hi - lo) / std::max(length / fontHeight, 1.0));
    // Increment is a lower bound; the loop may still go beyond it when labels do not fit.
    if (Increment > 0.0) increment = std::max(Increment, increment);
    for (int guard = 0; guard < 200; ++guard) {
      labelDecimals_ = DecimalsForIncrement(increment * factor);
      auto ticks = LinearTicks(lo, hi, increment);
      // A single tick is accepted even without a fit test, since a larger step could not improve
      // it.
      if (LabelsFit(ticks) || ticks.size() <= 1) {
        ticks_ = std::move(ticks);
        break;
      }
      increment = NextNiceIncrement(increment);
    }
    increment_ = increment;
    minorTicks_ = LinearMinorTicks(lo, hi, increment_, MinorTickCount);
  };

  if (!Logarithmic) {
    linear();
    return;
  }
  const double decades = std::log10(hi / lo);
  // Tells LabelText to choose decimals label by label; linear() replaces it when it takes over.
  labelDecimals_ = -1;
  if (decades < 2.0) {
    auto ticks = LogTicks(lo, hi, 0);
    // From 3 to 8 only 5 is a 1-2-5 label, too few to read a scale from.
    if (ticks.size() < 3 && decades < 1.0) {
      linear();  // a range inside one decade reads best in plain steps
      return;
    }
    if (ticks.size() >= 2 && LabelsFit(ticks)) {
      ticks_ = std::move(ticks);
      increment_ = 0.0;
      for (double v : LogMinorTicks(lo, hi))
        if (std::find(ticks_.begin(), ticks_.end(), v) == ticks_.end()) minorTicks_.push_back(v);
      return;
    }
  }
  static constexpr int kLevels[] = {1, 2, 3, 5, 10, 20, 50, 100, 200};
  for (int level : kLevels) {
    auto ticks = LogTicks(lo, hi, level);
    // Stored before the test, so the coarsest level remains in place even if its labels do not
    // fit.
    ticks_ = ticks;
    increment_ = level;
    if (LabelsFit(ticks)) break;
  }
  // Ticks inside the decades need 20 pixels per decade: 300 pixels show them over 10 decades but
  // not over 30. When labels skip decades, the skipped powers of ten become the minor ticks.
  if (increment_ == 1.0 && length / std::max(decades, 1e-9) >= 20.0) {
    minorTicks_ = LogMinorTicks(lo, hi);
  } else if (increment_ > 1.0) {
    for (double v : LogTicks(lo, hi, 1))
      if (std::find(ticks_.begin(), ticks_.end(), v) == ticks_.end()) minorTicks_.push_back(v);
  }
}

double ChartAxis::LabelExtent() const {
  if (!Labels.visible) return 0.0;
  const QFontMetricsF metrics(Labels.font.ToQFont());
  if (Horizontal()) return metrics.height();
  double widest = 0.0;
  for (double v : ticks_) widest = std::max(widest, metrics.horizontalAdvance(LabelText(v)));
  return widest;
}

}  // namespace qv::platform
