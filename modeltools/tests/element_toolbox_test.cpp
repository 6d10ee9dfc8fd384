/*
 * Plays mouse gestures against an ElementToolbox and checks the element list, the tool mode and
 * the drag state after each one. Drawing goes StartAdding first, then clicks, where a right click
 * ends a polygon or a line. Editing goes StartEditing, ClickElement, MouseMove, then MouseUp. The
 * last test needs no toolbox and passes a stored list through UsableElements.
 */
#include "modeltools/element_toolbox.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// MouseUp receives the opposite of the press flag: true after a left press, false after a right
// one.
void Click(ElementToolbox& t, double x, double z, bool right = false) {
  t.MouseMove(x, z);
  t.MouseDown(x, z, right);
  t.MouseUp(!right);
}

TEST(ElementToolbox, PolygonNeedsThreeVerticesAndLeavesNoDrawingBehind) {
  ElementToolbox t;
  // The polygon drawn below gets "first0" because elementkind::Polygon has the value 0.
  t.FirstStyle = [](int kind) { return "first" + std::to_string(kind); };
  t.StartAdding(elementkind::Polygon);
  Click(t, 10, 10);
  Click(t, 30, 10, true);  // two clicks: too few
  EXPECT_TRUE(t.Elements.IsEmpty());
  EXPECT_FALSE(t.Drawing);
  // The mode stays Adding after the rejected polygon, so the next clicks start a new one without
  // another StartAdding.
  EXPECT_EQ(t.ToolMode, toolmode::Adding);

  Click(t, 10, 10);
  Click(t, 30, 10);
  Click(t, 30, 30, true);
  ASSERT_EQ(t.Elements.Length(), 1);
  const comments& c = t.Elements[0];
  ASSERT_EQ(c.points.Length(), 3);
  EXPECT_EQ(c.points[1].re, 30);
  EXPECT_EQ(c.points[2].im, 30);
  EXPECT_EQ(c.style, "first0");
  EXPECT_EQ(t.ToolMode, toolmode::Editing);

  // A second polygon copies the look of the last one.
  t.Elements[0].style = "hatched";
  t.StartAdding(elementkind::Polygon);
  Click(t, 50, 10);
  Click(t, 60, 10);
  Click(t, 60, 20, true);
  ASSERT_EQ(t.Elements.Length(), 2);
  EXPECT_EQ(t.Elements[1].style, "hatched");
}

TEST(ElementToolbox, LinesAndTexts) {
  ElementToolbox t;
  std::string answer;
  t.AskText = [&](std::string& text) {
    text = answer;
    return true;
  };
  t.StartAdding(elementkind::Line);
  Click(t, 10, 40);
  Click(t, 50, 45);
  Click(t, 90, 40, true);
  ASSERT_EQ(t.Elements.Length(), 1);
  EXPECT_EQ(t.Elements[0].points.Length(), 3);

  t.StartAdding(elementkind::Text);
  // AskText returns true here, so it is the empty text itself, not a refused question, that
  // discards the element.
  Click(t, 20, 20);  // an empty answer adds nothing
  EXPECT_EQ(t.Elements.Length(), 1);
  answer = "Clay";
  t.StartAdding(elementkind::Text);
  Click(t, 20, 20);
  ASSERT_EQ(t.Elements.Length(), 2);
  EXPECT_EQ(t.Elements[1].text, "Clay");
  EXPECT_EQ(t.Elements[1].points.Length(), 1);
}

TEST(ElementToolbox, ClickNearAVertexDragsItFartherTheWholeElement) {
  ElementToolbox t;
  t.axes = LinearPixelMapping(2, 2);  // 2 pixels per unit
  comments square;
  square.kind = elementkind::Polygon;
  square.points = arofcomplexM{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  t.Elements.Append(square);
  t.StartEditing();

  t.ClickElement(0, 12, 10);  // 4 pixels away: the vertex
  EXPECT_EQ(t.DragIndex, 0);
  // A dragged vertex jumps to the pointer. Moving it by the pointer's travel from 12 would give 3
  // instead of 5.
  t.MouseMove(5, 5);
  EXPECT_EQ(t.Elements[0].points[0].re, 5);
  EXPECT_EQ(t.Elements[0].points[1].re, 30);
  t.MouseUp(true);

  t.ClickElement(0, 33, 30);  // 6 pixels away: the whole polygon
  EXPECT_EQ(t.DragIndex, kDragWholeElement);
  // The whole element moves by the pointer's travel from the click, (34 - 33, 32 - 30) = (1, 2),
  // so vertex 1 goes from (30, 10) to (31, 12).
  t.MouseMove(34, 32);
  EXPECT_DOUBLE_EQ(t.Elements[0].points[1].re, 31);
  EXPECT_DOUBLE_EQ(t.Elements[0].points[1].im, 12);

  t.RemoveElement(0);
  EXPECT_EQ(t.ToolMode, toolmode::None);
}

TEST(ElementToolbox, ProjectElementsThatCannotBeDrawnAreSkipped) {
  CommentList stored;
  auto add = [&](int kind, arofcomplexM points) {
    comments c;
    c.kind = kind;
    c.points = points;
    stored.Append(c);
  };
  add(elementkind::Text, {});                   // a text without a point
  add(elementkind::Polygon, {{0, 0}, {1, 1}});  // a polygon under 3 points
  add(elementkind::Line, {{0, 0}});
  // Three points would be enough for a polygon, so only the unknown kind can reject this one.
  add(7, {{0, 0}, {1, 1}, {2, 0}});
  add(elementkind::Polygon, {{0, 0}, {1, 1}, {2, 0}});
  add(elementkind::Text, {{5, 5}});
  const CommentList kept = UsableElements(stored);
  ASSERT_EQ(kept.Length(), 2);
  EXPECT_EQ(kept[0].kind, elementkind::Polygon);
  EXPECT_EQ(kept[1].kind, elementkind::Text);
}

}  // namespace
}  // namespace qv
