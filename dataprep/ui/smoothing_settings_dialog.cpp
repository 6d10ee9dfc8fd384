/*
 * Builds the smoothing dialog and passes its settings to whoever has set OnPreview. Preview leaves
 * the dialog open and may be repeated, while Apply accepts it; closing it otherwise gives a
 * rejected result.
 */
#include "dataprep/ui/smoothing_settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dataprep/smoothing/data_smoothing.h"

namespace qv {

Tsmset::Tsmset(QWidget* parent) : QDialog(parent) {
  setObjectName("Tsmset");
  setWindowTitle("Smoothing settings");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("   Smoothness", this));
  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setRange(0, 20);
  // Starts in the middle of 0 to 20; later positions stay as long as the dialog object lives.
  TrackBar1->setValue(10);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  TrackBar1->setToolTip("Smoothness  of processed curves ");
  row->addWidget(TrackBar1, 1);
  layout->addLayout(row);
  CheckBox1 = new QCheckBox("Weights from inversion", this);
  CheckBox1->setObjectName("CheckBox1");
  layout->addWidget(CheckBox1);
  auto* buttons = new QHBoxLayout;
  abcToolbarButton1 = new QPushButton("Preview", this);
  abcToolbarButton1->setObjectName("abcToolbarButton1");
  abcToolbarButton2 = new QPushButton("Apply", this);
  abcToolbarButton2->setObjectName("abcToolbarButton2");
  buttons->addWidget(abcToolbarButton1);
  buttons->addWidget(abcToolbarButton2);
  layout->addLayout(buttons);
  connect(abcToolbarButton1, &QPushButton::clicked, this, [this] { PreviewClick(); });
  connect(abcToolbarButton2, &QPushButton::clicked, this, &QDialog::accept);
}

void Tsmset::PreviewClick() {
  // The callback is set just while a smoothing runs, and calling an empty std::function would
  // throw. The integer slider position is converted to the smoothness here, so receivers never see
  // track-bar units.
  if (OnPreview) OnPreview(CheckBox1->isChecked(), SmoothnessOfTrackBar(TrackBar1->value()));
}

}  // namespace qv
