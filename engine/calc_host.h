#pragma once

#include <string_view>

#include "numeric/arrays.h"

// How the calculation object reaches the program around it.
//
// The calculation runs on the main thread and calls back into the main window for its
// status text, to keep the window responsive, to learn of a stop request and for a few
// services of the model section, the presentation code, the data preparation and the
// other methods' windows. The main window implements this interface and answers every
// call (they are pure, so the compiler names one it leaves out); the console engines
// and tests use HeadlessCalcHost below or fake what they need on top of it. Message
// boxes and questions do not go through the host but through platform/messages.h.
//
// Every call happens on the thread that runs the calculation (never on a worker).
namespace qv {

class CalcHost {
 public:
  virtual ~CalcHost() = default;

  // Progress and control.
  // The phase text of a long stage, shown in panel 7 of the status bar.
  virtual void ShowStatus(std::string_view text) = 0;
  // One pass of the application's pending window messages. A second press of the
  // inversion button reaches the calculation object's stopRequest this way.
  virtual void ProcessMessages() = 0;
  // A stop asked for outside the window's own button (for example a stop file of a
  // console run); polled together with the object's stopRequest. The program's window
  // has no stop but its button, so this keeps its body.
  virtual bool StopRequested() { return false; }
  // Every forward run clears the main window's ModelEditedSinceForward.
  virtual void ClearModelEditedSinceForward() = 0;
  // New wavenumbers fit the current geometry: clears the window's GeometryChanged.
  virtual void ClearGeometryChanged() = 0;
  // The model no longer matches the last forward run (a whole-model inversion has
  // ended): sets the window's ModelChanged.
  virtual void SetModelChanged() = 0;
  // The automatic coefficient of the pseudo-logarithmic scale of a signed data set (the
  // width of its linear zone). The default, 1.0, stands in where no window is there.
  virtual double PseudoLogCoefficient(const arofdoubleM& values) = 0;
  // The first iteration found the initial smoothing factor automatically (setup item
  // "find the initial smoothing factor automatically"): the window stores it as its
  // "DampingFac" and clears the item, so the search is made once.
  virtual void AutomaticSmoothingFound(double dampingFactor) = 0;
  // One point (iteration, value) of a goal-function term on the second chart of the
  // inversion progress plot: series 0 main data, 1 model term, 2 second method's data,
  // 3 its model term, 4 cross-gradient or image coupling, 5 layered term, 6 TDEM, 7 MT.
  virtual void AddProgressPoint(int series, double iteration, double value) = 0;
  // The first iteration of a run with "Display process": the progress plot's series
  // are cleared, its iteration axis set to 1 .. iterations and its window shown.
  virtual void StartProgressPlot(int iterations) = 0;
  // After the solve of an iteration with "Display process": the plot is repainted; with
  // withLegend (first iteration) every series that has points is shown in the legend.
  virtual void RefreshProgressPlot(bool withLegend) = 0;

  // Model section.
  // Vertical position (section frame, down is positive) of the section's grid node at
  // a column line and a row line, following the section's topography mode.
  virtual double NodeZ(int column, int row) = 0;
  // The highest x-node and z-node index of the section (its node counts less one);
  // false without a section: the calculation's own grid then stands in.
  virtual bool SectionLastNodes(int& xNode, int& zNode) = 0;
  // Stores the section's current model in its edit history.
  virtual void SaveHistoryState() = 0;
  // Per cell of the calculation's model grid [column][row] non-zero where the user has
  // selected it in the section. Empty: nothing selected.
  virtual ararofintM CellSelection() = 0;

  // Presentation.
  // Draws a second-method model grid into the chart of its window; kind 0 velocity,
  // 1 anomalous velocity, 2 density, 3 susceptibility.
  virtual void Drawsect(const ararofdoubleM& grid, int kind) = 0;
  // Sets every polygon's value to the mean of the model cells inside it.
  virtual void PolygonValuesFromMesh() = 0;
  // The polygon that bounds the plotted model (mode 0) as (x, z) pairs in (re, im);
  // it may have fewer than 2 points. Empty without a window.
  virtual arofcomplexM Getintpol(int mode) = 0;
  // Per model cell [row][column] the number of the polygon covering most of it, 0 for
  // the background. Empty without polygons.
  virtual ararofintM RasterizePolygonsToMesh() = 0;

  // Data preparation.
  // One flag per datum in data-set order: the datum takes part in the inversion.
  virtual arofboolM GetArrayofHidden(int datumCount) = 0;

  // Other methods' windows.
  virtual void DrawTDEMData() = 0;
  virtual void DrawGMData() = 0;
  virtual void DrawSRTData() = 0;
  // Data of the cross-gradient partner that join the inversion's data rows: 0 the
  // first-arrival picks of every shot, 1 the gravity points with an observed gravity
  // value, 2 those with an observed magnetic value.
  virtual int JointPartnerDatumCount(int partner) = 0;
  // Shows the gravity and magnetic "Observation settings" dialog modally.
  virtual void ShowObservationSettings() = 0;
  // The gravity and magnetic store's observation settings as they stand (after the
  // dialog): 15 values, NoValue where unset. Empty without a store.
  virtual arofdoubleM ObservationSettings() = 0;
  // The seismic window's automatic velocity profile, one velocity per model row from the
  // top (rows beyond it take its last value). Empty without the window.
  virtual arofdoubleM SeismicVelocityProfile() = 0;
};

// A calculation without a window (the console engines, the tests, a calculation object
// no window has taken): no status, no redraws, no stop, every datum taking part, no
// section (the calculation's own grid stands in), no selection, no polygons, no
// partners.
class HeadlessCalcHost : public CalcHost {
 public:
  void ShowStatus(std::string_view) override {}
  void ProcessMessages() override {}
  void ClearModelEditedSinceForward() override {}
  void ClearGeometryChanged() override {}
  void SetModelChanged() override {}
  double PseudoLogCoefficient(const arofdoubleM&) override { return 1.0; }
  void AutomaticSmoothingFound(double) override {}
  void AddProgressPoint(int, double, double) override {}
  void StartProgressPlot(int) override {}
  void RefreshProgressPlot(bool) override {}
  double NodeZ(int, int) override { return 0.0; }
  bool SectionLastNodes(int&, int&) override { return false; }
  void SaveHistoryState() override {}
  ararofintM CellSelection() override { return {}; }
  void Drawsect(const ararofdoubleM&, int) override {}
  void PolygonValuesFromMesh() override {}
  arofcomplexM Getintpol(int) override { return {}; }
  ararofintM RasterizePolygonsToMesh() override { return {}; }
  arofboolM GetArrayofHidden(int datumCount) override;
  void DrawTDEMData() override {}
  void DrawGMData() override {}
  void DrawSRTData() override {}
  int JointPartnerDatumCount(int) override { return 0; }
  void ShowObservationSettings() override {}
  arofdoubleM ObservationSettings() override { return {}; }
  arofdoubleM SeismicVelocityProfile() override { return {}; }
};

// The host of every calculation object until a window hands its own.
CalcHost& NullCalcHost();

}  // namespace qv
