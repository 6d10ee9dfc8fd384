#include "platform/chart/axis_text.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/chart/style_fields.h"

namespace qv::platform {
namespace {

constexpr char kSeparator = '~';
constexpr int kMostMinorTicks = 100;

void PutReal(std::vector<std::string>& f, double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  f.emplace_back(buffer, ec == std::errc() ? end : buffer);
}

bool GetReal(const std::vector<std::string>& f, size_t& pos, double& value) {
  if (pos >= f.size()) return false;
  const std::string& s = f[pos];
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    return false;
  value = v;
  ++pos;
  return true;
}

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

// The fields of the text read into `a`; false at the first that does not fit.
bool ReadFields(const std::vector<std::string>& f, ChartAxis& a) {
  using style_fields::Get;
  using style_fields::GetPercent;
  using style_fields::GetPixels;
  size_t pos = 0;
  bool automatic = true;
  double minimum = 0.0, maximum = 1.0;
  if (!(Get(f, pos, automatic) && GetReal(f, pos, minimum) && GetReal(f, pos, maximum)))
    return false;
  if (!(minimum <= maximum)) return false;
  a.SetMinMax(minimum, maximum);
  a.SetAutomatic(automatic);
  const bool ok = Get(f, pos, a.Logarithmic) && Get(f, pos, a.Inverted) && Get(f, pos, a.Visible) &&
                  GetReal(f, pos, a.StartPosition) && GetReal(f, pos, a.EndPosition) &&
                  GetReal(f, pos, a.LabelOffset) && GetReal(f, pos, a.LabelFactor) &&
                  GetReal(f, pos, a.Increment) &&
                  Get(f, pos, a.MinorTickCount, 0, kMostMinorTicks) && Get(f, pos, a.AxisLine) &&
                  Get(f, pos, a.Ticks.visible) && GetPixels(f, pos, a.Ticks.length) &&
                  Get(f, pos, a.Ticks.pen) && Get(f, pos, a.MinorTicks.visible) &&
                  GetPixels(f, pos, a.MinorTicks.length) && Get(f, pos, a.MinorTicks.pen) &&
                  Get(f, pos, a.Grid) && Get(f, pos, a.Labels.visible) &&
                  Get(f, pos, a.Labels.font) && GetPercent(f, pos, a.Labels.separation) &&
                  Get(f, pos, a.Title.visible) && Get(f, pos, a.Title.font);
  if (!ok || pos != f.size()) return false;
  // The plot span must run forward inside the rectangle; an increment counts up.
  return a.StartPosition >= 0.0 && a.EndPosition <= 100.0 && a.StartPosition < a.EndPosition &&
         a.Increment >= 0.0 && a.LabelFactor != 0.0;
}

}  // namespace

std::string AxisToText(const ChartAxis& a) {
  using style_fields::Put;
  std::vector<std::string> f;
  Put(f, a.Automatic());
  PutReal(f, a.Minimum());
  PutReal(f, a.Maximum());
  Put(f, a.Logarithmic);
  Put(f, a.Inverted);
  Put(f, a.Visible);
  PutReal(f, a.StartPosition);
  PutReal(f, a.EndPosition);
  PutReal(f, a.LabelOffset);
  PutReal(f, a.LabelFactor);
  PutReal(f, a.Increment);
  Put(f, a.MinorTickCount);
  Put(f, a.AxisLine);
  Put(f, a.Ticks.visible);
  Put(f, a.Ticks.length);
  Put(f, a.Ticks.pen);
  Put(f, a.MinorTicks.visible);
  Put(f, a.MinorTicks.length);
  Put(f, a.MinorTicks.pen);
  Put(f, a.Grid);
  Put(f, a.Labels.visible);
  Put(f, a.Labels.font);
  Put(f, a.Labels.separation);
  Put(f, a.Title.visible);
  Put(f, a.Title.font);
  std::string text;
  for (size_t i = 0; i < f.size(); ++i) {
    if (i) text += kSeparator;
    text += f[i];
  }
  return text;
}

bool AxisFromText(ChartAxis& axis, std::string_view text) {
  ChartAxis read = axis;
  if (!ReadFields(SplitFields(text), read)) return false;
  // The title's text and the label formatter stay the view's.
  read.Title.text = axis.Title.text;
  read.LabelFormatter = axis.LabelFormatter;
  axis = std::move(read);
  return true;
}

std::string AutomaticAxisText(std::string_view text, AxisPosition position) {
  ChartAxis axis(position);
  AxisFromText(axis, text);
  axis.SetAutomatic(true);
  return AxisToText(axis);
}

}  // namespace qv::platform
