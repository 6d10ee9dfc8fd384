#pragma once

#include <string>

#include "tdip/res_forward_invers_td.h"

// The four edits of the "Time filter" window and what "Apply" makes of them.
namespace qv {

struct TimeFilterEdits {
  std::string StartLog = "-3";  // " Start log frequency": log10 of FilterFreqLow
  std::string EndLog = "3";     // " End log frequency": log10 of FilterFreqHigh
  int Count = 15;               // " Numb of frequencies"
  std::string Pulse = "3";      // " Pulse time,s"
};

// The edits as the window opens: the logarithms with 2 decimals, the pulse with 1.
TimeFilterEdits TimeFilterEditsOf(const ResForwardInversTD& td);

// The edits into the object. A field that cannot be taken keeps the object's value and is
// named in `message` (then false): a logarithm that is no number or whose power is not a
// finite positive number, a count below 2 or above the filter design's limit, a pulse time
// that is no number or negative. The other fields are taken.
bool ApplyTimeFilterEdits(const TimeFilterEdits& edits, ResForwardInversTD& td,
                          std::string* message);

// The log10 texts of a frequency range (the range search's result).
std::string TimeFilterLogText(double frequency);

// The error on Debye decays (TimeFilterDebyeError) of the filter the edits describe for
// the window times; NoValue when an edit is not usable or there are no times.
double TimeFilterEditsDebyeError(const TimeFilterEdits& edits, const arofdoubleM& times);
// That error as the window shows it: "1.3 % of m", or "*" for NoValue.
std::string DebyeErrorText(double error);

}  // namespace qv
