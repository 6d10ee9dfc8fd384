#include <climits>
#include <cmath>
#include <string>

#include "numeric/number_text.h"
#include "platform/settings_file.h"
#include "sections/model_section_data.h"

// The colour-scale settings of a model section as one line of numbers, kept in the
// project file and, per view, in the settings file:
//
//   -999  n  n tick colours  n tick positions (percent)
//   margins left right top bottom
//   MeshColor BorderColor SelectionColor FixedColor
//   BorderThreshold WandTolerance AlterationPercent
//   SelectionInverted BordersVisible MeshVisible ColorBarVisible
//   ScaleMode  SignedLogZone  StepCount Stepped
//
// The limits are not part of it. An older layout without the "-999" mark starts with
// four tick colours (low end, high end, second, third) and goes on with the margins.
namespace qv {
namespace {

// A line needs more fields than this to be read.
constexpr int kFewestFields = 20;
// A stepped colour table is built through StepCount + 1 entries: a damaged count must
// not ask for gigabytes.
constexpr double kMostSteps = 10000;

std::string Flag(bool b) {
  return b ? "1" : "0";
}

// A number of the line as an integer, half to even; NaN and values outside the int
// range give 0.
int ToInt(double v) {
  if (!(v == v) || v > INT_MAX || v < INT_MIN) return 0;
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

std::string ModelSectionData::ColorScaleToString() {
  Palette.EnsureTickPositions();
  const int n = Palette.TickColors.Length();
  std::string line = "-999 ";
  const auto add = [&line](const std::string& item) { line += " " + item; };
  add(std::to_string(n));
  for (int i = 0; i < n; ++i) add(std::to_string(Palette.TickColors[i]));
  for (int i = 0; i < n; ++i) add(FormatValue(Palette.TickPositions[i], 0, true));
  const SectionMargins m = Margins();
  for (int v : {m.Left, m.Right, m.Top, m.Bottom}) add(std::to_string(v));
  for (int v : {MeshColor, BorderColor, SelectionColor, FixedColor}) add(std::to_string(v));
  for (int v : {BorderThreshold, WandTolerance, AlterationPercent}) add(std::to_string(v));
  for (bool b : {SelectionInverted, BordersVisible, MeshVisible, ColorBarVisible}) add(Flag(b));
  add(std::to_string(ScaleMode));
  add(FormatValue(SignedLogZone, 0, true));
  add(FormatValue(Palette.StepCount, 0, true));
  add(FormatValue(Palette.Stepped ? 1 : 0, 0, true));
  return line;
}

void ModelSectionData::ColorScaleFromString(std::string_view text) {
  if (SplitToStrings(text, 0).Length() <= kFewestFields) return;
  const arofdoubleM nums = SplitToDoubles(text, 0);
  const auto present = [&](int k) { return k >= 0 && k < nums.Length(); };

  arofintM colors;
  arofdoubleM positions;
  int a = 0;  // index of the last palette number
  if (!present(0)) return;
  if (nums[0] != -999) {
    if (!present(3)) return;
    colors = {ToInt(nums[0]), ToInt(nums[2]), ToInt(nums[3]), ToInt(nums[1])};
    a = 3;
  } else {
    if (!present(1)) return;
    const double count = std::nearbyint(nums[1]);
    // A palette running beyond the end of the line is no palette of ours.
    if (!(count >= 0) || 2 * count + 2 > nums.Length()) return;
    const int n = static_cast<int>(count);
    colors = arofintM(n);
    positions = arofdoubleM(n);
    for (int i = 0; i < n; ++i) {
      colors[i] = ToInt(nums[2 + i]);
      positions[i] = nums[2 + n + i];
    }
    a = 2 * n + 1;
  }
  Palette.TickColors = colors;
  Palette.TickPositions = positions;

  const auto at = [&](int k) { return nums[a + k]; };
  bool framed = present(a + 4);
  for (int k = 1; framed && k <= 4; ++k) framed = at(k) <= 100;
  if (framed) {
    SetMargins({ToInt(at(1)), ToInt(at(2)), ToInt(at(3)), ToInt(at(4))});
    const auto takeInt = [&](int k, std::int32_t& field) {
      if (present(a + k)) field = ToInt(at(k));
    };
    const auto takeFlag = [&](int k, bool& field) {
      if (present(a + k)) field = ToInt(at(k)) != 0;
    };
    takeInt(5, MeshColor);
    takeInt(6, BorderColor);
    takeInt(7, SelectionColor);
    takeInt(8, FixedColor);
    takeInt(9, BorderThreshold);
    takeInt(10, WandTolerance);
    takeInt(11, AlterationPercent);
    takeFlag(12, SelectionInverted);
    takeFlag(13, BordersVisible);
    takeFlag(14, MeshVisible);
    takeFlag(15, ColorBarVisible);
    if (present(a + 16) && at(16) >= 0 && at(16) <= 2) ScaleMode = ToInt(at(16));
    // The zone divides every value of the signed scale.
    if (present(a + 17) && at(17) > 0) SignedLogZone = at(17);
    if (present(a + 18) && std::fabs(at(18)) <= kMostSteps) Palette.StepCount = ToInt(at(18));
    takeFlag(19, Palette.Stepped);
  }
  Palette.ColorTable = Palette.BuildColorTable(ColorTableHigh);
  HistogramColors = false;
}

void ModelSectionData::SaveColorScaleSettings(const std::string& section) {
  platform::WriteSettingsValue(platform::ProgramSettingsFileName(), section, "params",
                               ColorScaleToString());
}

void ModelSectionData::LoadColorScaleSettings(const std::string& section) {
  ColorScaleFromString(
      platform::ReadSettingsValue(platform::ProgramSettingsFileName(), section, "params"));
}

}  // namespace qv
