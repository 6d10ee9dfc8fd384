#pragma once

#include <string>

#include "numeric/arrays.h"

// The a-priori boundaries the user draws over the model views: known contacts across
// which the inversion and the boundary smoothing let the model change sharply. The
// window shows each line as a chart series; the lines themselves, their points and
// their look as text, are kept here, where the project file, the engine task and the
// calculation read them.
namespace qv {

// One a-priori boundary line: the look of its chart series as text (empty: the look of
// a new boundary line) and its points in the order they were drawn.
struct BoundaryLine {
  std::string seriesText;
  arofcomplexM points;  // (x, z): z the vertical coordinate of the model views
};

struct BoundaryState {
  DynArray<BoundaryLine> Lines;
};

}  // namespace qv
