#pragma once

#include <QObject>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;

// Menu items that run without closing their menu. Every popup menu of a tracked menu
// bar asks the track handler before a mouse click or the Enter key runs an item; when
// the handler clears `handled`, the item runs here, the menu repaints and stays open.
// A double click in a popup is swallowed.
namespace qv {

// The item tag of the menus (an action property): items tagged 999 stay open.
inline constexpr int StayOpenTag = 999;
void SetActionTag(QAction* action, int tag);
int ActionTag(const QAction* action);

// A menu item under its object name (the name the handlers and tests find it by).
QAction* AddItem(QMenu* menu, const char* name, const char* caption, bool checkable = false,
                 int tag = 0);
// A command that can act only in some states: each time a menu that holds `item` opens,
// the item is enabled exactly when `canAct` holds, and while it is disabled its hint says
// what it needs (`needs`, one line). Disabled items cannot be triggered, so their handlers
// keep their own guards only for the keyboard and for scripts.
void EnableWhen(QAction* item, std::function<bool()> canAct, const std::string& needs);
// The hint of an item that other rules grey: what it needs while it is disabled.
void SetDisabledItemHint(QAction* item, const std::string& needs);
// What a disabled item needs ("" for an enabled item or one without such a rule).
std::string DisabledItemHint(const QAction& item);

// The submenu of `menu` by object name, made when there is none yet (commands of several
// files share one, such as Extra > "Array converting").
QMenu* SubMenu(QMenu* menu, const char* name, const char* caption);
// The top-level menu of the bar by object name or, failing that, by caption; made before
// "Help" (which stays last) when there is none yet. Commands of several files share one,
// such as "Options".
QMenu* BarMenu(QMenuBar* bar, const char* name, const char* caption);

class MenuTracker : public QObject {
  Q_OBJECT

 public:
  using TrackHandler = std::function<void(QAction* item, bool& handled)>;

  MenuTracker(QMenuBar* menuBar, TrackHandler handler, QObject* parent = nullptr);

  // Takes the popups of the menu bar under tracking, also those added later.
  void TrackMenus();

  // A right-button release on an item of a tracked menu (or on a title of the menu bar)
  // shows the item's hint through this handler instead of running the item.
  using HintHandler = std::function<void(QAction* item)>;
  void SetHintHandler(HintHandler handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TrackMenu(QMenu* menu);
  // Asks the handler about `item`; true when the item ran here.
  bool RunKeepingOpen(QMenu* menu, QAction* item);

  QMenuBar* menuBar_;
  TrackHandler handler_;
  HintHandler hintHandler_;
};

}  // namespace qv
