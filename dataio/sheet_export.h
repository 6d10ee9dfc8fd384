#pragma once

#include <array>
#include <string>

#include "dataio/sheet_table.h"
#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The spreadsheet exports: the model section as a table of cells, the layered model as
// a table of boundary nodes with their parameters, and the data grouped by data level.
// Texptoexel holds the one table the three fill and save; the window that calls them
// hands over the parts of its model and data set they need.

namespace qv {

// The model section as the model table shows it.
struct SheetModel {
  arofdoubleM XNodes;
  arofdoubleM ZNodes;        // depths of the node lines
  arofdoubleM SurfaceDepth;  // the surface at every x node, in the depth frame
  ararofdoubleM Values;      // [column][row] of the parameter shown
  // The depth axis shows z as (z + AxisOffset) x AxisScale.
  double AxisOffset = 0.0;
  double AxisScale = 1.0;
  bool IPShown = false;       // the values are chargeabilities ...
  double IPUnitFactor = 1.0;  // ... shown times this
  arofcomplexM GeoCoords;     // the line on the map (x in re, y in im)
};

inline constexpr int LayeredParameterCount = 5;

// One layer of the layered model: its upper boundary ((x, depth) nodes) and per
// parameter kind the values at its evenly spaced parameter nodes.
struct SheetLayer {
  arofcomplexM Boundary;
  std::array<arofdoubleM, LayeredParameterCount> Values;
};

struct SheetLayeredModel {
  DynArray<SheetLayer> Layers;
  arofdoubleM XNodes;        // of the model section
  arofdoubleM SurfaceDepth;  // per x node
  double AxisOffset = 0.0;
  double IPUnitFactor = 1.0;
};

// The data set's readings by data level: each receiver's level index points into
// Levels; ParamMode 0 writes apparent resistivities, 1 chargeabilities.
struct SheetDataLevels {
  Asource Sources;
  arofdoubleM Levels;
  int ParamMode = 0;
};

class Texptoexel {
 public:
  Texptoexel();

  // The table of the last export.
  SheetTable AdvStringGrid1;
  // The numbers of the model tables carry a decimal comma (the program's decimal
  // separator is a comma); set at creation.
  bool DecimalComma = false;

  // Format 1: a workbook "<name>.xlsx"; 2: text "<name>.txt", cells separated by ","
  // (";" with a decimal comma); anything else writes nothing. True when written.
  bool ExportModelGrid(const std::string& fileName, int format, const SheetModel& model);
  // A workbook "<name>.xlsx".
  bool ExportLayeredModel(const std::string& fileName, const SheetLayeredModel& model);
  bool ExportDataLevels(const std::string& fileName, const SheetDataLevels& data);

  // The tables alone (what the exports save).
  void FillModelGrid(const SheetModel& model);
  void FillLayeredModel(const SheetLayeredModel& model);
  void FillDataLevels(const SheetDataLevels& data);

  // FormatValue, with the first point a comma under DecimalComma.
  std::string FormatForSheet(int decimals, bool relative, double value) const;
};

}  // namespace qv
