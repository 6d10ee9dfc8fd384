#pragma once

// The profile's TEM soundings as the working state keeps them, with the values the
// readers, the station model, the window and the joint inversion share.

#include "engine/tem/tem_footprint.h"
#include "engine/tem/tem_records.h"
#include "numeric/arrays.h"

namespace qv::tem {

// The profile's TEM data with the values the readers and the inversion share.
struct TEMData {
  ProfileData TEMProfile;
  arofdoubleM RowCounts;  // kept for the project file; sized by SetupTEMStations
  bool CheckSweeps = false;
  bool TEMTimeDomain = true;
  int TEMDataCount = 0;
};

// Settings and results of the station model that the inversion shares.
struct TEMModelSettings {
  double TEMDataFactor = 1.0;  // applied to every calculated time-domain value
  double TEMLinearZone = 1.0;  // a of sign(v)·log10(|v|/a + 1)
};

// Numbers the observed values: all phases or voltages first, then the moduli (only in
// the frequency domain); every other index is -1. Sets TEMDataCount.
void BuildTEMStationIndex(TEMData& data);

}  // namespace qv::tem
