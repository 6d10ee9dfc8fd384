#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The colour rules of the curve plotter: one curve per data group, coloured along a
// four-colour palette (continuous or in steps), in one colour, or at random. The
// settings travel as one line of fourteen integers; colours are R + 256·G + 65536·B.

namespace qv {

inline constexpr int kMinStepCount = 2;
inline constexpr int kMaxStepCount = 20;
inline constexpr int kRandomColorCount = 10001;

enum MultigraphColorMode : int { kInterpolateColors = 0, kConstantColor = 1, kRandomColors = 2 };

struct MultigraphParams {
  int CurveCount = 0;
  std::int32_t MinColor = 0;
  std::int32_t Color1of3 = 0;
  std::int32_t Color2of3 = 0;
  std::int32_t MaxColor = 0;
  std::int32_t ConstantColor = 0;
  bool ApplyLineColor = false;
  bool ApplyPointerFill = true;
  bool ApplyPointerBorder = false;
  bool Interpolated = true;
  int StepCount = 4;
  std::int32_t LineColor = 0;
  std::int32_t PointerBorder = 0;
  std::int32_t PointerFill = 0;
  int ColorMode = kInterpolateColors;
  std::string SeriesStyle;
  std::string DefaultSeriesStyle;
  std::string DefaultParams;
  std::vector<std::int32_t> CurveColors;

  // The default colours and switches (the style texts are the window's to set); refills
  // the random colours and makes `DefaultParams`.
  void SetDefaults();
  std::string ParamsToText() const;
  // A line of fewer than 12 numbers changes nothing; step count and colour mode are
  // brought into their ranges, since the line may come from any settings or project file.
  void ParamsFromText(std::string_view text);
  // `CurveColors` := one colour per curve by the colour mode.
  void BuildColors();
};

// The program's random colours (refilled by every `SetDefaults`); curve i of mode 2 takes
// entry i modulo their count.
const std::vector<std::int32_t>& RandomColors();
void RefillRandomColors();

}  // namespace qv
