/*
 * Keeps the program's single preview opener, empty until one is installed; installing returns the
 * previous one, so a caller can put it back.
 */
#include "sections/ui/chart_preview_opener.h"

#include <utility>

namespace qv {

namespace {
ChartPreviewOpener& Installed() {
  static ChartPreviewOpener opener;
  return opener;
}
}  // namespace

ChartPreviewOpener InstallChartPreviewOpener(ChartPreviewOpener opener) {
  return std::exchange(Installed(), std::move(opener));
}

const ChartPreviewOpener& CurrentChartPreviewOpener() {
  return Installed();
}

}  // namespace qv
