/*
 * Writes values as text fields and reads them back. Put appends one string; Get reads the field at
 * `pos` and moves `pos` on by one. A failed Get leaves both the value and the position untouched,
 * so callers can chain reads with && and stop at the first bad field.
 */
#include "platform/chart/style_fields.h"

#include <charconv>

namespace qv::platform::style_fields {

void Put(std::vector<std::string>& fields, int value) {
  fields.push_back(std::to_string(value));
}
void Put(std::vector<std::string>& fields, bool value) {
  fields.push_back(value ? "1" : "0");
}
void Put(std::vector<std::string>& fields, const ChartPen& pen) {
  fields.push_back(PenToText(pen));
}
void Put(std::vector<std::string>& fields, const ChartBrush& brush) {
  fields.push_back(BrushToText(brush));
}
void Put(std::vector<std::string>& fields, const ChartFont& font) {
  fields.push_back(FontToText(font));
}
void Put(std::vector<std::string>& fields, const ChartGradient& gradient) {
  fields.push_back(GradientToText(gradient));
}

// The number must fill the whole field: "12px", an empty field, a leading space or plus sign, and
// a number too large for int are all refused.
bool Get(const std::vector<std::string>& fields, size_t& pos, int& value) {
  if (pos >= fields.size()) return false;
  const std::string& s = fields[pos];
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = v;
  ++pos;
  return true;
}

// Fails just when the field is not a number. One outside lo to hi is passed through Bounded and
// still counts as read.
bool Get(const std::vector<std::string>& fields, size_t& pos, int& value, int lo, int hi) {
  int v = 0;
  if (!Get(fields, pos, v)) return false;
  value = Bounded(v, lo, hi);
  return true;
}

bool GetPixels(const std::vector<std::string>& fields, size_t& pos, int& value) {
  return Get(fields, pos, value, -kMostStylePixels, kMostStylePixels);
}

bool GetPercent(const std::vector<std::string>& fields, size_t& pos, int& value) {
  return Get(fields, pos, value, 0, 100);
}

// Any whole number other than 0 reads as true, so "7" is accepted like "1", while the word "true"
// is refused.
bool Get(const std::vector<std::string>& fields, size_t& pos, bool& value) {
  int v = 0;
  if (!Get(fields, pos, v)) return false;
  value = v != 0;
  return true;
}

namespace {

// The reader works on a copy, so one that fails half way cannot leave `value` partly changed. The
// copy starts from the current value, so whatever a successful reader does not set keeps its old
// setting.
template <typename T, typename Reader>
bool GetText(const std::vector<std::string>& fields, size_t& pos, T& value, Reader read) {
  if (pos >= fields.size()) return false;
  T copy = value;
  if (!read(fields[pos], copy)) return false;
  value = copy;
  ++pos;
  return true;
}

}  // namespace

bool Get(const std::vector<std::string>& fields, size_t& pos, ChartPen& pen) {
  return GetText(fields, pos, pen, PenFromText);
}
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartBrush& brush) {
  return GetText(fields, pos, brush, BrushFromText);
}
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartFont& font) {
  return GetText(fields, pos, font, FontFromText);
}
bool Get(const std::vector<std::string>& fields, size_t& pos, ChartGradient& gradient) {
  return GetText(fields, pos, gradient, GradientFromText);
}

}  // namespace qv::platform::style_fields
