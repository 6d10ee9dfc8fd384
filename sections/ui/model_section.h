#pragma once

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRect>
#include <functional>
#include <optional>

#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/model_section_data.h"

// The model-section chart: the picture of ModelSectionData (the cells, or the smooth
// image) stretched by the image tool over the model extent, under the electrode marks,
// with the colour bar beside the plot. The picture's colour (255, 255, 254) is
// transparent, so the chart shows through above the surface.
//
// The usual sequence of an owner: ReferenceElevation (and XNodeFixed) first; SetMesh;
// the cell values into ValueLayers[0]; DrawCells (or RepaintImage).
namespace qv {

class TTModelSection2d : public platform::Chart, public ModelSectionData {
  Q_OBJECT

 public:
  explicit TTModelSection2d(QWidget* parent = nullptr);
  ~TTModelSection2d() override;

  // ---- Chart parts (owned by the chart)
  platform::PointSeries* AuxSeries;        // for the owner's use; pointers hidden
  platform::ChartImageTool* PictureTool;   // a picture under the model; inactive
  platform::PointSeries* ExtentSeries;     // (XMin, ZMin) and (XMax, ZMax); pointers hidden
  platform::ChartImageTool* ImageTool;     // the model picture over ExtentSeries
  platform::PointSeries* ElectrodeSeries;  // electrode marks, filled by the owner
  platform::ChartFont ColorBarFont;

  // ---- Hooks of the owner
  // After every mouse move has updated the cursor and the status texts.
  std::function<void(TTModelSection2d&)> OnMouseMoveNotify;

  // ---- The picture
  // The model picture as the image tool shows it (empty before the first drawing):
  // ModelImage, with the layer labels and nodes in layered mode.
  const QImage& Image() const { return image_; }

  void DrawCells() override;
  void RepaintImage() override;
  void ResizeImage() override;
  void UpdateExtentSeries() override;
  void PublishImage() override;
  // As ResizeImage, but redraws only when the picture's size changed.
  void FitImageToTool();
  SectionMargins Margins() const override;
  void SetMargins(const SectionMargins& margins) override;

  // ---- Colour bar (model_color_bar.cpp)
  // The bar at (x, y), `width` × `height`, low end at the bottom, with its value
  // labels to the right, the cursor marker and the title above; nothing when
  // ColorBarVisible is off. A logarithmic scale reaching 0 or below turns signed.
  void DrawColorBar(int x, int y, QPainter& canvas, int height, int width);
  // The bar ColorBarOffset pixels right of the plot, as high as it (once a cursor cell
  // is set). Bound to the chart's after-draw hook.
  void DrawColorBarBeside(QPainter& canvas);
  // Paints white the strip between the plot and the bar and the corner below the bar.
  void ClearColorBarArea(QPainter& canvas);
  // Marks `value` on the bar (on a logarithmic scale a value <= 0 is marked, and
  // becomes the cursor value, as ScaleMin) and reports the change.
  void ShowCursorValue(double value) override;
  // The value at chart row y of the bar becomes the cursor value.
  void PickColorBarValue(int y);
  // The labels of the bar along its right edge x, from y down `length` pixels: the
  // axis line, ticks chosen to fit (steps > 0: a stepped palette's boundaries), the
  // largest at the top.
  void DrawScaleAxis(int steps, QPainter& canvas, double zone, int length, int y, int x, double max,
                     double min, int mode);

  // ---- Layered mode (model_layered_view.cpp)
  // A press in layered edit mode: grabs a boundary node (left button), locks a node or
  // a value (Ctrl) or asks for a value (right button on a label). True when handled.
  bool HandleLayeredMouseDown(QMouseEvent& event);
  // The release of a grabbed node moves it (with Alt the whole boundary) to the mouse.
  bool HandleLayeredMouseUp(QMouseEvent& event);

  // ---- Mouse, keys and menus (model_section_mouse.cpp, model_section_menus.cpp)
  // Sets Region from a chart pixel and the hint of the region.
  void ShowPositionHint(const QPointF& pixel);
  // The mouse cursor by region, edit mode and the mesh line under the mouse.
  void UpdateCursorShape();
  // The status texts with the vertical axis' label transform.
  using ModelSectionData::UpdateStatusTexts;
  void UpdateStatusTexts();
  void HandleMouseMove(const QPointF& pixel, Qt::KeyboardModifiers modifiers,
                       Qt::MouseButtons buttons);
  void HandleMouseDown(QMouseEvent& event);
  void HandleMouseUp(QMouseEvent& event);
  // The popup menu of the region outside the cells, at chart pixel `at`.
  void ShowRegionMenu(const QPoint& at);
  // The section's keys; false for a key it does not take.
  bool HandleKey(int key);

  enum class CellsCommand {
    DisplayCellSetup,
    CellToCursorValue,
    EditMode,
    ClearModel,
    ClearParameters
  };
  enum class CommonCommand {
    DisplayMesh,
    DisplayBorders,
    Setup,
    DisplayColorBar,
    ZoomScroll,
    PrintPreview
  };
  void HandleCellsMenu(CellsCommand command);
  // Edit modes 2..5 and 7..9, or 0 for "Remove selection", -1 for "Smooth selection".
  void HandleSelectionMenu(int mode);
  void HandleMeshToolMenu(int mode);
  void HandleCommonMenu(CommonCommand command);

  void OpenModelSetup() override;
  void OpenCellSetup() override;

  // The popup menus, built with the captions of the program's language.
  QMenu* CellsMenu;
  QMenu* SelectionMenu;
  QMenu* MeshToolMenu;
  QMenu* CommonMenu;
  QMenu* ColorBarMenu;
  QMenu* DepthMeshMenu;
  QMenu* ColumnMeshMenu;
  // The menu opened last (tests look at it).
  QMenu* OpenedMenu = nullptr;

  QSize sizeHint() const override { return {783, 324}; }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void SetMenuChecks();
  void OpenMenu(QMenu* menu, const QPoint& at);
  // The picture's size for the image tool's rectangle, and the rectangle itself.
  QSize PictureSize() const;
  // Sizes the picture to the image rectangle and fills it with the transparent colour.
  void PrepareImage();
  // The marker of a cursor value on the bar, and its text below the bar.
  void DrawCursorMarker(QPainter& canvas, double value);
  // The value labels and boundary nodes of the layered model onto the picture.
  void DrawLayerLabels(QImage& picture) const;
  // Model coordinates of a chart pixel, clamped to the model extent.
  QPointF ModelPointAt(const QPointF& pixel) const;

  QImage image_;
  // A value marked since the last paint instead of the cursor value.
  std::optional<double> markedValue_;
};

}  // namespace qv
