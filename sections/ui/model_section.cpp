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

// Pixels are whole numbers, rounded half to even; what is not a number lands on 0.
int RoundPixel(double p) {
  if (!std::isfinite(p)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(p, -1e9, 1e9)));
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
  ImageTool->TransparentColor = kImageClearColor;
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
  MarginRight = 70;
  MarginBottom = 20;
  ColorBarFont = SmallFont(7);

  OnResize = [this] { ResizeImage(); };
  Panning = PanMode::None;
}

TTModelSection2d::~TTModelSection2d() {
  // The chart's hooks call into this object: none may run while it is taken apart.
  OnResize = nullptr;
  ImageTool->OnResize = nullptr;
  PictureTool->OnResize = nullptr;
}

QSize TTModelSection2d::PictureSize() const {
  const QRectF rect = ImageTool->ImageRect();
  double w = std::round(std::fabs(rect.width())), h = std::round(std::fabs(rect.height()));
  if (w * h > kMostImagePixels) {
    const double f = std::sqrt(kMostImagePixels / (w * h));
    w = std::max(1.0, std::floor(w * f));
    h = std::max(1.0, std::floor(h * f));
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

int TTModelSection2d::XToPixel(double x) const {
  const QRectF rect = ImageTool->ImageRect();
  if (rect.width() <= 0 || image_.isNull()) return 0;
  const double chartX = ImageTool->ValueToPixel(QPointF(x, ZMin)).x();
  return RoundPixel((chartX - rect.left()) * image_.width() / rect.width());
}

int TTModelSection2d::ZToPixel(double z) const {
  const QRectF rect = ImageTool->ImageRect();
  if (rect.height() <= 0 || image_.isNull()) return 0;
  const double chartY = ImageTool->ValueToPixel(QPointF(XMin, z)).y();
  return RoundPixel((chartY - rect.top()) * image_.height() / rect.height());
}

double TTModelSection2d::PixelToX(double pixel) const {
  const QRectF rect = ImageTool->ImageRect();
  if (image_.width() <= 0) return XMin;
  const double chartX = rect.left() + pixel * rect.width() / image_.width();
  return ImageTool->PixelToValue(QPointF(chartX, rect.top())).x();
}

double TTModelSection2d::PixelToZ(double pixel) const {
  const QRectF rect = ImageTool->ImageRect();
  if (image_.height() <= 0) return ZMin;
  const double chartY = rect.top() + pixel * rect.height() / image_.height();
  return ImageTool->PixelToValue(QPointF(rect.left(), chartY)).y();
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

void TTModelSection2d::PrepareImage() {
  const QSize size = PictureSize();
  if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
  image_.fill(platform::ToQColor(kImageClearColor));
  ImageTool->TransparentColor = kImageClearColor;
}

void TTModelSection2d::RepaintImage() {
  Invalidate();
  PrepareImage();
  if (LastColumn > 0 && LastRow > 0) {
    DrawCells();
  } else {
    ImageTool->SetPicture(image_);
  }
}

void TTModelSection2d::ResizeImage() {
  UpdateLayout();
  RepaintImage();
}

void TTModelSection2d::FitImageToTool() {
  if (image_.size() != PictureSize()) RepaintImage();
}

void TTModelSection2d::DrawCells() {
  if (ValueLayers.IsEmpty()) return;
  ImageTool->Transparency =
      Transparency > 0 && PictureTool && PictureTool->Active ? Transparency : 0;
  if (image_.size() != PictureSize()) PrepareImage();
  if (!image_.isNull()) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int columns = std::min(LastColumn, XNodes.Length() - 2);
    const int rows = std::min(LastRow, ZNodes.Length() - 2);
    for (int c = 0; c <= columns; ++c)
      for (int r = 0; r <= rows; ++r) PaintCellPolygon(painter, c, r);
  }
  ImageTool->SetPicture(image_);
  CursorColumn = CursorRow = 0;
  MarkShown = false;
}

void TTModelSection2d::PaintCellPolygon(QPainter& painter, int column, int row) {
  const QColor fill = platform::ToQColor(ColorOfValue(CellValue(column, row)));
  const int xl = XToPixel(XNodes[column]), xr = XToPixel(XNodes[column + 1]);
  const QPolygon cell({QPoint(xl, ZToPixel(NodeZ(column, row))),
                       QPoint(xr, ZToPixel(NodeZ(column + 1, row))),
                       QPoint(xr, ZToPixel(NodeZ(column + 1, row + 1))),
                       QPoint(xl, ZToPixel(NodeZ(column, row + 1)))});
  painter.setBrush(fill);
  painter.setPen(MeshVisible ? QPen(platform::ToQColor(MeshColor), 0) : QPen(fill, 0));
  painter.drawPolygon(cell);
}

}  // namespace qv
