#include "mainwindow/auto_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "modeltools/mesh_nodes.h"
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

// The total thickness of n layers from t growing by g.
double LayeredDepth(int n, double t, double g) {
  double sum = 0.0, term = 1.0;
  for (int k = 0; k < n; ++k, term *= g) sum += term;
  return t * sum;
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
  // The mesh constructor's defaults: refinement towards the median spacing, the fields
  // at the electrode ends.
  MeshConstructorSettings settings;
  settings.RegularHorizontal = true;
  settings.MinCellsBetweenElectrodes = minCells;
  settings.MaxAdditionalNumber = maxAdditional;
  const std::vector<double> e(electrodeX.begin(), electrodeX.end());
  return arofdoubleM::FromVector(BuildHorizontalNodes(settings, e, false).XNodes);
}

arofboolM ElectrodeNodeFlags(const arofdoubleM& xNodes, const arofdoubleM& electrodeX) {
  arofboolM flags(xNodes.Length(), false);
  for (int i = 0; i < xNodes.Length(); ++i)
    for (const double e : electrodeX)
      if (e != NoValue && std::abs(e - xNodes[i]) < kSameNode) flags[i] = true;
  return flags;
}

arofdoubleM MeshDepthNodes(int n, double h, double q) {
  if (n < 1) return arofdoubleM{0.0};
  return arofdoubleM::FromVector(LayeredDepthNodes(n, h, q));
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
