#pragma once

#include <array>
#include <cstdint>

#include "engine/survey_records.h"
#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The edit history of a model section: snapshots of the model in a ring of 30 slots.
// A snapshot also holds the observed values of the main window's data set, so a data
// edit made alongside the model is undone with it. Numbers grow by one per stored
// state; a slot's number places it in the sequence, so the slots need no order.
namespace qv {

inline constexpr int HistorySlotCount = 30;

// One stored state.
struct undounit {
  arofdoubleM XNodes, ZNodes;
  double ZMin = 0.0, ZMax = 0.0, XMax = 0.0;
  double XRange = 0.0, ZRange = 0.0;
  double ScaleMin = 0.0, ScaleMax = 0.0;
  arararofdoubleM ValueLayers;
  ararofboolM Selected, Fixed;
  ararofcomplexM Bounds;
  std::uint8_t ScaleMode = 1;
  double SignedLogZone = 0.0;
  arofdoubleM TopoX, TopoZ;
  std::int32_t LastColumn = -1, LastRow = -1;
  double CursorCellValue = 0.0;
  arofdoubleM SurfaceDepth;
  arofboolM XNodeFixed;
  // Per receiver of every record, record by record: the observed value, the second
  // value of the polarisability mode and the apparent value (see ObservedValueTriples).
  arofdoubleM DataValues;
  alayers Layers;
  // The second parameter's grid and ranges travel with the mesh they belong to, and
  // the parameter shown when the state was stored tells which grid is which.
  ararofdoubleM OtherValues;
  ararofcomplexM OtherBounds;
  std::int32_t ParamMode = 0;
};

// The history.
struct undo {
  std::int32_t Current = 0;  // number of the state shown; 0 after clearing
  std::array<std::int32_t, HistorySlotCount> SlotNumbers = MakeEmptySlotNumbers();
  std::array<undounit, HistorySlotCount> Slots;
  bool Changed = false;  // a state was stored since the last clearing

  static constexpr std::array<std::int32_t, HistorySlotCount> MakeEmptySlotNumbers() {
    std::array<std::int32_t, HistorySlotCount> numbers{};
    numbers.fill(-1);
    return numbers;
  }
};

// The observed values of a data set as the history keeps them: three per receiver
// (observed value, second value, apparent value) for every receiver of every record.
// Receivers without a slot in an array give NoValue there.
arofdoubleM ObservedValueTriples(const Asource& sources);

// Writes triples taken in parameter mode `storedMode` back into `sources`, which are
// in `currentMode` now (0 resistivity, 1 polarisability), and recomputes each
// receiver's apparent value: |observed × geometric factor| in resistivity mode,
// (1 - second / observed)·100 in polarisability mode. Where that cannot be formed
// (a value missing, no geometric factor, observed 0) the stored apparent value is
// kept. Returns false and changes nothing when the triples do not match the data set
// receiver for receiver (a data set rebuilt since).
bool RestoreObservedValueTriples(Asource& sources, const arofdoubleM& triples, int storedMode,
                                 int currentMode);

}  // namespace qv
