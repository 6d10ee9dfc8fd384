#pragma once

#include <string>

#include "methods/ves1d.h"
#include "numeric/arrays.h"

// The quick resistivity model of the "1D inversion" button: regularly spaced 1D
// soundings along the line, each made of the readings plotted near it and inverted for
// the resistivities of the model rows, interpolated into the model section's grid.
namespace qv {

struct MainState;
class ModelSectionData;

// The main window's values the 1D inversion uses.
struct Sounding1DSettings {
  double minres0 = 1.0;  // the resistivity limits of the inversion
  double maxres0 = 10000.0;
  double DampingFac = 0.1;  // weight of the smoothness term
};

// Damped, smoothed, bounded Gauss-Newton inversion of one sounding: rho (n layer
// resistivities, the last the half-space) is the start model on entry and the best
// model on return; h the n - 1 fixed thicknesses. 20 iterations, each with a search over
// 7 damping values; from the third the data are reweighted robustly. Only readings with
// an observed value above 0 and a weight above 0 take part; without one rho stays. The
// readings' calculated values are the response of the returned model.
void Invert1DSounding(vesdata& records, arofdoubleM& rho, const arofdoubleM& h,
                      const Sounding1DSettings& settings);

// The number of soundings along a line of `electrodes` electrodes: half of them, halves
// to the even neighbour.
int SoundingCount(int electrodes);

// Every cell column of the section's model takes, row by row, the resistivities of the
// soundings at `positions` (ascending) interpolated linearly at the column's centre:
// before the first position the first sounding, beyond the last the last.
void InterpolateSoundings(const arofdoubleM& positions, const ararofdoubleM& models,
                          ModelSectionData& section);

// Builds, inverts and interpolates the soundings into the section's model grid. False
// with message (and the grid as it was) when the line gives fewer than two sounding
// positions, when the section has no model, or when no position holds more than four
// usable readings.
bool Find1dapproxprof(const MainState& state, ModelSectionData& section, std::string& message);

}  // namespace qv
