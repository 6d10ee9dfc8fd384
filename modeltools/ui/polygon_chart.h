#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <functional>
#include <string>

#include "modeltools/polygon_geometry.h"
#include "modeltools/polygon_import.h"
#include "modeltools/polygon_labels.h"
#include "modeltools/polygon_model_file.h"
#include "modeltools/polygon_undo_ring.h"
#include "platform/chart/area_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/shape_series.h"

// The chart a polygon model is shown and edited on: one filled shape per polygon, the
// air above the topography in white, the model lines as red lines and, while an edit
// mode is on, the nodes as small squares. It holds the model itself (nodes, groups,
// lines, box, topography), a backup copy that an edit falls back to, and an undo
// history of 25 states.
//
// The mouse editing builds on the hooks at the end: the chart stores the mouse
// position (model and screen) before it calls them, and ignores the mouse until a
// model is ready.
namespace qv {

class TPolygonChart : public platform::Chart {
  Q_OBJECT

 public:
  explicit TPolygonChart(QWidget* parent = nullptr);
  ~TPolygonChart() override;

  // ---- Events
  // The user completed an edit or applied the body parameters.
  std::function<void()> onchangemodel;
  // Every mouse move over a ready model, after MouseX and MouseZ were stored.
  std::function<void()> MouseMoveModel;
  // Asked for a polygon's fill colour while its shape is styled: EventParams holds the
  // polygon's parameters; setting EventColor (from -1) gives the colour.
  std::function<void(TPolygonChart&)> GetPolygonColor;
  // The body parameters dialog of a shape, opened by its owner.
  std::function<void(int shape, int group, int polygon)> BodyParametersHost;
  // Self-potential readings are loaded: the body parameters then offer the conductor
  // type ("electronic"). None set: there are none.
  std::function<bool()> HasSelfPotentialPoints;

  // ---- Hooks of the mouse editing (called after the chart's own bookkeeping)
  std::function<void(QMouseEvent&)> EditMouseDown;
  std::function<void(QMouseEvent&)> EditMouseMove;
  std::function<void(QMouseEvent&)> EditMouseUp;
  std::function<void(QMouseEvent&)> EditDoubleClick;

  // ---- State
  bool ShowParameters = true;
  int EditMode = -1;
  bool EditPending = false;
  bool ModelReady = false;

  platform::LineSeries* PickSeries = nullptr;
  platform::LineSeries* RubberBandSeries = nullptr;
  platform::LineSeries* HoverSeries = nullptr;
  platform::AreaSeries* AirSeries = nullptr;
  platform::ShapeSeries* ShapeSeries = nullptr;
  // A background picture stretched between the two corner points; made by the owner
  // that lays pictures under the chart (none until then).
  platform::ChartImageTool* BackgroundTool = nullptr;
  platform::PointSeries* BackgroundCorners = nullptr;

  arofcomplexM Path;
  arofintM SelectedShapes;
  arofintM SelectedGroups;
  arofintM SelectedPolygons;
  arofintM MovingNodes;
  double LastX = 0.0, LastZ = 0.0;
  double MouseX = 0.0, MouseZ = 0.0;
  double DragX = 0.0, DragZ = 0.0;
  int ScreenX = 0, ScreenY = 0;

  // The model: polygons, nodes, lines, box, topography flag and depths, header values.
  PolygonChartModel Model;
  AllSpolygon BackupPolygons;
  Tnodes BackupNodes;
  PolygonUndoRing UndoRing;
  // The topography given to InitModel (x, elevation).
  arofcomplexM TopographyPoints;

  int DividedGroup = -1, DividedPolygon = -1;
  double XPixelsPerUnit = 1.0, ZPixelsPerUnit = 1.0;
  int FirstNode = -1, SecondNode = -1, PickedPolygon = -1, PickedGroup = -1;
  std::uint8_t GroupMoveFree = 0;
  int HighlightPenColor = 0, HighlightedShape = 0;
  bool ConstrainedMove = false;
  int LineIndex = -1, LinePointIndex = 0, FirstLine = -1, FirstLineSegment = 0;

  int NodeColor = 16711680;       // blue
  int FixedNodeColor = 0;         // black
  int InnerNodeColor = 32768;     // green
  int BorderNodeColor = 8421504;  // grey

  int EventColor = -1;
  aaa EventParams;
  aaa DefaultParams;
  // What the labels of caption type 2 report on; set by the owner.
  PolygonLabelSurveys Surveys;

  // The bottom and left axes of the last layout, for the screen measures.
  const PixelMapping& ScreenAxes() const { return screenAxes_; }

  // ---- Operations
  void WriteSettingsLine(std::string& text) const;
  // False, with nothing changed, for a line of fewer than nine fields or with a colour
  // or margin that is not an integer; an empty line changes nothing and is accepted.
  bool ReadSettingsLine(const std::string& text);
  void ChangeModel();
  void PushUndo();
  void Undo();
  void Redo();
  void AxisChanged();
  void SetTopography(const arofcomplexM& points);
  void InitModel(const arofcomplexM& topography, bool useTopography, double left, double right,
                 double top, double bottom);
  void SetExtents(bool forced, double left, double right, double top, double bottom);
  void UpdateScales();
  void SetScaled(bool scaled);
  void SaveBackup();
  void RestoreBackup();
  // Reads the polygon block of `fileName` into the chart: the file's polygons fitted into
  // the box (grown when `askResize` answers Yes) on the chart's own topography, then the
  // box, lines and polygons shown and the backup taken; the caller stores the undo state
  // (so that an undo brings back the model before the load). False with `error` empty
  // when the file holds no block, with `error` set when it is damaged; the model is
  // unchanged then.
  bool LoadPolygonModel(const std::string& fileName, const PolygonReadOptions& options,
                        const std::function<ResizeAnswer()>& askResize, std::string& error);
  // A new model box (the top kept) on the chart's topography, as qv::ChangeModelBox.
  bool ChangeModelBox(bool forced, const ModelBox& box,
                      const std::function<ResizeAnswer()>& askResize);

  // ---- Drawing
  void DrawPolygons();
  void AddPolygonShape(int group, int polygon);
  void RedrawShapes(const arofintM& groups, const arofintM& polygons, const arofintM& shapes);
  void StylePolygonShape(int group, int polygon, int shape);
  void StoreShapeStyle(int group, int polygon, int shape);
  int ShapeOfPolygon(int group, int polygon) const;
  void ShapesOfPolygonIds(const arofintM& ids, arofintM& groups, arofintM& shapes,
                          arofintM& polygons) const;
  void MoveShapesToFront(arofintM& shapes);
  void DrawLines();
  void DrawNodes(QPainter& painter);
  void OpenBodyParameters(int shape, int group, int polygon);

  // The chart's line series of model line `index` (none before DrawLines).
  platform::LineSeries* LineSeriesOf(int index) const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ChartMouseMove(QMouseEvent& event);
  void HandleMouseDown(QMouseEvent& event);
  void ChartMouseUp(QMouseEvent& event);
  void FreeLineSeries();
  void ShowBoxOnAxes();
  void RestoreState(const PolygonUndoState& state);

  PixelMapping screenAxes_;
};

}  // namespace qv
