// The keyboard of the main window: the keys it takes ahead of its controls, and the
// menu-bar keys it swallows.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWheelEvent>

#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/resolution_cursor.h"
#include "mainwindow/ui/view_option_menus.h"
#include "platform/chart/cursor_tool.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Controls that take typed text keep their keys.
bool TakesText(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
    return true;
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable();
}

// The keys that would put the menu bar into keyboard mode.
bool MenuBarKey(int key) {
  return key == Qt::Key_F10 || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_Meta;
}

}  // namespace

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel && (watched == PseudoSection2d1 || watched == PseudoSection2d2)) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    return FormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y() > 0,
                          wheel->modifiers());
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Neither F10 nor Alt (alone or with a letter) opens the menu bar: it opens with the
  // mouse. The menu captions carry no accelerator letters for the same reason.
  if (MenuBarKey(key->key())) return true;
  if (type == QEvent::KeyRelease && !key->isAutoRepeat()) FormKeyUp();
  if (type != QEvent::KeyPress) return false;
  // The key reaches the window once, where the application delivers it first.
  QWidget* focus = QApplication::focusWidget();
  if (widget != (focus && focus->window() == this ? focus : static_cast<QWidget*>(this)))
    return false;
  if (TakesText(widget)) return false;
  return FormKeyDown(key->key(), key->modifiers());
}

bool TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (ViewOptionMenus1->FormShortCut(key, modifiers)) return true;
  if (view.DataPlotType == 1 && (modifiers & Qt::AltModifier) && !ObservedCursor->Active &&
      PseudoSection2d1->rect().contains(LastMouseX, LastMouseY)) {
    ObservedCursor->Active = true;
    PseudoSection2d1->update();
  }
  switch (key) {
    case Qt::Key_Space:
      Forwardproblem1->trigger();
      return true;
    case Qt::Key_A:
      if (!ResolutionCursor->Active) ShowResolutionCursor();
      return true;
    case Qt::Key_Escape:
      // Esc ends "Set by mouse" without a new surface; otherwise the model section has it.
      return BoundaryMenus1 && BoundaryMenus1->CancelTopographyDrawing();
    case Qt::Key_P:
      // Alt+Ctrl+P shows the "Advanced" menu; without both the key goes nowhere.
      if ((modifiers & Qt::AltModifier) && (modifiers & Qt::ControlModifier))
        AdvancedMenu->menuAction()->setVisible(true);
      return true;
    default:
      return false;  // the control with the focus (the model section) has it
  }
}

void TMainForm::ShowResolutionCursor() {
  if (!ResolutionCursor->GridFitsSection()) return;
  platform::Chart* target = ModelPane->currentWidget() == PseudoSection2d3
                                ? static_cast<platform::Chart*>(PseudoSection2d3)
                                : static_cast<platform::Chart*>(TModelSection2d1);
  ResolutionCursor->SetChart(target);
  ResolutionCursor->Keep = false;
  ResolutionCursor->Active = true;
  target->update();
}

}  // namespace qv
