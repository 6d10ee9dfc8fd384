#pragma once

#include <functional>

// "Print preview" of the sections: the preview window lives in a layer above them, so
// the program installs the function that opens it. Without one the items stay disabled.
namespace qv {

namespace platform {
class Chart;
}

using ChartPreviewOpener = std::function<void(platform::Chart&)>;

// Installs the opener and returns the one installed before.
ChartPreviewOpener InstallChartPreviewOpener(ChartPreviewOpener opener);
const ChartPreviewOpener& CurrentChartPreviewOpener();

}  // namespace qv
