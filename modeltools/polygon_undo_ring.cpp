/*
 * Keeps deep copies of the polygon model and moves back and forth between them by stamp. Push
 * gives the new state the stamp after the current one; Undo and Redo look up the neighbouring
 * stamp and move current_ only once a state was restored. Slot position says nothing about age,
 * only the stamps do.
 */
#include "modeltools/polygon_undo_ring.h"

namespace qv {

namespace {
PolygonUndoState DeepCopy(const PolygonUndoState& s) {
  return PolygonUndoState{CopyAllPolygons(s.polygons), CopyNodes(s.nodes),
                          CopyModelLines(s.modelLines), s.box};
}
}  // namespace

lines CopyModelLines(const lines& source) {
  lines copy(source.Length());
  for (int i = 0; i < source.Length(); ++i) {
    copy[i].points = source[i].points.Clone();
    copy[i].values = source[i].values.Clone();
    copy[i].name = source[i].name;
    copy[i].styleText = source[i].styleText;
    copy[i].series = nullptr;
  }
  return copy;
}

void PolygonUndoRing::Clear() {
  slots_.Clear();
  stamps_.Clear();
  current_ = -1;
}

void PolygonUndoRing::Push(const PolygonUndoState& state) {
  current_ = slots_.IsEmpty() ? 0 : current_ + 1;
  // The states ahead of the one shown are discarded.
  for (int i = 0; i < stamps_.Length(); ++i)
    if (stamps_[i] >= current_) stamps_[i] = -1;
  // Once all 25 slots exist, the lowest stamp is replaced: with stamps 0 to 24, the next push
  // overwrites the slot of 0 with 25, and a discarded -1 is taken before that.
  int slot = 0;
  if (slots_.Length() < kDepth) {
    slot = slots_.Length();
    slots_.SetLength(slot + 1);
    stamps_.Append(-1);
  } else {
    int smallest = 1000000;
    for (int i = 0; i < stamps_.Length(); ++i)
      if (stamps_[i] < smallest) {
        smallest = stamps_[i];
        slot = i;
      }
  }
  stamps_[slot] = current_;
  slots_[slot] = DeepCopy(state);
}

bool PolygonUndoRing::RestoreStamp(int stamp, PolygonUndoState& state) const {
  // Discarded slots carry -1, so without this test an undo at stamp 0 would bring one back.
  if (stamp < 0) return false;
  for (int i = 0; i < stamps_.Length(); ++i)
    if (stamps_[i] == stamp) {
      state = DeepCopy(slots_[i]);
      return true;
    }
  return false;
}

bool PolygonUndoRing::Undo(PolygonUndoState& state) {
  if (!RestoreStamp(current_ - 1, state)) return false;
  --current_;
  return true;
}

bool PolygonUndoRing::Redo(PolygonUndoState& state) {
  if (!RestoreStamp(current_ + 1, state)) return false;
  ++current_;
  return true;
}

}  // namespace qv
