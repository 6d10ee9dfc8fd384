/*
 * Runs menu items while their menu stays open, and finds or builds menus by object name. The
 * tracker is an event filter on the popups: a mouse release or Enter goes to RunKeepingOpen, which
 * asks the track handler and then either runs the item and swallows the event or lets Qt carry on.
 * A right-button release goes to the hint handler first, if one is set. Tags, hints and the
 * tracked mark are kept as properties of the actions and menus themselves.
 */
#include "mainwindow/ui/menu_tracking.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace qv {

namespace {

constexpr const char* kTagProperty = "tag";
// Set on the menu itself, so a menu visited again gets no second aboutToShow connection.
constexpr const char* kTrackedProperty = "qvTracked";

}  // namespace

void SetActionTag(QAction* action, int tag) {
  action->setProperty(kTagProperty, tag);
}

int ActionTag(const QAction* action) {
  // An untagged action has no such property and reads as 0, which is why AddItem need not store a
  // tag of 0.
  return action ? action->property(kTagProperty).toInt() : 0;
}

MenuTracker::MenuTracker(QMenuBar* menuBar, TrackHandler handler, QObject* parent)
    : QObject(parent), menuBar_(menuBar), handler_(std::move(handler)) {}

void MenuTracker::TrackMenus() {
  for (QAction* action : menuBar_->actions())
    if (QMenu* menu = action->menu()) TrackMenu(menu);
}

void MenuTracker::SetHintHandler(HintHandler handler) {
  hintHandler_ = std::move(handler);
  menuBar_->installEventFilter(this);
}

void MenuTracker::TrackMenu(QMenu* menu) {
  if (!menu->property(kTrackedProperty).toBool()) {
    menu->setProperty(kTrackedProperty, true);
    menu->installEventFilter(this);
    // Submenus added after the start are taken when their parent opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu()) TrackMenu(sub);
    });
  }
  // Done for a menu already tracked as well, so submenus added since the last visit are found.
  for (QAction* action : menu->actions())
    if (QMenu* sub = action->menu()) TrackMenu(sub);
}

bool MenuTracker::RunKeepingOpen(QMenu* menu, QAction* item) {
  if (!item || item->menu() || item->isSeparator() || !item->isEnabled()) return false;
  // Starts as true: with no handler, or one that leaves it alone, Qt runs the item and closes the
  // menu as usual.
  bool handled = true;
  if (handler_) handler_(item, handled);
  if (handled) return false;
  item->trigger();
  // The menu is still on screen, and running the item may have changed its check mark.
  menu->update();
  return true;
}

bool MenuTracker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && hintHandler_) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      const QPoint at = mouse->position().toPoint();
      QAction* item = nullptr;
      if (auto* popup = qobject_cast<QMenu*>(watched))
        item = popup->actionAt(at);
      else if (watched == menuBar_)
        item = menuBar_->actionAt(at);
      // Swallowing the release keeps the right click from running the item; where there is no
      // item, the event goes on to the code below.
      if (item) {
        hintHandler_(item);
        return true;
      }
    }
  }
  auto* menu = qobject_cast<QMenu*>(watched);
  if (!menu) return false;
  switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      return RunKeepingOpen(menu, menu->actionAt(mouse->position().toPoint()));
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return RunKeepingOpen(menu, menu->activeAction());
      return false;
    }
    default:
      return false;
  }
}

QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool checkable, int tag) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setCheckable(checkable);
  if (tag != 0) SetActionTag(action, tag);
  return action;
}

namespace {

constexpr const char* kNeedsProperty = "qvNeeds";

}  // namespace

void SetDisabledItemHint(QAction* item, const std::string& needs) {
  if (item) item->setProperty(kNeedsProperty, QString::fromStdString(needs));
}

void EnableWhen(QAction* item, std::function<bool()> canAct, const std::string& needs) {
  if (!item) return;
  SetDisabledItemHint(item, needs);
  // Only menus holding the item at this moment are connected, so add it to its menus first. With
  // `item` as context, the connections end when it is destroyed.
  for (QObject* holder : item->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(holder))
      QObject::connect(menu, &QMenu::aboutToShow, item,
                       [item, canAct] { item->setEnabled(canAct()); });
}

std::string DisabledItemHint(const QAction& item) {
  if (item.isEnabled()) return {};
  return item.property(kNeedsProperty).toString().toStdString();
}

QMenu* SubMenu(QMenu* menu, const char* name, const char* caption) {
  if (auto* existing = menu->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly)) return existing;
  QMenu* sub = menu->addMenu(caption);
  sub->setObjectName(name);
  return sub;
}

QMenu* BarMenu(QMenuBar* bar, const char* name, const char* caption) {
  if (auto* existing = bar->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly)) return existing;
  QAction* help = nullptr;
  for (QAction* action : bar->actions()) {
    if (action->menu() && action->text() == caption) {
      // A menu found by its caption takes the name, so later lookups can go by name.
      action->menu()->setObjectName(name);
      return action->menu();
    }
    if (action->menu() && action->text() == "Help") help = action;
  }
  auto* menu = new QMenu(caption, bar);
  menu->setObjectName(name);
  // Without a Help menu `help` is null, and insertMenu then appends at the end.
  bar->insertMenu(help, menu);
  return menu;
}

}  // namespace qv
