/*
 * Reads single fields of instrument text and formats numbers for the converted file; FieldNumber
 * and IsBlankField both rest on TrimmedField, so a field of only blanks, tabs and quotes is blank
 * to one and NoValue to the other.
 */
#include "dataio/readers/reader_fields.h"

#include <charconv>
#include <cmath>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

// The result points into the caller's text and must not outlive it.
std::string_view TrimmedField(std::string_view field) {
  const std::size_t first = field.find_first_not_of(" \t\"");
  if (first == std::string_view::npos) return {};
  const std::size_t last = field.find_last_not_of(" \t\"");
  return field.substr(first, last - first + 1);
}

bool IsBlankField(std::string_view field) {
  return TrimmedField(field).empty();
}

double FieldNumber(std::string_view field) {
  const std::string_view text = TrimmedField(field);
  if (text.empty()) return NoValue;
  const double v = StrToValue(text, 0, 0, false);
  return std::isfinite(v) ? v : NoValue;
}

// "a,,b" cut at "," gives "a", "" and "b"; an empty line gives one empty field.
std::vector<std::string> SplitKeepingEmpty(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find(separator, start);
    if (at == std::string_view::npos) {
      fields.emplace_back(line.substr(start));
      return fields;
    }
    fields.emplace_back(line.substr(start, at - start));
    start = at + 1;
  }
}

std::string NumberToken(double value) {
  if (!std::isfinite(value)) return "*";
  // The shortest form of a double fits well within 32 characters. to_chars adds no terminator, so
  // the string is built from the end pointer.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace qv
