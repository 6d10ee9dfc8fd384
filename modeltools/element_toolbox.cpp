/*
 * Turns mouse presses, moves and releases into polygons, lines and texts, and afterwards drags
 * their points. StartAdding picks the kind, presses grow Drawn while moves carry the point at
 * DragIndex, and AddElement makes the element and switches to edit mode. There ClickElement has to
 * come before MouseMove, since it sets the active element, what is dragged and the pixel position
 * the drag starts from.
 */
#include "modeltools/element_toolbox.h"

#include <algorithm>
#include <cmath>

namespace qv {

CommentList UsableElements(const CommentList& elements) {
  CommentList out;
  for (const comments& c : elements) {
    const int least = c.kind == elementkind::Polygon ? 3 : c.kind == elementkind::Line ? 2 : 1;
    if (c.kind < elementkind::Polygon || c.kind > elementkind::Text) continue;
    if (c.points.Length() < least) continue;
    comments kept = c;
    kept.series = nullptr;
    kept.points = c.points.Clone();
    out.Append(kept);
  }
  return out;
}

void ElementToolbox::StartAdding(int kind) {
  NewElementKind = kind;
  ToolMode = toolmode::Adding;
  DragIndex = -1;
}

void ElementToolbox::StartEditing() {
  if (!Elements.IsEmpty()) ToolMode = toolmode::Editing;
}

void ElementToolbox::StopActions() {
  ToolMode = toolmode::None;
  Drawing = false;
  Drawn.Clear();
  DragIndex = -1;
}

void ElementToolbox::MouseDown(double x, double z, bool right) {
  if (ToolMode != toolmode::Adding) return;
  const complex p{x, z};
  if (!Drawing) {
    Drawing = true;
    Drawn.Clear();
    DragIndex = 0;
  }
  if (NewElementKind == elementkind::Polygon) {
    if (Drawn.IsEmpty()) {
      // Three equal points: the first vertex, the one that follows the mouse and the closing copy
      // of the first. A later press fixes the moving vertex and appends a new closing copy, so the
      // old copy becomes the next moving vertex: after presses 1, 2, 3 the length is 3, 4, 5 and
      // DragIndex 1, 2, 3.
      Drawn = arofcomplexM{p, p, p};
    } else {
      if (DragIndex < Drawn.Length()) Drawn[DragIndex] = p;
      Drawn.Append(Drawn[0]);
    }
  } else {
    Drawn.Append(p);
    if (NewElementKind == elementkind::Line && Drawn.Length() == 1) Drawn.Append(p);
  }
  ++DragIndex;
  if (right || NewElementKind == elementkind::Text) AddElement();
}

void ElementToolbox::MouseMove(double x, double z) {
  const complex p{x, z};
  if (ToolMode == toolmode::Adding && Drawing && DragIndex >= 0 && DragIndex < Drawn.Length()) {
    Drawn[DragIndex] = p;
    if (NewElementKind == elementkind::Polygon) Drawn.back() = Drawn[0];
    return;
  }
  if (ToolMode != toolmode::Editing || ActiveElement < 0 || ActiveElement >= Elements.Length())
    return;
  arofcomplexM points = Elements[ActiveElement].points.Clone();
  if (DragIndex == kDragWholeElement) {
    const double px = PixelOfX(axes, x), pz = PixelOfZ(axes, z);
    // Shifting by the pixel step since the last move, not by chart units, keeps the shape rigid on
    // the screen even when an axis is not linear.
    for (complex& q : points) {
      q.re = XOfPixel(axes, PixelOfX(axes, q.re) + px - LastPixelX);
      q.im = ZOfPixel(axes, PixelOfZ(axes, q.im) + pz - LastPixelZ);
    }
    LastPixelX = px;
    LastPixelZ = pz;
  } else if (DragIndex >= 0 && DragIndex < points.Length()) {
    points[DragIndex] = p;
  } else {
    return;
  }
  Elements[ActiveElement].points = points;
}

void ElementToolbox::MouseUp(bool left) {
  // Releasing the left button while a polygon or line is being drawn keeps DragIndex, so the next
  // vertex goes on following the mouse.
  if (ToolMode == toolmode::Adding && Drawing && left && NewElementKind != elementkind::Text)
    return;
  DragIndex = -1;
}

bool ElementToolbox::AddElement() {
  const int kind = NewElementKind;
  // The drawing carries extra points: three polygon vertices make 5 points (moving vertex and
  // closing copy), two line points make 3. `keep` strips these extras again.
  const int least = kind == elementkind::Polygon ? 5 : kind == elementkind::Line ? 3 : 1;
  const arofcomplexM drawn = Drawn;
  // The drawing is reset before the checks, so after a refusal the next press starts a new one.
  Drawing = false;
  Drawn.Clear();
  DragIndex = -1;
  if (drawn.Length() < least) return false;
  comments c;
  c.kind = kind;
  const int keep = kind == elementkind::Polygon ? drawn.Length() - 2
                   : kind == elementkind::Line  ? drawn.Length() - 1
                                                : 1;
  for (int i = 0; i < keep; ++i) c.points.Append(drawn[i]);
  if (kind == elementkind::Text) {
    std::string text;
    if (!AskText || !AskText(text) || text.empty()) return false;
    c.text = text;
  }
  c.style.clear();
  for (int i = Elements.High(); i >= 0; --i)
    if (Elements[i].kind == kind) {
      c.style = Elements[i].style;
      break;
    }
  if (c.style.empty() && FirstStyle) c.style = FirstStyle(kind);
  Elements.Append(c);
  ActiveElement = Elements.High();
  ToolMode = toolmode::Editing;
  return true;
}

void ElementToolbox::ClickElement(int index, double x, double z) {
  if (ToolMode != toolmode::Editing || index < 0 || index >= Elements.Length()) return;
  ActiveElement = index;
  LastPixelX = PixelOfX(axes, x);
  LastPixelZ = PixelOfZ(axes, z);
  DragIndex = kDragWholeElement;
  const arofcomplexM& points = Elements[index].points;
  // The first vertex in range wins, not the nearest.
  for (int i = 0; i < points.Length(); ++i) {
    const double dx = PixelOfX(axes, points[i].re) - LastPixelX;
    const double dz = PixelOfZ(axes, points[i].im) - LastPixelZ;
    if (std::hypot(dx, dz) <= 5) {
      DragIndex = i;
      break;
    }
  }
}

void ElementToolbox::RemoveElement(int index) {
  if (index < 0 || index >= Elements.Length()) return;
  CommentList rest;
  for (int i = 0; i < Elements.Length(); ++i)
    if (i != index) rest.Append(Elements[i]);
  Elements = rest;
  if (ActiveElement >= Elements.Length()) ActiveElement = std::max(0, Elements.High());
  if (Elements.IsEmpty()) StopActions();
}

}  // namespace qv
