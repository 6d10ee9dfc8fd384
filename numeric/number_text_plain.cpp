/*
 * Forwards each call with its arguments unchanged to the number_text functions, so a change to
 * limits, rounding or field skipping there shows here too.
 */
#include "numeric/number_text_plain.h"

#include "numeric/number_text.h"

namespace qv {

double StrToFloatInRange(std::string_view text, double lower, double upper, bool inclusive) {
  return StrToValue(text, lower, upper, inclusive);
}

std::string FloatToStrDigits(double value, int decimals, bool relative) {
  return FormatFixed(value, decimals, relative);
}

arofintM SplitToIntsPlain(std::string_view text, int skip) {
  return SplitToInts(text, skip);
}

}  // namespace qv
