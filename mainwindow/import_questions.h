#pragma once

#include <array>
#include <string_view>

// Windows that the instrument readers open through the main window's import host.

namespace qv {

// The "Distances from (A+B)/2" window of the Syscal reader: the distances in metres from
// the midpoint of A and B to the GPS receiver, the echo sounder and the
// water-resistivity meter, each edit starting at "0". The texts are read whatever
// button closed the window; a text that is no number counts as 0.
// (Where the program has its windows, the host shows the window Tdstncfrm instead; this
// query serves runs without them.)
std::array<double, 3> AskDistancesFromMidpoint();

// One distance of that window: a text that is no number counts as 0.
double DistanceFromText(std::string_view text);

}  // namespace qv
