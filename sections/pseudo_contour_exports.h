#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sections/pseudo_section_data.h"

// The files a pseudosection writes for the contouring program and for the user: the
// XYZ table of its points, the outline of the covered area as a blanking file, and the
// data and blanking files of a drawing in the contouring program. Numbers are written
// in the default 23-character notation (DefaultRealText).
namespace qv {

// How the exports take coordinates through the chart's axes: the bottom axis's label
// factor, and the left axis's factor, offset and inversion (elevations on a depth axis).
struct ExportAxes {
  double XFactor = 1.0;
  double ZFactor = 1.0;
  double ZOffset = 0.0;
  bool ZInverted = false;

  double X(double x) const { return x * XFactor; }
  // The vertical coordinate of the XYZ table and the outline: with the factor's size.
  double Z(double z) const;
  // The vertical coordinate of the contouring program's data and blanking files: with
  // the factor's sign.
  double DataZ(double z) const;
};

// "X Y  Z" (or "X Y Z LOG10(Z)" on a logarithmic scale) and one line per point: raw x
// and z through the axes and the value × ValueFactor (with its decimal logarithm). The
// first point's value is nudged when it equals the last one's, so that the contouring
// program does not take the table for constant. A logarithm of a value of 0 or below is
// written as the no-value mark.
std::string XyzTableText(const PseudoSectionData& section, const ExportAxes& axes);

// The outline polygons of the covered area (BuildBoundaryOutline): per polygon a line
// "<points> 0", then its points through the axes. Empty in grid mode or without an
// outline.
std::string OutlineBlankingText(PseudoSectionData& section, const ExportAxes& axes);

// "X<tab>Y<tab>Z" and one line per point: plotted x, plotted z in the data form and the
// value × ValueFactor.
std::string SurferDataText(const PseudoSectionData& section, const ExportAxes& axes);

// The border of the shown triangles as one ring (each border edge followed once, from
// the first border edge in triangle order), started at its leftmost point, turned
// clockwise in the plotted plane and closed, then the bounding box of the points and
// the ring's first point again; the first line gives the point count. Nothing when the
// triangles give no ring of three or more points.
std::optional<std::string> SurferBlankingText(const PseudoSectionData& section,
                                              const ExportAxes& axes);

// The grid size of a drawing: 10·√pointCount within 30..200, rounded half to even.
int SurferGridSize(int pointCount);

// Half the z-component of (p1 − p0) × (p2 − p0).
double SignedTriangleArea(double x0, double z0, double x1, double z1, double x2, double z2);

}  // namespace qv
