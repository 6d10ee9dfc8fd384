#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "numeric/number_text.h"
#include "platform/settings_file.h"
#include "sections/pseudo_section_data.h"

// The colour-scale settings of a pseudosection as one line of numbers: kept in the
// settings file and in the project file, and copied from a section to its twin.
//
//   -999  image palette (n, n colours, n positions)  isoline palette (the same)
//   LevelCount  margins left right top bottom
//   UserLimits IsolinesVisible LogScale ColorBarVisible points-shown
//   UserMax UserMin  LabelsVisible FixedLevels SmoothMode
//   per level: value, visible, isoline colour, interval colour;  0 0 0 last colour
//
// An older layout without the "-999" mark starts with four image colours and two
// isoline colours in fixed places.
namespace qv {
namespace {

// Lines with more levels than this are not colour-scale lines of ours.
constexpr int kMostLevels = 1000;
// Margins of the plot in pixels. A negative margin would grow the plot (and the
// pictures drawn for it) beyond the chart; the setup dialog offers 0..100.
constexpr int kMostMargin = 1000;

std::string Flag(bool b) {
  return b ? "1" : "0";
}

// A number of the line as an integer; NaN and values outside the int range give 0.
int ToInt(double v) {
  if (!(v == v) || v > INT_MAX || v < INT_MIN) return 0;
  return static_cast<int>(std::nearbyint(v));
}

// A margin of the line, taken at the nearest end of 0..kMostMargin.
int ToMargin(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(v, 0.0, double(kMostMargin))));
}

void AppendPalette(std::string& line, TGradPalette& palette) {
  palette.EnsureTickPositions();
  const int n = palette.TickColors.Length();
  line += " " + std::to_string(n);
  for (int i = 0; i < n; ++i) line += " " + std::to_string(palette.TickColors[i]);
  for (int i = 0; i < n; ++i) line += " " + FormatValue(palette.TickPositions[i], 0, true);
}

// Reads a palette at numbers[i] (count, colours, positions); i moves past it. False
// when the line is too short for the count it gives or a position is out of range
// (the no-value mark among them).
bool ReadPalette(const arofdoubleM& numbers, int& i, arofintM& colors, arofdoubleM& positions) {
  if (i >= numbers.Length()) return false;
  const double count = numbers[i];
  if (!(count >= 0) || count != std::floor(count) || count > numbers.Length()) return false;
  const int n = static_cast<int>(count);
  if (i + 1 + 2 * n > numbers.Length()) return false;
  colors = arofintM(n);
  positions = arofdoubleM(n);
  for (int k = 0; k < n; ++k) colors[k] = ToInt(numbers[i + 1 + k]);
  for (int k = 0; k < n; ++k) {
    positions[k] = numbers[i + 1 + n + k];
    if (!TickPositionInRange(positions[k])) return false;
  }
  i += 1 + 2 * n;
  return true;
}

}  // namespace

std::string PseudoSectionData::ColorScaleToString() {
  std::string line = "-999";
  AppendPalette(line, ImagePalette);
  AppendPalette(line, IsolinePalette);
  const SectionFrame frame = Frame();
  line += " " + std::to_string(LevelCount);
  line += " " + std::to_string(frame.Left) + " " + std::to_string(frame.Right) + " " +
          std::to_string(frame.Top) + " " + std::to_string(frame.Bottom);
  line += " " + Flag(UserLimits) + " " + Flag(IsolinesVisible) + " " + Flag(LogScale) + " " +
          Flag(ColorBarVisible) + " " + Flag(frame.PointsVisible);
  // FormatValue writes the no-value mark as "*"; the line keeps it as a number.
  const auto number = [](double v) {
    return v == NoValue ? std::string("123456789") : FormatValue(v, 5, true);
  };
  line += " " + number(UserMax) + " " + number(UserMin);
  line += " " + Flag(LabelsVisible) + " " + Flag(FixedLevels) + " " + Flag(SmoothMode);
  const auto color = [](const arofintM& colors, int i) {
    return i < colors.Length() ? std::to_string(colors[i]) : std::string("0");
  };
  for (int i = 0; i < LevelCount; ++i) {
    line += " " + (i < Levels.Length() ? number(Levels[i]) : std::string("0"));
    line += " " + (i < LevelVisible.Length() ? Flag(LevelVisible[i]) : std::string("1"));
    line += " " + color(IsolineColors, i);
    line += " " + color(IntervalColors, i);
  }
  line += " 0 0 0 " + color(IntervalColors, LevelCount);
  return line;
}

void PseudoSectionData::ColorScaleFromString(std::string_view text) {
  const arofdoubleM nums = SplitToDoubles(text, 0);
  if (SplitToStrings(text, 0).Length() <= 17 || nums.Length() <= 17) return;

  // Everything is read into these first and taken over only when the line holds
  // together, so a damaged line changes nothing.
  arofintM imageColors, isolineColors;
  arofdoubleM imagePositions, isolinePositions;
  bool olderLayout = false;
  int a = 0;
  if (nums[0] != -999) {
    olderLayout = true;
    imageColors = {ToInt(nums[0]), ToInt(nums[4]), ToInt(nums[5]), ToInt(nums[1])};
    isolineColors = {ToInt(nums[2]), ToInt(nums[3])};
    a = 5;
  } else {
    // Every field of our own layout is a number: one that is not (a "*" written for
    // the no-value mark) would shift all fields after it into the wrong settings.
    if (SplitToStrings(text, 0).Length() != nums.Length()) return;
    int i = 1;
    if (!ReadPalette(nums, i, imageColors, imagePositions)) return;
    if (!ReadPalette(nums, i, isolineColors, isolinePositions)) return;
    a = i - 1;
  }
  const auto at = [&](int k) { return nums[a + k]; };
  const auto present = [&](int k) { return a + k < nums.Length(); };

  const bool hasLevels = present(1) && at(1) != 0;
  int levelCount = LevelCount;
  SectionFrame frame = Frame();
  if (hasLevels) {
    if (!present(10)) return;
    if (!(at(1) >= 1 && at(1) <= kMostLevels)) return;
    levelCount = ToInt(at(1));
  }

  // The line holds together: take it over.
  if (olderLayout) {
    ImagePalette.TickColors = imageColors;
    IsolinePalette.TickColors = isolineColors;
  } else {
    ImagePalette.TickColors = imageColors;
    ImagePalette.TickPositions = imagePositions;
    IsolinePalette.TickColors = isolineColors;
    IsolinePalette.TickPositions = isolinePositions;
  }
  if (hasLevels) {
    LevelCount = levelCount;
    frame.Left = ToMargin(at(2));
    frame.Right = ToMargin(at(3));
    frame.Top = ToMargin(at(4));
    frame.Bottom = ToMargin(at(5));
    UserLimits = at(6) != 0;
    IsolinesVisible = at(7) != 0;
    LogScale = at(8) != 0;
    ColorBarVisible = at(9) != 0;
    frame.PointsVisible = at(10) != 0;
    SetFrame(frame);
    if (present(11)) UserMax = at(11);
    if (present(12)) UserMin = at(12);
    LabelsVisible = present(13) && at(13) != 0;
    FixedLevels = present(14) && at(14) != 0;
    if (UserMax == NoValue || UserMin == NoValue) UserMax = UserMin = NoValue;
    if (nums.Length() >= a + 4 * LevelCount + 20) {
      SmoothMode = at(15) != 0;
      if (FixedLevels) {
        Levels = arofdoubleM(LevelCount);
        LevelVisible = arofboolM(LevelCount);
        IsolineColors = arofintM(LevelCount);
        IntervalColors = arofintM(LevelCount + 1);
        for (int i = 0; i < LevelCount; ++i) {
          Levels[i] = at(16 + 4 * i);
          LevelVisible[i] = at(17 + 4 * i) != 0;
          IsolineColors[i] = ToInt(at(18 + 4 * i));
          IntervalColors[i] = ToInt(at(19 + 4 * i));
        }
        IntervalColors[LevelCount] = ToInt(at(19 + 4 * LevelCount));
      }
    } else {
      FixedLevels = false;
    }
  }
  UpdateColorScaleLimits();
  if (SmoothMode) FreeTexture();
}

void PseudoSectionData::SaveColorScaleSettings(const std::string& name) {
  platform::WriteSettingsValue(platform::ProgramSettingsFileName(), name + "_colorbar", "params",
                               ColorScaleToString());
}

void PseudoSectionData::LoadColorScaleSettings(const std::string& name) {
  ColorScaleFromString(platform::ReadSettingsValue(platform::ProgramSettingsFileName(),
                                                   name + "_colorbar", "params"));
}

}  // namespace qv
