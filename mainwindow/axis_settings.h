#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "state/window_settings.h"

// The axis and colour-scale settings strings of the main window's data and model
// views (SectionScales, one per active parameter and data type): their normalisation
// when new data make the old ranges meaningless, and their section of the settings
// file. An axis string is the chart's axis text; a colour-scale string is a list of
// numbers separated by blanks.

namespace qv {

namespace platform {
class SettingsFile;
}

// Turns an axis string into the string of the same axis with an automatic range.
using AutomaticAxisFunction = std::function<std::string(const std::string&)>;

// A colour-scale string rewritten with single blanks between its numbers: the string
// split at blanks and tabs (a comma read as a decimal point, fields that are no number
// left out, "*" read as the no-value mark), each number then written as an integer when
// it is integral (the no-value mark as 123456789), else in fixed notation with 2 + k
// decimals (k = 1 from 1 upwards, below 1 the places down to the first significant
// digit). A second pass gives the same string.
std::string ReformatColorScaleText(std::string_view text);

// The string part of the normalisation that new data, a new model or a changed array
// call for: every axis string made automatic, the colour scales of the data and of the
// contour view reformatted (those of the block section stay as they are).
void NormalizeScaleTexts(SectionScales& texts, const AutomaticAxisFunction& automaticAxis);

// The name of the settings section that keeps the strings: `section` + "_difparams".
std::string AxisSettingsSectionName(const std::string& section);

// Writes the strings (normalised before by the caller) under AxisSettingsSectionName:
// "graphaxis00", "graphaxis01", "graphaxis10", "graphaxis11", "graphcb00" .. "graphcb11",
// "modelcb0", "modelcb1", "modelcb10", "modelcb11", then "pseudoaxis" made automatic once
// more.
void WriteAxisSettings(platform::SettingsFile& file, const std::string& section,
                       const SectionScales& texts, const AutomaticAxisFunction& automaticAxis);

// Every start begins with the default scales: a stored section is not read back.
inline void LoadAxisSettings(const std::string& /*section*/) {}

}  // namespace qv
