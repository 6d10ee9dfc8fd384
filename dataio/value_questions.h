#pragma once

#include <optional>
#include <string_view>

// Questions that want a number: the readers ask again until the answer is usable,
// and the user can always get out by cancelling.

namespace qv {

// Shows an input box until the answer is a number within the limits (the limits and
// the inclusive flag as for StrToValue). std::nullopt when the user cancels, or when
// the handler answers with an unusable default text (a batch run or a console has no
// one to type a better one).
std::optional<double> AskValueUntilValid(std::string_view caption, std::string_view prompt,
                                         std::string_view defaultText, double lower, double upper,
                                         bool inclusive);

}  // namespace qv
