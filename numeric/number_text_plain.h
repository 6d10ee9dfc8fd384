#pragma once

// The number text operations of the small second numeric module, under its own
// names. They behave exactly as their counterparts in number_text.h.

#include <string>
#include <string_view>

#include "numeric/arrays.h"

namespace qv {

// StrToValue: the number in the text, or NoValue when it is none or fails a limit.
double StrToFloatInRange(std::string_view text, double lower, double upper, bool inclusive);
// FormatFixed: fixed notation for every value (no "*" for NoValue, no integer form).
std::string FloatToStrDigits(double value, int decimals, bool relative);
// SplitToInts: the integers among the blank- or tab-separated fields after `skip`.
arofintM SplitToIntsPlain(std::string_view text, int skip);

}  // namespace qv
