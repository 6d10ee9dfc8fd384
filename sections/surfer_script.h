#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numeric/arrays.h"

// The script that has the contouring program's script runner draw a pseudosection:
// grid the data file, contour the grid with the section's levels and colours, and lay
// the blanking outline over it.
namespace qv {

struct SurferScriptInput {
  int Columns = 0;
  int Rows = 0;
  int ZColumn = 3;
  std::string LevelFile;
  std::string BlankingFile;  // empty: no blanking map
  std::string DataFile;
  std::string GridFile;
  // The section's levels: interval colours (LevelCount + 1), isoline colours and
  // visibility flags (LevelCount each), and whether isolines are drawn at all.
  arofintM IntervalColors;
  arofintM IsolineColors;
  arofboolM LevelVisible;
  bool IsolinesVisible = true;
  // The contour map's name line ("ContourMap.name=...") after the colour-scale switch;
  // none without it. The text goes between double quotes as it stands.
  std::optional<std::string> MapName;
  // What ends every line of the script.
  std::string LineEnd = "\n";
};

// "RGB(<red>,<green>,<blue>)" of a colour R + 256·G + 65536·B.
std::string SurferRgbText(std::int32_t color);

// Whether a path can stand inside the script's double quotes (no double quote, no line
// break in it).
bool SurferQuotable(const std::string& path);

// The script's opening: the application object found or made and a new plot document
// ("Set Plot1 = SurferApp.Documents.Add" is the last of these lines).
const std::vector<std::string>& SurferScriptHeadLines();
// The two lines that maximise and show the application window.
const std::vector<std::string>& SurferScriptShowLines();

// "SurferApp.GridData(...)": grids column `zColumn` of `dataFile` into `gridFile` with
// `columns` x `rows` nodes (kriging, the first of duplicate points kept).
std::string SurferGridDataLine(const std::string& dataFile, const std::string& gridFile,
                               int zColumn, int columns, int rows);

// The variable names of one contour map block, so that a script can hold several maps.
struct SurferMapNames {
  std::string map = "map", Map = "Map", ContourMap = "ContourMap", Map1 = "Map1", BLNMap = "BLNMap";
};

// One map block: the gridding, the contour map with its levels and colours and, with a
// blanking file, the base map of the outline over it; the maps are left hidden.
void AppendSurferMapBlock(std::string& script, const SurferScriptInput& input,
                          const SurferMapNames& names);

// The script's text; nothing when a path cannot stand inside the script's double
// quotes (it holds a double quote or a line break).
std::optional<std::string> SurferScriptText(const SurferScriptInput& input);

}  // namespace qv
