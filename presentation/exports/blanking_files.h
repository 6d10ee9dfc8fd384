#pragma once

#include <string>

#include "numeric/arrays.h"

// Blanking files (".bln") of the cutting polygon for the contouring program: a first
// line "<count>,1" and one line "x z" per point, each number in the 23-character
// default notation, lines ending in CR LF.
namespace qv {

// The points in their own order, each z minus `verticalShift` (the depth axis' label
// shift with "Absolute coordinates", else 0): the outline beside a model grid table.
std::string BlankingOutlineText(const arofcomplexM& polygon, double verticalShift);

// The cutting polygon as the drawing in the contouring program takes it: the points
// from the last to the first, every point other than the first and the last that
// equals the first one lowered by 1e-7 (the program would close the ring there), each
// z minus `verticalShift`.
std::string CuttingBlnText(const arofcomplexM& polygon, double verticalShift);

}  // namespace qv
