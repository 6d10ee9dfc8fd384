#pragma once

#include <QPainter>

#include "numeric/arrays.h"

// The inversion blocks drawn over a model chart while the program setup is open: each
// block of the cells grouping outlined, so that every change of the grouping shows at
// once.
namespace qv {

namespace platform {
class Chart;
}
class ModelSectionData;

// Outlines the blocks of `groups` (one entry per row of the section; without grouping
// every cell) on `chart`, whose axes show the section's x and z.
void DrawInversionGridOverlay(QPainter& painter, const platform::Chart& chart,
                              const ModelSectionData& section, const Points& groups, bool grouping);

}  // namespace qv
