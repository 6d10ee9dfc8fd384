/*
 * Converts the display settings of a series to one line of text and back. Writing puts the common
 * fields first, then the class name, then whatever the class adds through WriteClassStyle. Reading
 * splits the line, checks the field count and class name, and walks the fields with a shared
 * position that each successful read moves on. The text carries no field names, so the write and
 * read orders must be identical.
 */
#include "platform/chart/series_style_text.h"

#include <vector>

#include "platform/chart/style_fields.h"

namespace qv::platform {
namespace {

constexpr char kSeparator = '~';
// Three series fields, sixteen of the marks and three of their shadow. It is also the index of the
// class name, so a field added to WriteCommon needs the same change in ReadCommon and here.
constexpr size_t kCommonFields = 22;  // before the class name

void WriteCommon(const ChartSeries& s, std::vector<std::string>& f) {
  using style_fields::Put;
  const SeriesMarks& m = s.Marks;
  Put(f, s.Color);
  Put(f, s.Transparency);
  Put(f, static_cast<int>(s.Cursor));
  Put(f, m.visible);
  Put(f, static_cast<int>(m.style));
  Put(f, m.transparent);
  Put(f, m.font);
  Put(f, m.brush);
  Put(f, m.frame);
  Put(f, m.roundFrame);
  Put(f, m.angle);
  Put(f, m.drawEvery);
  Put(f, m.clip);
  Put(f, m.multiLine);
  Put(f, m.margin);
  Put(f, m.arrow);
  Put(f, m.arrowLength);
  Put(f, m.arrowHeadSize);
  Put(f, m.distance);
  Put(f, m.shadow.visible);
  Put(f, m.shadow.color);
  Put(f, m.shadow.size);
}

// Marks turn a full circle at most either way.
constexpr int kMostMarkAngle = 360;

// Stops at the first field that fails, by which time the earlier ones are already stored in `s`.
// SeriesStyleFromText therefore tries it on a scratch series first.
bool ReadCommon(ChartSeries& s, const std::vector<std::string>& f, size_t& pos) {
  using style_fields::Get;
  using style_fields::GetEnum;
  using style_fields::GetPercent;
  using style_fields::GetPixels;
  SeriesMarks& m = s.Marks;
  int cursor = 0;
  if (!(Get(f, pos, s.Color) && GetPercent(f, pos, s.Transparency) && Get(f, pos, cursor)))
    return false;
  // Checked before the cast, so that a number outside the range of Qt's cursor shapes makes the
  // whole text fail.
  if (cursor < 0 || cursor > Qt::LastCursor) return false;
  s.Cursor = static_cast<Qt::CursorShape>(cursor);
  // Unlike the cursor, an angle or pixel size out of range does not fail the text; it goes through
  // Bounded and reading continues.
  return Get(f, pos, m.visible) && GetEnum(f, pos, m.style, 2) && Get(f, pos, m.transparent) &&
         Get(f, pos, m.font) && Get(f, pos, m.brush) && Get(f, pos, m.frame) &&
         Get(f, pos, m.roundFrame) && Get(f, pos, m.angle, -kMostMarkAngle, kMostMarkAngle) &&
         Get(f, pos, m.drawEvery) && Get(f, pos, m.clip) && Get(f, pos, m.multiLine) &&
         GetPixels(f, pos, m.margin) && Get(f, pos, m.arrow) && GetPixels(f, pos, m.arrowLength) &&
         GetPixels(f, pos, m.arrowHeadSize) && GetPixels(f, pos, m.distance) &&
         Get(f, pos, m.shadow.visible) && Get(f, pos, m.shadow.color) &&
         GetPixels(f, pos, m.shadow.size);
}

bool Apply(ChartSeries& s, const std::vector<std::string>& f) {
  size_t pos = 0;
  // Comparing the position with kCommonFields catches a ReadCommon that has drifted from the
  // constant, before class fields are read from the wrong place.
  if (!ReadCommon(s, f, pos) || pos != kCommonFields) return false;
  ++pos;  // the class name, checked by the caller
  return s.ReadClassStyle(f, pos);
}

// Drops line ends and spaces at the end of the text, then keeps empty fields so that positions
// hold: "a~~b" gives "a", "" and "b". A text with nothing left gives no fields at all.
std::vector<std::string> SplitFields(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
    text.remove_suffix(1);
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(kSeparator, start);
    fields.emplace_back(
        text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace

// Fields are joined without escaping, so none of them may contain the separator.
std::string SeriesStyleToText(const ChartSeries& series) {
  std::vector<std::string> fields;
  WriteCommon(series, fields);
  fields.emplace_back(series.ClassName());
  series.WriteClassStyle(fields);
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) text += kSeparator;
    text += fields[i];
  }
  return text;
}

bool SeriesStyleFromText(ChartSeries& series, std::string_view text) {
  const std::vector<std::string> fields = SplitFields(text);
  // For a ShapeSeries this asks for 22 + 1 + 2 = 25 fields. It also guarantees that the class name
  // read next exists. Surplus fields at the end are accepted and left unread.
  if (fields.size() < kCommonFields + 1 + series.ClassStyleFieldCount()) return false;
  if (fields[kCommonFields] != series.ClassName()) return false;
  // Read into a scratch series first, so that a text that breaks off half way leaves
  // the series as it was.
  std::unique_ptr<ChartSeries> scratch = series.NewOfSameClass();
  if (!Apply(*scratch, fields)) return false;
  return Apply(series, fields);
}

}  // namespace qv::platform
