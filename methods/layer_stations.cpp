/*
 * Locates a position along the profile within a layered model and reads layer values there.
 * LayerExtent supplies the range [a, b] over which the other functions spread each layer's
 * parameter nodes evenly, so placement and resistivity agree only when given the same range.
 */
#include "methods/layer_stations.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"

namespace qv {
namespace {

// x of parameter node l of n spread evenly over [a, b].
double NodeX(double a, double b, int l, int n) {
  return n > 1 ? a + (b - a) * l / (n - 1) : a;
}

}  // namespace

bool LayerExtent(const alayers& layers, double& a, double& b) {
  if (layers.IsEmpty()) return false;
  const arofcomplexM& nodes = layers[layers.Length() > 1 ? 1 : 0].Boundary;
  if (nodes.IsEmpty()) return false;
  a = nodes[0].re;
  b = nodes.back().re;
  return true;
}

void LayerParameterOffsets(const alayers& layers, arofintM& params, arofintM& geometry) {
  const int L = layers.Length();
  params = arofintM(L);
  geometry = arofintM(L);
  // Layers with 1, 2 and 2 parameter nodes and boundaries of 5 nodes give params 0, 1, 3 and
  // geometry 0, 5, 10.
  int total = 0;
  for (int i = 0; i < L; ++i) {
    params[i] = total;
    total += layers[i].ParNodeCount;
  }
  for (int i = 1; i < L; ++i) {
    geometry[i] = total;
    total += layers[i].Boundary.Length();
  }
}

LayerStationPlace PlaceInLayers(const alayers& layers, double a, double b, double X) {
  LayerStationPlace place;
  const int L = layers.Length();
  const arofcomplexM& nodes = layers[L > 1 ? 1 : 0].Boundary;
  for (int j = 0; j + 1 < nodes.Length(); ++j) {
    const double x0 = nodes[j].re, x1 = nodes[j + 1].re;
    // Both ends count, so an X on a shared node takes the segment to its left. For X = 3 between 0
    // and 10 the weights are 0.7 and 0.3.
    if (x0 <= X && X <= x1) {
      place.segment = j;
      // Two nodes at one place: the whole weight on the first.
      place.weight = x1 != x0 ? std::fabs(x1 - X) / std::fabs(x0 - x1) : 1.0;
      place.weightNext = 1 - place.weight;
      break;
    }
  }
  // These defaults stay for a layer with one node.
  place.pairs.assign(static_cast<std::size_t>(L), IntPoint{0, 0});
  place.weights = arofcomplexM(L, MakeComplex(1, 0));
  for (int k = 0; k < L; ++k) {
    const int n = layers[k].ParNodeCount;
    for (int l = 0; n > 1 && l + 1 < n; ++l) {
      const double x0 = NodeX(a, b, l, n), x1 = NodeX(a, b, l + 1, n);
      if (x0 <= X && X <= x1 && x1 != x0) {
        place.pairs[static_cast<std::size_t>(k)] = IntPoint{l, l + 1};
        place.weights[k] = MakeComplex(std::fabs(x1 - X) / std::fabs(x1 - x0),
                                       std::fabs(x0 - X) / std::fabs(x1 - x0));
        break;
      }
    }
  }
  return place;
}

double LayerResistivityAt(const layer& l, double a, double b, double X) {
  const arofdoubleM& values = l.Values[0];
  const int n = std::min(l.ParNodeCount, values.Length());
  if (n == 0) return NoValue;
  if (n == 1) return values[0];
  arofdoubleM xs(n), logs(n);
  for (int k = 0; k < n; ++k) {
    xs[k] = NodeX(a, b, k, n);
    // Logarithms need positive values; halfway between 10 and 1000 the result is 100.
    logs[k] = std::log(values[k]);
  }
  return std::exp(InterpolateXY(xs, logs, X));
}

}  // namespace qv
