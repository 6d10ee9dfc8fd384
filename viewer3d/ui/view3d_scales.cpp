/*
 * Edits the scale factors and the individual-scales switch that live in the page; the widget keeps
 * no factors of its own. A track bar sets one factor and rewrites the text box, typing in the box
 * sets the factors directly, and each change asks the page to repaint. The page must outlive this
 * widget.
 */
#include "viewer3d/ui/view3d_scales.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include "viewer3d/ui/view3d_page.h"

namespace qv {

TView3DScales::TView3DScales(TView3DPage& page, QWidget* parent) : QWidget(parent), page_(page) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  SpeedButton10 = new QToolButton(this);
  SpeedButton10->setText("X:Y:Z");
  SpeedButton10->setCheckable(true);
  SpeedButton10->setToolTip("Individual scales of the X, Y and Z axes");
  layout->addWidget(SpeedButton10);
  const char* names[3] = {"X scale", "Y scale", "Z scale"};
  for (int axis = 0; axis < 3; ++axis) {
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setRange(0, 100);
    // Set before the signal is connected, so building the widget does not overwrite the page's
    // factors with 1.
    bar->setValue(50);
    bar->setEnabled(false);
    bar->setToolTip(names[axis]);
    TrackBars[axis] = bar;
    layout->addWidget(bar);
    connect(bar, &QSlider::valueChanged, this,
            [this, axis](int position) { TrackBarChange(axis, position); });
  }
  Edit2 = new QLineEdit(QString::fromStdString(ScaleText(page_.Scales)), this);
  Edit2->setMaximumWidth(90);
  Edit2->setVisible(false);
  layout->addWidget(Edit2);
  layout->addStretch();
  // `textEdited` fires for typing only. The `setText` in `TrackBarChange` therefore does not come
  // back through `Edit2Change`, which would replace the factors with their formatted text.
  connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& t) { Edit2Change(t); });
  connect(SpeedButton10, &QToolButton::toggled, this, [this](bool on) { SpeedButton10Click(on); });
}

// Changes the factor of one axis and keeps the other two, then shows all three in the box.
void TView3DScales::TrackBarChange(int axis, int position) {
  double* factors[3] = {&page_.Scales.X, &page_.Scales.Y, &page_.Scales.Z};
  if (axis < 0 || axis > 2) return;
  *factors[axis] = ScaleFactorFromTrackBar(position);
  Edit2->setText(QString::fromStdString(ScaleText(page_.Scales)));
  page_.update();
}

void TView3DScales::Edit2Change(const QString& text) {
  ReadScaleText(text.toStdString(), page_.Scales);
  page_.update();
}

// Switching off only hides and disables the controls; the factors stay in the page and apply again
// when it is switched on.
void TView3DScales::SpeedButton10Click(bool on) {
  page_.IndividualScales = on;
  for (QSlider* bar : TrackBars) bar->setEnabled(on);
  Edit2->setVisible(on);
  page_.update();
}

}  // namespace qv
