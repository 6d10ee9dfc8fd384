#pragma once

class QWidget;

namespace qv {

// Sizes the window to its contents and places it at the centre of `owner`, as the
// import windows appear over the main window.
void PlaceAtCentreOf(QWidget& window, const QWidget& owner);

}  // namespace qv
