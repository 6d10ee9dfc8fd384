#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/arrays.h"

// The colour scale of every section display: colour ticks at positions along the
// scale (percent, 0 the low end, 100 the high end), from which colour tables of any
// length are built, continuous (interpolated) or in steps. Colours are R + 256·G +
// 65536·B.
//
// The palette travels as one text line beginning "999 " (project files, colour-scale
// settings) and as palette files (see palette_files.h).
namespace qv {

// The preset a new palette takes ("Res2dinv").
inline constexpr int DefaultPalettePreset = 6;
inline constexpr int PalettePresetCount = 8;
// Tick positions beyond ±TickPositionLimit percent (the no-value mark among them) are
// no positions of a palette: readers refuse them and EnsureTickPositions repairs them.
inline constexpr double TickPositionLimit = 1.0e6;
bool TickPositionInRange(double percent);
// The names of the presets as the editor lists them.
const char* PalettePresetName(int index);

class TGradPalette {
 public:
  TGradPalette() = default;
  // Palettes hold shared arrays; copies go through AssignTo.
  TGradPalette(const TGradPalette&) = delete;
  TGradPalette& operator=(const TGradPalette&) = delete;

  arofintM TickColors;        // one colour per tick
  arofdoubleM TickPositions;  // percent, ascending, one per tick
  // A table the palette's user may keep with it; the palette itself never fills it.
  arofintM ColorTable;
  bool Stepped = false;
  int StepCount = 16;
  // When false the palette is always continuous and the editor hides the steps.
  bool AllowSteps = true;

  // Copies the ticks (new arrays) into `target`, and the stepping only when both
  // palettes agree on AllowSteps.
  void AssignTo(TGradPalette& target) const;

  // "999 " StepCount Stepped n colour_1..colour_n position_1..position_n. Every
  // position is written as a number (the no-value mark as 123456789, not "*"), so that
  // no field goes missing on reading.
  std::string PaletteToString() const;
  // Reads a palette line, or one of the older layouts. An empty line, a "999" line
  // shorter than its count says, with a field that is no number, a step count outside
  // 0..10000 or a position out of range, or a line that gives no colour at all changes
  // nothing and gives false.
  bool PaletteFromString(std::string_view text);

  // A table of length + 1 colours, entry 0 for the low end and entry `length` for the
  // high end; stepped when Stepped and AllowSteps. Repairs the positions first.
  arofintM BuildColorTable(int length);

  // Spaces the positions evenly when they are not ascending, out of range, or their
  // count differs from the colours'.
  void EnsureTickPositions();
  void ApplyDefaultPreset();
};

// Sets the ticks of preset `index` (0..7), evenly spaced. Any other index keeps the
// colours and only spaces the positions evenly.
void ApplyPalettePreset(TGradPalette& palette, int index);

// The colour table of length + 1 entries from ticks (the engine of BuildColorTable):
// per channel linear between neighbouring ticks, c_k + (j − d)·(c_k+1 − c_k)/(h − d)
// rounded half to even, black outside the ticks. With more
// ticks than entries, the first length + 1 tick colours as they are. One tick colours
// the whole table.
arofintM InterpolateTicks(int length, const arofintM& colors, const arofdoubleM& positions);

// The colour at `percent` of the scale, interpolated between the ticks around it; 0
// (black) outside the ticks.
std::int32_t ColorAtPosition(const TGradPalette& palette, double percent);

// Sorts the ticks by position (colours move with them); `selectedTick` and
// `draggedTick` (-1 for none) follow their ticks.
void SortPaletteTicks(TGradPalette& palette, int& selectedTick, int& draggedTick);

// The RGB value of a colour: system colour constants (0xFF000000 + index) become the
// usual colours of those elements; the flag bits above RGB of other values are cleared.
std::int32_t ColorToRgb(std::int32_t color);

// The 256 colours of the palette editor's colour grid, row by row (16 × 16).
arofintM BuildTickColorGrid();

}  // namespace qv
