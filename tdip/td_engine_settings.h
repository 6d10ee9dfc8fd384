#pragma once

#include <cstdint>
#include <functional>

#include "numeric/arrays.h"

// What the time-domain inversion reads of the resistivity engine and of the main
// window's inversion menus. The preparation copies them in before a run
// (ResForwardInversTD::ApplyEngineSettings); the object never reaches back for them.
namespace qv {

struct TDEngineSettings {
  // The smoothness stencil: 0 one stencil over all neighbours, otherwise by direction
  // class (2 classes, 4 with DiagonalFlatness; twice as many for mode 2).
  std::int32_t FlatnessMode = 0;
  bool DiagonalFlatness = false;
  // The robust weight of a model difference (the resistivity engine's RobustWeight);
  // empty: 1 for every difference.
  std::function<double(double)> RobustWeight;
  double RobustScale = 0.01;  // es of the robust model weights
  bool RobustSmoothness = false;
  // The smoothing factor is searched every iteration; otherwise it falls by facdec.
  bool OptimiseSmoothing = true;
  double facdec = 1.1;
  // The cross-gradient coupling of the Cole-Cole sections (the main window's "IP data").
  bool CrossGradientIP = false;
  bool CorrelationCriterion = false;  // "CC criteria"
  double PushingFactor = 1.0;
  // The main window's "Display process": the goal-function terms go to the progress plot.
  bool DisplayProcess = false;
  // Per entry of the main window's channel list: the channel is left out of the fit.
  arofboolM ChannelExcluded;
  // The result grids as the window shows them (the engine's CropModelGrid); empty: a copy.
  std::function<ararofdoubleM(const ararofdoubleM&)> CropModelGrid;

  int DirectionClasses() const {
    if (FlatnessMode == 0) return 1;
    const int classes = DiagonalFlatness ? 4 : 2;
    return FlatnessMode == 2 ? 2 * classes : classes;
  }
  double Robust(double x) const { return RobustWeight ? RobustWeight(x) : 1.0; }
};

}  // namespace qv
