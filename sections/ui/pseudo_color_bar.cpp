#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "sections/pseudo_image.h"
#include "sections/ui/pseudo_section.h"

// The colour bar beside a pseudosection: one band per level interval, highest at the
// top (in smooth mode the continuous colours of the image instead), the level values
// at the band boundaries and the title above.
namespace qv {

void TPseudoSection2d::DrawColorBar(int x, int y, QPainter& canvas, const QString& title,
                                    int height, int width) {
  const int n = IntervalColors.Length();
  if (n == 0 || height <= 0 || width <= 0) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  const auto bandTop = [&](int k) {
    return y + static_cast<int>(static_cast<long long>(k) * height / n);
  };

  if (ConstantValues) {
    // One value: one colour, and the value named in the middle of the bar.
    QColor colour = platform::ToQColor(ColorOfValue(ConstantValue));
    if (SmoothMode) {
      if (ImagePalette.ColorTable.Length() == 0)
        ImagePalette.ColorTable = ImagePalette.BuildColorTable(SectionTextureSize - 1);
      // The value's place on the scale: the middle of its own, or where it lies on a
      // scale it shares.
      const arofintM& table = ImagePalette.ColorTable;
      const int at = static_cast<int>(std::lround(TexCoordOfValue(ConstantValue) * table.High()));
      if (!table.IsEmpty()) colour = platform::ToQColor(table[std::clamp(at, 0, table.High())]);
    }
    canvas.fillRect(QRect(x, y, width, height), colour);
    const QFont font = LabelFont.ToQFont();
    canvas.setFont(font);
    const QFontMetricsF metrics(font);
    canvas.setPen(platform::ToQColor(LabelFont.color));
    const double middle = y + height / 2.0;
    canvas.drawText(QPointF(x + width + 6, middle - metrics.height() + metrics.ascent()),
                    "constant");
    canvas.drawText(QPointF(x + width + 6, middle + metrics.ascent()),
                    QString::fromStdString(FormatValue(ConstantValue * ValueFactor, 0, true)));
  } else if (SmoothMode) {
    if (ImagePalette.ColorTable.Length() == 0)
      ImagePalette.ColorTable = ImagePalette.BuildColorTable(SectionTextureSize - 1);
    const arofintM& table = ImagePalette.ColorTable;
    const int r = table.High();
    for (int row = y; row < y + height; ++row) {
      const double at = r - static_cast<double>(row - y) / height * r;
      const int index = std::clamp(static_cast<int>(std::floor(at)), 0, std::max(r - 1, 0));
      canvas.setPen(platform::ToQColor(table[index]));
      canvas.drawLine(x, row, x + width - 1, row);
    }
  } else {
    for (int k = 0; k < n; ++k) {
      const int top = bandTop(k), bottom = bandTop(k + 1);
      canvas.fillRect(QRect(x, top, width, bottom - top),
                      platform::ToQColor(IntervalColors[n - 1 - k]));
    }
  }

  // Level boundaries: band k's top edge is level n - 1 - k.
  const QFont font = LabelFont.ToQFont();
  canvas.setFont(font);
  const QFontMetricsF metrics(font);
  double previousEnd = -1e9;
  for (int k = 1; k < n && !ConstantValues; ++k) {
    const int level = n - 1 - k;
    if (level < 0 || level >= Levels.Length()) continue;
    const int edge = bandTop(k);
    const std::int32_t tick = level < IsolineColors.Length() ? IsolineColors[level] : 0;
    canvas.setPen(platform::ToQColor(tick));
    canvas.drawLine(x + width - 3, edge, x + width - 1, edge);
    const QString text =
        QString::fromStdString(FormatValueByNeighbours(Levels, level, ValueFactor));
    const double top = edge - metrics.height() / 2;
    if (top < previousEnd) continue;  // no room after the label above
    canvas.setPen(platform::ToQColor(LabelFont.color));
    canvas.drawText(QPointF(x + width + 6, top + metrics.ascent()), text);
    previousEnd = top + metrics.height();
  }

  if (!title.isEmpty()) {
    platform::ChartFont titleFont = LabelFont;
    titleFont.size += 2;
    const QSizeF size = platform::ChartTexts().TextSize(title, titleFont);
    platform::ChartTexts().DrawText(canvas, QPointF(x, y - 3 - size.height()), title, titleFont);
  }
  canvas.setPen(Qt::black);
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(QRect(x, y, width, height));
  canvas.restore();
}

void TPseudoSection2d::DrawColorBarBeside(QPainter& canvas) {
  if (PointCount <= 2 || !ColorBarVisible) return;
  const QRect plot = PlotRect();
  DrawColorBar(plot.right() + 10, plot.top(), canvas, QString::fromStdString(ColorBarTitle),
               plot.height(), 15);
}

}  // namespace qv
