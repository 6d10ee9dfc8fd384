#pragma once

#include <string_view>

#include "numeric/arrays.h"

// How the calculation object reaches the program around it.
//
// The calculation runs on the main thread and calls back into the main window for its
// status text, to keep the window responsive, to learn of a stop request and for a few
// services of the model section, the presentation code, the data preparation and the
// other methods' windows. The main window implements this interface; the console
// engines and tests use the do-nothing defaults or fake what they need. Message boxes
// and questions do not go through the host but through platform/messages.h.
//
// Every call happens on the thread that runs the calculation (never on a worker).
namespace qv {

class CalcHost {
 public:
  virtual ~CalcHost() = default;

  // Progress and control.
  // The phase text of a long stage, shown in panel 7 of the status bar.
  virtual void ShowStatus(std::string_view text) {}
  // One pass of the application's pending window messages. A second press of the
  // inversion button reaches the calculation object's stopRequest this way.
  virtual void ProcessMessages() {}
  // A stop asked for outside the window's own button (for example a stop file of a
  // console run); polled together with the object's stopRequest.
  virtual bool StopRequested() { return false; }
  // Every forward run clears the main window's ModelEditedSinceForward.
  virtual void ClearModelEditedSinceForward() {}
  // New wavenumbers fit the current geometry: clears the window's GeometryChanged.
  virtual void ClearGeometryChanged() {}
  // The model no longer matches the last forward run (a whole-model inversion has
  // ended): sets the window's ModelChanged.
  virtual void SetModelChanged() {}
  // The automatic coefficient of the pseudo-logarithmic scale of a signed data set (the
  // width of its linear zone). The default, 1.0, stands in where no window is there.
  virtual double PseudoLogCoefficient(const arofdoubleM& values) { return 1.0; }
  // The first iteration found the initial smoothing factor automatically (setup item
  // "find the initial smoothing factor automatically"): the window stores it as its
  // "DampingFac" and clears the item, so the search is made once.
  virtual void AutomaticSmoothingFound(double dampingFactor) {}
  // One point (iteration, value) of a goal-function term on the second chart of the
  // inversion progress plot: series 0 main data, 1 model term, 2 second method's data,
  // 3 its model term, 4 cross-gradient or image coupling, 5 layered term, 6 TDEM, 7 MT.
  virtual void AddProgressPoint(int series, double iteration, double value) {}
  // The first iteration of a run with "Display process": the progress plot's series
  // are cleared, its iteration axis set to 1 .. iterations and its window shown.
  virtual void StartProgressPlot(int iterations) {}
  // After the solve of an iteration with "Display process": the plot is repainted; with
  // withLegend (first iteration) every series that has points is shown in the legend.
  virtual void RefreshProgressPlot(bool withLegend) {}

  // Model section.
  // Vertical position (section frame, down is positive) of the section's grid node at
  // a column line and a row line, following the section's topography mode.
  virtual double NodeZ(int column, int row) { return 0.0; }
  // The highest x-node and z-node index of the section (its node counts less one);
  // false without a section: the calculation's own grid then stands in.
  virtual bool SectionLastNodes(int& xNode, int& zNode) { return false; }
  // Stores the section's current model in its edit history.
  virtual void SaveHistoryState() {}
  // Per cell of the calculation's model grid [column][row] non-zero where the user has
  // selected it in the section. Empty: nothing selected.
  virtual ararofintM CellSelection() { return {}; }

  // Presentation.
  // Draws a second-method model grid into the chart of its window; kind 0 velocity,
  // 1 anomalous velocity, 2 density, 3 susceptibility.
  virtual void Drawsect(const ararofdoubleM& grid, int kind) {}
  // Sets every polygon's value to the mean of the model cells inside it.
  virtual void PolygonValuesFromMesh() {}
  // The polygon that bounds the plotted model (mode 0) as (x, z) pairs in (re, im);
  // it may have fewer than 2 points. Empty without a window.
  virtual arofcomplexM Getintpol(int mode) { return {}; }
  // Per model cell [row][column] the number of the polygon covering most of it, 0 for
  // the background. Empty without polygons.
  virtual ararofintM RasterizePolygonsToMesh() { return {}; }

  // Data preparation.
  // One flag per datum in data-set order: the datum takes part in the inversion. The
  // default lets every datum take part.
  virtual arofboolM GetArrayofHidden(int datumCount);

  // Other methods' windows.
  virtual void DrawTDEMData() {}
  virtual void DrawGMData() {}
  virtual void DrawSRTData() {}
  // Data of the cross-gradient partner that join the inversion's data rows: 0 the
  // first-arrival picks of every shot, 1 the gravity points with an observed gravity
  // value, 2 those with an observed magnetic value.
  virtual int JointPartnerDatumCount(int partner) { return 0; }
  // Shows the gravity and magnetic "Observation settings" dialog modally.
  virtual void ShowObservationSettings() {}
  // The gravity and magnetic store's observation settings as they stand (after the
  // dialog): 15 values, NoValue where unset. Empty without a store.
  virtual arofdoubleM ObservationSettings() { return {}; }
  // The seismic window's automatic velocity profile, one velocity per model row from the
  // top (rows beyond it take its last value). Empty without the window.
  virtual arofdoubleM SeismicVelocityProfile() { return {}; }
};

// A host that does nothing: the default of every calculation object.
CalcHost& NullCalcHost();

}  // namespace qv
