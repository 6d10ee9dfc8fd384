#pragma once

#include <optional>
#include <string>

// The model's contour view drawn by the contouring program's script runner
// ("Direct drawing in Surfer"): the grid size handed to it and the script "tmp.bas".
namespace qv {

class PseudoSectionData;

// The grid the contouring program computes: 5 columns per cell column and 100 rows per
// layer, less one of each (a model of one cell column gives 0 columns).
int SurferModelColumns(int cellColumns);
int SurferModelRows(int layers);

// The window's caption as the text of a script string: each double quote doubled, line
// breaks left out, so that it stays one string on one line.
std::string SurferStringText(const std::string& text);

struct ModelSurferFiles {
  std::string Data;      // the point table
  std::string Blanking;  // the cutting polygon
  std::string Levels;    // the level file
  std::string Grid;      // what the contouring program writes
};

// The script with the levels, colours and isoline switches of `contour`, the map named
// after `caption`, lines ending in CR LF. Nothing when a file's path cannot stand in
// the script's quotes.
std::optional<std::string> ModelSurferScript(const PseudoSectionData& contour,
                                             const ModelSurferFiles& files, int columns, int rows,
                                             int zColumn, const std::string& caption);

// "Open in surfer" of the resistivity and IP sections window: both sections gridded from
// their point files (each in turn into `files.Grid`), contoured with their own levels
// and colours, blanked by the same outline, the second map placed below the first.
// Lines end in CR LF; nothing when a path cannot stand in the script's quotes.
struct SectionPairSurferFiles {
  std::string Data, SecondData;      // the point tables
  std::string Levels, SecondLevels;  // the level files
  std::string Blanking;              // the cutting polygon
  std::string Grid;                  // what the contouring program writes
};
std::optional<std::string> SectionPairSurferScript(const PseudoSectionData& first,
                                                   const PseudoSectionData& second,
                                                   const SectionPairSurferFiles& files,
                                                   int columns, int rows, int zColumn);

}  // namespace qv
