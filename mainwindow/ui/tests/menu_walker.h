#pragma once

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/ui/main_form.h"
#include "platform/messages.h"

// Walks every item of every menu of the main window as a user would: each menu is
// opened (so that it sets its items' states), and each visible item that is enabled is
// triggered; what the item did is recorded. An item that is neither disabled nor shows
// anything (a message, a window or dialog, a changed check mark, status bar, title or
// picture of the window) is a silent command. Dialogs and windows an item opens are
// closed again at once, as a user who only looks would close them.
namespace qv::testing {

struct MenuItemResponse {
  std::string path;  // "File > Open file"
  std::string name;  // the action's object name
  bool enabled = false;
  bool message = false;              // a message, question or input box
  bool window = false;               // a window or dialog was shown
  bool changed = false;              // check mark, status bar, title or picture changed
  std::vector<std::string> windows;  // the classes of the windows and dialogs it showed
  bool Visible() const { return !enabled || message || window || changed; }
};

class MenuWalker {
 public:
  MenuWalker(TMainForm& form, platform::ScriptedMessages& messages)
      : form_(form), messages_(messages) {}

  // Object names of items that are not triggered: they end the window ("Exit", and
  // "Clear settings", which starts the program anew).
  std::set<std::string> skipped{"Exit1", "ErorrClearsettings1"};
  // How many things the items started outside the window so far (a document, a text
  // editor, a program): a change counts as the item's response.
  std::function<int()> outsideStarts;
  // Called before each item is triggered (the state it runs in may be restored here).
  std::function<void()> beforeEach;

  // The menus to walk, by path ("Modeling", "Options > Self potential"); empty: every
  // visible menu.
  std::set<QString> onlyMenus;

  std::vector<MenuItemResponse> Walk() {
    std::vector<MenuItemResponse> out;
    std::vector<QMenu*> chain;
    for (QAction* title : form_.menuBar()->actions())
      if (title->menu() && title->isVisible()) WalkMenu(title->menu(), title->text(), chain, out);
    return out;
  }

  // The items that did nothing a user could see.
  static std::vector<std::string> Silent(const std::vector<MenuItemResponse>& responses) {
    std::vector<std::string> silent;
    for (const MenuItemResponse& r : responses)
      if (!r.Visible()) silent.push_back(r.path + " (" + r.name + ")");
    return silent;
  }

 private:
  static QString Caption(const QAction* a) {
    QString text = a->text();
    text.replace("&&", "&");
    return text.trimmed();
  }

  bool Walked(const QString& itemPath) const {
    if (onlyMenus.empty()) return true;
    for (const QString& menu : onlyMenus)
      if (itemPath.startsWith(menu + " > ")) return true;
    return false;
  }

  // Opens the menus of the chain as the user opens them, top first, and closes them.
  void OpenChain(const std::vector<QMenu*>& chain) {
    for (QMenu* m : chain) emit m->aboutToShow();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) emit(*it)->aboutToHide();
  }

  void WalkMenu(QMenu* menu, const QString& path, std::vector<QMenu*>& chain,
                std::vector<MenuItemResponse>& out) {
    chain.push_back(menu);
    OpenChain(chain);
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
      if (item->isSeparator()) continue;
      OpenChain(chain);
      if (!item->isVisible()) continue;
      const QString itemPath = path + " > " + Caption(item);
      if (item->menu()) {
        if (item->isEnabled()) WalkMenu(item->menu(), itemPath, chain, out);
        continue;
      }
      if (skipped.count(item->objectName().toStdString())) continue;
      if (!Walked(itemPath)) continue;
      out.push_back(Trigger(item, itemPath.toStdString()));
    }
    chain.pop_back();
  }

  struct Look {
    QByteArray picture;
    std::vector<QString> status;
    QString title;
    bool checked = false;
  };
  Look LookAt(const QAction* item) {
    QTest::qWait(1);
    Look look;
    const QImage image = form_.grab().toImage();
    look.picture = QCryptographicHash::hash(
        QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
        QCryptographicHash::Md5);
    for (int p = 0; p < TMainForm::StatusPanelCount; ++p)
      look.status.push_back(form_.StatusText(p));
    look.title = form_.windowTitle();
    look.checked = item->isChecked();
    return look;
  }

  std::set<QWidget*> ShownWindows() const {
    std::set<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &form_ && w->isVisible()) shown.insert(w);
    return shown;
  }

  MenuItemResponse Trigger(QAction* item, const std::string& path) {
    MenuItemResponse r;
    r.path = path;
    r.name = item->objectName().toStdString();
    r.enabled = item->isEnabled();
    if (!r.enabled) return r;
    if (beforeEach) beforeEach();
    const std::set<QWidget*> before = ShownWindows();
    const Look was = LookAt(item);
    const size_t logged = messages_.Log().size();
    const int started = outsideStarts ? outsideStarts() : 0;
    // A window shown while the item runs (modal ones from their own event loop) is
    // seen and closed.
    bool window = false;
    QTimer closer;
    closer.setInterval(20);
    const auto closeNew = [&] {
      for (QWidget* w : ShownWindows())
        if (!before.count(w)) {
          window = true;
          r.windows.push_back(w->metaObject()->className());
          if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
          else
            w->hide();
        }
    };
    QObject::connect(&closer, &QTimer::timeout, closeNew);
    closer.start();
    QPointer<QAction> guard(item);
    item->trigger();
    QTest::qWait(30);
    closer.stop();
    closeNew();
    r.window = window;
    r.message = messages_.Log().size() > logged;
    if (outsideStarts && outsideStarts() != started) r.window = true;
    if (guard) {
      const Look now = LookAt(item);
      // A ticked choice that stays ticked shows the state it was asked for.
      r.changed = now.picture != was.picture || now.status != was.status ||
                  now.title != was.title || now.checked != was.checked ||
                  (item->isCheckable() && now.checked);
    }
    return r;
  }

  TMainForm& form_;
  platform::ScriptedMessages& messages_;
};

}  // namespace qv::testing
