#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// The model state of windows the program does not have yet, kept field by field as the
// project file carries it so that a project reopens exactly: the polygon models of the
// main window's polygon chart and of the geological editor, the layered-model window's
// start model and the time-domain window's model grids. Each group moves to its window
// when that window is built; the window then reads and writes the same fields.

namespace qv {

// One polygon of a polygon chart: its ring of node indexes and its 40 parameters as
// the one text line of the polygon parameter text.
struct PolygonRecord {
  arofintM ring;
  std::string params;
};
using PolygonGroup = DynArray<PolygonRecord>;

// One node of a polygon chart.
struct PolygonNode {
  double x = 0.0;
  double z = 0.0;
  bool fixed = false;
  std::int32_t number = 0;  // the node's integer
  // 0 inner, 1 left side, 2 bottom-left corner, 3 bottom, 4 bottom-right corner,
  // 5 right side, 6 topography.
  std::int32_t kind = 0;
  double real1 = 0.0;  // the two further reals of the node record
  double real2 = 0.0;
};

// A polygon model: the model box, the polygon groups (group 0 polygon 0 is the model
// frame) and the nodes the rings point into.
struct PolygonModel {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  DynArray<PolygonGroup> groups;
  DynArray<PolygonNode> nodes;
};

// A line of the geological editor.
struct GeologicalLine {
  arofcomplexM points;  // (x, z)
  arofdoubleM values;
  std::string name;
  std::string caption;  // caption of its series
};

struct GeologicalEditorModel {
  PolygonModel model;
  DynArray<GeologicalLine> lines;
};

// The layered-model window: its start model and its two switches.
struct LayeredWindowState {
  double StartThickness = 2.0;
  double ThicknessFactor = 2.5;
  bool LayeredSwitch = false;        // the layered-model switch of the window
  std::int32_t ParameterChoice = 0;  // entry of its first combo box
};

struct ModelWindowsState {
  PolygonModel polygonChart;  // the main window's PolygonChart1
  GeologicalEditorModel geologicalEditor;
  LayeredWindowState layered;
  // The four model grids of the time-domain IP window, in declaration order.
  std::array<ararofdoubleM, 4> TimeDomainGrids;
};

}  // namespace qv
