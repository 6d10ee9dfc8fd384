#include "modeltools/polygon_undo_ring.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

// A state told apart by its box's left side.
PolygonUndoState State(double left) {
  PolygonUndoState s;
  s.box = ModelBox{left, left + 10, 0, 5};
  Tnode n;
  n.x = left;
  s.nodes.Append(n);
  line l;
  l.points.Append(complex{left, 1});
  l.series = &l;  // a series pointer never travels into the history
  s.modelLines.Append(l);
  return s;
}

TEST(PolygonUndoRing, RingKeepsTwentyFiveNewestStates) {
  PolygonUndoRing ring;
  for (int i = 0; i < 26; ++i) ring.Push(State(i));
  EXPECT_EQ(ring.SlotCount(), 25);
  PolygonUndoState s = State(-1);
  int undos = 0;
  while (ring.Undo(s)) ++undos;
  EXPECT_EQ(undos, 24);
  EXPECT_EQ(s.box.left, 1);  // state 0 was overwritten by the 26th push
  EXPECT_EQ(s.modelLines[0].series, nullptr);
  const PolygonUndoState before = s;
  EXPECT_FALSE(ring.Undo(s));  // at the oldest: nothing changes
  EXPECT_EQ(s.box.left, 1);
  while (ring.Redo(s)) {
  }
  EXPECT_EQ(s.box.left, 25);
  EXPECT_FALSE(ring.Redo(s));
  EXPECT_EQ(s.box.left, 25);
}

TEST(PolygonUndoRing, DiscardedRedoSlotIsReusedFirst) {
  PolygonUndoRing ring;
  ring.Push(State(0));
  ring.Push(State(1));
  PolygonUndoState s;
  ASSERT_TRUE(ring.Undo(s));
  EXPECT_EQ(s.box.left, 0);
  ring.Push(State(2));
  ASSERT_EQ(ring.SlotCount(), 3);
  EXPECT_EQ(ring.StampOfSlot(1), -1);  // the state undone is discarded
  EXPECT_EQ(ring.StampOfSlot(2), 1);
  EXPECT_FALSE(ring.Redo(s));  // the discarded state is gone
  ASSERT_TRUE(ring.Undo(s));
  EXPECT_EQ(s.box.left, 0);

  // With the ring full, a discarded slot goes before the oldest one.
  PolygonUndoRing full;
  for (int i = 0; i < 25; ++i) full.Push(State(i));
  ASSERT_TRUE(full.Undo(s));
  full.Push(State(100));  // slot 24 (state 24) is discarded, then reused
  EXPECT_EQ(full.StampOfSlot(24), 24);
  full.Push(State(101));  // full again: the oldest, slot 0, goes
  EXPECT_EQ(full.StampOfSlot(0), 25);
  ASSERT_TRUE(full.Undo(s));
  EXPECT_EQ(s.box.left, 100);
}

TEST(PolygonUndoRing, StoredStatesAreDeepCopies) {
  PolygonUndoRing ring;
  PolygonUndoState live = State(3);
  ring.Push(live);
  ring.Push(State(4));
  live.nodes[0].x = 99;
  live.modelLines[0].points[0].re = 99;
  PolygonUndoState s;
  ASSERT_TRUE(ring.Undo(s));
  EXPECT_EQ(s.nodes[0].x, 3);
  EXPECT_EQ(s.modelLines[0].points[0].re, 3);
}

}  // namespace
}  // namespace qv
