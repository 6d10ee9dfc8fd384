/*
 * Copies an imported station file into the MT store and keeps the inversion checks in step with
 * the observed data. The Toggle functions ask the Holds functions whether data are present, clear
 * the check when they are not, and otherwise flip it. The combined check DETinversion1 and the TM
 * and TE checks affect each other, while effInversion is a separate flag held by the caller.
 */
#include "methods/mt_commands.h"

#include <algorithm>

#include "numeric/number_text.h"

namespace qv {
namespace {

// Some station holds a value of `values` within the length of its TM resistivities.
template <typename Values>
bool AnyStation(const MTStore& mt, Values values) {
  for (const MTStation& s : mt.Stations) {
    // The TM resistivity length bounds the search in the other arrays too, so a station without TM
    // entries counts as holding nothing.
    const int n = s.rhoObserved[0].Length();
    for (int j = 0; j < n; ++j)
      if (values(s, j)) return true;
  }
  return false;
}

bool At(const arofdoubleM& a, int j) {
  return j < a.Length() && a[j] != NoValue;
}

}  // namespace

void TakeMTImport(MTStore& mt, bool& effInversion, const MTFileImport& import) {
  mt.Stations = import.stations;
  mt.Frequencies = import.omegas;
  mt.Stations2 = mt.Stations;
  mt.Frequencies2 = mt.Frequencies;
  mt.Mode = import.polarisation;
  mt.DETinversionEnabled = import.effEnabled;
  if (import.effTicked) {
    // Without the tick both flags keep their earlier values; nothing is cleared here.
    mt.DETinversion1 = true;
    effInversion = true;
  }
}

bool HoldsTMValues(const MTStore& mt) {
  return AnyStation(mt, [](const MTStation& s, int j) {
    return At(s.rhoObserved[0], j) || At(s.phaseObserved[0], j);
  });
}

bool HoldsTEValues(const MTStore& mt) {
  return AnyStation(mt, [](const MTStation& s, int j) {
    return At(s.rhoObserved[1], j) || At(s.phaseObserved[1], j);
  });
}

bool HoldsTipperValues(const MTStore& mt) {
  return AnyStation(mt, [](const MTStation& s, int j) {
    return j < s.tipperObserved.Length() &&
           (s.tipperObserved[j].re != NoValue || s.tipperObserved[j].im != NoValue);
  });
}

namespace {
void ToggleMode(MTStore& mt, bool& check, bool holds) {
  if (!holds) {
    check = false;
    return;
  }
  check = !check;
  if (check) mt.DETinversion1 = false;
}
}  // namespace

void ToggleTMInversion(MTStore& mt) {
  ToggleMode(mt, mt.Mmode1, HoldsTMValues(mt));
}

void ToggleTEInversion(MTStore& mt) {
  ToggleMode(mt, mt.Emode1, HoldsTEValues(mt));
}

void ToggleEffInversion(MTStore& mt, bool& effInversion) {
  if (HoldsTMValues(mt) && HoldsTEValues(mt)) {
    effInversion = !effInversion;
    mt.DETinversion1 = effInversion;
    // Going off leaves the TM and TE checks as they are.
    if (effInversion) mt.Mmode1 = mt.Emode1 = true;
  } else {
    effInversion = false;
    mt.DETinversion1 = false;
  }
}

void ToggleTipperInversion(MTStore& mt) {
  mt.ipper1 = HoldsTipperValues(mt) && HoldsTEValues(mt) ? !mt.ipper1 : false;
}

std::string MTWeightsText(const MTStore& mt) {
  return FormatValue(mt.Weight, 0, true) + " " + FormatValue(mt.AppResWeight, 0, true);
}

void TakeMTWeights(MTStore& mt, std::string_view answer) {
  const arofdoubleM v = SplitToDoubles(answer, 0);
  // An answer giving one number changes Weight and leaves AppResWeight; one giving none changes
  // neither.
  if (v.Length() > 0) mt.Weight = v[0];
  if (v.Length() > 1) mt.AppResWeight = v[1];
}

int MTWindowMode(const MTStore& mt, bool effInversion) {
  return effInversion ? 2 : mt.Mode;
}

}  // namespace qv
