#pragma once

#include "numeric/arrays.h"

// What the cutting polygon and its menu handlers ask of the main window beyond the
// plain working state: the sensitivity cut kept by the calculation object, the runs
// that produce it, and the repaint of the two model views. The main window answers every
// call; tests and windows without a calculation object use HeadlessCuttingHost below and
// fake only what they use.

namespace qv {

class CuttingHost {
 public:
  virtual ~CuttingHost() = default;

  // ---- The calculation object

  // Forgets the sensitivity cut and the stored sensitivity, model-quality and DOI
  // grids when the model's node counts changed since it last looked.
  virtual void ResetSensitivity() = 0;
  // The sensitivity cut (2m + 2 points for m + 1 columns: the line at the cut level
  // from left to right, then the bottom plus 10 from right to left); empty when none.
  virtual arofcomplexM SensitivityCutPolygon() = 0;
  // The level of "Cut by sensitivity" in percent.
  virtual double SensitivityCutLevel() const = 0;
  virtual void SetSensitivityCutLevel(double level) = 0;
  virtual void ClearStopRequest() = 0;
  // The cumulative sensitivity of the model cells has been computed.
  virtual bool HasCumulativeSensitivity() const = 0;
  // A forward run has built the mesh (its x nodes exist).
  virtual bool HasMeshNodes() const = 0;
  // The "Forward problem" button: forward calculation of the current model.
  virtual void RunForwardProblem() = 0;
  virtual void CalcSensitivitySection() = 0;
  virtual void BuildSensitivityCutPolygon(int mode) = 0;

  // ---- The window

  // Repaints the model section and the model's contour view.
  virtual void RepaintModelViews() = 0;
};

// No calculation object and no views: no sensitivity cut, the level at its start value.
class HeadlessCuttingHost : public CuttingHost {
 public:
  void ResetSensitivity() override {}
  arofcomplexM SensitivityCutPolygon() override { return {}; }
  double SensitivityCutLevel() const override { return 10.0; }
  void SetSensitivityCutLevel(double) override {}
  void ClearStopRequest() override {}
  bool HasCumulativeSensitivity() const override { return false; }
  bool HasMeshNodes() const override { return false; }
  void RunForwardProblem() override {}
  void CalcSensitivitySection() override {}
  void BuildSensitivityCutPolygon(int) override {}
  void RepaintModelViews() override {}
};

}  // namespace qv
