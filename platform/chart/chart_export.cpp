#include "platform/chart/chart_export.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_style.h"
#include "platform/picture_limits.h"

namespace qv::platform {
namespace {

QSize SizeOf(const Chart& chart, QSize size) {
  return size.isEmpty() ? chart.size() : size;
}

// The pixel size of a drawing whose own size is `natural`: as it is, or smaller with
// its proportions kept so that it fits the largest picture (a few bytes of SVG may
// name a view box of any size). Empty when `natural` is no size.
QSize NaturalPictureSize(QSizeF natural) {
  const double w = natural.width(), h = natural.height();
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return {};
  const double side = kLargestPictureSide;
  const double scale =
      std::min({1.0, side / w, side / h, std::sqrt(double(kLargestPicturePixels) / w / h)});
  const auto pixels = [scale, side](double length) {
    return static_cast<int>(std::clamp(std::floor(length * scale), 1.0, side));
  };
  return {pixels(w), pixels(h)};
}

// Draws with the printing flag up, then lays the chart out for its widget again.
void DrawForOutput(Chart& chart, QPainter& painter, QSize size) {
  chart.SetPrinting(true);
  chart.Draw(painter, QRect(QPoint(0, 0), size));
  chart.SetPrinting(false);
}

}  // namespace

QImage RenderChartImage(Chart& chart, QSize size) {
  size = SizeOf(chart, size);
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) return image;  // too large to hold
  image.setDotsPerMeterX(static_cast<int>(kChartDpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(static_cast<int>(kChartDpi / 0.0254 + 0.5));
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    DrawForOutput(chart, painter, size);
  }
  chart.UpdateLayout();
  return image;
}

bool SaveChartImage(Chart& chart, const QString& fileName, QSize size, const char* format) {
  const QImage image = RenderChartImage(chart, size);
  if (image.isNull()) return false;
  if (!format) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    format = suffix == "bmp" ? "BMP" : (suffix == "jpg" || suffix == "jpeg") ? "JPEG" : "PNG";
  }
  return image.save(fileName, format);
}

bool SaveChartPdf(Chart& chart, const QString& fileName, QSize size) {
  size = SizeOf(chart, size);
  bool ok = false;
  {
    QPdfWriter writer(fileName);
    writer.setResolution(static_cast<int>(kChartDpi));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(size) * 72.0 / kChartDpi, QPageSize::Point));
    QPainter painter;
    if (painter.begin(&writer)) {
      DrawForOutput(chart, painter, size);
      ok = painter.end();
    }
  }
  chart.UpdateLayout();
  return ok && QFileInfo(fileName).size() > 0;
}

bool SaveChartSvg(Chart& chart, const QString& fileName, QSize size, const QString& title) {
  size = SizeOf(chart, size);
  bool ok = false;
  {
    QSvgGenerator generator;
    generator.setFileName(fileName);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(static_cast<int>(kChartDpi));
    if (!title.isEmpty()) generator.setTitle(title);
    QPainter painter;
    if (painter.begin(&generator)) {
      DrawForOutput(chart, painter, size);
      ok = painter.end();
    }
  }
  chart.UpdateLayout();
  return ok && QFileInfo(fileName).size() > 0;
}

QImage RenderSvgPicture(const QString& fileName, QSize size) {
  QSvgRenderer renderer(fileName);
  if (!renderer.isValid()) return {};
  // The view box is in chart pixels for the drawings written here; the default size
  // would convert the physical size at another resolution.
  if (size.isEmpty()) {
    const QRectF box = renderer.viewBoxF();
    size = NaturalPictureSize(box.isValid() ? box.size() : QSizeF(renderer.defaultSize()));
  }
  if (!PictureSizeAllowed(size.width(), size.height())) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(QPointF(0, 0), size));
  return image;
}

bool PrintChart(Chart& chart, QPrinter& printer, QSize size) {
  size = SizeOf(chart, size);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const double scale = std::min(page.width() / size.width(), page.height() / size.height());
  painter.scale(scale, scale);
  DrawForOutput(chart, painter, size);
  const bool ok = painter.end();
  chart.UpdateLayout();
  return ok;
}

}  // namespace qv::platform
