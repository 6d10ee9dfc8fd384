/*
 * Turns mouse and key events into positions, status texts and calls of the edit tools. A press
 * first finds its Region, then goes to the layered mode, a menu, a boundary being drawn, a tool or
 * the colour bar; most paths that edit end by running the move handler at the same point. A move
 * converts the pixel to model coordinates and tells the listener before any tool acts. EditMode,
 * Region, LayerHitKind and the cursor fields carry the state from one event to the next.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "sections/section_captions.h"
#include "sections/ui/model_section.h"

// The mouse and the keys on a model section: the regions of the chart, the hint and
// cursor of each, the status texts, and the dispatch of presses, moves and releases to
// the edit tools.
namespace qv {
namespace {

// Packs Qt's modifier and button flags into the plain structure that the tools take, so they need
// not know Qt events.
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  ShiftState s;
  s.Shift = modifiers & Qt::ShiftModifier;
  s.Ctrl = modifiers & Qt::ControlModifier;
  s.Alt = modifiers & Qt::AltModifier;
  s.Left = buttons & Qt::LeftButton;
  s.Right = buttons & Qt::RightButton;
  return s;
}

}  // namespace

// Sets Region, on which the menus, the cursor shape and the tools depend, and then the hint. The
// first test that fits wins, so their order matters.
void TTModelSection2d::ShowPositionHint(const QPointF& pixel) {
  const QRectF p = PlotRectF();
  // normalized() gives a rectangle with left below right and top below bottom, which the
  // comparisons below need when an axis runs backwards.
  const QRectF i = ImageTool->ImageRect().normalized();
  const double x = pixel.x(), y = pixel.y();
  // Only the part of the image inside the plot counts as cells. With the plot from 50 to 450 and
  // the image from 30 to 400, left is 50 and right is 400; a pixel at 50 is outside and one at 51
  // inside.
  const double left = std::max(p.left(), i.left()), right = std::min(p.right(), i.right());
  const double top = std::max(p.top(), i.top()), bottom = std::min(p.bottom(), i.bottom());
  if (x > left && x <= right && y >= top && y <= bottom) {
    Region = SectionRegion::Cells;
  } else if (x < p.left() && y >= p.top() && y <= p.bottom()) {
    Region = SectionRegion::LeftOfPlot;
  } else if (x >= p.left() && x <= p.right() && y > p.bottom()) {
    Region = SectionRegion::BelowPlot;
  } else if (ColorBarVisible && x >= p.right() + ColorBarOffset &&
             x <= p.right() + ColorBarOffset + ColorBarWidth && y >= p.top() && y <= p.bottom()) {
    Region = SectionRegion::ColorBar;
  } else if (y < top) {
    Region = SectionRegion::AbovePlot;
  } else {
    Region = SectionRegion::None;
  }
  switch (Region) {
    case SectionRegion::Cells:
      // An owner's own hint stays.
      if (toolTip().contains(QStringLiteral("Use ")))
        setToolTip(QString::fromUtf8(ModelCaption(ModelText::HintCells)));
      break;
    case SectionRegion::LeftOfPlot:
      setToolTip(QString::fromUtf8(ModelCaption(ModelText::HintLeft)));
      break;
    case SectionRegion::BelowPlot:
      setToolTip(QString::fromUtf8(ModelCaption(ModelText::HintBelow)));
      break;
    case SectionRegion::ColorBar:
      setToolTip(QString::fromUtf8(ModelCaption(ModelText::HintColorBar)));
      break;
    case SectionRegion::AbovePlot:
      setToolTip(QString::fromUtf8(ModelCaption(ModelText::HintAbove)));
      break;
    case SectionRegion::None:
      setToolTip(QString());
      break;
  }
}

// Chooses the cursor from Region, EditMode and, for the mesh tools, the grid line found. A mode
// with no branch here leaves the cursor as it is.
void TTModelSection2d::UpdateCursorShape() {
  if (ReadOnly) return;
  if (Region != SectionRegion::Cells) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  if (EditMode >= 7 && EditMode <= 9) {
    // A negative index means no grid line is at hand, so the mesh tool shows a plain arrow.
    if (MeshLineIndex < 0) {
      setCursor(Qt::ArrowCursor);
    } else if (EditMode == 8) {
      setCursor(Qt::CrossCursor);
    } else if (EditMode == 9) {
      setCursor(MeshLineKind == 0 ? Qt::SplitHCursor : Qt::SplitVCursor);
    } else {
      setCursor(MeshLineKind == 0 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    }
    return;
  }
  if (EditMode == 1) setCursor(Qt::CrossCursor);
  if (EditMode >= 2 && EditMode <= 5) setCursor(Qt::PointingHandCursor);
  if (EditMode == 6) setCursor(Qt::SizeAllCursor);
}

// Forwards the label offset, factor and log flag of the left axis to the overload that writes the
// texts.
void TTModelSection2d::UpdateStatusTexts() {
  const platform::ChartAxis& axis = LeftAxis();
  UpdateStatusTexts(axis.LabelOffset, axis.LabelFactor, axis.Logarithmic);
}

// Stops early without cells or series, because series 0 does the conversion from pixels.
void TTModelSection2d::HandleMouseMove(const QPointF& pixel, Qt::KeyboardModifiers modifiers,
                                       Qt::MouseButtons buttons) {
  if (LastColumn < 1 || LastRow < 1 || SeriesCount() == 0) return;
  const platform::ChartSeries* series = Series(0);
  CursorX = series->PixelToX(pixel.x());
  CursorZ = series->PixelToY(pixel.y());
  // Kept before the clamping, so LastCursorZ can lie outside the model while CursorZ cannot.
  LastCursorZ = CursorZ;
  // The limits may be stored in either order, and std::clamp needs the lower one first: with ZMin
  // 0 and ZMax -500 the range is -500 to 0.
  CursorX = std::clamp(CursorX, std::min(XMin, XMax), std::max(XMin, XMax));
  CursorZ = std::clamp(CursorZ, std::min(ZMin, ZMax), std::max(ZMin, ZMax));
  ShowPositionHint(pixel);
  UpdateStatusTexts();
  ModelSectionHost& host = TheHost();
  if (Region == SectionRegion::Cells && !ReadOnly && host.NewBoundaryActive())
    host.NewBoundaryRubberBand(CursorX, CursorZ);
  if (OnMouseMoveNotify) OnMouseMoveNotify(*this);
  // Zooming and read-only sections still get the hint, the texts and the notification above, but
  // no tool.
  if (ZoomEnabled || ReadOnly) return;
  // The cell is remembered because ToolMove may change it; the comparison below then decides
  // whether a second update is due.
  const int column = CursorColumn, row = CursorRow;
  ToolMove(ShiftOf(modifiers, buttons));
  UpdateCursorShape();
  if (column != CursorColumn || row != CursorRow) {
    // The texts follow the new cursor cell at once.
    UpdateStatusTexts();
    if (OnMouseMoveNotify) OnMouseMoveNotify(*this);
  }
}

// The chart handles the event first, then the section reads the same position.
void TTModelSection2d::mouseMoveEvent(QMouseEvent* event) {
  platform::Chart::mouseMoveEvent(event);
  HandleMouseMove(event->position(), event->modifiers(), event->buttons());
}

void TTModelSection2d::HandleMouseDown(QMouseEvent& event) {
  const QPointF at = event.position();
  ShowPositionHint(at);
  UpdateStatusTexts();
  // Cleared at each press, so that HandleMouseUp sees a layer hit only if this press made one.
  LayerHitKind = -1;
  // The layered mode has the first claim on a press; the other branches run only when it declines.
  if (LayeredMode && SmoothMode && HandleLayeredMouseDown(event)) {
    CancelMouse = true;
    return;
  }
  const bool rightOnly = event.button() == Qt::RightButton && event.modifiers() == Qt::NoModifier;
  // Comes before the zoom and read-only checks, so the menus outside the plot stay within reach
  // there, including the item that switches zooming off.
  if (rightOnly && !PlotRectF().contains(at)) {
    ShowRegionMenu(at.toPoint());
    return;
  }
  if (LastColumn < 1 || LastRow < 1 || ZoomEnabled || ReadOnly) return;
  PressedButton = event.button() == Qt::RightButton ? 1 : 0;
  if (Region == SectionRegion::Cells) {
    ModelSectionHost& host = TheHost();
    if (host.NewBoundaryActive()) {
      // While a new boundary is being drawn each press adds a point, and the last argument tells
      // whether the right button made it. The tool mode is reset to 0.
      host.AddNewBoundaryPoint(CursorX, CursorZ, event.button() == Qt::RightButton);
      EditMode = 0;
      CancelMouse = true;
      return;
    }
    if (rightOnly) {
      SetMenuChecks();
      OpenMenu(CellsMenu, at.toPoint());
      return;
    }
    ToolPress(ShiftOf(event.modifiers(), event.buttons() | event.button()));
  } else if (Region == SectionRegion::ColorBar && event.button() == Qt::LeftButton) {
    PickColorBarValue(static_cast<int>(at.y()));
    // A value picked from the colour bar puts the section straight into edit mode.
    EditMode = 1;
  }
  CancelMouse = true;
  // Treats the press as a move on the spot, with the pressed button included, so that the tool,
  // the cursor and the texts respond before the mouse moves.
  HandleMouseMove(at, event.modifiers(), event.buttons() | event.button());
}

// A layer drag, kind 0, is finished by the layered handler; any other release goes to the tools
// unless the section is read-only.
void TTModelSection2d::HandleMouseUp(QMouseEvent& event) {
  if (LayerHitKind == 0) {
    HandleLayeredMouseUp(event);
    return;
  }
  if (ReadOnly) return;
  ToolRelease();
}

// Returns true only for a key the section uses, and false when the section is hidden, so the
// caller can pass the key on.
bool TTModelSection2d::HandleKey(int key) {
  if (!isVisible()) return false;
  SectionKey k = SectionKey::Other;
  switch (key) {
    case Qt::Key_Left:
      k = SectionKey::Left;
      break;
    case Qt::Key_Right:
      k = SectionKey::Right;
      break;
    case Qt::Key_Up:
      k = SectionKey::Up;
      break;
    case Qt::Key_Down:
      k = SectionKey::Down;
      break;
    case Qt::Key_Insert:
      k = SectionKey::Insert;
      break;
    case Qt::Key_Delete:
      k = SectionKey::Delete;
      break;
    case Qt::Key_F:
      k = SectionKey::F;
      break;
    case Qt::Key_S:
      k = SectionKey::S;
      break;
    case Qt::Key_V:
      k = SectionKey::V;
      break;
    case Qt::Key_X:
      k = SectionKey::X;
      break;
    case Qt::Key_Z:
      k = SectionKey::Z;
      break;
    default:
      return false;
  }
  HandleKeyDown(k);
  // A key may move the cursor cell or change a value without any mouse event, so the texts and the
  // listener are brought up to date here.
  UpdateStatusTexts();
  if (OnMouseMoveNotify) OnMouseMoveNotify(*this);
  return true;
}

void TTModelSection2d::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event->key())) platform::Chart::keyPressEvent(event);
}

}  // namespace qv
