#pragma once

class QMainWindow;
class QWidget;

// Where the main window's plot windows (the "VES plot", "Self potential data") first
// open: over the lower left of its working area, below its menus and tool bars, so that
// no menu of the main window is hidden.
namespace qv {

// Moves `window` there when it is not shown yet; a window the user has placed stays
// where it is.
void PlaceBelowMenus(QWidget& window, const QMainWindow& owner);

}  // namespace qv
