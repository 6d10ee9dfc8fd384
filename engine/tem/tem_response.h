#pragma once

// The response of a TEM station for its own layered model: the kernel's complex output
// turned into what is compared with the data (time-domain microvolts combined over the
// receivers by the station's mode, or frequency-domain moduli and phases). Shared by the
// station model of the TDEM window and the joint terms of the mesh inversion.

#include <string>

#include "engine/tem/tem_data.h"
#include "engine/tem/tem_station.h"

namespace qv::tem {

// Phases in degrees, unwrapped from the last towards the first: a value more than 140
// above its successor loses 180, one more than 140 below it gains 180.
void UnwrapTEMPhases(arofdoubleM& phases);

// Computes CalculatedValues and PreviousValues of station k and sets Computed. A station
// without layers is left alone. Returns false with message when the kernel refuses.
bool ComputeTEMStation(TEMRunContext& run, TEMData& data, const TEMModelSettings& settings, int k,
                       std::string& message);
bool ComputeAllTEMStations(TEMRunContext& run, TEMData& data, const TEMModelSettings& settings,
                           std::string& message);

}  // namespace qv::tem
