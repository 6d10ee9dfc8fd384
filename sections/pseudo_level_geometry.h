#pragma once

#include <algorithm>

#include "sections/pseudo_section_data.h"

// Where contour levels cross the triangles of a pseudosection: shared by the colour
// bands and the isolines, so that both find the same crossings, bit for bit.
//
// A corner lies above a level when its value is not below it. A level crosses an edge
// when the edge's two corners lie on different sides, so a crossed triangle always has
// exactly two crossed edges, also where a value happens to equal a level.
namespace qv {

struct PlotPoint {
  double x = 0.0;
  double z = 0.0;
};

inline bool AboveLevel(double value, double level) {
  return !(value < level);
}

inline PlotPoint Midpoint(const PlotPoint& a, const PlotPoint& b) {
  return {(a.x + b.x) / 2, (a.z + b.z) / 2};
}

// The weights (1 - t)² and t² of a quadratic arc at t = 0, 0.1, ..., 1.
inline constexpr double kArcWeightStart[11] = {1.0,  0.81, 0.64, 0.49, 0.36, 0.25,
                                               0.16, 0.09, 0.04, 0.01, 0.0};
inline constexpr double kArcWeightEnd[11] = {0.0,  0.01, 0.04, 0.09, 0.16, 0.25,
                                             0.36, 0.49, 0.64, 0.81, 1.0};

// Sample i of the quadratic arc from m0 to m1 with control c. The two weighted terms
// are summed before c is added, so that an arc sampled from its other end gives the
// same points exactly.
inline PlotPoint ArcSample(const PlotPoint& m0, const PlotPoint& c, const PlotPoint& m1, int i) {
  if (i <= 0) return m0;
  if (i >= 10) return m1;
  const double w0 = kArcWeightStart[i], w1 = kArcWeightEnd[i];
  return {c.x + ((m0.x - c.x) * w0 + (m1.x - c.x) * w1),
          c.z + ((m0.z - c.z) * w0 + (m1.z - c.z) * w1)};
}

class LevelGeometry {
 public:
  explicit LevelGeometry(const PseudoSectionData& section)
      : s_(section),
        points_(std::min(section.PointCount, section.Vertices.Length())),
        count_(std::min(section.TriangleCount, section.Triangles.High())) {}

  int Count() const { return count_; }

  // A triangle that is drawn and traced: in range, shown, with corners among the
  // points.
  bool Usable(int t) const {
    if (t < 1 || t > count_) return false;
    const TriangleRec& r = s_.Triangles[t];
    if (r.Hidden) return false;
    for (int c = 0; c < 3; ++c)
      if (r.Vertex[c] < 1 || r.Vertex[c] >= points_) return false;
    return true;
  }

  const dVertex3d& Corner(int t, int c) const { return s_.Vertices[s_.Triangles[t].Vertex[c]]; }

  // The usable triangle across edge e of t and the number of that edge inside it; 0
  // at the border (or where the link does not hold).
  int Neighbour(int t, int e, int& entry) const {
    const TriangleRec& r = s_.Triangles[t];
    const int n = r.Neighbour[e];
    entry = r.NeighbourEdge[e];
    if (entry > 2 || !Usable(n)) return 0;
    return n;
  }

  bool Crossed(int t, int e, double level) const {
    return AboveLevel(Corner(t, e).Value, level) != AboveLevel(Corner(t, (e + 1) % 3).Value, level);
  }

  // The crossing of a crossed edge, computed from the corner of the smaller point
  // index, so that both triangles sharing the edge get the same point.
  PlotPoint Crossing(int t, int e, double level) const {
    int a = s_.Triangles[t].Vertex[e], b = s_.Triangles[t].Vertex[(e + 1) % 3];
    if (a > b) std::swap(a, b);
    const dVertex3d& A = s_.Vertices[a];
    const dVertex3d& B = s_.Vertices[b];
    const double f = (level - A.Value) / (B.Value - A.Value);
    return {A.X + f * (B.X - A.X), A.Z + f * (B.Z - A.Z)};
  }

  // The other crossed edge of a triangle entered through edge `entry`; -1 when none.
  int OtherCrossedEdge(int t, int entry, double level) const {
    for (int e = 0; e < 3; ++e)
      if (e != entry && Crossed(t, e, level)) return e;
    return -1;
  }

 private:
  const PseudoSectionData& s_;
  int points_;
  int count_;
};

}  // namespace qv
