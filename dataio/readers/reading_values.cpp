/*
 * Turns the fields of one reading into numbers and notes those it cannot use. UsableRow judges the
 * number of fields, and the other methods read single values; Measured builds on Optional, and
 * Resistance on Required. A false result means that the reading is to be left out, a NoValue
 * result that only this value is missing.
 */
#include "dataio/readers/reading_values.h"

#include "dataio/readers/reader_fields.h"
#include "dataio/text_filters.h"
#include "numeric/arrays.h"

namespace qv {

namespace {

constexpr std::size_t kQuoted = 20;

std::string Quoted(std::string_view field) {
  return "\"" + QuotableText(TrimmedField(field), kQuoted) + "\"";
}

}  // namespace

bool ReadingValues::UsableRow(int count, std::string_view line, int lineNo, int minimum,
                              int largest) {
  if (count < minimum) {
    if (!IsBlankField(line))
      Note(lineNo, std::to_string(count) + " fields, a reading has at least " +
                       std::to_string(minimum) + "; left out");
    return false;
  }
  // largest is an index, so with largest = 7 a line needs 8 fields.
  if (count <= largest) {
    Note(lineNo, std::to_string(count) + " fields, the columns read need " +
                     std::to_string(largest + 1) + "; left out");
    return false;
  }
  return true;
}

double ReadingValues::Optional(std::string_view field, int lineNo, const char* what) {
  const double v = FieldNumber(field);
  // "*" is the files' own mark of a value not there.
  if (v == NoValue && TrimmedField(field) != "*")
    Note(lineNo,
         std::string("the ") + what + " " + Quoted(field) + " is not a number; read as missing");
  return v;
}

double ReadingValues::Measured(std::string_view field, int lineNo, const char* what) {
  return TrimmedField(field) == "-" ? NoValue : Optional(field, lineNo, what);
}

bool ReadingValues::Required(std::string_view field, int lineNo, const char* what, double& value) {
  value = FieldNumber(field);
  if (value != NoValue) return true;
  Note(lineNo, std::string("the ") + what + " " + Quoted(field) + " is not a number; left out");
  return false;
}

bool ReadingValues::Resistance(std::string_view voltage, std::string_view current, double scale,
                               int lineNo, double& resistance, double& currentValue) {
  double v = NoValue;
  // The voltage is read first and a bad one ends the check, so a line with both fields bad gets
  // one note and currentValue stays as it was.
  if (!Required(voltage, lineNo, "voltage", v) ||
      !Required(current, lineNo, "current", currentValue))
    return false;
  if (currentValue == 0.0) {
    Note(lineNo, "the current is 0, so the reading has no resistance; left out");
    return false;
  }
  // A voltage of 50 at current 2 and scale 10 gives 2.5. resistance is set only on this path.
  resistance = v / currentValue / scale;
  return true;
}

}  // namespace qv
