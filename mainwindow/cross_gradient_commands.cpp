/*
 * Applies menu clicks and typed texts to the settings of the cross-gradient term, all of which the
 * caller owns and passes by reference. ClickSecondMethod keeps the ticks and the partner range in
 * step, and TakePartnerRange can then replace that range by typed limits. The text functions
 * convert with StrToValue, where NoValue marks text that is no number.
 */
#include "mainwindow/cross_gradient_commands.h"

#include <cmath>
#include <string>

#include "numeric/number_text.h"

namespace qv {
namespace {

constexpr double kLargestRangeLimit = 10000000.0;
constexpr int kMostOffLayers = 10;

}  // namespace

void ClickSecondMethod(SecondMethod item, const SecondMethodData& data, SecondMethodTicks& t,
                       complex& range) {
  // Returns whether the data exist, not whether the item is now ticked, so a click that unticks an
  // item still clears the others. Without data the other ticks and the range stay as they were.
  auto choose = [&](bool available, bool& tick, complex ticked) {
    if (!available) {
      tick = false;
      return false;
    }
    tick = !tick;
    if (tick) range = ticked;
    return true;
  };
  switch (item) {
    case SecondMethod::Seismic:
      if (choose(data.firstArrivals, t.Seismic2, complex{0.005, 7.0}))
        t.Gravitydata1 = t.Magneticdata1 = t.IPdata1 = t.BGimage1 = false;
      break;
    case SecondMethod::Gravity:
      if (choose(data.gravity, t.Gravitydata1, complex{-6.0, 6.0}))
        t.Magneticdata1 = t.Seismic2 = t.IPdata1 = t.BGimage1 = false;
      break;
    case SecondMethod::Magnetic:
      if (choose(data.magnetics, t.Magneticdata1, complex{-10000.0, 10000.0}))
        t.Gravitydata1 = t.Seismic2 = t.IPdata1 = t.BGimage1 = false;
      break;
    case SecondMethod::IP:
      if (choose(data.ipData && data.resistivityMode, t.IPdata1, complex{0.0, data.maxres1}))
        t.Gravitydata1 = t.Magneticdata1 = t.Seismic2 = false;
      break;
    case SecondMethod::BackgroundImage:
      t.BGimage1 = !t.BGimage1;
      // The range is left alone here, unlike in the cases above.
      t.IPdata1 = t.Gravitydata1 = t.Magneticdata1 = t.Seismic2 = false;
      break;
    case SecondMethod::BackgroundVelocityOff:
      t.BackgroundVoff1 = !t.BackgroundVoff1;
      range = complex{NoValue, NoValue};
      break;
  }
}

double PushingFactorFromText(std::string_view text) {
  const double v = StrToValue(text);
  return v == NoValue ? 1.0 : v;
}

void TakeOffLayers(std::string_view upper, std::string_view lower, std::int32_t& topRows,
                   std::int32_t& bottomRows) {
  auto take = [](std::string_view text, std::int32_t& rows) {
    const double v = StrToValue(text);
    // Written as a negated comparison so that NaN is refused too. The limit applies before
    // rounding: 2.5 gives 3, but 10.4 is refused. Each field is judged alone.
    if (v == NoValue || !(v <= kMostOffLayers)) return;
    rows = static_cast<std::int32_t>(std::lround(v));
  };
  take(upper, topRows);
  take(lower, bottomRows);
}

bool TakeDownOffLayers(std::string_view text, std::int32_t& bottomRows) {
  const double v = StrToValue(text);
  // The size test must precede the cast, which is undefined for a value outside the integer's
  // range.
  if (v == NoValue || v != std::floor(v) || std::fabs(v) > 2147483647.0) return false;
  bottomRows = static_cast<std::int32_t>(v);
  return true;
}

void TakePartnerRange(std::string_view minimum, std::string_view maximum, complex& range) {
  auto limit = [](std::string_view text) {
    if (text.find_first_not_of(' ') == std::string_view::npos) return NoValue;
    const double v = StrToValue(text);
    return v == NoValue || std::fabs(v) > kLargestRangeLimit ? NoValue : v;
  };
  const double lo = limit(minimum), hi = limit(maximum);
  // NoValue is itself a double, so it has to be excluded before the limits are compared. One open
  // side still replaces the range.
  if (lo != NoValue && hi != NoValue && lo > hi) return;
  range = complex{lo, hi};
}

}  // namespace qv
