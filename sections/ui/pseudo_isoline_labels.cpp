/*
 * Labels isolines in two stages: PaintIsolineLabels decides whether the positions must be found
 * again and stores them in IsolineLabels, then DrawIsolineLabels draws that list on each paint.
 * Positions are kept relative to the top left corner from LabelRect, so both stages must use the
 * same rectangle. With a LabelHost, the image rectangle and the picture transform are the host's,
 * while levels, vector image and label list stay this section's own.
 */
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "platform/chart/chart_color.h"
#include "platform/chart/chart_style.h"
#include "sections/ui/pseudo_section.h"

// Isoline labels on the chart: the vector image is drawn at screen size into a bitmap
// without smoothing, so that every isoline pixel keeps its exact colour; the pixels of
// the labelled levels' colours tell where a label can sit (sections/
// pseudo_isoline_labels.cpp), and white rounded boxes with the level values are drawn
// there over the image.
namespace qv {
namespace {

QFont LabelTextFont() {
  platform::ChartFont font;
  font.name = QStringLiteral("Arial");
  font.size = 6;
  return font.ToQFont();
}

// Halves go to the even neighbour in the default rounding mode: 1.5 × 11 = 16.5 gives 16, 1.5 × 13
// = 19.5 gives 20.
int RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// The near edges are floored and the far ones rounded: a visible part from 10.4 to 200.6 gives
// left 10 and width 201 - 10 = 191. Without an overlap the result is empty, which
// PaintIsolineLabels tests before it makes a bitmap.
QRect TPseudoSection2d::LabelRect() const {
  const TPseudoSection2d& host = LabelHost ? *LabelHost : *this;
  const QRectF visible = host.ImageTool->ImageRect().intersected(host.PlotRectF());
  if (visible.isEmpty()) return {};
  const int left = static_cast<int>(std::floor(visible.left()));
  const int top = static_cast<int>(std::floor(visible.top()));
  return {left, top, static_cast<int>(std::lround(visible.right())) - left,
          static_cast<int>(std::lround(visible.bottom())) - top};
}

void TPseudoSection2d::PaintIsolineLabels(QPainter& canvas) {
  TPseudoSection2d& host = LabelHost ? *LabelHost : *this;
  const QRectF image = host.ImageTool->ImageRect();
  const int cache[4] = {
      static_cast<int>(std::lround(image.width())), static_cast<int>(std::lround(image.height())),
      static_cast<int>(std::lround(image.left())), static_cast<int>(std::lround(image.top()))};
  const bool anew = (LabelHost && LabelHost->LabelsOutdated) ||
                    !std::equal(std::begin(cache), std::end(cache), std::begin(LabelCacheRect));
  if (anew) {
    // A section without a host raises its flag for a section shown inside it; that one finds the
    // flag at its next paint, places its own labels anew and lowers it.
    if (LabelHost)
      LabelHost->LabelsOutdated = false;
    else
      LabelsOutdated = true;
    IsolineLabels.clear();
    const QRect visible = LabelRect();
    const QSize size(visible.width() + 1, visible.height() + 1);
    // A bitmap under 10 pixels on either side gets no labels; the cache is still updated, so the
    // search is not repeated on each paint.
    if (!visible.isEmpty() && size.width() > 9 && size.height() > 9) {
      // The vector image as the screen shows it, without smoothing: pixel (column,
      // row) is screen point visible.topLeft() + (column, row).
      QImage bitmap(size, QImage::Format_RGB32);
      bitmap.fill(QColor(255, 255, 254));
      if (!bitmap.isNull() && !VectorImage.Shapes.empty()) {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The picture transform is combined after this shift and therefore applies first: picture
        // units become chart pixels, then bitmap pixels.
        painter.translate(-visible.topLeft());
        painter.setTransform(host.PictureTransform(), true);
        painter.drawPicture(QPointF(0, 0), VectorPicture());
      }

      std::vector<LabelledLevel> levels = ChooseLabelledLevels(Levels, LevelVisible, LogScale);
      const QFontMetrics metrics(LabelTextFont());
      for (LabelledLevel& level : levels) {
        const QString text = QString::fromStdString(level.Text);
        level.BoxWidth = RoundHalfEven(1.5 * metrics.horizontalAdvance(text));
        level.BoxHeight = RoundHalfEven(1.5 * metrics.height());
      }
      LevelIndexMap map;
      map.Reset(bitmap.width(), bitmap.height());
      for (int row = 0; row < bitmap.height(); ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(bitmap.constScanLine(row));
        for (int column = 0; column < bitmap.width(); ++column) {
          const QRgb p = line[column];
          // Red goes into the low byte, unlike in QRgb, to compare with the level colours: red
          // 255, green 128, blue 0 gives 255 + 128 × 256 = 33023.
          const std::int32_t color = qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
          for (int k = 0; k < static_cast<int>(levels.size()); ++k)
            if (levels[static_cast<std::size_t>(k)].Color == color) {
              map.Set(row, column, k);
              break;
            }
        }
      }
      IsolineLabels = PlaceIsolineLabels(map, levels);
    }
    std::copy(std::begin(cache), std::end(cache), std::begin(LabelCacheRect));
  }
  DrawIsolineLabels(canvas);
}

void TPseudoSection2d::DrawIsolineLabels(QPainter& canvas) {
  if (IsolineLabels.empty()) return;
  const QRect visible = LabelRect();
  const QFont font = LabelTextFont();
  const QFontMetrics metrics(font);
  const int u = metrics.horizontalAdvance(QStringLiteral("1"));
  canvas.save();
  canvas.setFont(font);
  canvas.setBrush(Qt::white);
  // Horizontal labels first, then those turned by 90° along steep lines.
  for (const bool vertical : {false, true})
    for (const tmet& label : IsolineLabels) {
      if (label.Vertical != vertical) continue;
      const QString text = QString::fromStdString(label.Text);
      const int x = visible.left() + label.First, y = visible.top() + label.Second;
      const int tw = metrics.horizontalAdvance(text), th = metrics.height();
      // Half sizes of the box, with the width of one digit as padding at each end of the text: tw
      // 20 and u 6 give a = 16, a box 33 pixels long.
      const int a = tw / 2 + u, b = th / 2;
      canvas.setPen(platform::ToQColor(label.Color));
      canvas.setBrush(Qt::white);
      if (!vertical) {
        canvas.drawRoundedRect(QRect(QPoint(x - a, y - b), QPoint(x + a, y + b)), a / 2.0, b / 2.0);
        canvas.setPen(Qt::black);
        canvas.drawText(QRect(x - tw, y - th / 2, 2 * tw, th), Qt::AlignHCenter | Qt::AlignTop,
                        text);
      } else {
        canvas.drawRoundedRect(QRect(QPoint(x - b, y - a), QPoint(x + b, y + a)), b / 2.0, a / 2.0);
        canvas.setPen(Qt::black);
        canvas.save();
        // After the quarter turn local x runs up the screen and local y to the right, so the text
        // begins at the box's left edge and is centred on y.
        canvas.translate(x - b, y);
        canvas.rotate(-90);
        canvas.drawText(QRect(-tw, 0, 2 * tw, th), Qt::AlignHCenter | Qt::AlignTop, text);
        canvas.restore();
      }
    }
  canvas.restore();
}

}  // namespace qv
