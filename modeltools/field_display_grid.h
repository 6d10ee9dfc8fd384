#pragma once

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The values the data editor's field display draws over the model section for one
// record: its half-space sensitivity at every node of the mesh ([column][row]), the
// nodes where it has no value filled from their neighbours.
namespace qv {

class ModelSectionData;

// The sensitivity of receiver `receiver` of `record` at each node (x node i, the node's
// vertical coordinate in the model section); each electrode is taken at (x, its model
// z), an absent B or N as the no-value mark. Nodes without a value (on an electrode)
// are repaired in node order. Empty for an electrode index outside the list or a
// receiver that is not there.
ararofdoubleM SensitivityNodeGrid(const elecarray& electrodes, const source& record, int receiver,
                                  const ModelSectionData& model);

}  // namespace qv
