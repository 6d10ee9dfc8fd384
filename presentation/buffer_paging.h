#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/iteration_history.h"
#include "numeric/arrays.h"

// What the four panes of the buffer sections window show of a longer list (the channel
// models of a time-lapse survey, the viewer's section rows, the inversion's
// iterations), the paging through it, and the average and misfit of the stored models.

namespace qv {

// The entries shown from `start`: up to four qualifying entries from `start` on; when
// fewer are found, earlier ones (not below `lowest`) are taken too, so that four panes
// still show when the list allows it. Ascending; empty when fewer than two qualify.
std::vector<int> BufferEntriesShown(const std::vector<bool>& qualifying, int start, int lowest);

// The start after "previous" and "next": unchanged for a list of four entries or fewer.
int BufferPreviousStart(int start, int count, int lowest);
int BufferNextStart(int start, int count);

// The average of grids of one shape, node by node (geometric for resistivity), and the
// mean deviation from it in per cent. A node that is no value in any grid, or not
// positive in a geometric average, is no value in both.
struct AverageAndMisfit {
  ararofdoubleM Average;
  ararofdoubleM Misfit;
};
AverageAndMisfit AverageAndMisfitGrids(const std::vector<ararofdoubleM>& grids, bool geometric);

// The parameters an iteration history can show: the inverted one first, then the joint
// partner's.
std::vector<std::string> IterationParameters(const alliter& history);

// Which list of the history holds `parameter` (0 or 1).
int IterationListOf(const alliter& history, const std::string& parameter);

// The iteration `index` of `parameter`'s list; none when that list is shorter (the
// iterations shown are counted on the first list).
const iterrec* IterationOf(const alliter& history, const std::string& parameter, int index);

// "Resistivity contour-section, iter = 3, RMS= 4.3" and its kin.
std::string IterationTitle(const std::string& parameter, int index, double rms);

// The colour bar's units of a parameter ("Resistivity", "Chargeability", "Velocity",
// "Gravity", "Magnetic") and of the misfit.
std::string IterationUnits(const std::string& parameter);
inline constexpr const char* kMisfitUnits = "<font name=arial>%";

// Where an iteration's grids go in the main window's model: the first list's grid into
// the shown parameter or the other one, and with a joint chargeability inversion the
// second list's grid too.
struct IterationTargets {
  bool FirstIntoShown = true;    // else into the other parameter
  bool SecondIntoOther = false;  // the second list's grid into the other parameter
};
IterationTargets IterationTargetsOf(const alliter& history, bool showsPolarizability);

}  // namespace qv
