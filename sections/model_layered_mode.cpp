/*
 * Works on layers interpolated on demand: BoundaryAt and SurfaceAt give depths at an x, ValueAlong
 * gives the parameter there, and drawing, labels and picking build on them. Depth grows downward,
 * and a layer ends where the next one begins, so Layers[i + 1].Boundary is also the bottom of
 * layer i. HitTestLayers reports kind 0 for a node and 1 for a label; ReleaseLayerNode acts on a
 * stored hit of kind 0 and refuses a move that would take a node past its neighbours. The editing
 * methods return false when they change nothing.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

// The layered (boundary) model shown in a model section: layers bounded above by
// polylines of nodes (the top layer by the surface), with parameter values at evenly
// spaced points along each layer. Drawn by the smooth renderer, labelled with their
// values, and edited by dragging and locking nodes and typing values.
namespace qv {
namespace {

// Positions closer than this are one.
constexpr double kSamePosition = 0.00001;
// A press this near a boundary node (pixels) grabs it; a label needs a weighted
// distance below kLabelReach.
constexpr double kNodeReach = 4.0;
constexpr double kLabelReach = 5.0;
// The last layer reaches this far below its top where the section ends higher.
constexpr double kLastLayerDepth = 100.0;

// Piecewise-linear depth of a boundary at x, held at the end nodes.
double BoundaryAt(const arofcomplexM& boundary, double x) {
  return InterpolatePairs(boundary, x);
}

// The value at x of values spaced evenly from x0 to x1 (one value everywhere), in
// the logarithm when asked; NoValue without values.
double ValueAlong(const arofdoubleM& values, double x0, double x1, double x, bool logarithmic) {
  const int n = values.Length();
  if (n == 0) return NoValue;
  const auto f = [&](int k) { return logarithmic ? std::log(values[k]) : values[k]; };
  double v;
  // One value or a section without width would divide by zero below, so the first value holds
  // throughout.
  if (n == 1 || x1 == x0) {
    v = f(0);
  } else {
    // t counts in value intervals: with three values over 0 to 100, x = 75 gives t = 1.5, halfway
    // between values 1 and 2. In the logarithm, halfway between 10 and 1000 is 100.
    const double t = std::clamp((x - x0) / (x1 - x0), 0.0, 1.0) * (n - 1);
    // At x1 t reaches n - 1; the limit n - 2 keeps k + 1 inside the array.
    const int k = std::min(static_cast<int>(std::floor(t)), n - 2);
    v = f(k) + (f(k + 1) - f(k)) * (t - k);
  }
  return logarithmic ? std::exp(v) : v;
}

// x of label k of n spread over [x0, x1]; one label sits in the middle.
double LabelX(int k, int n, double x0, double x1) {
  // Three labels over 0 to 100 stand at 0, 50 and 100; n == 1 is kept apart because n - 1 would be
  // zero.
  return n == 1 ? (x0 + x1) / 2 : x0 + (x1 - x0) * k / (n - 1);
}

// The kind comes from the host and indexes arrays of LayerParameterKinds entries, so it is forced
// into that range.
int ClampKind(int kind) {
  return std::clamp(kind, 0, LayerParameterKinds - 1);
}

}  // namespace

// Compares with every value kept so far; the first of several close values is the one that stays,
// and the order is that of arrival.
void AddDistinctValue(arofdoubleM& values, double tolerance, double value) {
  if (value == NoValue) return;
  for (double v : values)
    if (std::fabs(v - value) <= tolerance) return;
  values.Append(value);
}

// Bubble sort in ascending order, ending after a pass without a swap. The comparison must stay
// strict: equal neighbours would otherwise be swapped for ever.
void SortValues(arofdoubleM& values) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 0; i + 1 < values.Length(); ++i)
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        swapped = true;
      }
  }
}

double ModelSectionData::SurfaceAt(double x) const {
  // Without a depth for every x node the surface counts as flat at depth 0.
  if (XNodes.IsEmpty() || SurfaceDepth.Length() < XNodes.Length()) return 0.0;
  return InterpolateXY(XNodes, SurfaceDepth, x);
}

// Imported layers are drawn from kind 0 whatever mode the host reports.
int ModelSectionData::DrawnLayerKind() const {
  return ImportedLayers ? 0 : ClampKind(TheHost().ParameterMode());
}

void ModelSectionData::DrawLayersSmooth() {
  const int count = Layers.Length();
  if (count == 0 || XNodes.IsEmpty()) return;
  const int kind = DrawnLayerKind();
  const bool transparent = TheHost().LayersTransparent();
  const bool logarithmic = ScaleMode != 0;
  const double x0 = XNodes[0], x1 = XNodes[XNodes.High()];

  // Corner positions shared by all layers: the mesh nodes, where the surface bends, and the nodes
  // of the first boundary below it.
  arofdoubleM xs;
  for (double x : XNodes) AddDistinctValue(xs, kSamePosition, x);
  if (count > 1)
    for (const complex& node : Layers[1].Boundary) AddDistinctValue(xs, kSamePosition, node.re);
  // The boundary nodes were appended after the mesh nodes; the strips below join neighbours in xs
  // and need them in ascending order.
  SortValues(xs);

  const int n = xs.Length();
  for (int r = 0; r < count; ++r) {
    const layer& L = Layers[r];
    std::vector<RasterCorner> top(n), bottom(n);
    for (int i = 0; i < n; ++i) {
      const double x = xs[i];
      const double zTop = r == 0 ? SurfaceAt(x) : BoundaryAt(L.Boundary, x);
      // The last layer has no boundary beneath it. With ZMax = 50 and a top at 30 it is drawn down
      // to 130, with a top at -60 down to 50.
      const double zBottom = r + 1 < count ? BoundaryAt(Layers[r + 1].Boundary, x)
                                           : std::max(ZMax, zTop + kLastLayerDepth);
      // Top and bottom share one colour position, so the colour changes along the layer but not
      // with depth.
      const double t = ScalePosition(ValueAlong(L.Values[kind], x0, x1, x, logarithmic));
      top[i] = {XToImage(x), ZToImage(zTop), t};
      bottom[i] = {XToImage(x), ZToImage(zBottom), t};
    }
    if (!transparent && !L.Values[kind].IsEmpty())
      for (int i = 0; i + 1 < n; ++i) {
        // Each strip between two positions is split along the diagonal from its upper left to its
        // lower right corner; both triangles use that diagonal, so they meet without a gap.
        DrawTexturedTriangle(ModelImage, top[i], top[i + 1], bottom[i + 1], ColorLookup);
        DrawTexturedTriangle(ModelImage, top[i], bottom[i + 1], bottom[i], ColorLookup);
      }
    const auto pixel = [](double p) {
      // Converting a double outside the range of int is undefined, so the position is limited
      // first; a value that is not finite becomes 0.
      return std::isfinite(p) ? static_cast<int>(std::nearbyint(std::clamp(p, -1e9, 1e9))) : 0;
    };
    // The top line is drawn after the fill of its layer so that the fill does not cover it, and
    // also when the fill is left out.
    for (int i = 0; i + 1 < n; ++i)
      DrawRasterLine(ModelImage, pixel(top[i].X), pixel(top[i].Y), pixel(top[i + 1].X),
                     pixel(top[i + 1].Y), 0);
  }
}

// True means that a layer was found; value is still NoValue if that layer has no values of the
// current kind.
bool ModelSectionData::LayerValueAt(double x, double z, int& layer, double& value) const {
  layer = -1;
  value = NoValue;
  const int count = Layers.Length();
  for (int i = 0; i + 1 < count; ++i) {
    const double top = BoundaryAt(Layers[i].Boundary, x);
    const double bottom = BoundaryAt(Layers[i + 1].Boundary, x);
    // Both ends count, so a point exactly on a shared boundary belongs to the upper layer.
    if (top <= z && z <= bottom) {
      layer = i;
      break;
    }
    // The last layer is open downward and is tried with the last pair: with tops at 0, 10 and 30,
    // z = 40 passes both pairs and ends in layer 2.
    if (z >= bottom && i + 1 == count - 1) {
      layer = i + 1;
      break;
    }
  }
  if (layer < 0) return false;
  const arofdoubleM& values = Layers[layer].Values[ClampKind(TheHost().LayeredParameterKind())];
  value = ValueAlong(values, XMin, XMax, x, false);
  return true;
}

std::vector<LayerLabel> ModelSectionData::LayerLabels(double axisMaximum) const {
  std::vector<LayerLabel> labels;
  const int count = Layers.Length();
  const int kind = ClampKind(TheHost().LayeredParameterKind());
  for (int i = 0; i < count; ++i) {
    const layer& L = Layers[i];
    // The count of kind 0 sets the spacing for the other kinds too; the second loop condition
    // stops early when the chosen kind has fewer values.
    const int n = L.Values[0].Length();
    for (int k = 0; k < n && k < L.Values[kind].Length(); ++k) {
      LayerLabel label;
      label.Layer = i;
      label.Index = k;
      label.X = LabelX(k, n, XMin, XMax);
      double top, bottom;
      if (i == 0) {
        top = SurfaceAt(label.X);
        // Depths are cut at the axis end so that the label stays in view: a layer from 10 to 80 on
        // an axis ending at 50 is labelled at 30, not 45.
        bottom = count > 1 ? std::min(BoundaryAt(Layers[1].Boundary, label.X), axisMaximum)
                           : axisMaximum;
      } else if (i == count - 1) {
        top = std::min(BoundaryAt(L.Boundary, label.X), axisMaximum);
        bottom = axisMaximum;
      } else {
        top = std::min(BoundaryAt(L.Boundary, label.X), axisMaximum);
        bottom = std::min(BoundaryAt(Layers[i + 1].Boundary, label.X), axisMaximum);
      }
      label.Z = (top + bottom) / 2;
      label.Align = n == 1       ? LabelAlign::Centre
                    : k == 0     ? LabelAlign::Left
                    : k == n - 1 ? LabelAlign::Right
                                 : LabelAlign::Centre;
      label.Value = L.Values[kind][k];
      // The lock array may be shorter than the values; a missing flag reads as unlocked.
      label.Locked = k < L.ValueFixed[kind].Length() && L.ValueFixed[kind][k];
      labels.push_back(label);
    }
  }
  return labels;
}

// Nodes are tried first and win over labels within their reach, even if a label is nearer. On a
// miss index, layer and kind are left as they were.
bool ModelSectionData::HitTestLayers(double px, double py, const PixelOfPoint& toPixel, int& index,
                                     int& layer, int& kind) const {
  const int count = Layers.Length();
  double best = std::numeric_limits<double>::infinity();
  int bestLayer = -1, bestIndex = -1;
  // Starts at 1 because the top of layer 0 is the surface, which is not dragged here.
  for (int L = 1; L < count; ++L)
    for (int j = 0; j < Layers[L].Boundary.Length(); ++j) {
      double x, y;
      toPixel(Layers[L].Boundary[j].re, Layers[L].Boundary[j].im, x, y);
      const double d = std::hypot(x - px, y - py);
      if (d < best) {
        best = d;
        bestLayer = L;
        bestIndex = j;
      }
    }
  if (bestLayer >= 0 && best < kNodeReach) {
    kind = 0;
    layer = bestLayer;
    index = bestIndex;
    return true;
  }

  best = std::numeric_limits<double>::infinity();
  bestLayer = -1;
  for (int i = 0; i < count; ++i) {
    const int n = Layers[i].Values[0].Length();
    for (int k = 0; k < n; ++k) {
      const double x = LabelX(k, n, XMin, XMax);
      const double top = i == 0 ? SurfaceAt(x) : BoundaryAt(Layers[i].Boundary, x);
      const double bottom = i == count - 1 ? ZMax : BoundaryAt(Layers[i + 1].Boundary, x);
      double lx, ly;
      toPixel(x, (top + bottom) / 2, lx, ly);
      const double dx = lx - px, dy = ly - py;
      // Labels are wide and low: a press beside one reaches it farther than one above.
      const double d = std::sqrt(0.25 * dx * dx + 0.5 * dy * dy);
      if (d < best) {
        best = d;
        bestLayer = i;
        bestIndex = k;
      }
    }
  }
  if (bestLayer >= 0 && best < kLabelReach) {
    kind = 1;
    layer = bestLayer;
    index = bestIndex;
    return true;
  }
  return false;
}

// Checks the move on a copy and writes it back only when every test has passed, so a refused move
// leaves the boundary untouched.
bool ModelSectionData::ReleaseLayerNode(double z, bool wholeBoundary) {
  const int hitKind = LayerHitKind, L = LayerHitLayer, j = LayerHitIndex;
  // The hit is used up here, before any test, so a refused release cannot be repeated with it.
  LayerHitKind = -1;
  const int count = Layers.Length();
  if (hitKind != 0 || L < 1 || L >= count) return false;
  // The reference is const, yet its elements are written at the end: const covers the array, not
  // what it holds.
  const arofcomplexM& boundary = Layers[L].Boundary;
  const int nodes = boundary.Length();
  if (j < 0 || j >= nodes) return false;
  // The neighbouring boundaries bound the nodes one by one, so they must match.
  if ((L > 1 && Layers[L - 1].Boundary.Length() != nodes) ||
      (L + 1 < count && Layers[L + 1].Boundary.Length() != nodes))
    return false;
  const auto upper = [&](int k) {
    return L == 1 ? SurfaceAt(boundary[k].re) : Layers[L - 1].Boundary[k].im;
  };
  const auto lower = [&](int k) { return L + 1 < count ? Layers[L + 1].Boundary[k].im : ZMax; };

  arofcomplexM moved = boundary.Clone();
  if (wholeBoundary) {
    // Every node moves by the same amount and each must stay between its neighbours.
    const double dz = z - boundary[j].im;
    for (int k = 0; k < nodes; ++k) {
      moved[k].im += dz;
      if (!(upper(k) < moved[k].im && moved[k].im < lower(k))) return false;
    }
  } else {
    if (!(upper(j) < z && z < lower(j))) return false;
    moved[j].im = z;
  }
  // The boundary runs straight between its nodes and could cut through a rise of the surface
  // there, so the first boundary is also tested at every mesh node.
  if (L == 1)
    for (int i = 0; i < XNodes.Length() && i < SurfaceDepth.Length(); ++i)
      if (BoundaryAt(moved, XNodes[i]) < SurfaceDepth[i]) return false;
  for (int k = 0; k < nodes; ++k) boundary[k].im = moved[k].im;
  return true;
}

bool ModelSectionData::ToggleLayerValueLock(int layerIndex, int index) {
  if (layerIndex < 0 || layerIndex >= Layers.Length()) return false;
  const int kind = ClampKind(TheHost().LayeredParameterKind());
  layer& L = Layers[layerIndex];
  if (index < 0 || index >= L.Values[kind].Length()) return false;
  // The flags may be missing or too few; they are extended to one per value before the index is
  // used.
  if (L.ValueFixed[kind].Length() <= index) L.ValueFixed[kind].SetLength(L.Values[kind].Length());
  L.ValueFixed[kind][index] = !L.ValueFixed[kind][index];
  return true;
}

bool ModelSectionData::ToggleBoundaryNodeLock(int layerIndex, int node) {
  if (layerIndex < 0 || layerIndex >= Layers.Length()) return false;
  layer& L = Layers[layerIndex];
  if (node < 0 || node >= L.Boundary.Length()) return false;
  // As with the value locks, the array must reach the node before its flag is turned over.
  if (L.BoundaryFixed.Length() <= node) L.BoundaryFixed.SetLength(L.Boundary.Length());
  L.BoundaryFixed[node] = !L.BoundaryFixed[node];
  return true;
}

bool ModelSectionData::SetLayerValue(int layerIndex, int index, double value) {
  if (layerIndex < 0 || layerIndex >= Layers.Length()) return false;
  const int kind = ClampKind(TheHost().LayeredParameterKind());
  const arofdoubleM& values = Layers[layerIndex].Values[kind];
  if (index < 0 || index >= values.Length()) return false;
  values[index] = value;
  return true;
}

}  // namespace qv
