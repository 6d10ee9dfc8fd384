#pragma once

#include <QImage>
#include <string>

// The shaded relief and the relief filter on the main window's sections: the grey
// relief of the model laid under the model section's semi-transparent cells, and the
// emboss of its background picture.
namespace qv {

struct MainState;
class TTModelSection2d;
class TPseudoSection2d;
namespace platform {
class PointSeries;
}

// Renders the relief of the model shown (the contour view's rectangle and levels when
// only it is shown, else the model section's) and makes it the model section's
// background picture, anchored by `corners` (made on first use, owned by the section).
// False, with `error` set, when the model cannot be shaded; the section keeps its
// picture then.
bool ShowShadedRelief(const MainState& st, TTModelSection2d& section, TPseudoSection2d* contour,
                      platform::PointSeries*& corners, std::string& error);

// Embosses a 24-bit or 32-bit picture in place; other formats, and pictures under five
// pixels either way, are left as they are. False when the picture was not changed.
bool ReliefFilterPicture(QImage& picture);

}  // namespace qv
