/*
 * Asks for a number in a loop, leaving it with a usable value or with none.
 */
#include "dataio/value_questions.h"

#include <cmath>
#include <string>

#include "numeric/arrays.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

std::optional<double> AskValueUntilValid(std::string_view caption, std::string_view prompt,
                                         std::string_view defaultText, double lower, double upper,
                                         bool inclusive) {
  for (;;) {
    const std::optional<std::string> answer = platform::InputBox(caption, prompt, defaultText);
    if (!answer) return std::nullopt;
    const double v = StrToValue(*answer, lower, upper, inclusive);
    if (v != NoValue && std::isfinite(v)) return v;
    // Comes after the validity test, so a good default is accepted; a bad one repeated by an
    // unattended handler would otherwise loop for good.
    if (*answer == defaultText) return std::nullopt;
  }
}

}  // namespace qv
