#pragma once

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QPointF>
#include <QTransform>
#include <functional>
#include <string>

#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/pseudo_contour_exports.h"
#include "sections/pseudo_section_data.h"
#include "sections/triangle_raster.h"

// The pseudosection chart: scattered values (or a regular grid) in an x-depth plane
// drawn as a colour section with its data points and a colour bar beside the plot.
// The data, the triangulation and the colour scale are those of PseudoSectionData;
// this class adds the chart, the image, the popup menu and the mouse read-outs.
//
// The usual sequence of a caller: PointCount = 1; AddPoint for every point; set
// ColorBarTitle; GridMode false (or fill the grid fields and set it true);
// RebuildSection(true); UpdateColorScaleLimits(); RefreshPoints().
namespace qv {

class TPseudoSection2d;

// What a pseudosection asks of the window that holds it. The main window answers it for
// its lower pane, where the boundary tool draws and the water layer is read out; a
// section without a window takes HeadlessPseudoSectionHost.
class PseudoSectionHost {
 public:
  virtual ~PseudoSectionHost() = default;
  // Called on every mouse move over the section with the cursor's axis values; the
  // boundary tool moves its rubber band here. False ends the move's handling there
  // (no value read-out).
  virtual bool TrackBoundaryLine(TPseudoSection2d& section, double x, double z) = 0;
  // The water resistivity to show at (x, z), or NoValue when the point is not in the
  // water layer (or the section shows no resistivity).
  virtual double WaterResistivityAt(const TPseudoSection2d& section, double x, double z) const = 0;
};

class HeadlessPseudoSectionHost : public PseudoSectionHost {
 public:
  bool TrackBoundaryLine(TPseudoSection2d&, double, double) override { return true; }
  double WaterResistivityAt(const TPseudoSection2d&, double, double) const override {
    return NoValue;
  }
};

// The items of the popup menu, in their order.
enum class SectionMenuItem {
  LogDataScale = 0,
  SmoothMode = 1,
  DisplayGridPoint = 2,
  DisplayColorBar = 3,
  Setup = 4,
  PrintPreview = 5,
  SavePicture = 6,
  SaveXyzFile = 7,
  Default = 8,
  DrawInSurfer = 9,
};
inline constexpr int SectionMenuItemCount = 10;

// The name the XYZ table is saved under: the chosen name with the extension ".dat".
std::string XyzFileName(const std::string& chosenName);

class TPseudoSection2d : public platform::Chart, public PseudoSectionData {
  Q_OBJECT

 public:
  explicit TPseudoSection2d(QWidget* parent = nullptr);
  ~TPseudoSection2d() override;

  // ---- Chart parts (owned by the chart)
  platform::ChartImageTool* ImageTool;   // the image, stretched between CornerSeries' points
  platform::PointSeries* CornerSeries;   // two hidden points at the corners of the extent
  platform::PointSeries* PointSeries;    // the data points with their value labels
  platform::PointSeries* StationSeries;  // filled by the owner (stations)
  platform::PointSeries* MarkerSeries;   // filled by the owner (markers)
  QMenu* SectionMenu;
  // The section the popup menu was last opened for.
  TPseudoSection2d* MenuTarget = nullptr;
  platform::ChartFont LabelFont;  // point labels, colour-bar labels (title 2 points larger)

  // ---- Mouse read-outs
  // 0 over the image; 1 left of the plot, 2 right of it, 3 above, 4 below.
  int CursorZone = 0;
  double CursorX = 0.0;  // axis values under the mouse
  double CursorZ = 0.0;
  std::string CursorText;       // "x z" as the axes show them
  std::string CursorValueText;  // the value or the level interval under the mouse
  std::function<void(TPseudoSection2d&)> OnCursorMove;
  bool MouseHeld = false;

  // Binds the section's own handlers to the chart's hooks (as at creation): point
  // refresh on zoom and scroll, the colour bar after drawing, the mouse read-outs and
  // the popup menu. An owner that takes the hooks over calls this to give them back.
  void BindOwnEvents();

  // Called at the end of every popup command.
  std::function<void(TPseudoSection2d&)> OnMenuCommand;
  // The holding window's services (not owned); none: the do-nothing defaults.
  PseudoSectionHost* Host = nullptr;

  // ---- Building and drawing
  // Rebuilds the geometry (full: a new triangulation) and the data-point series; not
  // full only relabels the points.
  void RebuildSection(bool full);
  // Places the corner points, recomputes the plotted coordinates and the extent and
  // redraws the image.
  void RefreshPoints();
  void RefreshSection() { RefreshPoints(); }

  // ---- The smooth image (rendered in software into the image tool's picture; the
  // background (255, 255, 254) is transparent)
  // Sizes the frame buffer to the image rectangle.
  void CreateRenderer();
  void FreeRenderer();
  // Renders the shown triangles into the image tool's picture.
  void RenderImage();
  // Texture rebuilt from the palette, renderer re-created, rendered.
  void ClearSection();
  void ResetImage();
  // Keeps the picture in step with the size of the image rectangle.
  void ResizeImage();
  // The last rendering (empty before the first).
  const RasterImage& Renderer() const { return renderer_; }

  // ---- The vector image (colour bands and isolines, BuildVectorImage), replayed
  // over the image rectangle: as vectors on screen, in pictures and in prints; where
  // AntiAliasVector asks for it, smoothed, and on screen from a bitmap made once per
  // size.
  // The vector image as a recorded picture in picture units.
  const QPicture& VectorPicture();
  // Maps picture units to chart pixels of the last layout.
  QTransform PictureTransform() const;
  // The vector image drawn over the image rectangle.
  void DrawVectorImage(QPainter& canvas, bool antialiased);
  // The vector image alone, anti-aliased on a transparent picture of `size`: chart
  // pixel p lands on (p - origin) · scale.
  QImage RenderVectorImage(QSize size, const QPointF& origin, double scale);
  // The anti-aliased picture shown on screen while AntiAliasVector is set (made by
  // ResizeImage); empty otherwise.
  const QImage& AntiAliasedImage() const { return antiAliasedImage_; }

  // ---- Isoline labels
  // The section on whose image rectangle and canvas the labels are placed and drawn,
  // where this section's image is shown inside another one; none: this section.
  TPseudoSection2d* LabelHost = nullptr;
  // Set by a section without a host when it places its labels anew; a section with a
  // host places anew while the host's flag is set, and clears it.
  bool LabelsOutdated = false;
  // Places the labels where needed (the image rectangle changed, or the vector image
  // was rebuilt) and draws them.
  void PaintIsolineLabels(QPainter& canvas);
  void DrawIsolineLabels(QPainter& canvas);
  // Bound to the image tool's after-draw hook: the vector image, then the labels.
  void DrawLabelsAfterImage(QPainter& canvas);

  // ---- Colour bar
  // The bar at (x, y), `width` × `height`, with level labels to its right and the
  // title above; only when interval colours exist.
  void DrawColorBar(int x, int y, QPainter& canvas, const QString& title, int height, int width);
  // The bar 10 pixels right of the plot, as high as the plot, 15 pixels wide (when
  // there are points and ColorBarVisible). Bound to the chart's after-draw hook.
  void DrawColorBarBeside(QPainter& canvas);

  // ---- Popup menu and mouse
  QAction* MenuItem(SectionMenuItem item) const { return menuItems_[static_cast<int>(item)]; }
  // Outside the image: sets the check marks, pops the menu up at the cursor and
  // remembers `sender` as MenuTarget.
  void UpdatePopupMenu(TPseudoSection2d* sender);
  // Mouse down: a right click (without Shift) outside the plot brings up the menu.
  void HandleRightClick(QMouseEvent& event);
  void HandleMouseMove(QMouseEvent& event);
  // The command of popup item `index`. Setup, the picture, the XYZ file and the
  // contouring program go to the installed commands (pseudo_section_commands.h).
  void PopupCommand(int index);

  // ---- Files (through the axes' label factors and offset, see ExportAxes); false when
  // a file cannot be written (the message is shown)
  ExportAxes ExportAxesOf() const;
  // The level file of the contouring program.
  bool SaveLevelsFile(const std::string& fileName) const;
  // The XYZ table of the points.
  bool ExportXYZ(const std::string& fileName) const;
  // The outline as a blanking file named like `fileName` with the extension ".bln";
  // nothing in grid mode.
  bool ExportBln(const std::string& fileName);
  // The data and blanking files of a drawing in the contouring program; the blanking
  // file is not written (false) when the triangles give no outline.
  bool WriteSurferData(const std::string& fileName) const;
  bool WriteSurferBlanking(const std::string& fileName) const;

  bool LogarithmicAxis(bool depth) const override;
  SectionFrame Frame() const override;
  void SetFrame(const SectionFrame& frame) override;
  // The chart's fonts and the colour-bar font (pictures saved with larger fonts).
  void RaiseFontSizes(int points) override;

 protected:
  void PlotSizeForTrimming(double& width, double& height) const override;

 private:
  void UpdateCursorZone(const QPointF& pixel);
  // The text of the value or level interval whose colour is at `pixel` on the chart.
  std::string ValueTextOfPixel(const QPointF& pixel);

  // The picture size for an image rectangle: its size in pixels, within a bound.
  static QSize PictureSizeOf(const QRectF& rect);
  // The image rectangle clipped to the plot of the label host.
  QRect LabelRect() const;

  RasterImage renderer_;
  bool rendererMade_ = false;
  QPicture vectorPicture_;
  QImage antiAliasedImage_;
  std::uint64_t vectorRevision_ = ~std::uint64_t{0};
  QAction* menuItems_[SectionMenuItemCount] = {};
  QPointF lastMouse_;
};

}  // namespace qv
