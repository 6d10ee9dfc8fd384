#pragma once

#include <vector>

#include "engines64/engine_state.h"

// A-priori boundary lines: the smoothing between two parameters that a line of the task
// separates is weakened. Each parameter's outline is the quadrilateral over the block of
// grid cells between its first and last corner cell; a line segment that passes through
// an outline cuts it along the edges nearest to the line, and the flatness-filter links
// across a cut edge are multiplied by 0.05 in both rows.
namespace qv::engine64 {

inline constexpr double kAprioriLinkFactor = 0.05;

// A parameter's outline: the indexes of its corners (top-left, top-right, bottom-right,
// bottom-left) in the list of unique points, and its parameter. Edge l joins corner l
// and corner (l + 1) mod 4: 0 top, 1 right, 2 bottom, 3 left.
struct CellOutline {
  int corners[4] = {0, 0, 0, 0};
  int param = 0;
};

// The outlines of all parameters with their unique corner points.
struct OutlineSet {
  std::vector<complex> points;  // (x, z)
  std::vector<CellOutline> outlines;
};

using ParamPairs = std::vector<std::pair<int, int>>;

// Weakens FlatnessFilter links across AprioriLines (nothing without lines). With
// PadParameters the outlines follow the padded grid (the mesh's node lists).
void ApplyAprioriLines(EngineState& st);

// Outlines, refinement of the lines at their inner points, the cut pairs of every
// segment and the weakening of their links.
void CutCellsByLines(EngineState& st, const ararofcomplexM& lines);

// The outlines of every parameter of ParamCells over ModelX, ModelZ and ModelTopo.
OutlineSet BuildOutlines(const EngineState& st);

// Appends (once each) the parameter pairs that the segment a-b separates.
void SplitCellOutline(const OutlineSet& set, const complex& a, const complex& b,
                      ParamPairs& pairs);

// The crossing test of two segments p1-p2 and q1-q2: true when they cross properly;
// touching at an end point or lying on one line does not count.
bool SegmentsIntersect(const complex& p1, const complex& p2, const complex& q1,
                       const complex& q2);
// The intersection of the line through p1, p2 with the line through q1, q2.
complex LineIntersection(const complex& p1, const complex& p2, const complex& q1,
                         const complex& q2);
// Distance of p from the line through a and b.
double PointLineDistance(const complex& p, const complex& a, const complex& b);
// Index of the point within 1e-10 in x and z, appended when there is none.
int PointIndexOf(std::vector<complex>& points, const complex& p);
// Index of the pair, appended when it is not there.
int AppendUniquePair(ParamPairs& pairs, std::pair<int, int> pair);

}  // namespace qv::engine64
