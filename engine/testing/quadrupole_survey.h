#pragma once

#include <vector>

#include "engine/testing/flat_line_survey.h"

// Test fixtures: a data set made from any list of four-electrode readings, for
// surveys that the regular lines of flat_line_survey.h do not cover (centred sounding
// spreads, swapped current and potential electrodes, buried electrodes).
namespace qv::fixtures {

// x positions of the electrodes of one reading (on the flat surface, or BuriedRef(i)
// for buried electrode i); NoValue for a missing B or N.
struct Quadrupole {
  double a = 0.0;
  double b = NoValue;
  double m = 0.0;
  double n = NoValue;
};

struct BuriedElectrode {
  double x = 0.0;
  double depth = 0.0;
};

// One record per current-electrode pair in order of first appearance; electrodes
// sorted by x then depth; geometric factors of surface electrodes on a flat
// half-space (only nominal for buried ones); observed values of a half-space of
// `resistivity`; weights 1; both active flags set; no IP twins.
FlatLineSurvey BuildQuadrupoleSurvey(const std::vector<Quadrupole>& readings,
                                     double resistivity = 100.0,
                                     const std::vector<BuriedElectrode>& buried = {});

// A reading position that names buried electrode i of the list.
inline constexpr double BuriedBase = -1e6;
inline double BuriedRef(int i) {
  return BuriedBase - i;
}

}  // namespace qv::fixtures
