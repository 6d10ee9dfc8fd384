#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "presentation/mod2d_model.h"

// The block models of the outside inversion program Res2dInv, read only: the result
// file (".inv") as a MOD2D model, and the model block at the end of its data files as
// the data-file model of the hand-off. Both turn the trapezoid of blocks (one per
// electrode interval in the first layer, fewer and centred deeper down) into the
// program's rectangular mesh. Counts and positions from the file are bounded by the
// lines that follow them; blocks outside the grid are dropped.

namespace qv {

struct RawImport;

// The most cells a Res2dInv model may have.
inline constexpr long kMaxRes2dInvCells = 4'000'000;

// The numbers of a line with commas read as separators.
arofdoubleM SplitCommaRow(const std::string& line);

// ReadInvModelFile on the lines of an ".inv" file: parameters "rho" (and "eta" when a
// block carries a second value), nodes from the layer depths and the electrode
// coordinates, surface depths and offset from the topography, empty cells filled from
// their neighbours towards the middle of the row. False, with `error` naming the file
// and the reason, when the file lacks the layer count, the first layer's block count
// or the electrode coordinates, or its numbers do not make a mesh; `model` is then left
// as it was.
bool ReadInvModelLines(const std::vector<std::string>& lines, const std::string& fileName,
                       Mod2dModel& model, std::string& error);
bool ReadInvModelFile(const std::string& fileName, Mod2dModel& model, std::string& error);

// readres2dmod: the last model block of a Res2dInv data file into the hand-off's file
// model (x and depth nodes, resistivity and, when the data carry IP, polarizability,
// every node and cell free); topography type 1 makes positions horizontal (the
// reference point cleared). False with an empty `error` when the file holds no model
// block; false with the reason when the block is damaged. Either way `raw` is
// unchanged unless the block was read whole.
bool ReadRes2dModelLines(const std::vector<std::string>& lines, const std::string& fileName,
                         RawImport& raw, std::string& error);
bool readres2dmod(const std::string& fileName, RawImport& raw, std::string& error);

}  // namespace qv
