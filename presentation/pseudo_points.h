#pragma once

#include <vector>

#include "numeric/arrays.h"
#include "presentation/data_values.h"

// The points of a data pseudosection: which records are drawn ("Display every", the
// record filter, the active flag), where (pseudo-x and the pseudo-depth under the model
// surface, or the spacing), and records that land on one position merged into one
// point.

namespace qv {

struct MainState;

struct PseudoPoint {
  double x = 0.0;
  double z = 0.0;
  double value = 0.0;
};

// Points closer than this in x and in z are one point.
inline constexpr double kCoincidentDistance = 0.01;

// The surface of the model section at x: linear between its x nodes, the end values
// outside; 0 without nodes.
double SurfaceAt(const arofdoubleM& xNodes, const arofdoubleM& surface, double x);

// The points of the upper (observed) or lower pane in the order they are drawn. The
// surface lists are the model section's x nodes and surface depths.
std::vector<PseudoPoint> CollectPseudoSectionPoints(const MainState& state, bool observed,
                                                    const DataViewOptions& options,
                                                    const arofdoubleM& xNodes,
                                                    const arofdoubleM& surface);

}  // namespace qv
