/*
 * Sets up the chart's series, image tools and hooks, and keeps the model picture as large as the
 * rectangle it is shown in. A size change leads to RepaintImage, which sizes the buffer through
 * PrepareImage and then draws the cells, or publishes the blank picture when there are none.
 * PublishImage copies ModelImage into image_, adds the layer labels and gives the result to
 * ImageTool. The buffer must be sized before the cells are drawn, and the labels added before the
 * picture is handed over.
 */
#include "sections/ui/model_section.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// The picture's transparent colour: one below white in blue.
constexpr platform::ChartColor kImageClearColor = platform::RgbColor(255, 255, 254);

// A zoomed-in section can have an image rectangle far larger than the screen; beyond
// this many pixels the picture is drawn coarser and stretched.
constexpr double kMostImagePixels = 4096.0 * 4096.0;

platform::ChartFont SmallFont(int size) {
  platform::ChartFont font;
  font.name = QStringLiteral("Small fonts");
  font.size = size;
  return font;
}

}  // namespace

TTModelSection2d::TTModelSection2d(QWidget* parent) : platform::Chart(parent) {
  using namespace platform;
  LeftAxis().LabelFactor = -1.0;  // the owner sets the offset to show elevations
  setMouseTracking(true);

  AuxSeries = new PointSeries(this);
  AuxSeries->Pointer.visible = false;
  AuxSeries->ShowInLegend = false;
  PictureTool = new ChartImageTool(this, nullptr);
  PictureTool->Active = false;
  ExtentSeries = new PointSeries(this);
  ExtentSeries->Pointer.visible = false;
  ExtentSeries->Pointer.inflateMargins = false;
  ExtentSeries->ShowInLegend = false;
  ExtentSeries->XOrder = ValueOrder::None;
  ImageTool = new ChartImageTool(this, ExtentSeries);
  // Differs from pure white by one step of blue, so white cells stay opaque while unpainted pixels
  // let the chart show through.
  ImageTool->TransparentColor = kImageClearColor;
  // Set only after ImageTool exists, because FitImageToTool reads its rectangle, whichever tool
  // reports the change.
  PictureTool->OnResize = [this](ChartImageTool&) { FitImageToTool(); };
  ImageTool->OnResize = [this](ChartImageTool&) { FitImageToTool(); };

  ElectrodeSeries = new PointSeries(this);
  ElectrodeSeries->Pointer.visible = true;
  ElectrodeSeries->Pointer.style = PointerStyle::Rectangle;
  ElectrodeSeries->Pointer.horizSize = 1;
  ElectrodeSeries->Pointer.vertSize = 3;
  ElectrodeSeries->Pointer.pen.color = kGray;
  ElectrodeSeries->Color = kRed;
  ElectrodeSeries->XOrder = ValueOrder::None;
  ElectrodeSeries->YOrder = ValueOrder::None;
  ElectrodeSeries->Cursor = Qt::CrossCursor;
  ElectrodeSeries->ShowInLegend = false;
  ElectrodeSeries->Marks.angle = 90;
  ElectrodeSeries->Marks.transparent = true;
  ElectrodeSeries->Marks.font = SmallFont(6);
  ElectrodeSeries->Marks.drawEvery = 4;
  ElectrodeSeries->Marks.distance = 5;

  // Runs before the chart's OnResize is assigned below, so the initial size does not start a
  // redraw through ResizeImage.
  resize(783, 324);
  ZoomEnabled = false;
  BackWall = {kWhite, BrushStyle::Clear};
  ZoomPen.color = kBlack;
  Title.visible = true;
  Title.font.name = QStringLiteral("arial");
  Title.font.size = 8;
  BackColor = kWhite;
  ChartAxis& left = LeftAxis();
  left.SetAutomatic(true);
  left.Inverted = true;  // depth grows downward
  left.Grid.visible = false;
  left.AxisLine.visible = false;
  left.StartPosition = 5;
  left.MinorTickCount = 1;
  ChartAxis& bottom = BottomAxis();
  bottom.SetAutomatic(true);
  bottom.Grid.visible = false;
  bottom.AxisLine.visible = false;
  bottom.MinorTickCount = 1;
  bottom.Labels.separation = 50;
  Legend.visible = false;

  MarginLeft = 25;
  MarginTop = 1;
  // The colour bar and its labels are drawn right of the plot, in the space this margin leaves.
  MarginRight = 70;
  MarginBottom = 20;
  ColorBarFont = SmallFont(7);

  OnResize = [this] { ResizeImage(); };
  OnAfterDraw = [this](QPainter& canvas) { DrawColorBarBeside(canvas); };
  OnMouseDown = [this](QMouseEvent& event) { HandleMouseDown(event); };
  OnMouseUp = [this](QMouseEvent& event) { HandleMouseUp(event); };
  Panning = PanMode::None;
  // A click gives the section the keyboard, for its keys.
  setFocusPolicy(Qt::ClickFocus);
  BuildMenus();
}

TTModelSection2d::~TTModelSection2d() {
  // The chart's hooks call into this object: none may run while it is taken apart.
  OnResize = nullptr;
  OnAfterDraw = nullptr;
  OnMouseDown = nullptr;
  OnMouseUp = nullptr;
  // The tools belong to the chart and outlive this body, so their callbacks need clearing as well.
  ImageTool->OnResize = nullptr;
  PictureTool->OnResize = nullptr;
}

QSize TTModelSection2d::PictureSize() const {
  const QRectF rect = ImageTool->ImageRect();
  double w = std::round(std::fabs(rect.width())), h = std::round(std::fabs(rect.height()));
  // Both sides shrink by the same factor, which keeps the proportions: 8192 x 8192 is four times
  // the limit, so f is 0.5 and the picture becomes 4096 x 4096. Rounding down stays within the
  // limit, and the minimum of 1 keeps a very thin picture from vanishing.
  if (w * h > kMostImagePixels) {
    const double f = std::sqrt(kMostImagePixels / (w * h));
    w = std::max(1.0, std::floor(w * f));
    h = std::max(1.0, std::floor(h * f));
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

void TTModelSection2d::UpdateExtentSeries() {
  ExtentSeries->BeginUpdate();
  ExtentSeries->Clear();
  ExtentSeries->AddXY(XMin, ZMin);
  ExtentSeries->AddXY(XMax, ZMax);
  ExtentSeries->EndUpdate();
  UpdateLayout();
  Invalidate();
}

SectionMargins TTModelSection2d::Margins() const {
  return {MarginLeft, MarginRight, MarginTop, MarginBottom};
}

void TTModelSection2d::SetMargins(const SectionMargins& margins) {
  MarginLeft = margins.Left;
  MarginRight = margins.Right;
  MarginTop = margins.Top;
  MarginBottom = margins.Bottom;
  UpdateLayout();
  Invalidate();
}

void TTModelSection2d::PrepareImage() {
  const QSize size = PictureSize();
  SizeImage(size.width(), size.height());
  ImageTool->TransparentColor = kImageClearColor;
}

void TTModelSection2d::PublishImage() {
  // An empty buffer is published as a null picture.
  if (ModelImage.Width <= 0 || ModelImage.Height <= 0) {
    image_ = QImage();
  } else {
    // The first QImage only wraps the buffer, and the conversion makes the copy that image_ keeps,
    // so later changes to ModelImage do not reach it. The line length is given because the rows
    // are packed: 101 pixels take 303 bytes, where QImage would otherwise expect rows padded to
    // 304.
    image_ = QImage(ModelImage.Rgb.data(), ModelImage.Width, ModelImage.Height,
                    ModelImage.Width * 3, QImage::Format_RGB888)
                 .convertToFormat(QImage::Format_RGB32);
    // Labels go onto the copy, so ModelImage itself stays without them.
    if (LayeredMode) DrawLayerLabels(image_);
  }
  ImageTool->TransparentColor = kImageClearColor;
  ImageTool->SetPicture(image_);
}

void TTModelSection2d::RepaintImage() {
  Invalidate();
  PrepareImage();
  // With no cells the blank picture is still published, so that it replaces the one shown before.
  if (LastColumn > 0 && LastRow > 0)
    DrawCells();
  else
    PublishImage();
}

void TTModelSection2d::ResizeImage() {
  // The layout must be current before PictureSize reads the tool's rectangle.
  UpdateLayout();
  if (SmoothMode) {
    // The renderer follows the new size.
    PrepareImage();
    FreeColorLookup();
  }
  RepaintImage();
}

void TTModelSection2d::FitImageToTool() {
  const QSize size = PictureSize();
  // A resize report that leaves the pixel size as it was ends here, which saves drawing the cells
  // again.
  if (QSize(ModelImage.Width, ModelImage.Height) != size) RepaintImage();
}

void TTModelSection2d::DrawCells() {
  // Without value layers nothing is drawn or published, and the tool keeps the picture it has.
  if (ValueLayers.IsEmpty()) return;
  // The model is see-through only while PictureTool is active beneath it; otherwise it is drawn
  // opaque whatever Transparency says.
  ImageTool->Transparency =
      Transparency > 0 && PictureTool && PictureTool->Active ? Transparency : 0;
  // Catches a rectangle that has changed since the buffer was last sized, before the base class
  // draws into it.
  if (QSize(ModelImage.Width, ModelImage.Height) != PictureSize()) PrepareImage();
  ModelSectionData::DrawCells();
}

}  // namespace qv
