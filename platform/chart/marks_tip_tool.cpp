/*
 * Shows a tooltip once the mouse has rested: each move stores the position and restarts a
 * single-shot timer, whose timeout looks up the point there through TextAt and shows its text.
 */
#include "platform/chart/marks_tip_tool.h"

#include <QToolTip>

#include "platform/chart/chart.h"
#include "platform/chart/chart_series.h"

namespace qv::platform {

ChartMarksTipTool::ChartMarksTipTool(Chart* chart) : ChartTool(chart) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { ShowTip(); });
}

QString ChartMarksTipTool::TextAt(const QPointF& pixel) {
  Chart* chart = ParentChart();
  if (!chart) return {};
  SeriesHit hit;
  ChartSeries* series = chart->SeriesAt(pixel, &hit);
  const int index = series && hit.Hit() ? hit.index : -1;
  if (index < 0) series = nullptr;
  QString text = series ? series->MarkText(index) : QString();
  if (OnGetText) OnGetText(*this, series, index, text);
  return text;
}

bool ChartMarksTipTool::MouseMove(const QMouseEvent& event) {
  pixel_ = event.position();
  timer_.start(Delay);
  return false;
}

void ChartMarksTipTool::ShowTip() {
  Chart* chart = ParentChart();
  // The tool may have been switched off or taken from its chart while the timer was running, so
  // both are checked here.
  if (!chart || !Active) return;
  const QString text = TextAt(pixel_);
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(chart->mapToGlobal(pixel_.toPoint()), text, chart);
}

}  // namespace qv::platform
