/*
 * Builds and edits the per-layer table of width and new-layer index pairs that merges model layers
 * for the inversion, and counts the blocks it yields. Some functions return a fresh table; the
 * editing ones change a table in place and return false for an argument out of range. Layers
 * belong together by equal index, so an edit of one entry may touch others.
 */
#include "mainwindow/layer_groups.h"

#include <algorithm>

namespace qv {

namespace {

bool IsEntry(const Points& groups, int layer) {
  return layer >= 0 && layer < groups.Length();
}

}  // namespace

Points UngroupedLayers(int layers) {
  Points groups(std::max(layers, 0));
  for (int i = 0; i < groups.Length(); ++i) groups[i] = {1, i};
  return groups;
}

Points DefaultLayerGroups(int layers) {
  Points groups(std::max(layers, 0));
  for (int i = 0; i < groups.Length(); ++i) groups[i] = {i == 0 ? 1 : 2, i};
  return groups;
}

Points PackedLayerGroups(int layers, int g) {
  if (g < 1) g = 1;
  Points groups(std::max(layers, 0));
  // floor(i / g + 1 - frac(layers / g)) in integers.
  const int remainder = groups.Length() % g;
  // With 10 layers and g = 4 the remainder is 2: entries 0 and 1 get index 0, entries 2 to 5 index
  // 1, entries 6 to 9 index 2.
  for (int i = 0; i < groups.Length(); ++i) groups[i] = {g, (i + g - remainder) / g};
  return groups;
}

bool SetGroupWidth(Points& groups, int layer, int w) {
  if (w < 1 || w > kMaxGroupWidth || !IsEntry(groups, layer)) return false;
  const int index = groups[layer].y;
  for (IntPoint& entry : groups)
    if (entry.y == index) entry.x = w;
  return true;
}

bool SetNewLayerIndex(Points& groups, int layer, int k) {
  const int last = groups.Length() - 1;
  if (layer <= 0 || layer > last || k < 0 || k > last) return false;
  if (layer < last && k > groups[layer + 1].y) return false;
  groups[layer].y = k;
  const int first = groups[0].y;
  for (IntPoint& entry : groups) entry.y -= first;
  // Putting entry 1 of 0, 1, 2, 3 into new layer 0 gives 0, 0, 2, 3; the step of 2 then moves all
  // later entries down by 1, to 0, 0, 1, 2.
  for (int i = 0; i < last; ++i) {
    const int d = groups[i + 1].y - groups[i].y;
    if (d > 1)
      for (int j = i + 1; j <= last; ++j) groups[j].y -= d - 1;
  }
  return SetGroupWidth(groups, layer, groups[layer].x);
}

bool SetWidthsFrom(Points& groups, int layer, int w) {
  // This call also reaches entries above `layer` that share its new layer, which the loop below
  // does not.
  if (!SetGroupWidth(groups, layer, w)) return false;
  for (int i = layer; i < groups.Length(); ++i) groups[i].x = w;
  return true;
}

bool SetHeightsFrom(Points& groups, int layer, int h) {
  if (h < 1 || h > 8 || !IsEntry(groups, layer)) return false;
  const int b = groups[layer].y;
  for (int i = layer; i < groups.Length(); ++i) groups[i].y = b + (i - layer) / h;
  return true;
}

}  // namespace qv

namespace qv {

int InversionBlockCount(const Points& groups, bool grouping, int columns, int rows) {
  if (columns <= 0 || rows <= 0) return 0;
  if (!grouping || groups.Length() != rows) return columns * rows;
  int total = 0;
  for (int q = 0; q < rows;) {
    int r = q;
    while (r + 1 < rows && groups[r + 1].y == groups[q].y) ++r;
    const int w = std::max(groups[q].x, 1);
    // Ceiling in integers: 10 columns in blocks of 4 give 9 / 4 + 1 = 3.
    total += (columns - 1) / w + 1;
    q = r + 1;
  }
  return total;
}

}  // namespace qv
