#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "numeric/interpolation.h"
#include "state/other_methods.h"

// Seismic first-arrival traveltimes through the layered model: a graph of nodes on the
// ground surface and on every layer boundary, searched from each shot for the fastest
// path to every receiver (direct, refracted and head waves all arise from straight
// edges inside one layer or along one boundary). On request the times are
// differentiated by the boundary depths (or layer thicknesses) at the model's
// geometry nodes and by the layer slownesses, along the path found.
namespace qv {

// One layer of the refraction model; boundary j is the top of layer j (boundary 0 the
// ground surface).
struct RefractionLayer {
  std::int32_t VelNodeCount = 0;
  std::int32_t FirstNode = 0, LastNode = 0;  // graph nodes of boundary j
  std::vector<double> Slowness;              // at the layer's velocity nodes (1 / velocity)
  std::int32_t GeomFirst = 0, GeomLast = 0;  // geometry parameters of boundary j
  std::int32_t VelFirst = 0, VelLast = 0;    // velocity parameters of the layer
  std::vector<XYPair> Boundary;              // boundary j as (x, z); set by the caller for j >= 1
};

struct RayNode {
  double X = 0.0, Z = 0.0;
  bool IsGeometryNode = false;
  double Time = 1e19;
  double EdgeTime = 0.0, EdgeLength = 1e19;
  std::int32_t Pred = -1;
  std::int32_t Index = 0;
  std::int32_t Column = 0;
  std::int32_t BoundaryIndex = 0;
  bool InList = false, Settled = false, Excluded = false, IsBuried = false;
  std::int32_t EdgeLayer = 0;
};

// The velocity and geometry interpolation of one node column.
struct LayerConfigNode {
  std::vector<double> WLeft, WRight;  // per layer
  std::vector<std::int32_t> ILeft, IRight;
  std::int32_t GeomLeft = 0, GeomRight = 0;
  std::int32_t GeomLeftColumn = 0, GeomRightColumn = 0;
};

// (parameter, value) pairs of one segment's derivative.
using DerivativeList = std::vector<std::pair<std::int32_t, double>>;

class RefractionRayTracer {
 public:
  static constexpr int SubNodes = 25;  // extra node columns between two geometry nodes

  // Set by the caller: one entry per layer (at least two), `Boundary` for j >= 1 with
  // the same node count and x positions on every boundary.
  std::vector<RefractionLayer> RefractionLayers;
  std::vector<XYPair> Topography;  // the model section's surface
  bool ThicknessMode = true;       // geometry parameters are thicknesses, else depths
  // Lets the window stay responsive: called after every shot.
  std::function<void()> ProcessMessages;

  // Derivatives: one vector per parameter, entry = d(datum) / d(parameter) / time.
  std::vector<std::vector<float>> TraveltimeSensitivities;
  std::int32_t GeomParamOffset = 0, VelParamOffset = 0;
  std::int32_t SeismicDataCount = 0;

  void CollectShotReceiverPositions(adatasurv& survey);
  // False, with the survey untouched, when the layers do not form a model: fewer than
  // two, one without slowness, or boundaries of other node counts or x positions than
  // boundary 1.
  bool CalcRefractionTraveltimes(adatasurv& survey, bool rebuild, bool withDerivatives);
  void RefreshNodeDepths();
  void ResetTraveltimeSensitivities(const adatasurv& survey);

  // Admissibility of the straight segment a-b and, on one boundary, the side it runs on.
  bool CheckRaySegment(int a, int b, int& side) const;
  // Time of the segment a-b: its length and the layer whose slowness timed it.
  double SegmentTraveltime(int a, int b, int side, double& length, int& layer) const;
  DerivativeList SegmentSlownessDerivatives(int a, int b, int layer) const;
  DerivativeList SegmentBoundaryDerivatives(int a, int b) const;

  const std::vector<RayNode>& Nodes() const { return nodes_; }
  // The number of edges the last calculation tested and kept.
  std::size_t CachedEdgeCount() const { return cacheSize_; }

 private:
  struct CachedEdge {
    double Length = 0.0, Time = 0.0;
    std::int32_t Status = -1;  // -2 inadmissible, >= 0 the layer that timed it
  };
  bool ModelIsUsable() const;
  void BuildRayNodeGraph();
  void LocateShotsAndReceivers(adatasurv& survey);
  void ShortestPathFromShot(const aasource& shot,
                            std::unordered_map<std::uint64_t, CachedEdge>& cache);
  void DifferentiatePaths(const aasource& shot);
  double SurfaceZ(double x) const;
  const LayerConfigNode& ConfigOf(int node) const;
  // Slowness of `layer` at the column of `node`.
  double SlownessAt(int node, int layer) const;
  // Time of a-b in `layer` as Σ coefficient × slowness (local slowness indexes).
  DerivativeList SlownessCoefficients(int a, int b, int layer) const;
  int DeepestBoundary() const { return static_cast<int>(RefractionLayers.size()) - 1; }

  std::vector<RayNode> nodes_;
  std::vector<LayerConfigNode> gridConfig_, surfaceConfig_;
  std::vector<std::vector<double>> velNodeX_;
  std::vector<double> geomX_, gridX_, surfaceX_;
  std::vector<XYPair> surfaceLine_, topoLine_;
  std::vector<XYPair> positions_;  // distinct (x, depth) of shots and receivers
  std::vector<std::int32_t> openList_, gridOrder_, surfaceOrder_;
  bool surfaceNotFlat_ = false;
  double xMin_ = 0.0, xMax_ = 0.0;
  std::size_t cacheSize_ = 0;
};

}  // namespace qv
