/*
 * Displays a polygon model of a cross-section and keeps shapes, lines, axes and undo states in
 * step with it. Polygons refer to shared nodes by index; DrawPolygons turns the rings into chart
 * shapes and stores each shape's id in its polygon's parameters, the link later used to find one
 * from the other. InitModel or a successful LoadPolygonModel must come first, because ModelReady
 * gates mouse handling, node drawing and scaling. Mouse events go on to editing callbacks set from
 * outside. The lines hold raw series pointers, so their series are freed before the lines are
 * replaced.
 */
#include "modeltools/ui/polygon_chart.h"

#include <QApplication>
#include <QPolygonF>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "modeltools/polygon_model_box.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/series_style_text.h"
#include "platform/chart/style_text.h"

namespace qv {

using platform::AxisPosition;
using platform::ChartColor;

namespace {

// The three helper series of the mouse editing: a 3 by 3 circle with a red pen on every
// point, no labels, points kept in the order they come.
void StyleHelperSeries(platform::LineSeries& series, bool whiteFill, bool dottedLine) {
  series.Marks.visible = false;
  series.XOrder = platform::ValueOrder::None;
  series.ShowInLegend = false;
  series.Pointer.visible = true;
  series.Pointer.style = platform::PointerStyle::Circle;
  series.Pointer.horizSize = 1;
  series.Pointer.vertSize = 1;
  series.Pointer.pen.color = platform::kRed;
  // The clear brush leaves the circle hollow, so what lies beneath the hover mark still shows.
  series.Pointer.brush = whiteFill
                             ? platform::ChartBrush{platform::kWhite, platform::BrushStyle::Solid}
                             : platform::ChartBrush{platform::kWhite, platform::BrushStyle::Clear};
  series.LinePen.color = platform::kWhite;
  series.LinePen.smallDots = dottedLine;
  if (dottedLine) series.LinePen.style = platform::PenStyle::Dot;
}

void StyleAxisTicks(platform::ChartAxis& axis) {
  axis.Grid.visible = false;
  axis.MinorTickCount = 4;
  axis.Ticks.length = 3;
  axis.Ticks.pen.color = platform::kBlack;
  axis.Title.visible = false;
  axis.Title.text.clear();
}

// The whole field has to be a number: "12" passes, while "12px" stops at the p and fails, as do an
// empty field and a value too large for int.
bool ParseInt(const std::string& field, int& value) {
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  return ec == std::errc() && ptr == end;
}

int IntParam(const PolygonParam& p, int fallback) {
  return PolygonParamAsInt(p, fallback);
}

// A parameter that holds another type gives an empty text instead of an exception.
std::string TextParam(const PolygonParam& p) {
  if (const auto* s = std::get_if<std::string>(&p)) return *s;
  return {};
}

}  // namespace

TPolygonChart::TPolygonChart(QWidget* parent) : platform::Chart(parent) {
  DefaultParams = EditorDefaultPolygonParams();
  EventParams = DefaultParams;

  ShapeSeries = new platform::ShapeSeries(this);
  ShapeSeries->ShowInLegend = false;
  ShapeSeries->Marks.visible = true;
  ShapeSeries->Marks.arrowLength = 0;
  ShapeSeries->Marks.arrowHeadSize = 0;
  ShapeSeries->Marks.arrow.visible = false;
  ShapeSeries->Marks.brush = {platform::kWhite, platform::BrushStyle::Solid};
  ShapeSeries->Marks.frame.visible = true;
  ShapeSeries->Marks.shadow.visible = false;
  ShapeSeries->Marks.transparent = false;
  ShapeSeries->Marks.roundFrame = true;
  ShapeSeries->Marks.font.name = QStringLiteral("small fonts");
  ShapeSeries->Marks.font.size = 6;

  // A white area between the ground line and the origin at -1000. Depth grows downwards on the
  // inverted axis, so it covers what lies above the model's top.
  AirSeries = new platform::AreaSeries(this);
  AirSeries->ShowInLegend = false;
  AirSeries->Marks.visible = false;
  AirSeries->XOrder = platform::ValueOrder::None;
  AirSeries->Color = platform::kWhite;
  AirSeries->AreaBrush = {platform::kWhite, platform::BrushStyle::Solid};
  AirSeries->LineVisible = false;
  AirSeries->Pointer.visible = false;
  AirSeries->UseOrigin = true;
  AirSeries->Origin = -1000.0;

  PickSeries = new platform::LineSeries(this);
  RubberBandSeries = new platform::LineSeries(this);
  HoverSeries = new platform::LineSeries(this);
  StyleHelperSeries(*PickSeries, true, false);
  StyleHelperSeries(*RubberBandSeries, true, true);
  StyleHelperSeries(*HoverSeries, false, false);

  Panning = platform::PanMode::None;
  Legend.visible = false;
  MarginLeft = 25;
  MarginRight = 30;
  MarginTop = 1;
  MarginBottom = 10;
  ZoomPen.color = platform::kBlack;
  ZoomEnabled = false;
  BackColor = platform::kWhite;
  BackWall = {platform::kWhite, platform::BrushStyle::Solid};
  Title.visible = true;
  Title.text = QStringLiteral("Cross-section");
  Title.font.name = QStringLiteral("small fonts");
  Title.font.size = 7;

  platform::ChartAxis& bottom = BottomAxis();
  bottom.SetAutomatic(false);
  bottom.SetMinMax(0.0, 1000.0);
  bottom.AxisLine.width = 0;
  StyleAxisTicks(bottom);
  platform::ChartAxis& left = LeftAxis();
  left.SetAutomatic(false);
  left.SetMinMax(0.0, 100.0);
  left.Inverted = true;
  left.AxisLine.width = 1;
  left.StartPosition = 10.0;
  StyleAxisTicks(left);
  platform::ChartAxis& right = RightAxis();
  right.Visible = true;
  right.Inverted = true;
  right.StartPosition = 10.0;
  TopAxis().Visible = true;
  TopAxis().MinorTickCount = 0;

  // The same limits as the axes above, so box and axes agree before a model is set.
  Model.box = ModelBox{0.0, 1000.0, 0.0, 100.0};

  OnAfterDraw = [this](QPainter& painter) { DrawNodes(painter); };
  OnResize = [this] { UpdateScales(); };
  OnMouseMove = [this](QMouseEvent& e) { ChartMouseMove(e); };
  OnMouseDown = [this](QMouseEvent& e) { HandleMouseDown(e); };
  OnMouseUp = [this](QMouseEvent& e) { ChartMouseUp(e); };
  // Zooming and undoing a zoom both end in AxisChanged, which offers the visible range to the
  // model as its new box.
  OnZoom = [this] { AxisChanged(); };
  OnUndoZoom = [this] { AxisChanged(); };
}

TPolygonChart::~TPolygonChart() = default;

// ---- Settings line

void TPolygonChart::WriteSettingsLine(std::string& text) const {
  // Every item is preceded by a blank, so the text can follow other content on a line. The order
  // must match the indices in ReadSettingsLine, and the font text must split back into a single
  // field.
  for (int v : {NodeColor, FixedNodeColor, InnerNodeColor, BorderNodeColor, MarginLeft, MarginRight,
                MarginTop, MarginBottom})
    text += " " + std::to_string(v);
  text += " " + platform::FontToText(ShapeSeries->Marks.font);
}

// Everything is parsed into locals before the first assignment, so a bad line returns false with
// all settings unchanged. An empty line counts as success and keeps the present settings.
bool TPolygonChart::ReadSettingsLine(const std::string& text) {
  const arofstrM fields = SplitToStrings(text, 0);
  if (fields.IsEmpty()) return true;
  // Eight integers and the font; further fields are ignored.
  if (fields.Length() < 9) return false;
  int v[8];
  for (int i = 0; i < 8; ++i)
    if (!ParseInt(fields[i], v[i])) return false;
  platform::ChartFont font = ShapeSeries->Marks.font;
  if (!platform::FontFromText(fields[8], font)) return false;
  NodeColor = v[0];
  FixedNodeColor = v[1];
  InnerNodeColor = v[2];
  BorderNodeColor = v[3];
  // The text may hold any integer, so the margins are passed through BoundedPixels, while the
  // colours are stored as read.
  MarginLeft = platform::BoundedPixels(v[4]);
  MarginRight = platform::BoundedPixels(v[5]);
  MarginTop = platform::BoundedPixels(v[6]);
  MarginBottom = platform::BoundedPixels(v[7]);
  ShapeSeries->Marks.font = font;
  Invalidate();
  return true;
}

// ---- Model and undo

void TPolygonChart::ChangeModel() {
  if (onchangemodel) onchangemodel();
}

// A state holds polygons, nodes, lines and box. Topography depths and the useTopography flag are
// not in it, so undo and redo leave them alone.
void TPolygonChart::PushUndo() {
  UndoRing.Push(PolygonUndoState{Model.polygons, Model.nodes, Model.modelLines, Model.box});
}

// Works on copies, because the state may be needed again by a later undo or redo and must not
// change with the edited model.
void TPolygonChart::RestoreState(const PolygonUndoState& state) {
  Model.polygons = CopyAllPolygons(state.polygons);
  Model.nodes = CopyNodes(state.nodes);
  // Must precede the replacement of the lines: the old lines hold the only pointers used to delete
  // their series.
  FreeLineSeries();
  Model.modelLines = CopyModelLines(state.modelLines);
  Model.box = state.box;
  ShowBoxOnAxes();
  DrawPolygons();
  DrawLines();
  EditPending = false;
}

void TPolygonChart::Undo() {
  PolygonUndoState state;
  if (UndoRing.Undo(state)) RestoreState(state);
}

void TPolygonChart::Redo() {
  PolygonUndoState state;
  if (UndoRing.Redo(state)) RestoreState(state);
}

// SetExtents returns early when SetModelExtents reports false, so the scales are updated here as
// well; the axes have changed in either case.
void TPolygonChart::AxisChanged() {
  SetExtents(false, BottomAxis().Minimum(), BottomAxis().Maximum(), LeftAxis().Minimum(),
             LeftAxis().Maximum());
  UpdateScales();
}

// Stores the depths only; the frame is not rebuilt and nothing is redrawn.
void TPolygonChart::SetTopography(const arofcomplexM& points) {
  Model.topographyDepths = TopographyDepths(points);
}

void TPolygonChart::InitModel(const arofcomplexM& topography, bool useTopography, double left,
                              double right, double top, double bottom) {
  TopographyPoints = topography.Clone();
  SetTopography(topography);
  BackupPolygons = AllSpolygon{};
  BackupNodes = Tnodes{};
  // The stored states belong to the previous model and its topography, so undo must not reach
  // them.
  UndoRing.Clear();
  FreeLineSeries();
  Model.modelLines = lines{};
  AirSeries->Clear();

  // The box is set while the previous model's nodes are in place: a side that would
  // cut them keeps its old value.
  SetExtents(true, left, right, top, bottom);

  Model.useTopography = useTopography;
  Model.nodes = Tnodes{};
  SPolygon frame;
  // Fills Model.nodes and the frame's ring together, as the ring refers to these nodes by index.
  // The frame must become polygon 0 of group 0, because DrawPolygons treats that place specially.
  BuildModelFrame(Model.nodes, frame, Model.topographyDepths, useTopography, Model.box);
  Model.polygons = AllSpolygon{};
  Model.polygons.Append(frame);

  ModelReady = true;
  ShapeSeries->Clear();
  // The bare frame is the first undo state, recorded before any edit of the new model.
  PushUndo();
  DrawPolygons();
  UpdateScales();
}

// The right axis repeats the depth range of the left one, so both must be set together.
void TPolygonChart::ShowBoxOnAxes() {
  BottomAxis().SetMinMax(Model.box.left, Model.box.right);
  LeftAxis().SetMinMax(Model.box.top, Model.box.bottom);
  RightAxis().SetMinMax(Model.box.top, Model.box.bottom);
  Invalidate();
}

// The top passed in is not used; the axes take the top held in Model.box. When SetModelExtents
// returns false, nothing is redrawn.
void TPolygonChart::SetExtents(bool forced, double left, double right, double /*top*/,
                               double bottom) {
  if (!SetModelExtents(Model, forced, left, right, bottom)) return;
  ShowBoxOnAxes();
  UpdateScales();
  DrawPolygons();
}

void TPolygonChart::UpdateScales() {
  // Pending events such as a resize are handled first, so that the layout is measured afterwards.
  // Other handlers can run inside this call, so the model must be consistent before UpdateScales
  // is called.
  QApplication::processEvents();
  UpdateLayout();
  // Pixels per unit: 500 pixels over a range of 1000 give 0.5. An empty range or an axis without
  // length gives 1, so the result is never zero and can be divided by.
  const auto scale = [](const platform::ChartAxis& axis) {
    const double range = axis.Maximum() - axis.Minimum();
    double s = range > 1e-10 ? std::abs(axis.PixelLength()) / range : 1.0;
    return s == 0.0 ? 1.0 : s;
  };
  XPixelsPerUnit = scale(BottomAxis());
  ZPixelsPerUnit = scale(LeftAxis());
  // The lambdas capture pointers to the axes, not their present limits, so the conversions follow
  // later changes of the axes. They are valid as long as the chart exists.
  const platform::ChartAxis* horizontal = &BottomAxis();
  const platform::ChartAxis* vertical = &LeftAxis();
  screenAxes_.horizontal = {[horizontal](double v) { return horizontal->ValueToPixel(v); },
                            [horizontal](double p) { return horizontal->PixelToValue(p); }};
  screenAxes_.vertical = {[vertical](double v) { return vertical->ValueToPixel(v); },
                          [vertical](double p) { return vertical->PixelToValue(p); }};
}

// Scaled fills the parent widget; otherwise the width is changed until x and depth have the same
// number of pixels per unit, with the height kept.
void TPolygonChart::SetScaled(bool scaled) {
  if (!ModelReady) return;
  if (scaled) {
    if (parentWidget()) resize(parentWidget()->size());
  } else {
    UpdateLayout();
    const double xRange = std::abs(BottomAxis().Maximum() - BottomAxis().Minimum());
    const double zRange = std::abs(LeftAxis().Maximum() - LeftAxis().Minimum());
    if (zRange > 0.0) {
      const int plotWidth = PlotRect().width();
      // The part of the widget outside the plot keeps its width. With 55 pixels outside, an x
      // range of 300 and a depth range of 100 on 200 pixels, the result is 55 + 300 * 200 / 100 =
      // 655.
      const double wanted =
          (width() - plotWidth) + xRange * std::abs(LeftAxis().PixelLength()) / zRange;
      const int newWidth = static_cast<int>(std::nearbyint(wanted));
      // Differences of up to 3 pixels are left alone, so rounding does not cause another resize.
      if (std::abs(newWidth - width()) > 3) resize(newWidth, height());
    }
  }
  UpdateScales();
}

void TPolygonChart::SaveBackup() {
  BackupPolygons = CopyAllPolygons(Model.polygons);
  BackupNodes = CopyNodes(Model.nodes);
}

// InitModel empties the backup, and an empty one must not wipe the model. Lines, box and drawing
// are not touched; redrawing is left to the caller.
void TPolygonChart::RestoreBackup() {
  if (BackupNodes.IsEmpty()) return;
  Model.polygons = CopyAllPolygons(BackupPolygons);
  Model.nodes = CopyNodes(BackupNodes);
}

bool TPolygonChart::LoadPolygonModel(const std::string& fileName, const PolygonReadOptions& options,
                                     const std::function<ResizeAnswer()>& askResize,
                                     std::string& error) {
  // The fitting works on depths below the highest point, not on elevations.
  PolygonChartModel loaded = Model;
  // The file is read into `loaded`, and Model is assigned only after success, so a failure returns
  // before the drawn lines and shapes are touched. The qv:: prefix selects the free function
  // instead of this method.
  if (!qv::LoadPolygonModel(loaded, CopyComplexes(Model.topographyDepths), fileName, options,
                            askResize, error))
    return false;
  FreeLineSeries();
  Model = loaded;
  DrawLines();
  // The result can be ignored, since the axes are set from Model.box in the next step either way.
  SetModelExtents(Model, true, Model.box.left, Model.box.right, Model.box.bottom);
  ShowBoxOnAxes();
  UpdateScales();
  ModelReady = true;
  // Taken after the box is settled, so RestoreBackup brings back the polygons and nodes as loaded.
  SaveBackup();
  DrawPolygons();
  return true;
}

// Changes the model only; axes and shapes are not refreshed here.
bool TPolygonChart::ChangeModelBox(bool forced, const ModelBox& box,
                                   const std::function<ResizeAnswer()>& askResize) {
  return qv::ChangeModelBox(Model, CopyComplexes(Model.topographyDepths), forced, box, askResize);
}

// ---- Shapes

void TPolygonChart::AddPolygonShape(int group, int polygon) {
  Polygon& p = Model.polygons[group][polygon];
  QPolygonF points;
  for (int node : p.ring) points << QPointF(Model.nodes[node].x, Model.nodes[node].z);
  const int shape = ShapeSeries->AddShape(points, platform::kColorDefault);
  StylePolygonShape(group, polygon, shape);
  // The id is stored and not the index, because MoveShapesToFront changes indices while the id
  // travels with the shape.
  p.params[polyparam::Identifier] = std::int32_t{ShapeSeries->Shape(shape).id};
}

// All shapes are discarded and added again, so shape indices and ids noted before this call must
// not be used after it.
void TPolygonChart::DrawPolygons() {
  ShapeSeries->BeginUpdate();
  ShapeSeries->Clear();
  for (int g = 0; g < Model.polygons.Length(); ++g)
    for (int p = 0; p < Model.polygons[g].Length(); ++p) {
      // The frame gets no shape of its own. Its identifier -1 marks that, and ShapesOfPolygonIds
      // skips it.
      if (g == 0 && p == 0) {
        Model.polygons[0][0].params[polyparam::Identifier] = std::int32_t{-1};
        continue;
      }
      AddPolygonShape(g, p);
    }
  ShapeSeries->EndUpdate();

  AirSeries->BeginUpdate();
  AirSeries->Clear();
  // Without topography the ground is a flat line at depth 0 across the box.
  if (!Model.useTopography || Model.polygons.IsEmpty() || Model.polygons[0].IsEmpty()) {
    AirSeries->AddXY(Model.box.left, 0.0);
    AirSeries->AddXY(Model.box.right, 0.0);
  } else {
    // The frame's top runs from the top-right corner (node 3) along the topography to
    // the top-left corner (node 0).
    const arofintM& ring = Model.polygons[0][0].ring;
    int start = 0;
    if (FindInRing(3, ring, start)) {
      for (int k = start; k < ring.Length(); ++k) {
        const int node = ring[k];
        AirSeries->AddXY(Model.nodes[node].x, Model.nodes[node].z);
        // Going on would add the sides and the bottom to the ground line. A ring such as 0, 1, 2,
        // 3, 5, 6, 0 gives the points 3, 5, 6, 0.
        if (node == 0) break;
      }
    }
  }
  AirSeries->EndUpdate();
  Invalidate();
}

// Entry i of the three arrays describes one polygon and its shape. Shapes are updated in place and
// keep index and id, which is cheaper than DrawPolygons while nodes are moved. Entries with a bad
// shape index or no partner are skipped, but group and polygon indices are not checked and must be
// valid.
void TPolygonChart::RedrawShapes(const arofintM& groups, const arofintM& polygons,
                                 const arofintM& shapes) {
  for (int i = 0; i < shapes.Length(); ++i) {
    const int s = shapes[i];
    if (s < 0 || s >= ShapeSeries->Count() || i >= groups.Length() || i >= polygons.Length())
      continue;
    Polygon& p = Model.polygons[groups[i]][polygons[i]];
    platform::ChartShape& shape = ShapeSeries->Shape(s);
    shape.points.clear();
    for (int node : p.ring) shape.points << QPointF(Model.nodes[node].x, Model.nodes[node].z);
    StylePolygonShape(groups[i], polygons[i], s);
    p.params[polyparam::Identifier] = std::int32_t{shape.id};
  }
  ShapeSeries->Changed();
}

void TPolygonChart::StylePolygonShape(int group, int polygon, int shape) {
  // A reference into the model, still used after the colour callback, so the callback must not add
  // or remove polygons.
  aaa& params = Model.polygons[group][polygon].params;
  platform::ChartShape& s = ShapeSeries->Shape(shape);
  s.color = IntParam(params[polyparam::FillColor], 0);
  bool colourGiven = false;
  if (GetPolygonColor) {
    // The callback answers through EventColor, having the parameters in EventParams; -1 left in
    // place means no colour was given.
    EventColor = -1;
    EventParams = params;
    GetPolygonColor(*this);
    if (EventColor != -1) {
      s.color = EventColor;
      // The given colour is kept in the model too, so it remains as the fill when no callback is
      // set later.
      params[polyparam::FillColor] = std::int32_t{EventColor};
      colourGiven = true;
    }
  }
  // Read before the colour override below, since a brush text may bring a colour of its own.
  platform::BrushFromText(TextParam(params[polyparam::Brush]), s.brush);
  platform::PenFromText(TextParam(params[polyparam::Pen]), s.pen);
  platform::GradientFromText(TextParam(params[polyparam::Gradient]), s.gradient);
  // A colour from the owner (the colour scale) fills the body whatever its brush says.
  if (colourGiven) s.brush.color = s.color;
  s.text = QString::fromStdString(PolygonLabelText(params, ShowParameters, Surveys));
}

// The reverse of StylePolygonShape: the look of the shape is written into the polygon's
// parameters, from where the next redraw takes it.
void TPolygonChart::StoreShapeStyle(int group, int polygon, int shape) {
  if (shape < 0 || shape >= ShapeSeries->Count()) return;
  const platform::ChartShape& s = ShapeSeries->Shape(shape);
  aaa& params = Model.polygons[group][polygon].params;
  params[polyparam::FillColor] = std::int32_t{s.color};
  params[polyparam::Brush] = platform::BrushToText(s.brush);
  params[polyparam::Pen] = platform::PenToText(s.pen);
  params[polyparam::Gradient] = platform::GradientToText(s.gradient);
  params[polyparam::Caption] = s.text.toStdString();
  // The previous values at these indices are overwritten and lost.
  for (int i : {5, 6, 9, 14, 15, 16, 17, 18}) params[i] = std::string("*");
}

// Searches by the stored id and returns the last match, or -1 for indices out of range or a
// polygon without a shape.
int TPolygonChart::ShapeOfPolygon(int group, int polygon) const {
  if (group < 0 || group >= Model.polygons.Length() || polygon < 0 ||
      polygon >= Model.polygons[group].Length())
    return -1;
  const int id = IntParam(Model.polygons[group][polygon].params[polyparam::Identifier], -1);
  int found = -1;
  for (int i = 0; i < ShapeSeries->Count(); ++i)
    if (ShapeSeries->Shape(i).id == id) found = i;
  return found;
}

// `groups` and `polygons` come in parallel to `ids` and go out shortened to the entries whose
// shape was found. If ids 7, -1, 9 come with groups 0, 0, 1 and both shapes exist, two shapes and
// the groups 0, 1 remain.
void TPolygonChart::ShapesOfPolygonIds(const arofintM& ids, arofintM& groups, arofintM& shapes,
                                       arofintM& polygons) const {
  arofintM keptGroups, keptPolygons;
  shapes = arofintM{};
  for (int i = 0; i < ids.Length(); ++i) {
    if (ids[i] == -1) continue;
    const int s = ShapeSeries->IndexOfId(ids[i]);
    if (s < 0) continue;
    shapes.Append(s);
    if (i < groups.Length()) keptGroups.Append(groups[i]);
    if (i < polygons.Length()) keptPolygons.Append(polygons[i]);
  }
  groups = keptGroups;
  polygons = keptPolygons;
}

// Moves the given shapes to the start of the list in the order given, by neighbour swaps that keep
// the others in sequence. With shapes A B C D and indices 3, 1 the list becomes D B A C and the
// indices 0, 1.
void TPolygonChart::MoveShapesToFront(arofintM& shapes) {
  // Each move shifts other shapes, so the indices are turned into ids before the first swap; an
  // invalid index becomes -1 and stays so.
  arofintM ids;
  for (int s : shapes)
    ids.Append(s >= 0 && s < ShapeSeries->Count() ? ShapeSeries->Shape(s).id : -1);
  for (int i = 0; i < ids.Length(); ++i) {
    if (ids[i] == -1) continue;
    int at = ShapeSeries->IndexOfId(ids[i]);
    while (at > i) {
      std::swap(ShapeSeries->Shape(at), ShapeSeries->Shape(at - 1));
      --at;
    }
  }
  // Looked up only after all moves, when the indices are final.
  for (int i = 0; i < ids.Length(); ++i)
    shapes[i] = ids[i] == -1 ? -1 : ShapeSeries->IndexOfId(ids[i]);
  ShapeSeries->Changed();
}

// ---- Lines and nodes

platform::LineSeries* TPolygonChart::LineSeriesOf(int index) const {
  // Null also for a valid line that DrawLines has not yet given a series.
  if (index < 0 || index >= Model.modelLines.Length()) return nullptr;
  return static_cast<platform::LineSeries*>(Model.modelLines[index].series);
}

void TPolygonChart::FreeLineSeries() {
  for (line& l : Model.modelLines) {
    delete static_cast<platform::LineSeries*>(l.series);
    // Nulling the pointer makes DrawLines create a new series instead of using a deleted one, and
    // makes a second call harmless.
    l.series = nullptr;
  }
}

void TPolygonChart::DrawLines() {
  for (line& l : Model.modelLines) {
    auto* series = static_cast<platform::LineSeries*>(l.series);
    if (series) {
      series->Clear();
    } else {
      series = new platform::LineSeries(this);
      // Points stay in the order drawn; sorting by x would break a line that turns back or runs
      // vertically.
      series->XOrder = platform::ValueOrder::None;
      series->ShowInLegend = false;
      series->Pointer.visible = false;
      l.series = series;
    }
    // Red is the fallback, set first so that a stored style can replace it.
    series->Color = platform::kRed;
    if (!l.styleText.empty()) platform::SeriesStyleFromText(*series, l.styleText);
    series->BeginUpdate();
    for (const complex& c : l.points) series->AddXY(c.re, c.im);
    series->EndUpdate();
  }
}

void TPolygonChart::DrawNodes(QPainter& painter) {
  if (!ModelReady || EditMode == -1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  const platform::ChartAxis& h = BottomAxis();
  const platform::ChartAxis& v = LeftAxis();
  // The first four nodes are the corners of the box and are not marked.
  for (int i = 4; i < Model.nodes.Length(); ++i) {
    const Tnode& n = Model.nodes[i];
    // The first matching case wins: a fixed node that is not of the Inner kind gets the border
    // colour, and class 2 counts only for inner nodes that are not fixed.
    ChartColor color = NodeColor;
    if (n.kind != nodekind::Inner)
      color = BorderNodeColor;
    else if (n.fixed)
      color = FixedNodeColor;
    else if (n.nodeClass == 2)
      color = InnerNodeColor;
    const int px = static_cast<int>(std::lround(h.ValueToPixel(n.x)));
    const int py = static_cast<int>(std::lround(v.ValueToPixel(n.z)));
    // A 3 by 3 square centred on the node: pixel 100 covers 99 to 101.
    painter.fillRect(px - 1, py - 1, 3, 3, platform::ToQColor(color));
  }
  painter.restore();
}

void TPolygonChart::OpenBodyParameters(int shape, int group, int polygon) {
  if (BodyParametersHost) BodyParametersHost(shape, group, polygon);
}

// ---- Mouse

void TPolygonChart::ChartMouseMove(QMouseEvent& event) {
  if (!ModelReady) return;
  const QPointF pos = event.position();
  // The position is stored in pixels and in model units before the callbacks run, so they can read
  // it from the chart.
  ScreenX = static_cast<int>(pos.x());
  ScreenY = static_cast<int>(pos.y());
  MouseX = BottomAxis().PixelToValue(pos.x());
  MouseZ = LeftAxis().PixelToValue(pos.y());
  if (MouseMoveModel) MouseMoveModel();
  if (EditMouseMove) EditMouseMove(event);
}

void TPolygonChart::HandleMouseDown(QMouseEvent& event) {
  if (!ModelReady) return;
  if (EditMouseDown) EditMouseDown(event);
}

void TPolygonChart::ChartMouseUp(QMouseEvent& event) {
  if (!ModelReady) return;
  if (EditMouseUp) EditMouseUp(event);
}

// An editing callback replaces the chart's own double-click handling; without one, or before a
// model is ready, the base class gets the event.
void TPolygonChart::mouseDoubleClickEvent(QMouseEvent* event) {
  if (ModelReady && EditDoubleClick) {
    EditDoubleClick(*event);
    return;
  }
  platform::Chart::mouseDoubleClickEvent(event);
}

}  // namespace qv
