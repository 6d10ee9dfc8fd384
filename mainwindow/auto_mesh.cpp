#include "mainwindow/auto_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr double kGrowthFirst = 1.05;
constexpr double kGrowthStep = 0.001;
constexpr double kGrowthLast = 1.15;
// Ordinary input fits within a few dozen passes. Where the 0.001 steps of the factor
// jump over the 1 % window for every count the passes visit (very many layers), the
// search would go on for ever: it ends after this many with the closest fit met.
constexpr int kMaxFitPasses = 2000;
constexpr double kSameNode = 1e-5;

double Round(double x) {
  return std::isnan(x) ? 0.0 : std::nearbyint(x);
}

// The total thickness of n layers from t growing by g.
double LayeredDepth(int n, double t, double g) {
  double sum = 0.0, term = 1.0;
  for (int k = 0; k < n; ++k, term *= g) sum += term;
  return t * sum;
}

// The lower middle element of the sorted values; 0 for none.
double MedianValue(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

std::vector<double> Widths(const std::vector<double>& nodes) {
  std::vector<double> widths;
  for (std::size_t i = 1; i < nodes.size(); ++i) widths.push_back(nodes[i] - nodes[i - 1]);
  return widths;
}

// Appends value unless an element lies closer than tolerance (one at exactly the
// tolerance does not block).
void AddUniqueNode(std::vector<double>& list, double tolerance, double value) {
  if (value == NoValue) return;
  for (const double v : list)
    if (std::abs(v - value) < tolerance) return;
  list.push_back(value);
}

}  // namespace

double FitMeshGrowthFactor(int& n, double& t, double D, double g) {
  if (!(t > 0.0) || !(D > 0.0) || !std::isfinite(t) || !std::isfinite(D) || n < 1) return g;
  const int initialCount = n;
  // The closest fit met, for input whose passes never land within 1 %.
  double bestError = std::numeric_limits<double>::infinity(), bestT = t, bestG = g;
  int bestN = n;
  for (int pass = 0; pass < kMaxFitPasses; ++pass) {
    double trial = kGrowthFirst;
    double S = 0.0;
    for (int i = 0; i <= 100; ++i) {
      if (i > 0) trial += kGrowthStep;
      S = LayeredDepth(n, t, trial);
      const double error = std::abs(D - S) / D;
      if (error < 0.01 && trial < kGrowthLast) return trial;
      if (error < bestError && trial < kGrowthLast) {
        bestError = error;
        bestN = n;
        bestT = t;
        bestG = trial;
      }
    }
    if (S > D) {
      if (1.5 * n <= initialCount || n < 15)
        t *= 0.9;
      else
        --n;
    } else if (S < D) {
      if (initialCount <= n / 1.5)
        t /= 0.9;
      else
        ++n;
    }
  }
  n = bestN;
  t = bestT;
  return bestG;
}

bool AutomaticMeshSettings(double minPseudoDepth, double maxPseudoDepth, int levels,
                           AutoMeshSettings& settings) {
  if (minPseudoDepth == NoValue || maxPseudoDepth == NoValue || !(minPseudoDepth > 0.0) ||
      !(maxPseudoDepth > 0.0))
    return false;
  int n = std::clamp(2 * levels, 15, 30);
  double t = minPseudoDepth;
  const double D = maxPseudoDepth;
  double g = FitMeshGrowthFactor(n, t, D, 1.1);
  if (g <= 1.07 && t > 1.0) {
    t *= 0.66;
    g = FitMeshGrowthFactor(n, t, D, g);
  }
  if (g <= 1.08 && t > 1.0) {
    t *= 0.8;
    g = FitMeshGrowthFactor(n, t, D, g);
  }
  settings.LayerCount = n;
  settings.FirstThickness = t;
  settings.Growth = g;
  settings.MaxDepth = 1.5 * D;
  settings.MinCellsBetweenElectrodes = 1;
  return true;
}

arofdoubleM MeshXNodes(const arofdoubleM& electrodeX, int minCells, int maxAdditional) {
  std::vector<double> nodes(electrodeX.begin(), electrodeX.end());
  if (nodes.size() < 2) return arofdoubleM::FromVector(nodes);

  // Refinement towards the median spacing.
  const double gap =
      (nodes.back() - nodes.front()) / static_cast<double>(electrodeX.Length()) * 0.0001;
  std::vector<double> wide;
  for (const double w : Widths(nodes))
    if (std::abs(w) > gap) wide.push_back(w);
  const double step = MedianValue(wide);
  std::vector<double> refined{nodes.front()};
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const double x = nodes[i - 1], w = nodes[i] - x;
    if (w > gap && step > 0.0) {
      const int k = static_cast<int>(std::min(Round(w / step), double(maxAdditional)));
      for (int j = 1; j < k; ++j) refined.push_back(x + j * w / k);
    }
    refined.push_back(nodes[i]);
  }

  // minCells extra nodes in every interval.
  std::vector<double> divided{refined.front()};
  for (std::size_t i = 1; i < refined.size(); ++i) {
    const double x = refined[i - 1], w = refined[i] - x;
    for (int j = 1; j <= minCells; ++j) divided.push_back(x + w * j / (minCells + 1));
    divided.push_back(refined[i]);
  }

  // No node closer than 5 % of the median spacing to an earlier one.
  const double tolerance = 0.05 * MedianValue(Widths(divided));
  std::vector<double> kept;
  for (const double x : divided) AddUniqueNode(kept, tolerance, x);
  return arofdoubleM::FromVector(kept);
}

arofboolM ElectrodeNodeFlags(const arofdoubleM& xNodes, const arofdoubleM& electrodeX) {
  arofboolM flags(xNodes.Length(), false);
  for (int i = 0; i < xNodes.Length(); ++i)
    for (const double e : electrodeX)
      if (e != NoValue && std::abs(e - xNodes[i]) < kSameNode) flags[i] = true;
  return flags;
}

arofdoubleM MeshDepthNodes(int n, double h, double q) {
  arofdoubleM z{0.0};
  if (n < 1) return z;
  z.Append(h);
  double thickness = h;
  for (int k = 1; k < n; ++k) {
    thickness *= q;
    z.Append(z.back() + thickness);
  }
  return z;
}

bool BuildAutomaticMesh(MainState& state, ModelSectionData& section) {
  const arofdoubleM& electrodeX = state.lists.MeshElectrodePositions.IsEmpty()
                                      ? state.lists.ElectrodeXPositions
                                      : state.lists.MeshElectrodePositions;
  if (electrodeX.Length() < 2) return false;
  AutoMeshSettings settings;
  if (!AutomaticMeshSettings(state.lists.PseudoDepthMin, state.lists.PseudoDepthMax,
                             state.lists.SpacingLevels.Length(), settings))
    return false;
  const arofdoubleM x = MeshXNodes(electrodeX, settings.MinCellsBetweenElectrodes);
  const arofdoubleM z =
      MeshDepthNodes(settings.LayerCount, settings.FirstThickness, settings.Growth);
  if (x.Length() < 2 || z.Length() < 2) return false;

  const bool ip = state.view.ParamMode == 1;
  const double active =
      ip ? state.startModel.StartChargeability : state.startModel.StartResistivity;
  section.HasOtherParameter = state.raw.HasIP;
  section.OtherDefault =
      ip ? state.startModel.StartResistivity : state.startModel.StartChargeability;
  section.ReferenceElevation = state.frame.TopographyShift;
  section.XNodeFixed = ElectrodeNodeFlags(x, electrodeX);
  section.SetMesh(x, z, state.raw.TopoPoints, active);
  state.flags.ModelChanged = true;
  return true;
}

}  // namespace qv
