#pragma once

#include <functional>
#include <string>

#include "modeltools/polygon_geometry.h"
#include "state/toolbox_elements.h"

// The drawing and editing of toolbox elements without a window: the chart hands in
// presses, moves and releases in chart units with its current axes; the toolbox keeps the
// points being drawn, turns them into an element on the finishing click, and drags one
// vertex or a whole element in edit mode.
namespace qv {

namespace toolmode {
inline constexpr int None = 0;
inline constexpr int Adding = 1;
inline constexpr int Editing = 2;
}  // namespace toolmode

inline constexpr int kDragWholeElement = -999;

// Elements as a project hands them over, each kept only when it can be drawn: a polygon
// with at least 3 points, a line with at least 2, a text with a point; unknown kinds go.
CommentList UsableElements(const CommentList& elements);

class ElementToolbox {
 public:
  CommentList Elements;
  int ActiveElement = 0;
  int ToolMode = toolmode::None;
  int NewElementKind = elementkind::Polygon;
  int DragIndex = -1;
  bool Drawing = false;  // a drawing series exists
  arofcomplexM Drawn;    // its points
  double LastPixelX = 0, LastPixelZ = 0;
  PixelMapping axes = LinearPixelMapping(1, 1);

  // Asks for a text element's text; empty or false: nothing is added.
  std::function<bool(std::string& text)> AskText;
  // The style of an element that is the first of its kind.
  std::function<std::string(int kind)> FirstStyle;

  void StartAdding(int kind);
  void StartEditing();
  void StopActions();
  void MouseDown(double x, double z, bool right);
  void MouseMove(double x, double z);
  void MouseUp(bool left);
  // Builds the element from the drawing; false when too few points or no text.
  bool AddElement();
  // A click on element `index` in edit mode: the vertex within 5 pixels, else the whole.
  void ClickElement(int index, double x, double z);
  void RemoveElement(int index);
};

}  // namespace qv
