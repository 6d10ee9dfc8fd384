#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "numeric/arrays.h"

// The records of a polygon model: a vertical section of the ground as bodies drawn inside
// a model box whose top follows the topography. x grows to the right along the line, z is
// depth below the highest topography point and grows downward; the box top is z = 0.
//
// Invariants kept by the edits of modeltools/polygon_topology.h:
//  * Group 0 polygon 0 is the model frame. For N frame nodes its ring is
//    0, 1, 2, 3, 4, ..., N-1, 0, N-1, ..., 4, 3, 2, 1: the outline of the box (corners
//    top-left, bottom-left, bottom-right, top-right, then the topography nodes from right
//    to left) and the same nodes back. Edge walks use the outline (up to the second
//    occurrence of the first entry) only; nodes inserted on the frame enter the outline.
//  * The polygons of one group are connected through shared nodes; group 0 holds the
//    frame and every body attached to it; groups do not nest.
//  * Every ring entry is a valid node index; no stored ring but the frame is reversed.
//  * Node kinds mean something in group 0 only: nodes of other groups have kind 0.
// Node and group indices are not stable across edits; a polygon's parameter 0 names its
// shape on the chart instead.
namespace qv {

// One polygon parameter: unassigned, an integer, a boolean, a real or a text.
using PolygonParam = std::variant<std::monostate, std::int32_t, bool, double, std::string>;
// The 40 parameters of a polygon (indexes below).
using aaa = std::array<PolygonParam, 40>;

// An unset bound or reserved parameter.
inline constexpr std::int32_t kUnsetPolygonParam = -123456789;

namespace polyparam {
inline constexpr int Identifier = 0;  // shape index on the chart; -1 for none
inline constexpr int Brush = 1;       // fill as a brush text
inline constexpr int Pen = 2;         // border as a pen text
inline constexpr int Gradient = 3;    // fill gradient as a gradient text
inline constexpr int FillColor = 4;
inline constexpr int Caption = 7;          // label text
inline constexpr int CaptionType = 8;      // 0 none, 1 resistivity, 2 all parameters, 3 text
inline constexpr int Density = 10;         // g/cm3
inline constexpr int Susceptibility = 11;  // 1e-4 SGS
inline constexpr int Resistivity = 12;     // ohm-m
inline constexpr int Polarizability = 13;  // per cent
inline constexpr int SampleCount = 19;     // while mesh values are gathered
inline constexpr int ResistivityLow = 20;  // bounds in inversion, pairs low, high
inline constexpr int PolarizabilityLow = 22;
inline constexpr int DensityLow = 24;
inline constexpr int SusceptibilityLow = 26;
inline constexpr int ConductorType = 29;  // self-potential: 0 ionic, else electronic
}  // namespace polyparam

// The style texts of a new polygon: a solid brush of colour 12632257, a visible solid
// grey pen of width 1 and an invisible red-yellow-blue gradient, in the chart layer's
// brush, pen and gradient text forms (a chart-layer test checks them).
inline constexpr const char* kDefaultPolygonBrushText = "12632257#0";
inline constexpr const char* kDefaultPolygonPenText = "8421504&0&0&1&0&4&1";
inline constexpr const char* kDefaultPolygonGradientText = "50$0$0$65535$16711680$0$255$0";

// The parameters the polygon editor gives every new polygon: resistivity 100,
// polarizability 1, the user caption " ", bounds and reserved values unset, text
// placeholders "*".
inline aaa EditorDefaultPolygonParams() {
  aaa p;
  for (auto& v : p) v = std::string("*");
  p[polyparam::Identifier] = std::int32_t{-1};
  p[polyparam::Brush] = std::string(kDefaultPolygonBrushText);
  p[polyparam::Pen] = std::string(kDefaultPolygonPenText);
  p[polyparam::Gradient] = std::string(kDefaultPolygonGradientText);
  p[polyparam::FillColor] = std::int32_t{0};
  p[polyparam::Caption] = std::string(" ");
  p[polyparam::CaptionType] = std::int32_t{3};
  p[polyparam::Density] = 0.0;
  p[polyparam::Susceptibility] = 0.0;
  p[polyparam::Resistivity] = 100.0;
  p[polyparam::Polarizability] = 1.0;
  p[polyparam::SampleCount] = 0.0;
  for (int i = 20; i <= 39; ++i) p[i] = kUnsetPolygonParam;
  return p;
}

// Node kinds: the node's place on the model box.
namespace nodekind {
inline constexpr int Inner = 0;
inline constexpr int Left = 1;  // the top-left corner included
inline constexpr int BottomLeft = 2;
inline constexpr int Bottom = 3;
inline constexpr int BottomRight = 4;
inline constexpr int Right = 5;  // the top-right corner included
inline constexpr int Topography = 6;
}  // namespace nodekind

// One node of the model.
struct Tnode {
  double x = 0.0;
  double z = 0.0;
  std::uint8_t fixed = 0;  // 1: the editor does not move the node
  // Role in its group: 0 on the outline and in one polygon, 1 on the outline and in
  // several, 2 inside the group (every edge at it shared) or on no edge.
  std::int32_t nodeClass = 0;
  std::int32_t kind = nodekind::Inner;
  std::int32_t mergeIndex = 0;  // working values of the polygon import only
  std::int32_t mergeFlag = 0;   // (-999 there: a node the import drops)
};
using Tnodes = DynArray<Tnode>;

// One polygon: node indexes in drawing order, closed implicitly, and its parameters.
struct Polygon {
  arofintM ring;
  aaa params;
};
// A group: polygons connected through shared nodes (in the program a "polygon", its
// members "sub-polygons").
using SPolygon = DynArray<Polygon>;
using AllSpolygon = DynArray<SPolygon>;

// A model line of the geological editor.
struct line {
  arofcomplexM points;  // (x, z)
  arofdoubleM values;   // carried along, not used by the editor
  std::string name;
  std::string styleText;  // the series style text; empty: the default red line
  // The chart's series showing the line, owned by the chart; copies never carry it.
  void* series = nullptr;
};
using lines = DynArray<line>;

}  // namespace qv
