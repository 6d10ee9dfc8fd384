#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numeric/arrays.h"

// The soundings of a MOD1D file (or of any file of its layout with other parameter
// keys) read as borehole columns: one borehole per sounding, its layers coloured by
// the chosen parameter. The borehole list of the window takes them over.

namespace qv {

// One sounding as a borehole column.
struct SoundingBorehole {
  double Position = 0.0;                         // along the line, metres
  double X = NoValue, Y = NoValue, Z = NoValue;  // plan position from the "_XYZ" line
  double WidthPercent = 1.0;
  // 1: a column coloured by its values; 3: coloured through the colour scale of the
  // model parameter DataIndex (0 resistivity, 1 polarizability) while it is shown.
  int Kind = 1;
  int DataIndex = 2;
  bool LogValues = false;
  int NormType = 0;
  int CurveColor = 0;
  arofcomplexM Curve;         // (depth, value): two points per layer, top and bottom
  arofcomplexM DisplayCurve;  // the curve, values as logarithms with LogValues
  arofintM LayerColors;
  arofintM LayerPatterns;
  arofstrM LayerTexts;  // two per layer
  arofdoubleM Depths;   // the bottom of every layer
  double ValueMin = 1e19;
  double ValueMax = -1e19;
};

// The parameter choices the file holds, in the order "Vs", "Vp", "rho", "eta", "grav",
// "mag".
std::vector<std::string> SoundingParameterChoices(const std::vector<std::string>& lines);

// Load1dcarotd on the lines of a file: with one parameter present it is taken, with
// several `choose` picks one of SoundingParameterChoices (an index). The boreholes of
// the soundings with a position and one value more than thicknesses (and, for the
// logarithmic resistivity, only positive values); the last layer reaches 1.1 times its
// top. False (nothing to take) when the file holds none of the
// parameters or no "sounding_number" line.
bool Load1dcarotd(const std::vector<std::string>& lines,
                  const std::function<int(const std::vector<std::string>&)>& choose,
                  std::vector<SoundingBorehole>& boreholes);

}  // namespace qv
