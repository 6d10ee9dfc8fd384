#pragma once

#include <QImage>
#include <memory>
#include <vector>

#include "platform/chart/chart.h"

// Charts that the tests draw: one with a series of every kind, and one small chart
// per kind for the gallery picture.
namespace qv::platform::testing {

// A colour ramp picture for the image tool (blue to red across, darker downwards).
QImage RampPicture(int width, int height);

// A chart holding one series of every kind and an image tool, with titles on the
// chart and both axes. Fixed axis ranges: bottom 0..10, left 0..100.
void FillEveryKindChart(Chart& chart);

// One chart per kind of series, titled by the kind, ready to draw.
std::vector<std::unique_ptr<Chart>> GalleryCharts();

}  // namespace qv::platform::testing
