#include "numeric/number_text.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <vector>

#include "numeric/array_helpers.h"

namespace qv {

namespace {

std::atomic<char> decimalSeparator{'.'};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exponents beyond this cannot change the outcome (a double ends near 1e±324) and
// are clamped, so that a long run of exponent digits cannot overflow the counter.
constexpr int kExponentClamp = 100000;

// Reads the whole text by the number syntax, a point being the only separator.
// False when the text is no number or too large for a double.
bool ReadNumber(std::string_view text, double& value) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  if (i == n) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return false;  // a lone sign

  const std::size_t mantissaStart = i;
  // Decimal position of the first non-zero mantissa digit relative to the point
  // (0 for the units digit): tells an overflow from an underflow below.
  int leadingPosition = 0;
  bool nonZeroSeen = false;
  int mantissaDigits = 0;
  int integerDigits = 0;
  while (i < n && IsDigit(text[i])) {
    if (!nonZeroSeen && text[i] != '0') {
      nonZeroSeen = true;
      leadingPosition = -integerDigits;  // corrected by the integer digit count below
    }
    ++integerDigits;
    ++i;
  }
  if (nonZeroSeen) leadingPosition += integerDigits - 1;
  mantissaDigits += integerDigits;
  if (i < n && text[i] == '.') {
    ++i;
    int fractionDigits = 0;
    while (i < n && IsDigit(text[i])) {
      ++fractionDigits;
      if (!nonZeroSeen && text[i] != '0') {
        nonZeroSeen = true;
        leadingPosition = -fractionDigits;
      }
      ++i;
    }
    mantissaDigits += fractionDigits;
  }
  int exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    int exponentDigits = 0;
    while (i < n && IsDigit(text[i])) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentClamp);
      ++exponentDigits;
      ++i;
    }
    if (exponentDigits == 0) return false;
    if (exponentNegative) exponent = -exponent;
  }
  if (i != n) return false;  // something follows the number (a trailing blank, too)

  if (mantissaDigits == 0 || !nonZeroSeen) {
    value = 0.0;
    return true;
  }
  // The syntax is checked; from_chars does the correctly rounded conversion. It is
  // given the text without its sign because it does not accept a '+'.
  double magnitude = 0.0;
  const char* first = text.data() + mantissaStart;
  const char* last = text.data() + n;
  const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Either beyond the largest double or below the smallest one.
    if (leadingPosition + exponent > 0) return false;
    magnitude = 0.0;
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// ReadNumber with the first comma taken as the point.
bool ReadNumberWithComma(std::string_view text, double& value) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return ReadNumber(text, value);
  std::string copy(text);
  copy[comma] = '.';
  return ReadNumber(copy, value);
}

double RoundHalfEven(double v) {
  const double below = std::floor(v);
  const double fraction = v - below;
  if (fraction > 0.5) return below + 1.0;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// Rounds half to even; false when the value is not a number or outside int32.
bool RoundToInt32(double v, std::int32_t& out) {
  if (!std::isfinite(v)) return false;
  const double r = RoundHalfEven(v);
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Enough decimals to write any double exactly; larger requests are capped here.
constexpr int kMaxDecimals = 1100;

// Fixed notation with exactly `decimals` decimals. A value that rounds to zero is
// written without a minus sign.
std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // The largest double has 309 integer digits; add sign and point.
  std::string text(static_cast<std::size_t>(decimals) + 320, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::fixed, decimals);
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
    text.erase(0, 1);
  return text;
}

// The value rounded to `significant` digits: its digits (no point, no sign) and the
// decimal exponent of the first one.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double value, int significant) {
  Decimal d;
  const int precision = std::clamp(significant, 1, kMaxDecimals) - 1;
  std::string text(static_cast<std::size_t>(precision) + 32, '\0');
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                    std::chars_format::scientific, precision);
  text.resize(static_cast<std::size_t>(result.ptr - text.data()));
  std::size_t i = 0;
  if (text[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; i < text.size() && text[i] != 'e'; ++i)
    if (IsDigit(text[i])) d.digits += text[i];
  ++i;  // 'e'
  const bool exponentNegative = text[i] == '-';
  ++i;  // the exponent's sign, always written
  for (; i < text.size(); ++i) d.exponent = d.exponent * 10 + (text[i] - '0');
  if (exponentNegative) d.exponent = -d.exponent;
  return d;
}

// "E", the exponent's sign and at least minDigits exponent digits.
std::string ExponentText(int exponent, int minDigits) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits)
    digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
  return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

void DropTrailingZeros(std::string& digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Calls field(begin, length) for each field of the line after the first `skip`.
template <class IsSeparator, class Field>
void ForEachField(std::string_view text, int skip, IsSeparator isSeparator, Field field) {
  int index = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && isSeparator(text[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !isSeparator(text[i])) ++i;
    if (index++ >= skip) field(text.substr(start, i - start));
  }
}

bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

arofstrM SplitFields(std::string_view text, int skip, bool (*isSeparator)(char)) {
  std::vector<std::string> fields;
  ForEachField(text, skip, isSeparator,
               [&](std::string_view field) { fields.emplace_back(field); });
  return arofstrM::FromVector(fields);
}

template <class Array, class Element>
std::string Join(const Array& values, std::string_view lead, Element element) {
  std::string text(lead);
  for (int i = 0; i < values.Length(); ++i) {
    if (i > 0) text += ' ';
    text += element(values[i]);
  }
  return text;
}

}  // namespace

char ProgramDecimalSeparator() {
  return decimalSeparator.load(std::memory_order_relaxed);
}

void SetProgramDecimalSeparator(char separator) {
  decimalSeparator.store(separator, std::memory_order_relaxed);
}

double StrToValue(std::string_view text, double lower, double upper, bool inclusive) {
  double value = 0.0;
  if (!ReadNumberWithComma(text, value)) return NoValue;
  if (lower == upper) return value;
  if (lower != 0.0 && !(inclusive ? value >= lower : value > lower)) return NoValue;
  if (upper != 0.0 && !(inclusive ? value <= upper : value < upper)) return NoValue;
  return value;
}

std::string FormatFixed(double value, int decimals, bool relative) {
  int places = std::clamp(decimals, 0, kMaxDecimals);
  if (relative && std::isfinite(value)) {
    const double magnitude = std::fabs(value);
    // Zero has no first significant digit; it is given the one place of the values
    // of order one, as the logarithm would otherwise ask for unlimited places.
    if (magnitude >= 1.0 || magnitude == 0.0)
      places += 1;
    else
      places += static_cast<int>(std::ceil(-std::log10(magnitude)));
  }
  return FixedText(value, places);
}

std::string FormatValue(double value, int decimals, bool relative) {
  if (value == NoValue) return "*";
  // |value| < 2^63 keeps the conversion to int64 defined.
  if (std::isfinite(value) && std::fabs(value) < 9223372036854775808.0) {
    const double rounded = RoundHalfEven(value);
    if (rounded == value) {
      char buffer[24];
      const auto result =
          std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(rounded));
      return std::string(buffer, result.ptr);
    }
  }
  return FormatFixed(value, decimals, relative);
}

std::string ValueToText(double value, int digits) {
  if (value == NoValue) return "*";
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (value == 0.0) return "0";  // also -0
  const int precision = std::clamp(digits, 1, 18);
  Decimal d = ToDecimal(value, precision);
  DropTrailingZeros(d.digits);
  const char separator = ProgramDecimalSeparator();
  std::string text = d.negative ? "-" : "";
  const int count = static_cast<int>(d.digits.size());
  // Decided on the rounded value: 9.9999e-6 at three digits is 0.00001.
  if (d.exponent >= -5 && d.exponent + 1 <= precision) {
    if (d.exponent >= 0) {
      const int integerDigits = d.exponent + 1;
      if (count <= integerDigits) {
        text += d.digits;
        text.append(static_cast<std::size_t>(integerDigits - count), '0');
      } else {
        text += d.digits.substr(0, static_cast<std::size_t>(integerDigits));
        text += separator;
        text += d.digits.substr(static_cast<std::size_t>(integerDigits));
      }
    } else {
      text += '0';
      text += separator;
      text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
      text += d.digits;
    }
    return text;
  }
  text += d.digits[0];
  if (count > 1) {
    text += separator;
    text += d.digits.substr(1);
  }
  text += ExponentText(d.exponent, std::min(precision, 4));
  return text;
}

std::string DefaultRealText(double value) {
  if (!std::isfinite(value)) {
    const std::string word = value != value ? "Nan" : (value > 0 ? "+Inf" : "-Inf");
    return std::string(23 - word.size(), ' ') + word;
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value),
                                 std::chars_format::scientific, 14);
  const std::string s(buffer, end);  // d.dddddddddddddde±xx
  const size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = std::to_string(std::abs(exponent));
  digits.insert(0, 4 - std::min<size_t>(digits.size(), 4), '0');
  return std::string(value < 0 ? "-" : " ") + s.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") +
         digits;
}

std::string FormatValueByNeighbours(const arofdoubleM& values, int index, double factor) {
  const int count = values.Length();
  if (index < 0 || index >= count) return "";
  const double element = values[index];
  if (element == 0.0) return "0";
  const double s = element * factor;

  int decimals = 0;
  if (count > 1) {
    double spacing;
    if (index == 0)
      spacing = std::fabs(s - factor * values[1]);
    else if (index == count - 1)
      spacing = std::fabs(s - factor * values[index - 1]);
    else
      spacing = std::min(std::fabs(s - factor * values[index - 1]),
                         std::fabs(s - factor * values[index + 1]));
    if (spacing > 0.0 && std::isfinite(spacing) && std::log10(spacing) < 0.0)
      decimals = static_cast<int>(-std::floor(std::log10(spacing)));
  } else {
    const double order = std::log10(std::fabs(values[0]));
    if (std::isfinite(order) && order < 0.0) decimals = static_cast<int>(-std::floor(order));
    decimals = std::min(decimals, 5);
  }

  std::string plain = FixedText(s, decimals);
  if (plain.size() <= 7) {
    if (plain.find('.') != std::string::npos) {
      if (plain.back() == '0') plain.pop_back();
      if (plain.back() == '0') plain.pop_back();
    }
    return plain;
  }

  // Too long for a scale label: the exponent form, mantissa with decimals + 1
  // significant digits, written like 1.25^-4, loses its mantissa's trailing zeros and
  // an unneeded point (never a digit of the exponent). It is returned when it is the
  // shorter text and names the same number as the plain text. Large values have fewer
  // significant digits in it than in the plain text (22345678 would become 2^7, and
  // its neighbours 1^7 and 3^7 unlike 12345678 and 32345678), so there the plain text
  // stays: a longer label is better than a wrong one.
  if (!std::isfinite(s)) return plain;
  Decimal d = ToDecimal(s, decimals + 1);
  DropTrailingZeros(d.digits);
  std::string mantissa = d.negative ? "-" : "";
  mantissa += d.digits[0];
  if (d.digits.size() > 1) {
    // Written with the program-wide separator, and a comma then read as a point.
    const char separator = ProgramDecimalSeparator();
    mantissa += separator == ',' ? '.' : separator;
    mantissa += d.digits.substr(1);
  }
  const std::string exponentPart = std::to_string(d.exponent);
  const std::string exponentText = mantissa + "^" + exponentPart;
  if (exponentText.size() >= plain.size()) return plain;
  double plainValue = 0.0;
  double exponentValue = 0.0;
  const bool same = ReadNumberWithComma(plain, plainValue) &&
                    ReadNumberWithComma(mantissa + "e" + exponentPart, exponentValue) &&
                    plainValue == exponentValue;
  return same ? exponentText : plain;
}

std::string BoolsToText(const arofboolM& values, std::string_view lead) {
  return Join(values, lead, [](bool b) { return std::string(b ? "1" : "0"); });
}

std::string IntsToText(const arofintM& values, std::string_view lead) {
  return Join(values, lead, [](std::int32_t v) { return std::to_string(v); });
}

std::string DoublesToText(const arofdoubleM& values, std::string_view lead, int decimals,
                          bool relative) {
  return Join(values, lead, [&](double v) { return FormatValue(v, decimals, relative); });
}

std::string ComplexesToText(const arofcomplexM& values, std::string_view lead, int decimals,
                            bool relative) {
  return DoublesToText(ComplexesToDoubles(values), lead, decimals, relative);
}

std::string DoublesToTextGeneral(const arofdoubleM& values, std::string_view lead, int digits) {
  return Join(values, lead, [&](double v) { return ValueToText(v, digits); });
}

arofdoubleM SplitToDoubles(std::string_view text, int skip) {
  arofdoubleM result;
  ForEachField(text, skip, IsBlankOrTab, [&](std::string_view field) {
    // The lone point is checked after the first comma became one, so "," is no
    // number either.
    double value = 0.0;
    if (field != "." && field != "," && ReadNumberWithComma(field, value)) result.Append(value);
  });
  return result;
}

arofintM SplitToInts(std::string_view text, int skip) {
  arofintM result;
  ForEachField(text, skip, IsBlankOrTab, [&](std::string_view field) {
    double value = 0.0;
    std::int32_t integer = 0;
    if (ReadNumberWithComma(field, value) && RoundToInt32(value, integer)) result.Append(integer);
  });
  return result;
}

arofboolM SplitToBools(std::string_view text, int skip) {
  const arofintM integers = SplitToInts(text, skip);
  arofboolM result(integers.Length());
  for (int i = 0; i < integers.Length(); ++i) result[i] = (integers[i] & 0xFF) != 0;
  return result;
}

arofcomplexM SplitToComplexes(std::string_view text, int skip) {
  return DoublesToComplexes(SplitToDoubles(text, skip));
}

arofstrM SplitToStrings(std::string_view text, int skip) {
  return SplitFields(text, skip, IsBlankOrTab);
}

arofstrM SplitTabFields(std::string_view text, int skip) {
  return SplitFields(text, skip, [](char c) { return c == '\t'; });
}

arofstrM SplitCommaFields(std::string_view text, int skip) {
  return SplitFields(text, skip, [](char c) { return c == ','; });
}

}  // namespace qv
