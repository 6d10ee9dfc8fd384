/*
 * Ties a tool to its chart, detaching from the old one before attaching to the new, and passes the
 * tool's repaint requests on.
 */
#include "platform/chart/chart_tool.h"

#include "platform/chart/chart.h"

namespace qv::platform {

ChartTool::ChartTool(Chart* chart) {
  if (chart) SetChart(chart);
}

ChartTool::~ChartTool() {
  if (chart_) chart_->Detach(this);
}

void ChartTool::SetChart(Chart* chart) {
  if (chart == chart_) return;
  if (chart_) chart_->Detach(this);
  chart_ = chart;
  setParent(chart);
  if (chart_) chart_->Attach(this);
}

void ChartTool::Changed() {
  if (chart_) chart_->Invalidate();
}

}  // namespace qv::platform
