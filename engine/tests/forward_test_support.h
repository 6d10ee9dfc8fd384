#pragma once

#include "engine/testing/forward_setup.h"

namespace qv::testing_support {

using fixtures::ElectrodeGridX;
using fixtures::LayerDepths;
using fixtures::LoadFlatLine;
using fixtures::LoadSurvey;
using fixtures::UniformModel;

// Array of receiver j of a record, for failure messages.
inline const char* ArrayName(const grpar& g, const source& s, int j) {
  if (s.bIndex == NoElectrode) return s.nIndex[j] == NoElectrode ? "pole-pole" : "pole-dipole";
  return g.arrayKind == 3 ? "dipole-dipole" : "Wenner/Schlumberger";
}

}  // namespace qv::testing_support
