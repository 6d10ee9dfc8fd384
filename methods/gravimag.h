#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "state/other_methods.h"
#include "state/polygon_records.h"

// Gravity and magnetic response of the polygon model along the line, and the inversion
// of every polygon's density or susceptibility against the observed values.
//
// Every polygon is a two-dimensional body (infinite across the line). Its response at a
// station is a sum of one closed-form term per edge. Bodies on the model's sides or
// bottom are continued outward by the model width W and downward by W / 10 (extension
// rings), so that the box boundary does not show as an edge. Lengths in metres, z grows
// downward, density in g/cm3 (gravity in mGal), susceptibility in the editor's units
// (the incident field enters as F·1e-4), magnetic values in nT. Rings run
// counter-clockwise in (x, z) axes, as the polygon editor keeps them; a reversed ring
// would give its body the opposite sign.
namespace qv {

// The observation setting indexes that the polygon forward reads.
namespace gmsetting {
inline constexpr int Inclination = 0;  // degrees downward from the horizontal
inline constexpr int Declination = 1;  // degrees clockwise from north
inline constexpr int Field = 2;        // incident field, nT
inline constexpr int Azimuth = 3;      // of the line's x axis, degrees clockwise from north
inline constexpr int AddField = 6;     // add the incident field to the calculated values
inline constexpr int Count = 15;
}  // namespace gmsetting

// Creates the 15 settings (all unset) when the store has none yet.
void EnsureGMFieldSettings(survey& store);

// The polygon model the forward computes on. The arrays share the model's own ones
// (reference semantics), so the inversion writes its result into the model.
struct GMPolygonModel {
  AllSpolygon polygons;  // group 0 polygon 0 is the frame and carries no body
  Tnodes nodes;
  arofcomplexM surface;  // surface points (x, z)
  arofdoubleM xNodes;    // x nodes of the model section: W = |first - last|
};

// The four curves of the gravity and magnetic window.
namespace gmcurve {
inline constexpr int GravObserved = 0;
inline constexpr int GravCalculated = 1;
inline constexpr int MagObserved = 2;
inline constexpr int MagCalculated = 3;
}  // namespace gmcurve

class GMCurveSink {
 public:
  virtual ~GMCurveSink() = default;
  virtual void ClearCurves() = 0;
  virtual void AddPoint(int curve, double x, double y) = 0;
  // After filling: a curve is listed in the legend only when it has points.
  virtual void ShowInLegend(int curve, bool shown) = 0;
};

// The gravity and magnetic computations on one store.
class GravMagModule {
 public:
  explicit GravMagModule(survey& store) : store_(store) {}

  GMPolygonModel Model;
  // Asked (modally) when magnetic data are to be computed without a complete field.
  std::function<void()> ShowObservationSettings;
  // Run between the samples of the damping search, so that the window stays responsive.
  std::function<void()> ProcessMessages;
  // Redraws the polygon model after an inversion wrote its values.
  std::function<void()> DrawPolygons;
  // Where DrawGMData draws; none: nothing is drawn.
  GMCurveSink* Curves = nullptr;
  // Closes the gravity and magnetic window (ClearGMData).
  std::function<void()> CloseWindow;
  // Remarks for the user (e.g. a polygon without a density); each at most once per run.
  std::vector<std::string> Notes;

  // Working copies of the polygon model, taken by every run with refresh.
  AllSpolygon GMPolygons;
  Tnodes GMNodes;

  // kind 0 gravity, 1 magnetic. mode 0: fills GravCalc and MagCalc of every point with
  // an observed value (both kinds); mode 1: J gets one row per polygon (the frame
  // skipped) and one column per point with an observed value of `kind`.
  void CalcPolygonGravMag(bool refresh, ararofdoubleM& J, int kind, int mode);
  // Both responses, the incident field added to the magnetic values when switched on.
  void ComputeGMResponse();
  // Damped least squares on the polygons' density (magnetic false) or susceptibility
  // (true); the result is clamped to each polygon's bounds and written into the model.
  // Without a polygon, data or sensitivity nothing changes.
  void InvertPolygonGM(bool magnetic, int iterations);
  // Subtracts the trimmed mean of the observed values of `kind` (at least 3 values).
  void SubtractGMMedian(int kind);
  void DrawGMData();
  void ClearGMData();

  // The objective at damping lambda of the current inversion step, and the search
  // over ln lambda in [lo, hi]; both exposed for the tests.
  double GMObjective(double lambda);
  double GMDampingSearch(double lo, double hi);

 private:
  double PolygonValue(const Polygon& polygon, int index);
  void Note(const std::string& text);

  survey& store_;
  // Inversion state: the normal matrix (its diagonal carrying the current damping),
  // the gradient, the start and current models, sensitivities and data.
  ararofdoubleM A_, J_;
  arofdoubleM g_, m0_, m_, d_;
  double lambdaCur_ = 0.0;
};

// The two-dimensional response of one edge (P1 to P2) at the station (xs, zs): gravity G
// (mGal per g/cm3) and the magnetic term M for the field constants. An edge through the
// station contributes 0.
struct GMEdgeTerm {
  double G = 0.0;
  double M = 0.0;
};
GMEdgeTerm EdgeTerm(double xs, double zs, double x1, double z1, double x2, double z2, double hx,
                    double hz, double cH, double cV);

}  // namespace qv
