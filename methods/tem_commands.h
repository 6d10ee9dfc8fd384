#pragma once

// The TEM settings the "TDEM data" menu edits, and the misfit the "TDEM plot" caption
// shows.

#include <string>

#include "engine/tem/tem_footprint.h"
#include "methods/tem_files.h"

namespace qv::tem {

// The dialog's text of a width: percents (×100) or metres, no decimals.
std::string TEMConeText(const TEMConeSettings& cone, double width);
// Takes both entries when each is a number from 1 to 10000; otherwise nothing changes.
bool ApplyTEMConeEntry(TEMConeSettings& cone, const std::string& top, const std::string& bottom,
                       bool meters);
// A number from 0.001 to 1000 (both included) becomes the factor.
bool ApplyTEMDataFactorEntry(double& factor, const std::string& text);
// A number becomes the weight; anything else keeps it.
bool ApplyTEMWeightEntry(double& weight, const std::string& text);

// The mean of |obs − calc| / (max(|obs|, |calc|) + 1e-7) over row 0 of every station
// where both exist; pairs counts them.
double TEMPlotMisfit(const TEMData& data, int& pairs);

}  // namespace qv::tem
