#pragma once

#include "engine/calc_host.h"

// How the calculation object reaches the main window while it runs: its phase texts go
// to status panel 7, window events are processed between its steps (a second press of
// "Inversion" arrives that way), and the flags it clears or sets are the window's.
namespace qv {

class TMainForm;

class CalcControlHost : public CalcHost {
 public:
  explicit CalcControlHost(TMainForm& form) : form_(form) {}

  void ShowStatus(std::string_view text) override;
  void ProcessMessages() override;
  // "Display process": the "Inversion progress plot" window.
  void StartProgressPlot(int iterations) override;
  void AddProgressPoint(int series, double iteration, double value) override;
  void RefreshProgressPlot(bool withLegend) override;
  void ClearModelEditedSinceForward() override;
  void ClearGeometryChanged() override;
  void SetModelChanged() override;
  // The automatic pseudo-log coefficient of the IP and signed-resistance scales.
  double PseudoLogCoefficient(const arofdoubleM& values) override;
  void AutomaticSmoothingFound(double dampingFactor) override;
  double NodeZ(int column, int row) override;
  void SaveHistoryState() override;
  bool SectionLastNodes(int& xNode, int& zNode) override;
  // The cells selected on the block section.
  ararofintM CellSelection() override;
  // The kept area of the Cutting menu's mode (mode 0).
  arofcomplexM Getintpol(int mode) override;
  // The window's record mask; every datum when it does not fit the data handed over.
  arofboolM GetArrayofHidden(int datumCount) override;
  // Polygon modelling: the polygons' values from the cells, and the cells by polygon.
  void PolygonValuesFromMesh() override;
  ararofintM RasterizePolygonsToMesh() override;
  // The gravity and magnetic curves and settings of "Options › GraviMagnetic".
  void DrawGMData() override;
  void DrawTDEMData() override;
  void DrawSRTData() override;
  arofdoubleM SeismicVelocityProfile() override;
  void ShowObservationSettings() override;
  arofdoubleM ObservationSettings() override;
  // The gravity or magnetic partner: its rows are the store's points with data, and its
  // model (kinds 2, 3) and calculated values go to the state as each iteration ends.
  int JointPartnerDatumCount(int partner) override;
  void Drawsect(const ararofdoubleM& grid, int kind) override;

 private:
  TMainForm& form_;
};

}  // namespace qv
