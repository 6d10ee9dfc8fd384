#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewer3d/viewer_rows.h"

// The horizontal slice of the 3D sections viewer: the plane at one level (or one depth
// below the ground) cuts every vertical mesh edge of the sections, and the points so
// found are joined by a Delaunay triangulation into row 0.

namespace qv {

enum class SliceMode { AbsoluteLevel = 0, DepthBelowSurface = 1 };

struct SliceSettings {
  bool Visible = true;
  SliceMode Mode = SliceMode::DepthBelowSurface;
  std::string DepthText = "0";
};

struct SliceTriangle {
  int a = 0, b = 0, c = 0;  // indices into row 0's Nodes (points 1 .. n)
};

// Whether `point` lies in the circumcircle of corners 1..3 (on it counts). `centre` and
// `radius2` get the circle; three corners on one axis-parallel line have none: radius2
// is NoValue and the point counts as inside.
bool CircumCircle(PlanPoint point, PlanPoint c1, PlanPoint c2, PlanPoint c3, PlanPoint& centre,
                  double& radius2);

// The order (0-based, of points 1 .. n) in which the triangulation inserts them:
// ascending NodeX.
std::vector<int> SortSlicePointsByX(const arp3d& nodes, int n);

// Told every 100 inserted points how many of the n are in.
using SliceProgress = std::function<void(int inserted, int n)>;

// "Building slice..." with the percentage of the points inserted.
std::string SliceProgressText(int inserted, int n);

// Triangulates points 1 .. n of `slice` (its Nodes hold n + 4 entries: a placeholder, the
// points, room for the enclosing triangle) and writes the slice rectangle into its
// Corners. The triangle table grows as needed.
std::vector<SliceTriangle> TriangulateSlice(fdata& slice, int n,
                                            const SliceProgress& progress = {});

// The outline of a triangulation as a polygon of (NodeX, NodeY), the first point repeated
// when the outline closes. Every outline edge is used once at most.
std::vector<PlanPoint> SliceBoundary(const arp3d& nodes,
                                     const std::vector<SliceTriangle>& triangles);

// Rebuilds row 0 of `scene` from the sections' meshes; true when a surface of more than
// two triangles was built. A hidden slice or a depth text that is no number leaves the
// row's faces as they were.
bool BuildSlice(ViewerScene& scene, const SliceSettings& settings, int parameter,
                const SliceProgress& progress = {});

// The range of levels (absolute mode) or depths (depth mode) a slice can take over the
// rows' nodes, in the values typed as the slice depth.
void SliceDepthRange(const ViewerScene& scene, SliceMode mode, double& from, double& to);

}  // namespace qv
