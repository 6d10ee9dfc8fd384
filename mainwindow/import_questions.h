#pragma once

#include <array>

// Windows that the instrument readers open through the main window's import host.

namespace qv {

// The "Distances from (A+B)/2" window of the Syscal reader: the distances in metres from
// the midpoint of A and B to the GPS receiver, the echo sounder and the
// water-resistivity meter, each edit starting at "0". The texts are read whatever
// button closed the window; a text that is no number counts as 0.
std::array<double, 3> AskDistancesFromMidpoint();

}  // namespace qv
