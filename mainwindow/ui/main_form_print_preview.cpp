// "Print preview" of the sections from the main window: the preview saves its pages at
// the resolution of "Picture settings".

#include <algorithm>
#include <climits>
#include <cmath>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/window_registry.h"
#include "presentation/ui/chart_preview.h"
#include "sections/ui/picture_settings_dialog.h"

namespace qv {

namespace {

// The rounded resolution, at least 1 dot per inch.
int PreviewDpiOf(double printResolution) {
  const double rounded = std::nearbyint(printResolution);
  if (!(rounded >= 1.0)) return 1;
  return static_cast<int>(std::min(rounded, double(INT_MAX)));
}

}  // namespace

void TMainForm::ShowSectionPreview(platform::Chart& chart) {
  if (const auto* settings = dynamic_cast<const Tprntset*>(ProgramWindow("Tprntset")))
    PreviewSettings().PreviewSaveDpi = PreviewDpiOf(settings->Resolution());
  ShowChartPreview(this, chart);
}

}  // namespace qv
