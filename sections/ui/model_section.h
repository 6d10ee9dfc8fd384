#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <functional>

#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/model_section_data.h"

// The model-section chart: the cells of ModelSectionData drawn into a picture that the
// image tool stretches over the model extent, under the electrode marks. The picture's
// colour (255, 255, 254) is transparent, so the chart shows through above the surface.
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
  // With the model coordinates of the cursor cell whenever its frame is drawn: x left,
  // x right, z top-left, top-right, bottom-left, bottom-right.
  std::function<void(double, double, double, double, double, double)> OnCursorCell;

  // ---- Linked-cell marker of a display-only copy: its rectangle in image pixels and
  // the pixels saved under it.
  QRect MarkRect;
  QImage MarkBitmap;
  bool MarkShown = false;

  // ---- The picture
  // The model picture (empty before the first drawing); the image tool shows it.
  const QImage& Image() const { return image_; }
  // Model coordinates to pixels of the picture (rounded) and back; mutual inverses.
  int XToPixel(double x) const;
  int ZToPixel(double z) const;
  double PixelToX(double pixel) const;
  double PixelToZ(double pixel) const;

  void DrawCells() override;
  void RepaintImage() override;
  void ResizeImage() override;
  void UpdateExtentSeries() override;
  // As ResizeImage, but redraws only when the picture's size changed.
  void FitImageToTool();

  QSize sizeHint() const override { return {783, 324}; }

 private:
  // The picture's size for the image tool's rectangle, and the rectangle itself.
  QSize PictureSize() const;
  // Fills the picture with the transparent colour at the size in force.
  void PrepareImage();
  // Draws one cell as a filled polygon in the colour of its value.
  void PaintCellPolygon(QPainter& painter, int column, int row);

  QImage image_;
};

}  // namespace qv
