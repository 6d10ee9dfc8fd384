#include <optional>

#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

// The queries of a model section without a window around it: one input box per value,
// through the program's message handler (tests answer them, batch runs keep the values).
namespace qv {
namespace {

// The number typed into an input box, or nothing after Cancel, an entry that is no
// number or one outside [lower, upper] (no bounds when they are equal).
std::optional<double> AskValue(const std::string& caption, const std::string& prompt, double value,
                               double upper, double lower) {
  const std::optional<std::string> answer =
      platform::InputBox(caption, prompt, FormatValue(value, 1, true));
  if (!answer) return std::nullopt;
  const double v = StrToValue(*answer);
  if (v == NoValue) return std::nullopt;
  if (upper != lower && (v < lower || v > upper)) return std::nullopt;
  return v;
}

}  // namespace

bool ModelSectionHost::AskMinMax(const std::string& caption, double upper, double lower,
                                 double& maximum, double& minimum) {
  const std::optional<double> min = AskValue(caption, "min", minimum, upper, lower);
  if (!min) return false;
  const std::optional<double> max = AskValue(caption, "max", maximum, upper, lower);
  if (!max || *min > *max || (*min == minimum && *max == maximum)) return false;
  minimum = *min;
  maximum = *max;
  return true;
}

bool ModelSectionHost::AskNumber(const std::string& caption, const std::string& label,
                                 const std::string& unit, double upper, double lower,
                                 double& value) {
  const std::optional<double> v = AskValue(caption, label + " " + unit, value, upper, lower);
  if (!v || *v == value) return false;
  value = *v;
  return true;
}

}  // namespace qv
