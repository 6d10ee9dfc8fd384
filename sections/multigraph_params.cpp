/*
 * Keeps the colour settings of the curve plotter, carries them to and from a line of integers, and
 * turns them into one colour per curve. SetDefaults or ParamsFromText fills the settings, the
 * caller sets CurveCount, and BuildColors then derives CurveColors; a later change of a setting
 * shows only after BuildColors runs again. The random colours are one table shared by the whole
 * program, so SetDefaults on one object changes what random mode gives to others.
 */
#include "sections/multigraph_params.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "numeric/interpolation.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Red sits in the lowest byte, so 0x0000FF is red; kWhite also serves BuildColors as the mask of
// the 24 colour bits.
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kLime = 0x00FF00;
constexpr std::int32_t kGreen = 0x008000;
constexpr std::int32_t kBlue = 0xFF0000;

std::vector<std::int32_t>& RandomTable() {
  static std::vector<std::int32_t> table;
  return table;
}

// The interpolated palette of `count` curves, red in the lowest byte.
std::vector<std::int32_t> PaletteColors(const MultigraphParams& p, int count) {
  arofintM keys(4);
  keys[0] = p.MinColor;
  keys[1] = p.Color1of3;
  keys[2] = p.Color2of3;
  keys[3] = p.MaxColor;
  // Both numbers are one less than a count: 3 for the four keys, count - 1 for a table read up to
  // that index.
  const arofintM table = InterpolateColors(count - 1, keys, 3);
  std::vector<std::int32_t> colors(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) colors[static_cast<size_t>(i)] = table[i];
  return colors;
}

// Curve i of n in s steps takes the palette colour at the start of its step; one curve
// has no span to divide and takes the first colour.
std::vector<std::int32_t> SteppedColors(const std::vector<std::int32_t>& palette, int steps) {
  const int n = static_cast<int>(palette.size());
  // StepCount is a public field, so it is limited here too; a step count of 1 would divide by zero
  // below.
  const int s = std::clamp(steps, kMinStepCount, kMaxStepCount);
  std::vector<std::int32_t> colors(palette.size());
  for (int i = 0; i < n; ++i) {
    int index = 0;
    if (n > 1) {
      // Ten curves in 4 steps: curves 0-2 take colour 0, 3-4 colour 3, 5-6 colour 6 and 7-9 colour
      // 9. The last curve's quotient is s itself, which min brings back to the last step.
      const int b = std::min(s - 1, static_cast<int>(std::floor(double(i) / (n - 1) * s)));
      index = static_cast<int>(std::nearbyint(double(n - 1) * b / (s - 1)));
    }
    colors[static_cast<size_t>(i)] = palette[static_cast<size_t>(std::clamp(index, 0, n - 1))];
  }
  return colors;
}

}  // namespace

const std::vector<std::int32_t>& RandomColors() {
  if (RandomTable().empty()) RefillRandomColors();
  return RandomTable();
}

void RefillRandomColors() {
  // Seeded once per run; later refills continue the same sequence.
  static std::minstd_rand generator{std::random_device{}()};
  std::uniform_int_distribution<std::int32_t> draw(0, 2147483646);
  std::vector<std::int32_t>& table = RandomTable();
  table.resize(kRandomColorCount);
  for (std::int32_t& c : table) c = draw(generator);
}

void MultigraphParams::SetDefaults() {
  RefillRandomColors();
  MinColor = kRed;
  Color1of3 = kLime;
  Color2of3 = kGreen;
  MaxColor = kBlue;
  ConstantColor = 0;
  ApplyLineColor = false;
  ApplyPointerFill = true;
  ApplyPointerBorder = false;
  Interpolated = true;
  StepCount = 4;
  LineColor = 0;
  PointerBorder = 0;
  PointerFill = kWhite;
  ColorMode = kInterpolateColors;
  // Must stay last, since it records the fields set above.
  DefaultParams = ParamsToText();
}

std::string MultigraphParams::ParamsToText() const {
  // The order is the text format: ParamsFromText reads by position, so new values may only be
  // added at the end.
  const std::int64_t values[] = {
      MinColor,       Color1of3,        Color2of3,          MaxColor,  ConstantColor,
      ApplyLineColor, ApplyPointerFill, ApplyPointerBorder, LineColor, PointerBorder,
      PointerFill,    ColorMode,        Interpolated,       StepCount};
  std::string text;
  for (std::int64_t v : values) {
    if (!text.empty()) text += ' ';
    text += std::to_string(v);
  }
  return text;
}

void MultigraphParams::ParamsFromText(std::string_view text) {
  const arofintM v = SplitToInts(text, 0);
  if (v.Length() < 12) return;
  MinColor = v[0];
  Color1of3 = v[1];
  Color2of3 = v[2];
  MaxColor = v[3];
  ConstantColor = v[4];
  ApplyLineColor = v[5] != 0;
  ApplyPointerFill = v[6] != 0;
  ApplyPointerBorder = v[7] != 0;
  LineColor = v[8];
  PointerBorder = v[9];
  PointerFill = v[10];
  ColorMode = std::clamp(v[11], 0, 2);
  // Lines of 12 or 13 numbers lack the last settings and get a continuous palette or 4 steps.
  Interpolated = v.Length() > 12 ? v[12] != 0 : true;
  StepCount = std::clamp(v.Length() > 13 ? v[13] : 4, kMinStepCount, kMaxStepCount);
}

void MultigraphParams::BuildColors() {
  const int n = std::max(0, CurveCount);
  CurveColors.assign(static_cast<size_t>(n), ConstantColor);
  if (n == 0) return;
  switch (ColorMode) {
    case kConstantColor:
      break;
    case kRandomColors: {
      const std::vector<std::int32_t>& random = RandomColors();
      // Only the colour bytes: a random number may set the high byte.
      for (int i = 0; i < n; ++i)
        CurveColors[static_cast<size_t>(i)] =
            random[static_cast<size_t>(i) % random.size()] & kWhite;
      break;
    }
    default: {
      const std::vector<std::int32_t> palette = PaletteColors(*this, n);
      CurveColors = Interpolated ? palette : SteppedColors(palette, StepCount);
      break;
    }
  }
}

}  // namespace qv
