#include "sections/grad_palette.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {
namespace {

// More steps than any display can show; the editor offers 4 to 50.
constexpr double kMostSteps = 10000;

constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}
int Channel(std::int32_t c, int shift) {
  return (c >> shift) & 0xFF;
}

struct Preset {
  const char* name;
  std::initializer_list<std::int32_t> colors;
};

const Preset kPresets[PalettePresetCount] = {
    {"Rainbow", {Rgb(0, 0, 255), Rgb(0, 128, 0), Rgb(255, 255, 0), Rgb(255, 0, 0)}},
    {"Inverse rainbow", {Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(0, 128, 0), Rgb(0, 0, 255)}},
    {"Gray scale", {Rgb(255, 255, 255), Rgb(0, 0, 0)}},
    {"R-W-B", {Rgb(255, 0, 0), Rgb(255, 255, 255), Rgb(0, 0, 255)}},
    {"B-W-R", {Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(255, 0, 0)}},
    {"Standard",
     {Rgb(0, 25, 80), Rgb(37, 87, 255), Rgb(0, 185, 0), Rgb(255, 255, 0), Rgb(255, 72, 72),
      Rgb(255, 0, 255)}},
    {"Res2dinv",
     {Rgb(0, 0, 128), Rgb(0, 0, 255), Rgb(0, 255, 255), Rgb(0, 255, 0), Rgb(0, 128, 0),
      Rgb(255, 255, 0), Rgb(255, 0, 0), Rgb(128, 0, 128)}},
    {"WinGlink",
     {Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(0, 255, 0), Rgb(0, 255, 255), Rgb(0, 0, 255),
      Rgb(128, 0, 128)}},
};

// The usual colours of the system colour indexes (scroll bar, background, ... ).
const std::int32_t kSystemColors[] = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219),
    Rgb(240, 240, 240), Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),
    Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(180, 180, 180), Rgb(244, 247, 252),
    Rgb(171, 171, 171), Rgb(51, 153, 255),  Rgb(255, 255, 255), Rgb(240, 240, 240),
    Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),
    Rgb(255, 255, 225), Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234),
    Rgb(215, 228, 242), Rgb(51, 153, 255),  Rgb(240, 240, 240)};

int RoundToInt(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(v), double(INT_MIN), double(INT_MAX)));
}

// Per channel a + t·(b − a), rounded half to even.
std::int32_t Blend(std::int32_t a, std::int32_t b, double t) {
  std::int32_t c = 0;
  for (int shift : {0, 8, 16}) {
    const int from = Channel(a, shift), to = Channel(b, shift);
    const int v = std::clamp(RoundToInt(from + t * (to - from)), 0, 255);
    c |= v << shift;
  }
  return c;
}

// Entry `step` of a ramp of `steps` from a to b: per channel
// a + step·(b − a)/steps, the product first. It is an exact integer, so the quotient is
// exact wherever the true value is a half, and halves round as the formula says
// (0.7·45 would be 31.499... and round down, 7·45/10 is 31.5 and rounds to 32).
std::int32_t RampEntry(std::int32_t a, std::int32_t b, long long step, long long steps) {
  std::int32_t c = 0;
  for (int shift : {0, 8, 16}) {
    const int from = Channel(a, shift), to = Channel(b, shift);
    const double v = from + double(step * (to - from)) / double(steps);
    c |= std::clamp(RoundToInt(v), 0, 255) << shift;
  }
  return c;
}

// A text of the palette line is all numbers; a field that is not one (a "*" among
// them) would shift every later field.
bool AllFieldsAreNumbers(std::string_view text, int numbers) {
  return SplitToStrings(text, 0).Length() == numbers;
}

}  // namespace

bool TickPositionInRange(double percent) {
  return percent >= -TickPositionLimit && percent <= TickPositionLimit;
}

const char* PalettePresetName(int index) {
  return index >= 0 && index < PalettePresetCount ? kPresets[index].name : "";
}

std::int32_t ColorToRgb(std::int32_t color) {
  if ((static_cast<std::uint32_t>(color) & 0xFF000000u) == 0xFF000000u) {
    const int index = color & 0xFF;
    constexpr int n = sizeof kSystemColors / sizeof kSystemColors[0];
    return index < n ? kSystemColors[index] : 0;
  }
  return color & 0xFFFFFF;
}

void TGradPalette::AssignTo(TGradPalette& target) const {
  target.TickColors = TickColors.Clone();
  target.TickPositions = TickPositions.Clone();
  if (target.AllowSteps == AllowSteps) {
    target.Stepped = Stepped;
    target.StepCount = StepCount;
  }
}

void TGradPalette::EnsureTickPositions() {
  const int n = TickColors.Length();
  bool repair = TickPositions.Length() != n;
  // A position that is no number cannot be ordered, and one far out of range (the
  // no-value mark) is none; both are repaired like a disorder.
  for (int i = 0; !repair && i < n; ++i)
    repair = !TickPositionInRange(TickPositions[i]) ||
             (i + 1 < n && TickPositions[i] > TickPositions[i + 1]);
  if (!repair) return;
  TickPositions = arofdoubleM(n);
  // A single tick sits at the low end (there is no spacing to divide).
  for (int i = 0; i < n; ++i) TickPositions[i] = n > 1 ? double(i) / (n - 1) * 100.0 : 0.0;
}

void TGradPalette::ApplyDefaultPreset() {
  ApplyPalettePreset(*this, DefaultPalettePreset);
}

void ApplyPalettePreset(TGradPalette& palette, int index) {
  if (index >= 0 && index < PalettePresetCount) {
    const auto& colors = kPresets[index].colors;
    palette.TickColors = arofintM(static_cast<int>(colors.size()));
    int i = 0;
    for (std::int32_t c : colors) palette.TickColors[i++] = c;
  }
  palette.TickPositions = arofdoubleM();
  palette.EnsureTickPositions();
}

arofintM InterpolateTicks(int length, const arofintM& colors, const arofdoubleM& positions) {
  if (length < 0) return arofintM();
  arofintM table(length + 1);  // zero-filled: black
  const int n = std::min(colors.Length(), positions.Length());
  if (colors.Length() - 1 >= length) {
    for (int i = 0; i <= length; ++i) table[i] = colors[i];
    return table;
  }
  if (n == 1) {
    for (int i = 0; i <= length; ++i) table[i] = ColorToRgb(colors[0]);
    return table;
  }
  for (int k = 0; k + 1 < n; ++k) {
    const double pd = std::floor(length * positions[k] / 100.0);
    const double ph = std::floor(length * positions[k + 1] / 100.0);
    if (!std::isfinite(pd) || !std::isfinite(ph) || ph < pd) continue;
    const std::int32_t a = ColorToRgb(colors[k]), b = ColorToRgb(colors[k + 1]);
    const long d = static_cast<long>(std::clamp(pd, -1.0e9, 1.0e9));
    const long h = static_cast<long>(std::clamp(ph, -1.0e9, 1.0e9));
    if (d == h) {
      if (d >= 0 && d <= length) table[static_cast<int>(d)] = a;
      continue;
    }
    // Only the entries inside the table; positions outside 0..100 reach beyond it.
    for (long j = std::max(d, 0L); j <= std::min(h, static_cast<long>(length)); ++j)
      table[static_cast<int>(j)] = RampEntry(a, b, j - d, h - d);
  }
  return table;
}

arofintM TGradPalette::BuildColorTable(int length) {
  EnsureTickPositions();
  if (!(Stepped && AllowSteps)) return InterpolateTicks(length, TickColors, TickPositions);
  if (length < 0) return arofintM();
  const int s = StepCount;
  arofintM table(length + 1);
  // A single step (or none) is the colour of the low end throughout.
  if (s < 2) {
    const arofintM t = InterpolateTicks(0, TickColors, TickPositions);
    for (int i = 0; i <= length; ++i) table[i] = t[0];
    return table;
  }
  const arofintM t = InterpolateTicks(s, TickColors, TickPositions);
  for (int i = 0; i <= length; ++i) {
    // floor(i / length · s), exactly, in integers.
    const long long step = length > 0 ? static_cast<long long>(i) * s / length : 0;
    const int b = static_cast<int>(std::min<long long>(s - 1, step));
    const int k = RoundToInt(double(s) * b / (s - 1));
    table[i] = t[std::clamp(k, 0, s)];
  }
  return table;
}

std::int32_t ColorAtPosition(const TGradPalette& palette, double x) {
  const int n = std::min(palette.TickColors.Length(), palette.TickPositions.Length());
  std::int32_t color = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double a = palette.TickPositions[k], b = palette.TickPositions[k + 1];
    if (!(a <= x && x <= b)) continue;
    const double t = b > a ? (x - a) / (b - a) : 0.0;
    color = Blend(palette.TickColors[k], palette.TickColors[k + 1], t);
  }
  return color;
}

void SortPaletteTicks(TGradPalette& palette, int& selectedTick, int& draggedTick) {
  arofintM& colors = palette.TickColors;
  arofdoubleM& positions = palette.TickPositions;
  const int n = std::min(colors.Length(), positions.Length());
  auto remember = [&](int tick, double& at) {
    if (tick < 0 || tick >= n) return false;
    at = positions[tick];
    return true;
  };
  double selectedAt = 0, draggedAt = 0;
  const bool hasSelected = remember(selectedTick, selectedAt);
  const bool hasDragged = draggedTick != -1 && remember(draggedTick, draggedAt);
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      if (positions[i] > positions[i + 1]) {
        std::swap(positions[i], positions[i + 1]);
        std::swap(colors[i], colors[i + 1]);
        swapped = true;
      }
    }
  }
  auto find = [&](double at) {
    for (int i = 0; i < n; ++i)
      if (positions[i] == at) return i;
    return -1;
  };
  if (hasSelected) selectedTick = find(selectedAt);
  if (hasDragged) draggedTick = find(draggedAt);
}

std::string TGradPalette::PaletteToString() const {
  const int n = TickColors.Length();
  std::string text =
      "999 " + std::to_string(StepCount) + " " + (Stepped ? "1" : "0") + " " + std::to_string(n);
  for (int i = 0; i < n; ++i) text += " " + std::to_string(TickColors[i]);
  for (int i = 0; i < n; ++i) {
    const double p = i < TickPositions.Length() ? TickPositions[i] : 0.0;
    // FormatValue writes the no-value mark as "*"; the line keeps it as a number, which
    // the reader then refuses rather than reading the fields after it shifted.
    text += " " + (p == NoValue ? std::string("123456789") : FormatValue(p, 1, true));
  }
  return text;
}

bool TGradPalette::PaletteFromString(std::string_view text) {
  if (text.empty()) return false;
  const arofdoubleM v = SplitToDoubles(text, 0);
  const int count = v.Length();
  if (count == 0) return false;
  arofintM colors;
  arofdoubleM positions;
  int stepCount = 16;
  bool stepped = false;
  if (v[0] == 999) {
    if (count < 4 || !AllFieldsAreNumbers(text, count)) return false;
    const double n = v[3];
    if (!(n >= 0) || n > (count - 4) / 2) return false;  // shorter than its count says
    // A stepped table is built through a table of StepCount + 1 entries: a damaged
    // count must not ask for gigabytes.
    if (!(v[1] >= 0 && v[1] <= kMostSteps)) return false;
    const int ticks = static_cast<int>(n);
    for (int i = 0; i < ticks; ++i)
      if (!TickPositionInRange(v[4 + ticks + i])) return false;
    stepCount = RoundToInt(v[1]);
    stepped = v[2] != 0;
    colors = arofintM(ticks);
    positions = arofdoubleM(ticks);
    for (int i = 0; i < ticks; ++i) {
      colors[i] = RoundToInt(v[4 + i]);
      positions[i] = v[4 + ticks + i];
    }
  } else if (count == 4) {
    // The oldest layout: four colours, evenly spaced.
    colors = SplitToInts(text, 0);
  } else {
    const int ticks = (count - 1) / 2;
    if (ticks == 0) return false;
    for (int i = 0; i < ticks; ++i)
      if (!TickPositionInRange(v[1 + ticks + i])) return false;
    colors = arofintM(ticks);
    positions = arofdoubleM(ticks);
    for (int i = 0; i < ticks; ++i) {
      colors[i] = RoundToInt(v[1 + i]);
      positions[i] = v[1 + ticks + i];
    }
  }
  TickColors = colors;
  TickPositions = positions;
  StepCount = stepCount;
  Stepped = stepped && AllowSteps;
  if (count == 4 && v[0] != 999) EnsureTickPositions();
  return true;
}

}  // namespace qv
