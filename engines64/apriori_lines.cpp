/*
 * Turns boundary lines into weaker smoothing links between the parameters on either side of them.
 * ApplyAprioriLines chooses the grid, then CutCellsByLines builds the outlines once, refines each
 * line and passes its segments to SplitCellOutline, which collects parameter pairs. FlatnessFilter
 * is scaled only after all lines have been handled, so a link crossed by several lines is weakened
 * once. Outlines refer to corners by index into one shared point list, and neighbours are
 * recognised by equal indexes rather than by comparing coordinates.
 */
#include "engines64/apriori_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engines64/engine_mesh.h"

namespace qv::engine64 {
namespace {

constexpr double kSamePoint = 1e-10;
constexpr double kInward = 1e-10;  // edges are tested moved this far into their outline

// Twice the signed area of the triangle a, b, c: the sign tells on which side of the line a-b the
// point c lies, and zero means collinear. For (0,0), (1,0), (0,1) it is 1.
double Orientation(const complex& a, const complex& b, const complex& c) {
  return (b.re - a.re) * (c.im - a.im) - (b.im - a.im) * (c.re - a.re);
}

// The index wraps, so edge l can ask for corner l + 1 without a check: k = 4 gives corner 0 again.
const complex& Corner(const OutlineSet& set, const CellOutline& o, int k) {
  return set.points[static_cast<std::size_t>(o.corners[k % 4])];
}

// Edges of outline o that the segment a-b crosses, edges as they are.
int CrossedEdge(const OutlineSet& set, const CellOutline& o, const complex& a, const complex& b,
                int* count) {
  // With several crossings the last edge wins, so the result means something only when the count
  // is 1; RefineLine checks that before using it.
  int edge = -1;
  *count = 0;
  for (int l = 0; l < 4; ++l) {
    if (!SegmentsIntersect(a, b, Corner(set, o, l), Corner(set, o, l + 1))) continue;
    ++*count;
    edge = l;
  }
  return edge;
}

// Direction is ignored because two outlines that share an edge may run along it in opposite
// directions.
bool HasEdge(const CellOutline& o, int u, int v) {
  for (int l = 0; l < 4; ++l) {
    const int p = o.corners[l], q = o.corners[(l + 1) % 4];
    if ((p == u && q == v) || (p == v && q == u)) return true;
  }
  return false;
}

bool HasCorner(const CellOutline& o, int u) {
  return std::find(std::begin(o.corners), std::end(o.corners), u) != std::end(o.corners);
}

// Whether the edge p-q lies along u-v in the axis-aligned sense: its x- and z-ranges
// both inside those of u-v, or both enclosing them.
bool AlongEdge(const complex& p, const complex& q, const complex& u, const complex& v) {
  const double ex0 = std::min(p.re, q.re), ex1 = std::max(p.re, q.re);
  const double ez0 = std::min(p.im, q.im), ez1 = std::max(p.im, q.im);
  const double cx0 = std::min(u.re, v.re), cx1 = std::max(u.re, v.re);
  const double cz0 = std::min(u.im, v.im), cz1 = std::max(u.im, v.im);
  // Comparing both ranges rejects perpendicular edges that merely share a corner: x 0..0, z 2..3
  // against x 0..3, z 2..2 is neither inside nor enclosing.
  const bool inside = ex0 >= cx0 && ex1 <= cx1 && ez0 >= cz0 && ez1 <= cz1;
  const bool encloses = ex0 <= cx0 && ex1 >= cx1 && ez0 <= cz0 && ez1 >= cz1;
  return inside || encloses;
}

// The line with its inner points refined: an inner point inside an outline that the
// line enters and leaves through one edge each is replaced by the two crossing points.
arofcomplexM RefineLine(const OutlineSet& set, const arofcomplexM& line) {
  const int n = line.Length() - 1;
  // Without an inner point there is nothing to refine; an empty line gives n = -1 and also returns
  // here, before line[0] is read.
  if (n < 2) return line;
  arofcomplexM out;
  out.Append(line[0]);
  for (int i = 1; i < n; ++i) {
    // Neighbours come from the original line, not from the refined output, so replacing one point
    // does not affect the test of the next.
    const complex &u = line[i - 1], &v = line[i], &w = line[i + 1];
    int edgeIn = -1, edgeOut = -1;
    const CellOutline* found = nullptr;
    for (const CellOutline& o : set.outlines) {
      int countIn = 0, countOut = 0;
      const int in = CrossedEdge(set, o, u, v, &countIn);
      const int outEdge = CrossedEdge(set, o, w, v, &countOut);
      if (countIn != 1 || countOut != 1) continue;
      found = &o;  // the last qualifying outline counts
      edgeIn = in;
      edgeOut = outEdge;
    }
    if (!found) {
      out.Append(v);
      continue;
    }
    // The crossing on the incoming side goes first to keep the order along the line. A single
    // proper crossing was counted for each edge, so neither pair of lines is parallel.
    out.Append(LineIntersection(u, v, Corner(set, *found, edgeIn), Corner(set, *found, edgeIn + 1)));
    out.Append(
        LineIntersection(w, v, Corner(set, *found, edgeOut), Corner(set, *found, edgeOut + 1)));
  }
  out.Append(line[n]);
  return out;
}

}  // namespace

bool SegmentsIntersect(const complex& p1, const complex& p2, const complex& q1,
                       const complex& q2) {
  const double d1 = Orientation(q1, q2, p1), d2 = Orientation(q1, q2, p2);
  const double d3 = Orientation(p1, p2, q1), d4 = Orientation(p1, p2, q2);
  return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) &&
         ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

complex LineIntersection(const complex& p1, const complex& p2, const complex& q1,
                         const complex& q2) {
  const double rx = p2.re - p1.re, rz = p2.im - p1.im;
  const double sx = q2.re - q1.re, sz = q2.im - q1.im;
  const double denominator = rx * sz - rz * sx;
  // Fraction of the way from p1 to p2, not limited to 0..1. The lines must not be parallel, since
  // the denominator is not checked. For (0,0)-(4,0) and (1,-1)-(1,1), t = 2 / 8 = 0.25, which
  // gives x = 1.
  const double t = ((q1.re - p1.re) * sz - (q1.im - p1.im) * sx) / denominator;
  return complex{p1.re + t * rx, p1.im + t * rz};
}

double PointLineDistance(const complex& p, const complex& a, const complex& b) {
  // Twice the triangle's area divided by its base, so a and b must differ. For a = (0,0), b =
  // (3,4), p = (0,5) this is 15 / 5 = 3.
  return std::abs(Orientation(a, b, p)) / std::hypot(b.re - a.re, b.im - a.im);
}

int PointIndexOf(std::vector<complex>& points, const complex& p) {
  for (std::size_t i = 0; i < points.size(); ++i)
    if (std::abs(points[i].re - p.re) < kSamePoint && std::abs(points[i].im - p.im) < kSamePoint)
      return static_cast<int>(i);
  points.push_back(p);
  return static_cast<int>(points.size()) - 1;
}

int AppendUniquePair(ParamPairs& pairs, std::pair<int, int> pair) {
  // Pairs are ordered: (p, q) and (q, p) are separate entries, one for each filter row. A
  // duplicate would apply the factor twice, 0.0025 instead of 0.05.
  const auto it = std::find(pairs.begin(), pairs.end(), pair);
  if (it != pairs.end()) return static_cast<int>(it - pairs.begin());
  pairs.push_back(pair);
  return static_cast<int>(pairs.size()) - 1;
}

OutlineSet BuildOutlines(const EngineState& st) {
  OutlineSet set;
  const int nx = st.ModelX.Length(), nz = st.ModelZ.Length();
  for (int p = 0; p < st.ParamCells.Length(); ++p) {
    // The start values are reversed extremes, so a parameter with no usable cell keeps x0 > x1 and
    // is skipped below.
    int x0 = 100000, z0 = 100000, x1 = -100000, z1 = -100000;
    for (const IntPoint& cell : st.ParamCells[p]) {
      const int c = cell.x, r = cell.y;
      if (c < 0 || r < 0) continue;
      // Column and row are taken together, so each corner is a real cell of the list. Cells (2,1),
      // (3,1), (2,2), (3,2) give first (2,1) and last (3,2).
      if (c <= x0 && r <= z0) x0 = c, z0 = r;
      if (c >= x1 && r >= z1) x1 = c, z1 = r;
    }
    // A parameter without a cell of the grid has no outline.
    if (x0 > x1 || z0 > z1 || x1 + 1 >= nx || z1 + 1 >= nz) continue;
    // Cell c spans nodes c and c + 1, hence the + 1 on the last cell. Each depth is taken at its
    // own node column, so top and bottom edges need not be level.
    const std::array<complex, 4> corners = {
        complex{st.ModelX[x0], ModelDepthAt(st, x0, st.ModelZ[z0])},
        complex{st.ModelX[x1 + 1], ModelDepthAt(st, x1 + 1, st.ModelZ[z0])},
        complex{st.ModelX[x1 + 1], ModelDepthAt(st, x1 + 1, st.ModelZ[z1 + 1])},
        complex{st.ModelX[x0], ModelDepthAt(st, x0, st.ModelZ[z1 + 1])}};
    CellOutline o;
    o.param = p;
    for (int k = 0; k < 4; ++k) o.corners[k] = PointIndexOf(set.points, corners[k]);
    set.outlines.push_back(o);
  }
  return set;
}

void SplitCellOutline(const OutlineSet& set, const complex& a, const complex& b,
                      ParamPairs& pairs) {
  std::vector<std::pair<int, int>> cutEdges;
  for (const CellOutline& o : set.outlines) {
    int crossed = 0;
    for (int l = 0; l < 4; ++l) {
      // Copies, because the shift must not reach the shared corner points.
      complex p = Corner(set, o, l), q = Corner(set, o, l + 1);
      // Moved into the outline, so that a segment along a shared edge belongs to one side.
      switch (l) {
        case 0: p.im += kInward, q.im += kInward; break;
        case 1: p.re -= kInward, q.re -= kInward; break;
        case 2: p.im -= kInward, q.im -= kInward; break;
        default: p.re += kInward, q.re += kInward; break;
      }
      if (SegmentsIntersect(a, b, p, q)) ++crossed;
    }
    // A segment that ends inside the outline crosses one edge and cuts nothing. A piece made by
    // RefineLine ends on the edges themselves; the inward shift is what lets it count as crossing
    // both.
    if (crossed != 2) continue;
    std::array<int, 4> order = {0, 1, 2, 3};
    // Corners are ranked by distance from the endless line through a and b; the stable sort gives
    // ties to the lower corner number.
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
      return PointLineDistance(Corner(set, o, i), a, b) < PointLineDistance(Corner(set, o, j), a, b);
    });
    const int c0 = order[0], c1 = order[1], c2 = order[2];
    // Corners 1 and 3 give (1 - 3 + 4) % 4 = 2, which is opposite; 0 and 3 give 1, which is
    // adjacent. Opposite corners have no common edge, so the cut goes round through the third
    // nearest.
    if ((c0 - c1 + 4) % 4 == 2) {  // opposite corners: the two edges through c2
      cutEdges.push_back({o.corners[c0], o.corners[c2]});
      cutEdges.push_back({o.corners[c2], o.corners[c1]});
    } else {
      cutEdges.push_back({o.corners[c0], o.corners[c1]});
    }
  }
  for (const auto& [u, v] : cutEdges) {
    const CellOutline* owner = nullptr;
    for (const CellOutline& o : set.outlines)
      if (HasEdge(o, u, v)) {
        // The first outline in the list with this edge becomes the owner, which need not be the
        // one the segment crossed; the loop below then finds those on the other side.
        owner = &o;
        break;
      }
    if (!owner) continue;
    const complex& pu = set.points[static_cast<std::size_t>(u)];
    const complex& pv = set.points[static_cast<std::size_t>(v)];
    for (const CellOutline& g : set.outlines) {
      // A shared corner is enough here, so a neighbour whose edge is longer or shorter than the
      // cut edge is still found by AlongEdge.
      if (&g == owner || (!HasCorner(g, u) && !HasCorner(g, v))) continue;
      bool along = false;
      for (int l = 0; l < 4 && !along; ++l)
        along = AlongEdge(Corner(set, g, l), Corner(set, g, l + 1), pu, pv);
      if (!along) continue;
      AppendUniquePair(pairs, {owner->param, g.param});
      AppendUniquePair(pairs, {g.param, owner->param});
    }
  }
}

void CutCellsByLines(EngineState& st, const ararofcomplexM& lines) {
  const OutlineSet set = BuildOutlines(st);
  ParamPairs pairs;
  for (const arofcomplexM& line : lines) {
    const arofcomplexM refined = RefineLine(set, line);
    for (int i = 0; i + 1 < refined.Length(); ++i)
      SplitCellOutline(set, refined[i], refined[i + 1], pairs);
  }
  for (const auto& [p, q] : pairs) {
    if (p < 0 || p >= st.FlatnessFilter.Length()) continue;
    // Row p holds the links of parameter p; the mirrored pair scales the matching entries of row
    // q, which keeps the weakening the same in both directions.
    for (filtpoint& entry : st.FlatnessFilter[p])
      if (entry.Col == q) entry.Weight *= kAprioriLinkFactor;
  }
}

void ApplyAprioriLines(EngineState& st) {
  if (st.AprioriLines.IsEmpty()) return;
  if (!st.PadParameters) {
    CutCellsByLines(st, st.AprioriLines);
    return;
  }
  // The outlines follow the padded parameter grid: the mesh's node lists stand in for
  // the model's while the lines are cut, and are put back even when that fails.
  struct Swap {
    EngineState& st;
    explicit Swap(EngineState& s) : st(s) { Exchange(); }
    ~Swap() { Exchange(); }
    // Exchanging twice restores the original lists, so the constructor and destructor can share
    // this. Until the destructor runs, the mesh members hold the model's lists.
    void Exchange() {
      std::swap(st.ModelX, st.Mesh.MeshX);
      std::swap(st.ModelTopo, st.Mesh.MeshTopo);
      std::swap(st.ModelZ, st.Mesh.MeshZ);
    }
  } swap(st);
  CutCellsByLines(st, st.AprioriLines);
}

}  // namespace qv::engine64
