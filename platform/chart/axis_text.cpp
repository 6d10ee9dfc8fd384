/*
 * Turns the settings of a ChartAxis into one string and back. AxisToText collects fields in a
 * fixed order and joins them; AxisFromText splits the string and reads them through a position
 * that each getter moves on, so both functions must list the same settings in the same order.
 * Reading fills a copy, and the caller's axis is assigned only after every check has passed.
 * AutomaticAxisText is a round trip through both with the range flag changed in between.
 */
#include "platform/chart/axis_text.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/chart/style_fields.h"

namespace qv::platform {
namespace {

constexpr char kSeparator = '~';
// The first field of each text; AxisFromText refuses a text that starts otherwise.
constexpr const char* kMark = "axis";
// Minor ticks between labels: more would only blacken the axis.
constexpr int kMostMinorTicks = 100;

void PutDouble(std::vector<std::string>& fields, double value) {
  char buffer[64];
  // Without a precision, to_chars writes the shortest form that reads back as the same double, and
  // it ignores the locale.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  fields.emplace_back(buffer, ec == std::errc() ? end : buffer);
}

bool GetDouble(const std::vector<std::string>& fields, size_t& pos, double& value) {
  if (pos >= fields.size()) return false;
  const std::string& s = fields[pos];
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must fill the whole field: "12abc" stops after 12 and is refused. The finite check
  // is needed because from_chars accepts "inf" and "nan". On failure neither value nor pos has
  // moved.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  ++pos;
  return true;
}

// A title may hold any character: the separator and line breaks are written escaped.
std::string Escape(const QString& text) {
  std::string out;
  // Works on UTF-8 bytes; those of a multi-byte character are all above 0x7F and so can't be
  // mistaken for the characters escaped here.
  for (char c : text.toStdString()) {
    switch (c) {
      // The escape character must be escaped too: a typed "%7E" becomes "%257E" and comes back as
      // typed, not as a separator.
      case '%':
        out += "%25";
        break;
      case kSeparator:
        out += "%7E";
        break;
      case '\n':
        out += "%0A";
        break;
      case '\r':
        out += "%0D";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Unescape(std::string_view text, QString& result) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the percent sign: "%7E" passes with i = 0 and size 3, "%7" does
    // not.
    if (i + 2 >= text.size()) return false;
    int code = 0;
    const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, code, 16);
    // Both characters must be used up, so "%7G", where parsing stops after the 7, is refused.
    if (ec != std::errc() || end != text.data() + i + 3) return false;
    out += static_cast<char>(code);
    i += 2;
  }
  result = QString::fromStdString(out);
  return true;
}

void PutTicks(std::vector<std::string>& f, const AxisTickStyle& t) {
  style_fields::Put(f, t.visible);
  style_fields::Put(f, t.length);
  style_fields::Put(f, t.pen);
}

bool GetTicks(const std::vector<std::string>& f, size_t& pos, AxisTickStyle& t) {
  return style_fields::Get(f, pos, t.visible) && style_fields::GetPixels(f, pos, t.length) &&
         style_fields::Get(f, pos, t.pen);
}

std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(kSeparator, start);
    // Empty fields are kept, because position gives a field its meaning: "a~~b" yields "a", "" and
    // "b". An empty text yields one empty field, which then fails the test for the mark.
    fields.emplace_back(
        text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

}  // namespace

std::string AxisToText(const ChartAxis& axis) {
  using style_fields::Put;
  std::vector<std::string> f;
  f.emplace_back(kMark);
  Put(f, axis.Automatic());
  PutDouble(f, axis.Minimum());
  PutDouble(f, axis.Maximum());
  Put(f, axis.Visible);
  Put(f, axis.Logarithmic);
  Put(f, axis.Inverted);
  PutDouble(f, axis.StartPosition);
  PutDouble(f, axis.EndPosition);
  PutDouble(f, axis.LabelOffset);
  PutDouble(f, axis.LabelFactor);
  PutDouble(f, axis.Increment);
  Put(f, axis.MinorTickCount);
  Put(f, axis.AxisLine);
  PutTicks(f, axis.Ticks);
  PutTicks(f, axis.MinorTicks);
  Put(f, axis.Grid);
  Put(f, axis.Labels.visible);
  Put(f, axis.Labels.font);
  Put(f, axis.Labels.separation);
  f.push_back(Escape(axis.Title.text));
  Put(f, axis.Title.font);
  Put(f, axis.Title.visible);
  std::string text;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i > 0) text += kSeparator;
    text += f[i];
  }
  return text;
}

bool AxisFromText(ChartAxis& axis, std::string_view text) {
  using style_fields::Get;
  const std::vector<std::string> f = Split(text);
  if (f.empty() || f[0] != kMark) return false;
  size_t pos = 1;
  // Starting from the present axis keeps whatever the text does not carry.
  ChartAxis a = axis;
  bool automatic = true;
  double minimum = 0.0, maximum = 1.0;
  if (!(Get(f, pos, automatic) && GetDouble(f, pos, minimum) && GetDouble(f, pos, maximum) &&
        Get(f, pos, a.Visible) && Get(f, pos, a.Logarithmic) && Get(f, pos, a.Inverted) &&
        GetDouble(f, pos, a.StartPosition) && GetDouble(f, pos, a.EndPosition) &&
        GetDouble(f, pos, a.LabelOffset) && GetDouble(f, pos, a.LabelFactor) &&
        GetDouble(f, pos, a.Increment) && Get(f, pos, a.MinorTickCount, 0, kMostMinorTicks) &&
        Get(f, pos, a.AxisLine) && GetTicks(f, pos, a.Ticks) && GetTicks(f, pos, a.MinorTicks) &&
        Get(f, pos, a.Grid) && Get(f, pos, a.Labels.visible) && Get(f, pos, a.Labels.font) &&
        Get(f, pos, a.Labels.separation, 0, 1000)))
    return false;
  // The title is the one escaped field, so it is decoded here instead of by a style_fields getter,
  // with its own bounds check and step of pos.
  if (pos >= f.size() || !Unescape(f[pos], a.Title.text)) return false;
  ++pos;
  // Fields left over at the end make the text as invalid as missing ones.
  if (!(Get(f, pos, a.Title.font) && Get(f, pos, a.Title.visible)) || pos != f.size()) return false;
  // Positions outside the plot (percent of its side) and a negative increment are not
  // settings of an axis.
  const auto onPlot = [](double percent) { return percent >= 0.0 && percent <= 100.0; };
  if (a.Increment < 0.0 || !onPlot(a.StartPosition) || !onPlot(a.EndPosition)) return false;
  a.SetMinMax(minimum, maximum);
  // Set after the range, so that the flag from the text is what the axis ends up with.
  a.SetAutomatic(automatic);
  axis = a;
  return true;
}

std::string AutomaticAxisText(std::string_view text, AxisPosition position) {
  ChartAxis axis(position);
  // The result can be ignored: a refused text leaves the axis with the defaults for its position.
  AxisFromText(axis, text);
  axis.SetAutomatic(true);
  return AxisToText(axis);
}

}  // namespace qv::platform
