#pragma once

#include <string>

#include "numeric/arrays.h"

// The tooltip of a data pane's point: which reading it shows and the text that names
// it (its running number, its plotted position and its four electrodes).
namespace qv {

struct MainState;

// The first reading, records in order and receivers in order, plotted at (x, y) of a
// pseudosection: its pseudo-position equals x exactly and, on the spacing axis, its
// level value equals y exactly, on the pseudo-depth axis its pseudo-depth under the
// surface (the model section's x nodes and surface depths) lies within 0.01 of y.
// Source, receiver and the running number counted from 1; false when none fits.
bool FindReadingAt(const MainState& state, const arofdoubleM& xNodes, const arofdoubleM& surface,
                   double x, double y, int& source, int& receiver, int& number);

// "Rec12 X:30Y:4.25 C1:0 C2:10 P1:20 P2:30 ": the number, the point, and the position
// of each electrode the reading has.
std::string ReadingTipText(const MainState& state, int source, int receiver, int number, double x,
                           double y);

// The text of a point of any other series: x and y without decimals.
std::string PointTipText(double x, double y);

}  // namespace qv
