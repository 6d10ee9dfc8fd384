#pragma once

#include <string>
#include <string_view>

#include "numeric/arrays.h"

// What the data preparation asks of the main window beyond the plain working state:
// values of the calculation object, the script mode, the redraws, and the parts of the
// resets after a rebuild that live in windows (charts, menus, tool buttons, the other
// methods' windows and stores). The window implements it and answers every call (they
// are pure, so the compiler names one it leaves out); tests and headless callers use
// HeadlessPrepareHost below and fake only what they look at. The plain parts of the same
// resets (flags, weights, start model, ...) PrepareData makes in MainState itself.

namespace qv {

class LineSettingsWindow;

class PrepareHost {
 public:
  virtual ~PrepareHost() = default;

  // ---- What the preparation reads

  // The calculation object's copy of the water level (handed over before each run);
  // NoValue when it models no water.
  virtual double EngineWaterLevel() const = 0;
  // 0 normal, 1 recording a script, 2 playing one back: no question is asked and no
  // dialog shown (the borehole question counts as answered yes).
  virtual int ScriptRunMode() const = 0;
  // The "Line settings" plan window on which the user draws the profile line; nullptr
  // without a window (the plan projection then runs as in script playback).
  virtual LineSettingsWindow* LineSettings() = 0;
  // The interface text with the given identifier in the current language.
  virtual std::string LocalText(std::string_view id, std::string_view english) const = 0;

  // ---- Redraws

  // Marks both data pseudosection panes for a full rebuild at their next drawing.
  virtual void MarkDataPanesForRebuild() = 0;
  // Redraws the observed (true) or the calculated (false) data pane.
  virtual void DrawData(bool observed) = 0;
  virtual void ShowStatus(int panel, std::string_view text) = 0;

  // ---- Window parts of a rebuild, in the order PrepareData calls them

  // Leaves polygon modelling (only when the polygon chart is shown and clearPolygonModel
  // is set; its background picture tool and point series go too) and layered mode;
  // "Mesh mode" becomes the active mode button; the points of the two data pseudosections
  // are emptied and the upper one leaves grid mode; "X:Z=1:1 scale" is unchecked and the
  // depth axes of the model section and its contour view become automatic.
  virtual void LeaveSpecialModes(bool clearPolygonModel) = 0;
  // The calculation object: model parameter count 1, remembered node count -2, then
  // ResetSensitivity (so the stored sensitivity and DOI grids go). "Export to Excel",
  // "Save file", "Save data file", "Export model to CAD (DXF)" and "Print preview" are
  // enabled; the refraction and TEM windows are hidden and the four cached transform
  // filter tables of the other methods emptied.
  virtual void ResetCalculationState() = 0;
  // With clearPolygonModel the polygon chart's nodes and polygons and its background
  // picture tool; "Invert boundaries" is checked; emptied: the refraction survey of the
  // layered traveltimes, the layered-model form's layer list, the TEM stations, the
  // model section's layer list, the two stored per-parameter inversion settings, the
  // gravity and magnetic data (ClearGMData), the boreholes (each frees its two chart
  // objects) and every a-priori boundary ("Remove all  boundaries").
  virtual void ResetModelState(bool clearPolygonModel) = 0;
  // When "Show data filter" is checked: applies the data filter to the raw table again.
  virtual void ReapplyDataFilter() = 0;
  // IP data: the model section shows two parameters, the second starting at
  // startChargeability.
  virtual void ShowSecondParameter(double startChargeability) = 0;
  // Clears the model section's electrode markers and unchecks "Display Rho&&IP
  // together". A borehole survey gets both split panes in the vertical layout (split
  // percentages kept) and the "Pseudo-section" item disabled; any other survey the
  // horizontal layout and the item enabled.
  virtual void ArrangeWindow(bool boreholeSurvey) = 0;
};

// The preparation without a window: no engine water, no plan window, no redraws, no
// window parts of the resets.
template <class Base>
class WithoutPrepareWindow : public Base {
 public:
  using Base::Base;
  double EngineWaterLevel() const override { return NoValue; }
  int ScriptRunMode() const override { return 0; }
  LineSettingsWindow* LineSettings() override { return nullptr; }
  std::string LocalText(std::string_view, std::string_view english) const override {
    return std::string(english);
  }
  void MarkDataPanesForRebuild() override {}
  void DrawData(bool) override {}
  void ShowStatus(int, std::string_view) override {}
  void LeaveSpecialModes(bool) override {}
  void ResetCalculationState() override {}
  void ResetModelState(bool) override {}
  void ReapplyDataFilter() override {}
  void ShowSecondParameter(double) override {}
  void ArrangeWindow(bool) override {}
};

using HeadlessPrepareHost = WithoutPrepareWindow<PrepareHost>;

}  // namespace qv
