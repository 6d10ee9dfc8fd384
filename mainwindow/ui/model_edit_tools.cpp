/*
 * Drives the mouse mode of a model section from a row of ten buttons. A click goes to bCl, which
 * writes the section's mode, zoom or selection; Timer1Timer then copies the section's state back
 * to the check marks. The section holds the real state, so a mode changed elsewhere shows at the
 * next tick while the window is visible. Until SetSection supplies a section, both methods do
 * nothing.
 */
#include "mainwindow/ui/model_edit_tools.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "platform/chart/chart.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Index i means the same button in kHints, kLabels, kModes and b, so the four must be changed
// together.
constexpr std::array<const char*, 10> kHints{"Edit mode",
                                             "Rectangular selection mode",
                                             "Elleptical selection mode",
                                             "Arbitrary selection mode",
                                             "Automatic selection mode",
                                             "Zoom mode",
                                             "Add mesh node mode",
                                             "Resize mesh node mode",
                                             "Delete mesh node mode",
                                             "Remove selection"};
constexpr std::array<const char*, 10> kLabels{"E", "R", "O", "A", "W", "Z", "+", "<>", "-", "X"};

}  // namespace

Tmodtools::Tmodtools(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("modtools");
  setWindowTitle("ModelEditor toolbar");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  // setbutt: every button goes to bCl.
  for (int i = 0; i < 10; ++i) {
    b[i] = new QToolButton;
    b[i]->setObjectName(QString("b%1").arg(i + 1));
    b[i]->setText(kLabels[i]);
    b[i]->setToolTip(kHints[i]);
    // The last button is a one-time command with no state to show.
    b[i]->setCheckable(i != 9);
    layout->addWidget(b[i]);
    QToolButton* button = b[i];
    // The pressed state is the section's, not the click's.
    connect(button, &QToolButton::clicked, this, [this, button] { bCl(button); });
  }
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  timer_.start();
}

void Tmodtools::bCl(QToolButton* button) {
  if (!section_) return;
  const int i = static_cast<int>(std::find(b.begin(), b.end(), button) - b.begin());
  // A button that is not in `b` gives the end position, 10.
  if (i >= 10) return;
  // The click toggled the check mark; the state before the click decides.
  const bool wasPressed = button->isCheckable() ? !button->isChecked() : false;
  // Cleared first, so clicking a pressed button switches its mode off: with EditMode 1, a click on
  // b1 finds wasPressed true and leaves 0.
  section_->EditMode = 0;
  if (i == 5) {
    const bool zoom = !wasPressed;
    section_->ZoomEnabled = zoom;
    section_->Panning = zoom ? platform::PanMode::Both : platform::PanMode::None;
  } else if (!wasPressed) {
    // An entry of -1 means no mode and must be skipped, as the cast would turn it into 255.
    if (kModes[i] > 0) section_->EditMode = static_cast<std::uint8_t>(kModes[i]);
    if (i == 9) {
      section_->ClearSelectionSilently();
      section_->update();
      section_->DrawCells();
    }
  }
  Timer1Timer();
}

void Tmodtools::Timer1Timer() {
  if (!section_ || !isVisible()) return;
  for (int i = 0; i < 10; ++i) {
    if (!b[i]->isCheckable()) continue;
    const bool pressed = i == 5 ? section_->ZoomEnabled : section_->EditMode == kModes[i];
    // setChecked does not emit clicked, so this refresh cannot call bCl again.
    b[i]->setChecked(pressed);
  }
}

}  // namespace qv
