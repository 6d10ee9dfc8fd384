#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "modeltools/borehole_file.h"

// The borehole editor's list: boreholes in the per-layer form (one thickness, bottom
// depth, colour, pattern and text per layer), edited layer by layer. Lengths typed or
// shown are the held ones times |label factor| of the depth axis.

namespace qv {

// Bottom depths as running sums of the thicknesses, and back.
void ThicknessesToDepths(carotagedata& b);
void DepthsToThicknesses(carotagedata& b);

// A lithological column of one empty layer at `position`, without coordinates.
carotagedata NewEditorBorehole(double position);

// Makes borehole b a lithological column of one empty layer with no curve.
void MakeLithological(carotagedata& b);

// Whether the layers of b may be edited: a lithological column or a curve, not a column
// coloured by values (kinds 1 and 3).
bool LayersEditable(const carotagedata& b);

// Removes borehole `current` when the list holds at least two; `current` stays in range.
bool RemoveEditorBorehole(BoreholeList& list, int& current);

// A new layer after layer k, with the colour, pattern and text of layer k and thickness 0.
bool InsertLayer(carotagedata& b, int k);
// Removes layer k when there are at least two.
bool DeleteLayer(carotagedata& b, int k);

// A typed thickness ("H") or bottom depth ("Z") of `layer`: a number not above 10000,
// divided by |factor|. A depth must be >= 0 and lie strictly between the depths of the
// layers above and below. False (nothing changed) when refused.
bool SetLayerThickness(carotagedata& b, int layer, const std::string& text, double factor);
bool SetLayerDepth(carotagedata& b, int layer, const std::string& text, double factor);

// Pasted "H" cells, one per layer: a cell that is no number up to 10000 becomes "0" and
// gives thickness 0.
void PasteThicknesses(carotagedata& b, std::vector<std::string>& cells, double factor);

// Sorts by position, equal positions keeping their order.
void SortBoreholes(BoreholeList& list);

// The pattern menu's exchanges over every layer of every borehole.
enum class PatternExchange { PatternAndColour, Pattern, Colour };
void ExchangePatterns(BoreholeList& list, PatternExchange what, std::int32_t clipPattern,
                      std::int32_t clipColour, std::int32_t pattern, std::int32_t colour);

// The strip "Frequently used patterns": 11 slots of pattern and colour.
struct PaletteSlot {
  std::int32_t pattern = 0;
  std::int32_t colour = 16777215;
};
using PatternPalette = std::array<PaletteSlot, 11>;
// One line per slot: pattern and colour. The reader takes every line with two integers in
// turn and refuses a file with fewer than 11 of them, naming the file; `palette` is then
// left as it was. Empty on success.
std::string SavePatternPalette(const std::string& path, const PatternPalette& palette);
std::string LoadPatternPalette(const std::string& path, PatternPalette& palette);

// The depth range the editor's chart shows: from 0 (or a background picture's top when
// higher) to the deepest layer, curve point or picture bottom. None for nothing at all.
// `background` holds the picture's top and bottom depths.
std::optional<complex> EditorDepthRange(const BoreholeList& list,
                                        std::optional<complex> background);

// The layer whose interval holds `depth` strictly above its bottom (a press exactly on a
// boundary finds none); -1 when none.
int LayerAtDepth(const carotagedata& b, double depth);

// The value range of curve `index` in the editor: for scaling modes 0 and 1 over it and
// every other curve of its data index whose position lies in [a, b]; for mode 2 its own.
complex EditorCurveRange(const BoreholeList& list, int index, double a, double b);

// A plain-text log into borehole b (made a curve); false for fewer than 4 pairs.
bool TakeTextLog(carotagedata& b, const arofcomplexM& pairs, const std::string& fileName);

}  // namespace qv
