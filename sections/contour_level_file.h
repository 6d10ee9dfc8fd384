#pragma once

#include <string>

#include "numeric/arrays.h"

// Level files of the contouring program ("LVL2"): one line per contour level with its
// value, flags, isoline colour and style, and the fill colour of the interval above it;
// and colour files (".clr") read as levels: one line of value, red, green and blue per
// level.
namespace qv {

// The contour levels of a section with their colours: IntervalColors has one entry
// more than Levels (index 0 below the first level).
struct ContourLevelSet {
  arofdoubleM Levels;
  arofintM IntervalColors;
  arofintM IsolineColors;
  arofboolM LevelVisible;
};

// The text of a level file: "LVL2", the column header, and one line per level with
// the value × valueFactor, flags 1 for the first level and 0 for the others, the
// isoline colour, "Solid" or "Invisible", width 0, the interval colour and the fixed
// tail. A missing isoline or interval colour is written black and a missing
// visibility flag as visible.
std::string LevelsFileText(const arofdoubleM& levels, const arofintM& intervalColors,
                           const arofintM& isolineColors, const arofboolM& levelVisible,
                           double valueFactor);

// More levels than this in one file are refused: no section draws so many.
inline constexpr int LevelFileLevelLimit = 1000;

struct LevelFileReading {
  // True when the file gave at least one level; `levels` then holds them.
  bool ok = false;
  // Empty when every line was read; otherwise "<file>, line <n>: <reason>" for the
  // first line that was left out (or why nothing was read), and how many were.
  std::string problem;
};

// Reads a level file (extension containing "lvl") or a colour file ("clr") into
// `levels` (values divided by valueFactor), replacing it only when at least one level
// was read; any other extension reads nothing. Level files take the visibility of a
// level from its line style ("Invisible" hides it) and the colour columns from their
// header; a line without a number in front, below the level before it, or beyond the
// limit is left out and named. A colour field that is neither a colour name nor three
// numbers gives black. One more interval colour (equal to the last) ends the set.
LevelFileReading ReadLevelsFile(const std::string& fileName, double valueFactor,
                                ContourLevelSet& levels);

}  // namespace qv
