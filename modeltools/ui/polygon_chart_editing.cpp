/*
 * Connects the mouse events of a polygon chart to an editing state machine and shows the machine's
 * results on the chart. A move or press first copies the chart's scales, topography, defaults and
 * mode into the machine, then passes on the model position; afterwards the machine's preview
 * points go back into the chart's series. A finished edit returns through the machine's callbacks,
 * which redraw the polygons, store an undo state and report the change. Double clicks and presses
 * with Control held open dialogs or set a value. The picked polygon's outline turns red until the
 * pick changes.
 */
#include "modeltools/ui/polygon_chart_editing.h"

#include <QCursor>
#include <QMessageBox>

#include "modeltools/ui/body_parameters_form.h"

namespace qv {

namespace {

// A null series is skipped, and an empty point list just clears the series, which is how a preview
// is taken off the chart.
void Fill(platform::LineSeries* series, const arofcomplexM& points) {
  if (!series) return;
  series->BeginUpdate();
  series->Clear();
  for (const complex& c : points) series->AddXY(c.re, c.im);
  series->EndUpdate();
}

// Both mode tests are inclusive ranges, so they rely on the numeric order of the editmode
// constants; a mode inserted between the two ends joins the group.
bool IsLineMode(int mode) {
  return mode >= editmode::AddLine && mode <= editmode::MoveLine;
}

bool IsHighlightMode(int mode) {
  return mode >= editmode::DeleteSubPolygon && mode <= editmode::MoveSubPolygon;
}

}  // namespace

// The hooks installed here capture this object and the destructor writes to the chart again, so
// the chart must outlive the editor.
PolygonChartEditing::PolygonChartEditing(TPolygonChart& chart)
    : chart_(chart), machine_(chart.Model, chart.BackupNodes, chart.BackupPolygons) {
  machine_.onRedraw = [this] { chart_.DrawPolygons(); };
  machine_.onCompleted = [this] { Completed(); };
  machine_.onLineRemoved = [](line& l) {
    delete static_cast<platform::LineSeries*>(l.series);
    l.series = nullptr;
  };
  machine_.confirmFrameClose = [this] {
    // The new pocket of the frame shows cross-hatched in black while the user decides.
    const SPolygon& frame = chart_.Model.polygons[0];
    // The last polygon of group 0 is taken as the new pocket.
    const int shape = chart_.ShapeOfPolygon(0, frame.High());
    if (shape >= 0 && shape < chart_.ShapeSeries->Count()) {
      chart_.ShapeSeries->Shape(shape).brush = {platform::kBlack, platform::BrushStyle::Cross};
      chart_.Invalidate();
    }
    return QMessageBox::question(&chart_, "Polygon", "Correct polygon geometry?",
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
  };
  NodeDialogHost = [this](Tnode& node, double offset, double factor) {
    return RunNodeDialog(node, offset, factor, &chart_);
  };
  // A host already set by the owner is kept, and the flag makes the destructor clear just a host
  // installed here.
  ownsBodyHost_ = !chart_.BodyParametersHost;
  if (ownsBodyHost_)
    chart_.BodyParametersHost = [this](int shape, int group, int polygon) {
      if (!bodyForm_) bodyForm_ = std::make_unique<TBsetup111>(&chart_);
      bodyForm_->Chart = &chart_;
      // The frame, polygon 0 of group 0, is passed with shape -1 whatever index came in.
      bodyForm_->Shape = group == 0 && polygon == 0 ? -1 : shape;
      bodyForm_->Group = group;
      bodyForm_->Polygon = polygon;
      bodyForm_->IPUnitFactor = chart_.Surveys.ipUnitFactor;
      bodyForm_->HasSPPoints = chart_.HasSelfPotentialPoints && chart_.HasSelfPotentialPoints();
      bodyForm_->ShowPolygon();
      bodyForm_->exec();
    };
  chart_.EditMouseMove = [this](QMouseEvent&) { MouseMove(); };
  chart_.EditMouseDown = [this](QMouseEvent& e) { MouseDown(e.button(), e.modifiers()); };
  chart_.EditDoubleClick = [this](QMouseEvent&) { DoubleClick(); };
}

PolygonChartEditing::~PolygonChartEditing() {
  if (ownsBodyHost_) chart_.BodyParametersHost = nullptr;
  chart_.EditMouseMove = nullptr;
  chart_.EditMouseDown = nullptr;
  chart_.EditDoubleClick = nullptr;
}

void PolygonChartEditing::SetMode(int mode) {
  // The highlight goes first, while the id of the reddened shape is still known, so no red outline
  // carries over into the new mode.
  ClearHighlight();
  chart_.EditMode = mode;
  machine_.mode = mode;
  if (mode != editmode::None) {
    Prepare();
    machine_.CancelEdit();
  }
  ShowPreviews();
  chart_.Invalidate();
}

// Runs before each move or press because the chart's scales may have changed since the last one.
// The mode is copied too, so the chart's EditMode prevails over the machine's.
void PolygonChartEditing::Prepare() {
  machine_.axes = chart_.ScreenAxes();
  machine_.xPixelsPerUnit = chart_.XPixelsPerUnit;
  machine_.zPixelsPerUnit = chart_.ZPixelsPerUnit;
  machine_.topography = chart_.TopographyPoints;
  machine_.defaults = chart_.DefaultParams;
  machine_.mode = chart_.EditMode;
}

void PolygonChartEditing::ShowPreviews() {
  Fill(chart_.PickSeries, machine_.pick);
  Fill(chart_.RubberBandSeries, machine_.rubber);
  Fill(chart_.HoverSeries, machine_.hover);
  chart_.EditPending = machine_.pending;
  if (IsLineMode(machine_.mode)) chart_.DrawLines();
  chart_.Invalidate();
}

void PolygonChartEditing::MouseMove() {
  Prepare();
  // The chart stored MouseX and MouseZ before this hook ran, so LastX and LastZ hold the current
  // position, which DoubleClick later uses to find the polygon.
  chart_.LastX = chart_.MouseX;
  chart_.LastZ = chart_.MouseZ;
  machine_.MouseMove(chart_.MouseX, chart_.MouseZ);
  // The hand over a node a press would take, the cross near an edge.
  Qt::CursorShape cursor = Qt::ArrowCursor;
  if (machine_.mode >= 1 && machine_.mode <= 499 && !chart_.Model.nodes.IsEmpty()) {
    EdgePick edge;
    const int end = NearestFreeEdgeNode(complex{chart_.MouseX, chart_.MouseZ}, chart_.Model.nodes,
                                        chart_.Model.polygons, machine_.axes, edge);
    if (end >= 0)
      cursor = Qt::PointingHandCursor;
    else if (machine_.EdgeDistance(edge, complex{chart_.MouseX, chart_.MouseZ}) < 4)
      cursor = Qt::CrossCursor;
  }
  chart_.setCursor(cursor);
  HighlightPicked();
  ShowPreviews();
}

void PolygonChartEditing::HighlightPicked() {
  const int mode = machine_.mode;
  if (!IsHighlightMode(mode)) return;
  const bool dragging =
      (mode == editmode::MovePolygon || mode == editmode::MoveSubPolygon) && machine_.pending;
  if (dragging) return;
  const int shape = machine_.pickedPolygon < 0
                        ? -1
                        : chart_.ShapeOfPolygon(machine_.pickedGroup, machine_.pickedPolygon);
  // The shape is remembered by id, since its index can change when shapes are reordered or
  // rebuilt.
  const int id = shape < 0 ? -1 : chart_.ShapeSeries->Shape(shape).id;
  if (id != highlightId_) ClearHighlight();
  if (shape < 0) return;
  platform::ChartPen& pen = chart_.ShapeSeries->Shape(shape).pen;
  // An outline already red is left alone, or red would be saved as the colour to restore. For
  // example, a pen of colour 0 is saved as 0 and turned red; the next move over the same shape
  // stops here, and leaving it brings back 0.
  if (pen.color == platform::kRed) return;
  chart_.HighlightPenColor = pen.color;
  chart_.HighlightedShape = shape;
  highlightId_ = id;
  pen.color = platform::kRed;
  chart_.ShapeSeries->Changed();
}

void PolygonChartEditing::ClearHighlight() {
  // Only the outline this editor turned red, while that shape still stands (a redraw
  // rebuilds shapes with their own pens): a body the user gave a red pen keeps it.
  const int shape = highlightId_ < 0 ? -1 : chart_.ShapeSeries->IndexOfId(highlightId_);
  // Reset before the early return, so the id of a shape that is gone is not looked up again.
  highlightId_ = -1;
  if (shape < 0) return;
  platform::ChartPen& pen = chart_.ShapeSeries->Shape(shape).pen;
  if (pen.color == platform::kRed) pen.color = chart_.HighlightPenColor;
  chart_.ShapeSeries->Changed();
}

void PolygonChartEditing::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ShiftModifier) return;
  Prepare();
  const double x = chart_.MouseX, z = chart_.MouseZ;
  const bool control = modifiers & Qt::ControlModifier;
  if (control && button == Qt::LeftButton) {
    double value = 0;
    if (!PickedScaleValue || !PickedScaleValue(value)) return;
    int g = -1, i = -1;
    FindPolygonAtPoint(chart_.Model.polygons, g, i, x, z, chart_.Model.nodes);
    // A click outside the polygons leaves the model and the undo history as they were.
    if (i < 0) return;
    chart_.Model.polygons[g][i].params[valueParam] = value;
    chart_.DrawPolygons();
    chart_.PushUndo();
    return;
  }
  if (machine_.mode != editmode::None) chart_.CancelMouse = true;
  if (control && button == Qt::RightButton && !machine_.pending) {
    const int node = machine_.NodeForDialog(x, z);
    if (node >= 0) {
      Fill(chart_.PickSeries,
           arofcomplexM{complex{chart_.Model.nodes[node].x, chart_.Model.nodes[node].z}});
      const platform::ChartAxis& axis = chart_.LeftAxis();
      // The dialog works on a copy, so a rejected dialog leaves the model's node untouched.
      Tnode edited = chart_.Model.nodes[node];
      if (NodeDialogHost && NodeDialogHost(edited, axis.LabelOffset, axis.LabelFactor)) {
        // Cancelled before the node is written, so that nothing the cancel puts back can overwrite
        // the new values.
        machine_.CancelEdit();
        chart_.Model.nodes[node] = edited;
        int group = -1;
        if (GroupOfNode(node, group, chart_.Model.polygons)) {
          // The contacts are rebuilt before the group check, which then sees the polygons with the
          // moved topography node in place.
          if (edited.kind == nodekind::Topography)
            RebuildTopographyContacts(node, chart_.Model.useTopography, chart_.Model.polygons,
                                      chart_.Model.nodes);
          machine_.CheckGroupAfterMove(arofintM{node}, group, 0);
        }
        chart_.DrawPolygons();
      }
      Fill(chart_.PickSeries, {});
      chart_.Invalidate();
      return;
    }
  }
  // Control with the right button also gets here when no node was found, and then counts as a
  // plain right press.
  if (button == Qt::LeftButton || button == Qt::RightButton)
    machine_.MousePress(x, z, button == Qt::RightButton);
  ShowPreviews();
}

void PolygonChartEditing::Completed() {
  // The state is stored first, so whatever reacts to the change finds the edit already in the
  // history.
  chart_.PushUndo();
  chart_.ChangeModel();
}

void PolygonChartEditing::DoubleClick() {
  int g = -1, i = -1;
  FindPolygonAtPoint(chart_.Model.polygons, g, i, chart_.LastX, chart_.LastZ, chart_.Model.nodes);
  if (i < 0) g = i = 0;  // the frame: the background's parameters
  // Gives the shape its own pen colour back before the dialog opens on it.
  ClearHighlight();
  chart_.OpenBodyParameters(chart_.ShapeOfPolygon(g, i), g, i);
  chart_.PushUndo();
  chart_.ChangeModel();
  machine_.pending = false;
  // The backup is taken after the dialog and before the cancel, so falling back to it keeps the
  // parameters just entered.
  machine_.SaveBackup();
  machine_.CancelEdit();
  ShowPreviews();
}

}  // namespace qv
