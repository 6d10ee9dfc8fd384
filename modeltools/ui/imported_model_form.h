#pragma once

#include <QWidget>
#include <functional>

#include "numeric/arrays.h"

// A model imported beside the working one, one window per parameter: a model section
// its creator fills (mesh, values, palette, axes, units, caption), drawn only inside the
// imported file's outline when it has one. Ctrl+click gives the main window's sections
// this section's scale. The window frees itself when it closes.
namespace qv {

namespace platform {
class Chart;
}
class TTModelSection2d;

class TImpform : public QWidget {
  Q_OBJECT

 public:
  explicit TImpform(QWidget* parent = nullptr);
  ~TImpform() override;

  TTModelSection2d* TModelSection2d1;
  // The part of the picture that is drawn: (x, vertical-axis value) of the section's
  // bottom and left axes, in order; empty: the whole picture.
  arofcomplexM ImportOutline;
  // The main window's same-scale command, called with this window's section.
  std::function<void(platform::Chart&)> SameScale;

  // Centres the window on `over`.
  void CentreOn(const QWidget& over);
  // The outline in chart pixels, through the section's current axes.
  QPolygonF OutlinePixels() const;

  void TModelSection2d1MouseUp(QMouseEvent& event);
};

}  // namespace qv
