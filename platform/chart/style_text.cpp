/*
 * Turns brushes, pens, gradients and fonts into one-field texts and back. A writer lists its
 * values in a fixed order and joins them with the separator of its kind; the matching reader
 * splits at that separator, converts the pieces to integers, checks their count and then assigns
 * them by position. An order changed in one must therefore be changed in the other. A font text
 * carries a whole gradient text as one field, which works because '$' does not split at the '^'
 * level.
 */
#include "platform/chart/style_text.h"

#include <charconv>
#include <optional>
#include <vector>

namespace qv::platform {
namespace {

std::string Join(const std::vector<std::string>& fields, char separator) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += separator;
    out += fields[i];
  }
  return out;
}

// The separator is read as a blank, as the stored texts always were: runs of blanks
// separate, empty fields do not exist.
std::vector<std::string_view> Fields(std::string_view text, char separator) {
  // The views point into `text`, so they hold only as long as its characters do.
  std::vector<std::string_view> fields;
  size_t i = 0;
  auto is_gap = [separator](char c) { return c == separator || c == ' ' || c == '\t'; };
  while (i < text.size()) {
    while (i < text.size() && is_gap(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_gap(text[i])) ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

// Takes a decimal integer that fills the whole piece: "12x", an empty piece and a number too large
// for int all give nothing. The plus sign is removed first because from_chars does not accept one.
std::optional<int> ToInt(std::string_view s) {
  int value = 0;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// All of `fields` as integers, or nothing when one is not an integer.
std::optional<std::vector<int>> Ints(const std::vector<std::string_view>& fields) {
  std::vector<int> out;
  for (auto f : fields) {
    auto v = ToInt(f);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

std::string N(int v) {
  return std::to_string(v);
}
std::string B(bool v) {
  return v ? "1" : "0";
}

// Takes an out-of-range number at the nearest end, so 9 with a `last` of 7 gives 7, whereas
// GetEnum in style_fields.h refuses it. `last` must follow the enumeration when it grows.
template <typename Enum>
Enum ClampedEnum(int v, int last) {
  return static_cast<Enum>(v < 0 ? 0 : (v > last ? last : v));
}

}  // namespace

std::string BrushToText(const ChartBrush& b) {
  return Join({N(b.color), N(static_cast<int>(b.style))}, '#');
}

bool BrushFromText(std::string_view text, ChartBrush& brush) {
  auto v = Ints(Fields(text, '#'));
  if (!v || v->size() != 2) return false;
  brush.color = (*v)[0];
  brush.style = ClampedEnum<BrushStyle>((*v)[1], 7);
  return true;
}

std::string PenToText(const ChartPen& p) {
  return Join({N(p.color), B(p.smallDots), N(static_cast<int>(p.end)), B(p.visible),
               N(static_cast<int>(p.style)), N(p.mode), N(p.width)},
              '&');
}

bool PenFromText(std::string_view text, ChartPen& pen) {
  auto v = Ints(Fields(text, '&'));
  if (!v || v->size() != 7) return false;
  pen.color = (*v)[0];
  pen.smallDots = (*v)[1] != 0;
  pen.end = ClampedEnum<PenEnd>((*v)[2], 2);
  pen.visible = (*v)[3] != 0;
  pen.style = ClampedEnum<PenStyle>((*v)[4], 5);
  pen.mode = (*v)[5];
  pen.width = Bounded((*v)[6], 0, kMostStylePixels);
  return true;
}

std::string GradientToText(const ChartGradient& g) {
  return Join({N(g.balance), N(static_cast<int>(g.direction)), N(g.radialX), N(g.midColor),
               N(g.endColor), N(g.radialY), N(g.startColor), B(g.visible)},
              '$');
}

bool GradientFromText(std::string_view text, ChartGradient& gradient) {
  auto v = Ints(Fields(text, '$'));
  if (!v || v->size() != 8) return false;
  gradient.balance = Bounded((*v)[0], 0, 100);
  gradient.direction = ClampedEnum<GradientDirection>((*v)[1], 7);
  gradient.radialX = BoundedPixels((*v)[2]);
  gradient.midColor = (*v)[3];
  gradient.endColor = (*v)[4];
  gradient.radialY = BoundedPixels((*v)[5]);
  gradient.startColor = (*v)[6];
  gradient.visible = (*v)[7] != 0;
  return true;
}

std::string FontToText(const ChartFont& f) {
  // Blanks would split the name on reading, so "Noto Sans" is written as "Noto*Sans".
  std::string name = f.name.toStdString();
  for (char& c : name)
    if (c == ' ') c = '*';
  // An empty last field would vanish in Fields and leave 13 instead of 14. The reader turns the
  // lone "*" into a blank and trims it to an empty name again.
  if (name.empty()) name.push_back('*');
  return Join({N(f.charset), N(f.color), N(-f.PixelHeight()), N(f.interCharSize), N(f.size),
               N(static_cast<int>(kChartDpi)), "0", N(f.pitch), GradientToText(f.gradient),
               B(f.bold), B(f.italic), B(f.underline), B(f.strikeOut), name},
              '^');
}

bool FontFromText(std::string_view text, ChartFont& font) {
  auto fields = Fields(text, '^');
  if (fields.size() != 14) return false;
  // Leaves out the gradient (field 8) and the name (field 13), so entries 8 to 11 of `v` are
  // fields 9 to 12. Entries 2, 5 and 6 (height, ppi and the constant 0) must be integers but are
  // not applied.
  std::vector<std::string_view> numbers(fields.begin(), fields.begin() + 8);
  numbers.insert(numbers.end(), fields.begin() + 9, fields.begin() + 13);
  auto v = Ints(numbers);
  ChartGradient gradient = font.gradient;
  if (!v || !GradientFromText(fields[8], gradient)) return false;
  font.charset = (*v)[0];
  font.color = (*v)[1];
  font.interCharSize = (*v)[3];
  font.size = Bounded((*v)[4], -kLargestFontSize, kLargestFontSize);
  font.pitch = (*v)[7];
  font.gradient = gradient;
  font.bold = (*v)[8] != 0;
  font.italic = (*v)[9] != 0;
  font.underline = (*v)[10] != 0;
  font.strikeOut = (*v)[11] != 0;
  std::string name(fields[13]);
  for (char& c : name)
    if (c == '*') c = ' ';
  font.name = QString::fromStdString(name).trimmed();
  return true;
}

}  // namespace qv::platform
