/*
 * Converts between the filter settings and the texts of their edits, and rates the filter that the
 * edits describe. The settings hold frequencies and the edits hold base-10 logarithms, so reading
 * goes through PowerOfTen and display through TimeFilterLogText. NoValue marks an unusable number
 * on the way in. TimeFilterEditsDebyeError changes no settings, so edits can be rated before
 * ApplyTimeFilterEdits stores them.
 */
#include "tdip/td_time_filter_settings.h"

#include <cmath>

#include "numeric/filter_design.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// 10 to the power of the number in text; NoValue when it is none or gives no finite
// positive frequency.
double PowerOfTen(const std::string& text) {
  const double v = StrToValue(text);
  if (v == NoValue) return NoValue;
  const double f = std::pow(10.0, v);
  // The power can leave the range of a double: 400 gives infinity and -400 gives 0, and both are
  // refused.
  return std::isfinite(f) && f > 0.0 ? f : NoValue;
}

}  // namespace

std::string TimeFilterLogText(double frequency) {
  return frequency > 0.0 ? FormatValue(std::log10(frequency), 2, true) : "*";
}

double TimeFilterEditsDebyeError(const TimeFilterEdits& edits, const arofdoubleM& times) {
  const double low = PowerOfTen(edits.StartLog), high = PowerOfTen(edits.EndLog);
  const double pulse = StrToValue(edits.Pulse);
  if (low == NoValue || high == NoValue || pulse == NoValue || !std::isfinite(pulse) ||
      pulse < 0.0 || edits.Count < 2 || edits.Count > MaxFilterDesignColumns || times.IsEmpty())
    return NoValue;
  // The negated comparison also catches NaN, which a test for t <= 0.0 would let through.
  for (double t : times)
    if (!(t > 0.0) || t == NoValue) return NoValue;
  return TimeFilterDebyeError(DesignTDTimeFilter(times, pulse, low, high, edits.Count), times,
                              pulse);
}

std::string DebyeErrorText(double error) {
  if (error == NoValue || !std::isfinite(error)) return "*";
  // Errors below 0.1 % get a second decimal: 0.0004 prints as 0.04, where one decimal would show
  // 0.0.
  return FormatFixed(100.0 * error, error < 0.001 ? 2 : 1, false) + " % of m";
}

TimeFilterEdits TimeFilterEditsOf(const ResForwardInversTD& td) {
  TimeFilterEdits e;
  // The text is rounded, so 0.002 shows as -2.70 and reads back as about 0.001995.
  e.StartLog = TimeFilterLogText(td.FilterFreqLow);
  e.EndLog = TimeFilterLogText(td.FilterFreqHigh);
  e.Count = td.FilterFreqCount;
  e.Pulse = FormatValue(td.PulseTime, 1, false);
  return e;
}

bool ApplyTimeFilterEdits(const TimeFilterEdits& edits, ResForwardInversTD& td,
                          std::string* message) {
  std::string problems;
  auto refuse = [&problems](const std::string& text) {
    problems += (problems.empty() ? "" : "\n") + text;
  };
  // Each field is checked and stored on its own, so a later refusal does not undo settings already
  // stored.
  const double low = PowerOfTen(edits.StartLog);
  if (low == NoValue)
    refuse("The start log frequency \"" + edits.StartLog + "\" is not usable; it stays " +
           TimeFilterLogText(td.FilterFreqLow) + ".");
  else
    td.FilterFreqLow = low;
  const double high = PowerOfTen(edits.EndLog);
  if (high == NoValue)
    refuse("The end log frequency \"" + edits.EndLog + "\" is not usable; it stays " +
           TimeFilterLogText(td.FilterFreqHigh) + ".");
  else
    td.FilterFreqHigh = high;
  if (edits.Count < 2 || edits.Count > MaxFilterDesignColumns)
    refuse("The number of frequencies must lie between 2 and " +
           std::to_string(MaxFilterDesignColumns) + "; it stays " +
           std::to_string(td.FilterFreqCount) + ".");
  else
    td.FilterFreqCount = edits.Count;
  const double pulse = StrToValue(edits.Pulse);
  if (pulse == NoValue || !std::isfinite(pulse) || pulse < 0.0)
    refuse("The pulse time \"" + edits.Pulse + "\" is not usable; it stays " +
           FormatValue(td.PulseTime, 1, false) + ".");
  else
    td.PulseTime = pulse;
  // A null message is allowed; otherwise its old text is replaced, with an empty one on success.
  if (message) *message = problems;
  return problems.empty();
}

}  // namespace qv
