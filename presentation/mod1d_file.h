#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numeric/arrays.h"

// The MOD1D model file: layered models (soundings) sampled from the two-dimensional
// model at evenly spaced positions along the line, and the current mesh's model built
// back from such soundings by interpolating between them.

namespace qv {

// Where the file's soundings come from.
struct Mod1dSource {
  std::string Software;  // the running program's file name
  arofdoubleM XNodes;
  arofdoubleM ZNodes;
  arofdoubleM SurfaceDepths;
  ararofdoubleM Rho;  // [column][row]
  ararofdoubleM Eta;  // empty without IP
  // The plan position (X in re, Y in im) at a distance along the line; NoValue in X
  // when there is no plan line.
  std::function<complex(double)> PlanPoint;
};

// The number of soundings typed into "Number of 1D models": a whole number 1..1000;
// none for anything else.
std::optional<int> SoundingCountFromText(const std::string& text);

// The text of `soundings` soundings (1..1000) at x0 + k L / (n + 1): per row the
// geometric mean of the resistivities (arithmetic of the polarizabilities) of the cell
// columns within L / 3, weighted by cos(1.5 pi d / L)^4; where no column weighs, the
// nearest. Lines end with CR LF.
std::string Mod1dText(const Mod1dSource& source, int soundings);

// WriteMod1dFile: the text written whole or not at all; false (the message shown)
// when the file cannot be written or the model has no cells.
bool WriteMod1dFile(const std::string& fileName, const Mod1dSource& source, int soundings);

// One sounding as the file gives it (position and thicknesses in the file's units).
struct Mod1dSounding {
  double Position = NoValue;
  arofdoubleM Rho;
  arofdoubleM Eta;
  arofdoubleM Thickness;
};

// The soundings of a MOD1D file and its length factor (1000 for "units: km").
struct Mod1dSoundings {
  double Factor = 1.0;
  std::vector<Mod1dSounding> Soundings;  // those that can be used, in file order
  int Skipped = 0;                       // those that cannot
  // Why, one per skipped sounding: "sounding 3 (line 17): a resistivity is not a
  // positive number".
  std::vector<std::string> SkippedReasons;
};

// What was left out, for the user: "2 of 7 soundings were left out: sounding 3 (line
// 17): ...; sounding 5 (line 29): ..." (the first ten reasons, then how many more);
// empty when none was.
std::string Mod1dSkippedText(const Mod1dSoundings& soundings);

// The soundings of the lines of a MOD1D file. False with the reason when the file has
// no "sounding_number" line. A sounding is used when it has a finite position, at
// least two positive resistivities, one positive thickness fewer, and (when it gives
// them) as many finite polarizabilities as resistivities.
bool ReadMod1dSoundings(const std::vector<std::string>& lines, const std::string& fileName,
                        Mod1dSoundings& soundings, std::string& error);

// The model built from the soundings (positions x factor + shift, thicknesses x
// factor) on a mesh: soundings sorted by position, each resampled onto the depth
// nodes; per cell column the resistivity interpolated in its logarithm between the
// soundings on either side of its centre (the nearest one beyond the ends), the
// polarizability linearly when every sounding has one. Empty grids when no sounding
// can be used.
struct Mod1dGrids {
  ararofdoubleM Rho;
  ararofdoubleM Eta;  // empty without polarizabilities
};
Mod1dGrids Mod1dOntoMesh(const Mod1dSoundings& soundings, double shift, const arofdoubleM& xNodes,
                         const arofdoubleM& zNodes);

}  // namespace qv
