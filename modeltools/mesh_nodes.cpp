/*
 * Turns the mesh settings into lists of x and depth nodes. The horizontal list starts from an even
 * grid or from the electrode positions, which may be snapped to a step and limited to a range; it
 * is then refined, thinned of near duplicates and, on request, widened by one cell at either end
 * before the electrode nodes are flagged. The depth list starts from growing layers or from buried
 * electrodes, and long enough file lists replace it at the end. BuildVerticalNodes may also switch
 * options off in the caller's settings.
 */
#include "modeltools/mesh_nodes.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr double kSameNode = 1e-5;
// A refinement step from outside (a tiny ZStep, a stray median) must not ask for
// millions of nodes: no interval is cut into more parts than this.
constexpr int kMaxPartsPerInterval = 1000;
// The automatic mesh may fit more layers than the dialog's field offers; a count from
// outside is still bounded.
constexpr int kMaxLayeredNodes = 10000;

bool IsSet(double v) {
  return v != NoValue && std::isfinite(v);
}

double RoundHalfEven(double x) {
  return std::isfinite(x) ? std::nearbyint(x) : 0.0;
}

std::vector<double> Widths(const std::vector<double>& nodes) {
  std::vector<double> widths;
  for (std::size_t i = 1; i < nodes.size(); ++i) widths.push_back(nodes[i] - nodes[i - 1]);
  return widths;
}

// Every interval cut into `parts` equal cells; the last node stays.
std::vector<double> Subdivide(const std::vector<double>& nodes, int parts) {
  if (parts <= 1 || nodes.size() < 2) return nodes;
  std::vector<double> out;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
    for (int j = 0; j < parts; ++j) out.push_back(nodes[i] + (nodes[i + 1] - nodes[i]) * j / parts);
  out.push_back(nodes.back());
  return out;
}

// Every interval wider than minGap gets round(w / step) parts, at most maxParts.
std::vector<double> RefineToStep(const std::vector<double>& nodes, double step, double minGap,
                                 int maxParts) {
  if (!(step > 0.0) || !std::isfinite(step) || nodes.size() < 2) return nodes;
  std::vector<double> out;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    out.push_back(nodes[i]);
    const double w = nodes[i + 1] - nodes[i];
    if (!(std::abs(w) > minGap)) continue;
    // Rounds to the nearest whole number of parts, a half going to the even one: a width of 10
    // with step 3 gives 3 parts and new nodes at 3.33 and 6.67. With k of 1 or less the interval
    // stays whole.
    const double k = std::min(RoundHalfEven(w / step), static_cast<double>(maxParts));
    for (int j = 1; j < k; ++j) out.push_back(nodes[i] + j * w / k);
  }
  out.push_back(nodes.back());
  return out;
}

std::vector<double> Sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Compares with the whole list, so the list need not be sorted, and the earlier of two close
// values is the one that stays. NaN is dropped as well as NoValue.
void AddUniqueNode(std::vector<double>& list, double tolerance, double value) {
  if (value == NoValue || std::isnan(value)) return;
  for (const double v : list)
    if (std::abs(v - value) < tolerance) return;
  list.push_back(value);
}

int IndexOfNode(const std::vector<double>& list, double value) {
  if (value == NoValue) return -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (std::abs(list[i] - value) < kSameNode) return static_cast<int>(i);
  return -1;
}

double MedianValue(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

HorizontalNodes BuildHorizontalNodes(const MeshConstructorState& s,
                                     const std::vector<double>& electrodeXPositions,
                                     bool includeExtended) {
  HorizontalNodes out;
  std::vector<double>& x = out.XNodes;
  std::vector<double> E;
  if (s.RegularByCount) {
    double a = StrToValue(s.MinimumText), b = StrToValue(s.MaximumText);
    // Both ends are replaced together, even when only one text is unusable. The fallback is the
    // layout kept in the settings, not the positions passed in.
    if (a == NoValue || b == NoValue || !(a < b)) {
      if (s.ElectrodeX.empty()) return out;
      a = s.ElectrodeX.front();
      b = s.ElectrodeX.back();
    }
    // A count from outside below two would divide by zero.
    const int n = std::clamp(s.RegularNodeCount, kMinRegularNodeCount, kMaxRegularNodeCount);
    for (int i = 0; i < n; ++i) x.push_back(a + (b - a) * i / (n - 1));
  } else {
    E = electrodeXPositions;
    if (E.empty()) return out;
    if (IsSet(s.XStep) && s.XStep > 0.0 && E.size() >= 2) {
      // Interior positions move to multiples of XStep while the first stays put: 0, 1.2, 1.9, 4
      // with step 1 become 0, 1, 2, 4. A position that rounds onto or below its predecessor is
      // dropped, which keeps the list rising.
      std::vector<double> snapped{E.front()};
      for (std::size_t i = 1; i + 1 < E.size(); ++i) {
        const double v = RoundHalfEven(E[i] / s.XStep) * s.XStep;
        if (v > snapped.back()) AddUniqueNode(snapped, kSameNode, v);
      }
      if (E.back() > snapped.back()) snapped.push_back(E.back());
      E = snapped;
    }
    // Fields that still show the electrode ends set no limit of their own. Comparing texts rather
    // than numbers keeps the rounding of the fields from adding end nodes beside the electrodes.
    const bool fieldsAtEnds = s.MinimumText == FormatValue(E.front(), 1, true) &&
                              s.MaximumText == FormatValue(E.back(), 1, true);
    const double a = StrToValue(s.MinimumText), b = StrToValue(s.MaximumText);
    if (includeExtended || fieldsAtEnds || a == NoValue || b == NoValue) {
      x = E;
    } else {
      // The limits become nodes themselves. Electrodes up to 0.01 outside them are still taken, so
      // the sort below may place one of these at the end.
      AddUniqueNode(x, kSameNode, a);
      AddUniqueNode(x, kSameNode, b);
      for (const double e : E)
        if (a - 0.01 <= e && e <= b + 0.01) AddUniqueNode(x, kSameNode, e);
      std::sort(x.begin(), x.end());
    }
    if (s.RegularHorizontal && x.size() >= 2) {
      // Gaps below a ten-thousandth of the average spacing count as no gap: a span of 100 with 20
      // electrodes gives 0.0005. They neither pull the median down nor get cut.
      const double g = (x.back() - x.front()) / static_cast<double>(E.size()) * 0.0001;
      std::vector<double> wide;
      for (const double w : Widths(x))
        if (std::abs(w) > g) wide.push_back(w);
      const double step = IsSet(s.XStep) ? s.XStep : MedianValue(wide);
      x = RefineToStep(x, step, g, std::clamp(s.MaxAdditionalNumber, 0, kMaxAdditionalLimit));
    }
    // The setting counts nodes inserted between neighbours, hence one more part than that: a value
    // of 1 turns 0, 2 into 0, 1, 2.
    x = Subdivide(x, std::clamp(s.MinCellsBetweenElectrodes, 0, kMaxMinCells) + 1);
  }
  // Nodes closer than 5 % of the median width to one already kept are dropped: 0, 1, 1.02, 2, 3
  // has a median width of 0.98, a tolerance of 0.049, and loses 1.02.
  const double d = MedianValue(Widths(x));
  std::vector<double> kept;
  for (const double v : x) AddUniqueNode(kept, 0.05 * d, v);
  x = kept;
  if (!s.RegularByCount && includeExtended && x.size() >= 2) {
    // Each outer node repeats the width of the cell next to it: 0, 1, 3 becomes -1, 0, 1, 3, 5.
    AddUniqueNode(x, kSameNode, x.back() + std::abs(x.back() - x[x.size() - 2]));
    std::sort(x.begin(), x.end());
    AddUniqueNode(x, kSameNode, x.front() - std::abs(x[1] - x.front()));
    std::sort(x.begin(), x.end());
  }
  // Flags are set last so that they match the final order of XNodes. They refer to the snapped
  // positions; a grid by count leaves E empty, so its flags are all false.
  for (const double v : x) out.ElectrodeNodeFlags.push_back(IndexOfNode(E, v) != -1);
  return out;
}

// Returns n + 1 nodes, as the surface comes first: n = 3, h = 1, q = 1.5 gives 0, 1, 2.5, 4.75.
std::vector<double> LayeredDepthNodes(int n, double h, double q) {
  n = std::clamp(n, 1, kMaxLayeredNodes);
  std::vector<double> z{0.0, h};
  double thickness = h;
  for (int k = 1; k < n; ++k) {
    thickness *= q;
    z.push_back(z.back() + thickness);
  }
  return z;
}

double LayeredBottomDepth(int n, double h, double q) {
  if (n < 2) return h;
  return LayeredDepthNodes(n, h, q).back();
}

std::vector<double> BuildVerticalNodes(MeshConstructorState& s,
                                       const std::vector<double>& buriedDepths,
                                       bool includeExtended, const std::vector<double>& fileXNodes,
                                       const std::vector<double>& fileDepths) {
  std::vector<double> z = LayeredDepthNodes(s.LayerCount, s.FirstLayerHeight, s.ThicknessFactor);
  if (s.InElec) {
    // The surface is put in first, so a size above 1 below means that at least one depth differs
    // from 0.
    std::vector<double> buried{0.0};
    for (const double d : buriedDepths)
      if (std::isfinite(d)) AddUniqueNode(buried, kSameNode, d);
    buried = Sorted(buried);
    if (buried.size() > 1)
      z = buried;
    else {
      s.InElec = false;
      s.RegularVertical = false;
    }
    // Layered nodes can get here too, when InElec has just been cleared and ZStep is set; they
    // skip the subdivision and are only refined to the step.
    if ((s.InElec && s.RegularVertical) || IsSet(s.ZStep)) {
      if (s.InElec)
        z = Subdivide(z, std::clamp(s.VerticalIntermediateNodes, 0, kMaxVerticalIntermediate) + 1);
      // Without a ZStep the median width evens out the larger gaps: depths 0, 1, 2, 5 have a
      // median of 1, so the last gap is cut into three.
      const double step = IsSet(s.ZStep) ? s.ZStep : MedianValue(Widths(z));
      z = RefineToStep(z, step, 0.0, kMaxPartsPerInterval);
    }
    if (includeExtended && z.size() >= 3) {
      AddUniqueNode(z, kSameNode, z.back() + (z.back() - z[z.size() - 2]));
      z = Sorted(z);
    }
  }
  // The file's x nodes only have to be numerous enough; their values are not used here. Changes
  // made to the settings above remain even when the file's depths win.
  if (fileXNodes.size() >= 3 && fileDepths.size() >= 3) z = Sorted(fileDepths);
  return z;
}

}  // namespace qv
