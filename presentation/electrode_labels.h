#pragma once

#include <string>
#include <vector>

// The labels on the electrode marks of the model section ("Display on electrode"):
// which text each electrode gets and how many marks are drawn.
namespace qv {

struct MainState;

enum class ElectrodeLabel { Nothing = 0, Index = 1, Distance = 2, Rms = 3 };

// One label per electrode: its number from 1, its position, or the RMS misfit (percent)
// of the readings that use it ("*" when none has both values); empty for Nothing.
std::vector<std::string> ElectrodeLabels(const MainState& state, ElectrodeLabel kind);

// Every n-th mark is labelled: n = (electrode count - 1) / 50 for the index, / 30 for
// the others, rounded, at least 1.
int ElectrodeLabelStep(int electrodeCount, ElectrodeLabel kind);

}  // namespace qv
