#pragma once

#include <QSplashScreen>

// The program's splash window: its name on a plain picture, shown above the other
// windows and closed by itself after the given time.
namespace qv {

// The window, already shown; it deletes itself when it closes.
QSplashScreen* ShowSplashWindow(int milliseconds);

}  // namespace qv
