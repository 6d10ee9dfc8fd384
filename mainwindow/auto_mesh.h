#pragma once

#include "numeric/arrays.h"

// The electrode nodes of a mesh the window did not build itself (the engine's).
namespace qv {

// Per x node: it lies within 1e-5 of an electrode position.
arofboolM ElectrodeNodeFlags(const arofdoubleM& xNodes, const arofdoubleM& electrodeX);

}  // namespace qv
