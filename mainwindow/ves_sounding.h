#pragma once

#include <utility>
#include <vector>

#include "methods/quick1d.h"
#include "numeric/arrays.h"

// The sounding window's work without the window: the readings of one place of the line
// as layered-earth sounding records, their 1D inversion on the layers of the model
// section, and the model applied to the section.
namespace qv {

struct MainState;
struct carotagedata;
class ModelSectionData;

// Where an electrode is missing its partner is placed this far away.
inline constexpr double SoundingAbsentDistance = 10000.0;

struct SoundingRecords {
  vesdata records;
  std::vector<int> pointOf;  // for each record, its index in the sounding points
};

// One record per (source, receiver) pair: distances in space (x and surface elevation
// of the electrodes, cross-line y of the reading), observed apparent resistivity and
// weight. A pair out of range, or one whose geometric factor cannot be formed (a
// symmetric reading, a distance of 0), is left out.
SoundingRecords BuildSoundingRecords(const MainState& state,
                                     const std::vector<std::pair<int, int>>& points);

// The start model from the first column of the section (one layer per row, the depth
// nodes giving the thicknesses), inverted on the records. False (model empty) without
// a mesh or records.
bool InvertSounding(vesdata& records, const ModelSectionData& section,
                    const Sounding1DSettings& settings, arofdoubleM& model);

// Every column of the section takes the model row by row; false (nothing changed) for
// fewer than two layers or a model that does not match the rows.
bool ApplySoundingModel(ModelSectionData& section, const arofdoubleM& model);

// The model as a step line (depth, resistivity) over the depth nodes, from the
// smaller of axisMin and half the second depth node down to the larger of the last
// top and axisMax.
std::vector<std::pair<double, double>> SoundingModelSteps(const arofdoubleM& depthNodes,
                                                          const arofdoubleM& model, double axisMin,
                                                          double axisMax);

// The pseudo-section level (x of the sounding curve) of reading (source, receiver);
// NoValue when it has none.
double SoundingLevel(const MainState& state, int source, int receiver);

// The model as a lithological column at position x: the borehole at exactly x is
// reused, else one is appended; a column of the resistivity's colour scale, 1 % wide,
// with two (depth, resistivity) points per layer, at its top and bottom depth node (the
// last layer down to the last node), drawn as they are. Returns its index.
int SoundingColumn(DynArray<carotagedata>& boreholes, double x, const arofdoubleM& depthNodes,
                   const arofdoubleM& model);

}  // namespace qv
