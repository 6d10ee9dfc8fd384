// The model-line modes (1001-1008) of the polygon edit machine: drawing, moving and
// deleting lines, and the polygons made between two lines.

#include <algorithm>
#include <cmath>

#include "modeltools/polygon_edit_helpers.h"
#include "modeltools/polygon_edit_machine.h"

namespace qv {

using namespace polygon_edit;

// Handles one pointer event: a move, or else a click with `right` telling the button. Moves store
// their target in lineIndex and linePointIndex and clicks act on it, so most modes need a move
// before the click. True is returned only by the click that completes an edit; while a line is
// dragged the model already changes under a false result.
bool PolygonEditMachine::LineStep(bool move, complex p, bool right) {
  lines& ls = model_.modelLines;
  switch (mode) {
    case editmode::AddLine: {
      if (move) {
        if (rubber.Length() > 1) rubber[1] = p;
        return false;
      }
      // A rejected click is ignored whole, even a right one, so the line being drawn stays open.
      if (!Inside(p.re, p.im)) return false;
      path.Append(p);
      pick.Append(p);
      pending = true;
      rubber = arofcomplexM{p, p};
      // A right click adds its own point before it ends the line: left, left, right gives three
      // points.
      if (!right) return false;
      line l;
      l.points = path.Clone();
      l.styleText = DefaultLineStyle;
      ls.Append(l);
      pick.Clear();
      rubber.Clear();
      path.Clear();
      return true;
    }
    case editmode::DeleteLinePoint: {
      if (move) {
        double md = 0, pd = 1e40;
        NearestLinePoint(p, ls, axes, md, lineIndex, linePointIndex, pd);
        pick.Clear();
        // Beyond a distance of 7 nothing is picked, and the index of -1 makes the next click do
        // nothing.
        if (lineIndex < 0 || pd > 7) {
          pending = false;
          lineIndex = -1;
        } else {
          pending = true;
          pick = arofcomplexM{ls[lineIndex].points[linePointIndex], p};
        }
        return false;
      }
      // A line of two points keeps both, since with one it would have no segment left.
      if (lineIndex < 0 || lineIndex >= ls.Length() || ls[lineIndex].points.Length() <= 2)
        return false;
      ls[lineIndex].points = WithoutIndex(ls[lineIndex].points, linePointIndex);
      lineIndex = -1;
      pick.Clear();
      return true;
    }
    case editmode::MoveLinePoint:
    case editmode::MoveLine: {
      // Until a left click grabs the line, moves only look for the nearest point. After it they
      // drag, and a right click lets go.
      if (move && !pending) {
        double md = 0, pd = 1e40;
        int li = -1, pi = 0;
        NearestLinePoint(p, ls, axes, md, li, pi, pd);
        pick.Clear();
        if (li >= 0 && pd <= 7) {
          lineIndex = li;
          linePointIndex = pi;
          pick = arofcomplexM{ls[li].points[pi], p};
        } else {
          lineIndex = -1;
        }
        return false;
      }
      if (move) {
        arofcomplexM points = ls[lineIndex].points.Clone();
        if (mode == editmode::MoveLinePoint) {
          points[linePointIndex] = p;
        } else {
          // A whole line moves in depth only, by the distance between the grabbed point and the
          // pointer. With that point at 30 and the pointer at 34, d is -4 and every point gains 4.
          const double d = points[linePointIndex].im - p.im;
          for (complex& q : points) q.im -= d;
        }
        ls[lineIndex].points = points;
        pick.Clear();
        return false;
      }
      if (!right) {
        if (lineIndex >= 0 && !pending) pending = true;
        return false;
      }
      if (!pending) return false;
      lineIndex = -1;
      pending = false;
      return true;
    }
    default:
      break;
  }
  // Modes picking a segment.
  if (move) {
    pending = true;
    double pd = 1e40;
    int li = -1, seg = 0;
    NearestLineSegment(p, ls, axes, pd, li, seg);
    pick.Clear();
    if (li >= 0 && pd < 4) {
      lineIndex = li;
      linePointIndex = seg;
      pick = arofcomplexM{ls[li].points[seg], ls[li].points[seg + 1]};
    } else {
      lineIndex = -1;
    }
    return false;
  }
  if (mode == editmode::AddLinePoint || mode == editmode::DeleteLine) {
    if (!right || lineIndex < 0 || lineIndex >= ls.Length()) return false;
    if (mode == editmode::DeleteLine) {
      // The callback must run before the removal, while the index still refers to this line.
      if (onLineRemoved) onLineRemoved(ls[lineIndex]);
      ls = WithoutIndex(ls, lineIndex);
    } else {
      arofcomplexM points = ls[lineIndex].points;
      complex q = p;
      SnapPointToSegmentLine(q, zPixelsPerUnit, xPixelsPerUnit, points[linePointIndex],
                             points[linePointIndex + 1], axes);
      // Segment n joins points n and n + 1, so a point added on segment 2 becomes point 3 and the
      // old point 3 moves up.
      ls[lineIndex].points = WithInserted(points, linePointIndex + 1, q);
    }
    return true;
  }
  // Polygon from two lines.
  double pd = 1e40;
  int li = -1, seg = 0;
  // The click is located afresh, as it may name either the first or the second line.
  NearestLineSegment(p, ls, axes, pd, li, seg);
  if (!right) {
    if (lineIndex >= 0 && li >= 0 && pd < 4) {
      firstLine = li;
      firstLineSegment = seg;
      rubber.Append(ls[li].points[seg]);
      rubber.Append(ls[li].points[seg + 1]);
    }
    return false;
  }
  // A right click on nothing, or on the first line again, keeps the first pick, so another line
  // can still be tried.
  if (firstLine < 0 || li < 0 || pd >= 4 || li == firstLine) return false;
  const bool result = mode == editmode::PolygonFromLines ? PolygonFromTwoLines(firstLine, li)
                                                         : PolygonFromLinesOverlap(firstLine, li);
  // The picks are dropped whether or not a polygon came out.
  rubber.Clear();
  lineIndex = firstLine = -1;
  return result;
}

bool PolygonEditMachine::PolygonFromTwoLines(int a, int b) {
  const lines& ls = model_.modelLines;
  if (a < 0 || b < 0 || a >= ls.Length() || b >= ls.Length()) return false;
  const arofcomplexM pa = SortedByX(ls[a].points), pb = SortedByX(ls[b].points);
  // One line runs left to right and the other back, so the ring closes without a diagonal. Points
  // at x 0, 10 and 2, 8 give the order 0, 10, 8, 2.
  arofcomplexM ring = pa.Clone();
  for (int i = pb.High(); i >= 0; --i) ring.Append(pb[i]);
  return AddPolygonFromPath(ring);
}

bool PolygonEditMachine::PolygonFromLinesOverlap(int a, int b) {
  const lines& ls = model_.modelLines;
  if (a < 0 || b < 0 || a >= ls.Length() || b >= ls.Length()) return false;
  arofcomplexM pa = SortedByX(ls[a].points), pb = SortedByX(ls[b].points);
  if (pa.IsEmpty() || pb.IsEmpty()) return false;
  // The shared x range is e to d. Lines with points at 0, 5, 10 and 4, 8, 12 share 4 to 10, which
  // leaves 5, 10 and 4, 8. Only existing points are used; none is added at the ends of the range.
  const double d = std::min(pa.back().re, pb.back().re);
  const double e = std::max(pa[0].re, pb[0].re);
  auto cut = [&](const arofcomplexM& s) {
    std::vector<complex> v;
    for (const complex& q : s) {
      if (q.re > d) break;
      v.push_back(q);
    }
    // Drop everything up to and including the last point with x < e.
    int last = -1;
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
      if (v[i].re < e) last = i;
    // The points are sorted, so those left of e form the front of the list; with none, last is -1
    // and nothing is erased.
    v.erase(v.begin(), v.begin() + (last + 1));
    return v;
  };
  const std::vector<complex> ca = cut(pa), cb = cut(pb);
  // Lines whose x ranges do not overlap leave nothing to join.
  if (ca.empty() || cb.empty()) return false;
  arofcomplexM ring = arofcomplexM::FromVector(ca);
  for (auto it = cb.rbegin(); it != cb.rend(); ++it) ring.Append(*it);
  return AddPolygonFromPath(ring);
}

// ---- Operation wrappers

}  // namespace qv
