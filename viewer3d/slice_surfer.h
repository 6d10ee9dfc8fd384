#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "viewer3d/viewer_rows.h"
#include "viewer3d/viewer_slice.h"

// The viewer's horizontal slices handed to the contouring program: the depths asked
// for, the level file coloured like the viewer, the slice points and outline of each
// slice, and the script that grids them and draws a sheet of slice maps or a stack of
// slice surfaces.

namespace qv {

class TGradPalette;

// `count` depths spread evenly inside (from, to), ends excluded.
std::vector<double> DefaultSliceDepths(double from, double to, int count);

// The depth cells as typed: a comma counts as the decimal point; cells that are no
// number or lie outside from..to are dropped.
std::vector<double> ParseSliceDepths(const std::vector<std::string>& cells, double from, double to);

// Ascending depths give the sheet from the shallowest slice down and the stack from the
// deepest up, whichever way the depths are counted.
void OrderSliceDepths(std::vector<double>& depths, SliceMode mode, bool stack);

// The display factor of the active parameter: 1 for resistivity.
double SliceValueFactor(const ViewerScene& scene, double chargeabilityScale);

struct SliceLevels {
  arofdoubleM Levels;  // the catch-all -100000 first, then the interior levels
  arofintM Colors;     // one fill colour per level
  std::string Text;    // the level file "cont.lvl"
};

// The levels of the active parameter's colour limits, as many as the palette's steps
// (100 interior levels for a continuous palette).
SliceLevels SliceLevelFile(const ViewerScene& scene, TGradPalette& palette,
                           double chargeabilityScale);

struct SliceFileTexts {
  std::string Elevation;  // ".dat1"
  std::string Values;     // ".dat2"
  std::string Outline;    // ".bln"
};

// The built slice (row 0) as point files and outline, numbers in DefaultRealText.
SliceFileTexts SliceFiles(const ViewerScene& scene, double factor);

// "box.dat": five points spanning the scene from the shallowest to the deepest node.
std::string SliceBoxText(const ViewerScene& scene);

// What a script export needs. `Build` makes the slice at a depth and writes its three
// files under the base name given (folder + "data" + number); true when it was built.
struct SliceExport {
  std::string Folder;  // the exchange files' folder, ending in "/"
  int Columns = 100;
  int Rows = 100;
  std::vector<double> Depths;
  arofintM LevelColors;
  std::function<bool(double depth, const std::string& base)> Build;
};

// The scripts "tmp.bas" of the sheet and of the stack (the stack's "box.dat" is the
// caller's when there is more than one depth). Nothing when the folder cannot stand in
// the script's quotes.
std::optional<std::string> SliceSheetScript(const SliceExport& exp);
std::optional<std::string> SliceStackScript(const SliceExport& exp);

// The script export's files in `folder`: "cont.lvl", the slice files and, for a stack of
// several depths, "box.dat"; returns the script "tmp.bas" is to hold. Nothing when there
// is nothing to do (fewer than three rows, no depth: no file written) or a file cannot
// be written (`error` says which and why). The slice row's visibility is kept; the
// settings' depth text is the last depth's afterwards, as in the viewer's depth box.
std::optional<std::string> ExportSlicesScript(ViewerScene& scene, SliceSettings& settings,
                                              TGradPalette& palette, double chargeabilityScale,
                                              const std::string& folder, int columns, int rows,
                                              const std::vector<double>& depths, bool stack,
                                              std::string& error);

}  // namespace qv
