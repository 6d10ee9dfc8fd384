#pragma once

#include "engine/calc_settings.h"
#include "engine/joint/joint_term.h"

// Which method joins the main one through the cross-gradient coupling: what the window
// (and any other front end that builds a calculation) hands the calculation object's
// term list before a run.
namespace qv {

// The partner the switches choose: "IP data" in a resistivity run (ipMode 0) before
// "Magnetic data" before "Gravity data" before "Seismic"; None when none is ticked.
PartnerKind ChosenPartner(const CalcSettings& settings, int ipMode);

}  // namespace qv
