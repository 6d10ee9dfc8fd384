#pragma once

#include <QImage>
#include <functional>

// The location map of the print previews ("MAP" of a picture placeholder): the aerial
// picture of the map service around the survey line's map points with the line drawn on
// it in red.

namespace qv {

struct MainState;

// The map picture of `width` x `height` pixels, or none while the line has fewer than two
// map points or no map service is set (the setting "maphost"). A service that sends no
// picture says why and gives a null picture.
std::function<QImage(int width, int height)> LineMapPictureProvider(const MainState& state);

}  // namespace qv
