/*
 * Keeps the full text apart from the shown one and fits it anew whenever the text or the size
 * changes.
 */
#include "mainwindow/ui/status_panel.h"

#include <QFontMetrics>

namespace qv {

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {}

void StatusPanel::SetFullText(const QString& text) {
  full_ = text;
  Fit();
  emit FullTextShown(full_);
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Fit();
}

void StatusPanel::Fit() {
  // A contents width of 100 with a margin of 2 leaves 96 for the text.
  const int room = contentsRect().width() - 2 * margin();
  const QString shown = fontMetrics().horizontalAdvance(full_) <= room
                            ? full_
                            : fontMetrics().elidedText(full_, Qt::ElideRight, room);
  if (shown != text()) setText(shown);
  setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace qv
