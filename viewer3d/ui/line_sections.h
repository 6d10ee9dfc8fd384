#pragma once

#include <string>
#include <vector>

#include "presentation/ui/buffer_sections.h"
#include "viewer3d/viewer_rows.h"

// The viewer's rows as the buffer sections window pages through them.

namespace qv {

// "Current" for the main window's line, else the file name without its folder.
std::string RowName(const fdata& row);

// One entry per row, row 0 (the slice) and rows without the active parameter left
// empty so that they are never shown; the rows' meshes and cutting polygons.
std::vector<BufferSection> LineSections(const ViewerScene& scene, double chargeabilityScale);

}  // namespace qv
