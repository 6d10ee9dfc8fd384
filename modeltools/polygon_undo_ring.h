#pragma once

#include "modeltools/polygon_geometry.h"
#include "state/polygon_records.h"

// The polygon chart's undo history: a ring of 25 slots, each a deep copy of the model
// (polygons, nodes, lines without their series, box) with a stamp that orders the
// states. A push after an undo discards the states ahead of it (stamp -1); discarded
// slots are reused first, then the oldest.
namespace qv {

struct PolygonUndoState {
  AllSpolygon polygons;
  Tnodes nodes;
  lines modelLines;
  ModelBox box;
};

// The model lines copied deep, without the chart series they are shown by.
lines CopyModelLines(const lines& source);

class PolygonUndoRing {
 public:
  static constexpr int kDepth = 25;

  void Clear();
  void Push(const PolygonUndoState& state);
  // Restore the state before (after) the one shown into `state`; false, and `state`
  // untouched, at the oldest (newest) stored state.
  bool Undo(PolygonUndoState& state);
  bool Redo(PolygonUndoState& state);

  int SlotCount() const { return slots_.Length(); }
  int StampOfSlot(int slot) const { return stamps_[slot]; }
  int CurrentStamp() const { return current_; }

 private:
  bool RestoreStamp(int stamp, PolygonUndoState& state) const;

  DynArray<PolygonUndoState> slots_;
  arofintM stamps_;
  int current_ = -1;
};

}  // namespace qv
