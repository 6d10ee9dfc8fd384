#include <algorithm>
#include <cmath>

#include "sections/pseudo_image.h"
#include "sections/ui/pseudo_section.h"

// The smooth colour image of a pseudosection: every shown triangle with its corner
// values interpolated per pixel through the image palette's 1024 colours, rendered by
// the software rasteriser of sections/triangle_raster.h (the same picture on every
// machine, and no graphics context needed) into the image tool's picture.
namespace qv {
namespace {

// A zoomed-in section can have an image rectangle far larger than the screen; beyond
// this many pixels the picture is rendered coarser and stretched, rather than asking
// for gigabytes.
constexpr double kMostImagePixels = 4096.0 * 4096.0;

}  // namespace

QSize TPseudoSection2d::PictureSizeOf(const QRectF& rect) {
  double w = std::round(std::fabs(rect.width())), h = std::round(std::fabs(rect.height()));
  if (w * h > kMostImagePixels) {
    const double f = std::sqrt(kMostImagePixels / (w * h));
    w = std::max(1.0, std::floor(w * f));
    h = std::max(1.0, std::floor(h * f));
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

void TPseudoSection2d::CreateRenderer() {
  FreeRenderer();
  const QSize size = PictureSizeOf(ImageTool->ImageRect());
  renderer_.Reset(size.width(), size.height(), SectionImageClearColor);
  rendererMade_ = true;
}

void TPseudoSection2d::FreeRenderer() {
  renderer_ = RasterImage();
  rendererMade_ = false;
}

void TPseudoSection2d::RenderImage() {
  const QRectF rect = ImageTool->ImageRect();
  if (rect.isEmpty()) return;
  // The renderer follows the image rectangle: one of a stale size (after a zoom or a
  // resize of the chart) is made anew.
  if (!rendererMade_ || QSize(renderer_.Width, renderer_.Height) != PictureSizeOf(rect))
    CreateRenderer();
  if (renderer_.Width < 1 || renderer_.Height < 1) return;

  const double sx = renderer_.Width / rect.width(), sy = renderer_.Height / rect.height();
  const int n = std::min(PointCount, Vertices.Length());
  arofdoubleM px(n), py(n);
  for (int i = 1; i < n; ++i) {
    const QPointF p = ImageTool->ValueToPixel(QPointF(Vertices[i].RawX, Vertices[i].RawZ));
    px[i] = (p.x() - rect.left()) * sx;
    py[i] = (p.y() - rect.top()) * sy;
  }
  RenderTriangles(renderer_, px, py);
  const QImage picture(renderer_.Rgb.data(), renderer_.Width, renderer_.Height, renderer_.Width * 3,
                       QImage::Format_RGB888);
  ImageTool->TransparentColor = platform::RgbColor(255, 255, 254);
  ImageTool->SetPicture(picture.copy());
}

void TPseudoSection2d::ClearSection() {
  FreeTexture();
  CreateRenderer();
  RenderImage();
}

void TPseudoSection2d::ResetImage() {
  CreateRenderer();
  BuildTexture();
  RenderImage();
}

void TPseudoSection2d::ResizeImage() {
  antiAliasedImage_ = QImage();
  if (PointCount < 3 || TriangleCount < 1) return;
  if (SmoothMode) {
    ClearSection();
  } else if (AntiAliasVector && !Printing()) {
    // The smoothed bitmap follows the screen; pictures and prints draw the vectors
    // themselves.
    const QRectF rect = ImageTool->ImageRect();
    const QSize size = PictureSizeOf(rect);
    if (size.isEmpty() || std::round(rect.width()) < 1) return;
    antiAliasedImage_ =
        RenderVectorImage(size, rect.topLeft(), size.width() / std::round(rect.width()));
  }
  // Otherwise the vector image is drawn over the image rectangle at every paint.
}

}  // namespace qv
