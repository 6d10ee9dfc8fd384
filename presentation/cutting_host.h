#pragma once

#include "numeric/arrays.h"

// What the cutting polygon and its menu handlers ask of the main window beyond the
// plain working state: the sensitivity cut kept by the calculation object, the runs
// that produce it, and the repaint of the two model views. Every call has a do-nothing
// default, so tests and windows without a calculation object fake only what they use.

namespace qv {

class CuttingHost {
 public:
  virtual ~CuttingHost() = default;

  // ---- The calculation object

  // Forgets the sensitivity cut and the stored sensitivity, model-quality and DOI
  // grids when the model's node counts changed since it last looked.
  virtual void ResetSensitivity() {}
  // The sensitivity cut (2m + 2 points for m + 1 columns: the line at the cut level
  // from left to right, then the bottom plus 10 from right to left); empty when none.
  virtual arofcomplexM SensitivityCutPolygon() { return {}; }
  // The level of "Cut by sensitivity" in percent.
  virtual double SensitivityCutLevel() const { return 10.0; }
  virtual void SetSensitivityCutLevel(double level) {}
  virtual void ClearStopRequest() {}
  // The cumulative sensitivity of the model cells has been computed.
  virtual bool HasCumulativeSensitivity() const { return false; }
  // A forward run has built the mesh (its x nodes exist).
  virtual bool HasMeshNodes() const { return false; }
  // The "Forward problem" button: forward calculation of the current model.
  virtual void RunForwardProblem() {}
  virtual void CalcSensitivitySection() {}
  virtual void BuildSensitivityCutPolygon(int mode) {}

  // ---- The window

  // Repaints the model section and the model's contour view.
  virtual void RepaintModelViews() {}
};

}  // namespace qv
