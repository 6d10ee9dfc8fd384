#pragma once

#include "numeric/arrays.h"

// The cells grouping of the inversion: one entry per layer (row of cells) of the model,
// top layer first, each (x: the block width in cells, y: the index of the new layer the
// layer belongs to). Layers with one new-layer index are merged into one inversion layer
// whose blocks are that many cells wide. The editing rules keep entry 0 in new layer 0
// and one width for all layers of one new layer.
namespace qv {

inline constexpr int kMaxGroupWidth = 100;

// Every layer its own new layer, one cell wide.
Points UngroupedLayers(int layers);
// The grouping "Default" puts: entry 0 (1, 0), every further entry i (2, i).
Points DefaultLayerGroups(int layers);
// Layers merged in packs of `g` counted from the bottom (the top pack holds the
// remainder), every block g cells wide; when the count is a multiple of g the indexes
// start at 1, which the calculation, grouping equal neighbours only, does not mind.
Points PackedLayerGroups(int layers, int g);

// Every layer of `layer`'s new layer gets width w. Refused (false) unless 1 <= w <= 100
// and `layer` is an entry.
bool SetGroupWidth(Points& groups, int layer, int w);
// Puts `layer` into new layer k: refused for layer 0, k < 0, k above the last entry
// index, or (layer not the last) k above the next entry's index. The indexes are then
// shifted to start at 0, gaps closed, and the layers merged with `layer` take its width.
bool SetNewLayerIndex(Points& groups, int layer, int k);
// "Set widths": SetGroupWidth, then width w for this and every following entry.
bool SetWidthsFrom(Points& groups, int layer, int w);
// "Set heights": with b the new layer of `layer`, every entry i >= layer gets
// b + (i - layer) / h. Refused unless 1 <= h <= 8.
bool SetHeightsFrom(Points& groups, int layer, int h);

}  // namespace qv

namespace qv {

// The inversion blocks of a model of `columns` x `rows` cells: without grouping every
// cell, with it ceil(columns / width) per new layer (as the calculation numbers them).
int InversionBlockCount(const Points& groups, bool grouping, int columns, int rows);

}  // namespace qv
