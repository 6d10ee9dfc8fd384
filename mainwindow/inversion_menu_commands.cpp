/*
 * Carries out menu commands that ask for a number, and gathers observed values for the scale
 * coefficients and the histograms. AskValue reduces every unusable answer to NoValue, and the
 * commands decide from that and their own limits what to store. The two scale toggles share a
 * fallback: a coefficient that is not above 0 is computed from the observed values that SetValues
 * collects.
 */
#include "mainwindow/inversion_menu_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/pseudo_log_coefficient.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr int kFewestInternalIterations = 3;
constexpr int kMostInternalIterations = 10;
constexpr double kLargestStaticShift = 6.0;
constexpr double kLargestPushingFactor = 1000.0;

// The number in an input box's answer (Cancel answers the offered text); NoValue when
// it is no number.
double AskValue(std::string_view caption, std::string_view prompt, const std::string& offered) {
  const std::optional<std::string> answer = platform::InputBox(caption, prompt, offered);
  const double v = StrToValue(answer ? *answer : offered);
  // Infinities and NaN become NoValue as well, so the callers have a single marker to test.
  return std::isfinite(v) ? v : NoValue;
}

// `twins` selects the Alt arrays, and the two callers pass opposite tests of paramMode: in mode 1
// chargeabilities come from appObs and resistances from resObsAlt, otherwise from appObsAlt and
// resObs. The count is limited to the shorter of receiver list and value array.
arofdoubleM SetValues(const Asource& data, bool twins, bool resistances) {
  arofdoubleM values;
  for (const source& s : data) {
    const arofdoubleM& slots =
        resistances ? (twins ? s.resObsAlt : s.resObs) : (twins ? s.appObsAlt : s.appObs);
    const int n = std::min(ReceiverCount(s), slots.Length());
    for (int j = 0; j < n; ++j) {
      if (values.Length() >= kMaxCoefficientValues) return values;
      if (slots[j] != NoValue) values.Append(slots[j]);
    }
  }
  return values;
}

}  // namespace

void AskInternalIterations(MainState& st) {
  std::int32_t& count = st.inversion.InternalIterations;
  const double v = AskValue("Number of internal iGN iter", "3..10", std::to_string(count));
  if (v == NoValue) return;
  // Rounding comes before the range test: 2.6 becomes 3 and is taken, 2.5 becomes 2 and is
  // refused, and 10.5 becomes 10 and is taken.
  const double rounded = std::nearbyint(v);  // half to even
  if (rounded >= kFewestInternalIterations && rounded <= kMostInternalIterations)
    count = static_cast<std::int32_t>(rounded);
}

void SetStaticShiftMode(MainState& st, int mode) {
  InversionMenus& m = st.inversionMenus;
  m.StaticShiftMode = mode;
  // Mode 0 needs no limit, so the stored factor stays and is offered again when mode 1 or 2 is
  // chosen.
  if (mode == 0) return;
  const double v = AskValue("Max ln static shift ", "Max ln static shift ",
                            FormatValue(m.StaticShiftFactor, 0, true));
  if (v != NoValue && v <= kLargestStaticShift) m.StaticShiftFactor = v;
}

void ToggleAutomaticIPScale(MainState& st) {
  InversionMenus& m = st.inversionMenus;
  m.Automaticethascale1 = !m.Automaticethascale1;
  if (m.Automaticethascale1) {
    // The -1 fails the test for a positive coefficient below, so automatic mode also gets ten
    // times the coefficient of the present data at once.
    m.IPPseudoLogCoefficient = -1.0;
  } else {
    m.IPPseudoLogCoefficient = AskValue("Set pseudo log coefficient for IP", "Coefficient",
                                        FormatValue(m.IPPseudoLogCoefficient, 0, true));
  }
  if (!(m.IPPseudoLogCoefficient > 0.0))
    m.IPPseudoLogCoefficient =
        10.0 * PseudoLogCoefficient(IPScaleValues(st.data.Sources, st.view.ParamMode));
}

void ToggleAutomaticSresScale(MainState& st) {
  InversionMenus& m = st.inversionMenus;
  m.Automaticsresscale1 = !m.Automaticsresscale1;
  // Unlike the IP toggle, switching to automatic leaves a positive coefficient as it is; one not
  // above 0 is computed anew in either direction.
  if (!m.Automaticsresscale1)
    m.SresPseudoLogCoefficient =
        AskValue("Set pseudolog coefficient for signed resistance", "Coefficient",
                 FormatValue(m.SresPseudoLogCoefficient, 0, true));
  if (!(m.SresPseudoLogCoefficient > 0.0))
    m.SresPseudoLogCoefficient =
        PseudoLogCoefficient(ResistanceScaleValues(st.data.Sources, st.view.ParamMode));
}

std::string IPScaleCaption(const InversionMenus& m) {
  if (m.Automaticethascale1) return "Automatic IP pseudolog scale";
  const double c = m.IPPseudoLogCoefficient;
  // NoValue stands for the linear scale and must not be shown as a manual coefficient, so c > 0
  // alone is not enough.
  if (c > 0.0 && c != NoValue) return "Manual IP pseudolog  scale - " + FormatValue(c, 0, true);
  return "Linear IP scale";
}

arofdoubleM IPScaleValues(const Asource& data, int paramMode) {
  return SetValues(data, paramMode != 1, false);
}

arofdoubleM ResistanceScaleValues(const Asource& data, int paramMode) {
  return SetValues(data, paramMode == 1, true);
}

// `factor` is written only on success, so a refused text leaves the caller's value; 1000 is still
// accepted, 0 is not.
bool TakePushingFactor(std::string_view text, double& factor) {
  const double v = StrToValue(text);
  if (!std::isfinite(v) || v == NoValue || !(v > 0.0) || v > kLargestPushingFactor) return false;
  factor = v;
  return true;
}

// Columns may differ in length: the longest sets the row count and shorter ones are skipped where
// they end, so columns {1, 2} and {3} give 1, 3, 2. Unset values are left out of the data, but
// model cells are taken unfiltered.
HistogramValues CollectHistogramValues(const ararofdoubleM& grid, const Asource& data) {
  HistogramValues out;
  int rows = 0;
  for (const arofdoubleM& column : grid) rows = std::max(rows, column.Length());
  for (int r = 0; r < rows; ++r)
    for (const arofdoubleM& column : grid)
      if (r < column.Length()) out.model.Append(column[r]);
  for (const source& s : data)
    for (int j = 0; j < std::min(ReceiverCount(s), s.appObs.Length()); ++j)
      if (s.appObs[j] != NoValue) out.data.Append(s.appObs[j]);
  return out;
}

}  // namespace qv
