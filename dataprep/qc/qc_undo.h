#pragma once

#include <array>

#include "dataprep/qc/qc_state.h"

// The undo history of the quality-control module: the last 21 states of the point table
// (the current one included), each stamped with its step. An edit after undoing discards
// the steps ahead, so there is no redo past it. Settings, groups and shift factors are
// not part of a state.

namespace qv {

struct tundo {
  static constexpr int Slots = 21;
  int Step = -1;
  std::array<int, Slots> Stamps{};
  std::array<QcTable, Slots> Tables;

  tundo() { Stamps.fill(-1); }
};

void ResetUndo(tundo& undo);
// Stores a deep copy of `table` as the next step.
void PushUndo(tundo& undo, const QcTable& table);
// Moves by `step` (-1 undo, +1 redo) when that state is stored, copying it into `table`;
// false when there is none.
bool StepUndo(tundo& undo, int step, QcTable& table);

}  // namespace qv
