/*
 * Shows the recent-files list as items in a given menu and hands the path of a clicked one to the
 * action set by the owner. The setters may come in any order, since each one rebuilds the items
 * and nothing happens until a menu is set. The suffix made in the constructor goes into both the
 * list and the item names, which keeps a second instance apart from the first.
 */
#include "mainwindow/ui/file_menu_opens.h"

#include <QAction>
#include <QMenu>

namespace qv {

namespace {

// The instances alive: a later one keeps its own section.
int& InstanceCount() {
  static int count = 0;
  return count;
}

}  // namespace

// The first instance gets an empty suffix, a second one alive beside it "2". The list is built
// from suffix_, so that member has to be initialised first.
TFileMenuOpens::TFileMenuOpens(std::string settingsFileName, QObject* owner)
    : QObject(owner),
      suffix_(++InstanceCount() == 1 ? std::string() : std::to_string(InstanceCount())),
      list_(std::move(settingsFileName), suffix_) {}

TFileMenuOpens::~TFileMenuOpens() {
  --InstanceCount();
}

void TFileMenuOpens::SetNumbers(int numbers) {
  list_.SetNumbers(numbers);
  Rebuild();
}

void TFileMenuOpens::SetMenus(QMenu* menu) {
  menus_ = menu;
  Rebuild();
}

void TFileMenuOpens::SetMenuIndex(int index) {
  menuIndex_ = index;
  Rebuild();
}

void TFileMenuOpens::SetOnAction(Action action) {
  onAction_ = std::move(action);
  Rebuild();
}

void TFileMenuOpens::AddFile(const std::string& path) {
  if (list_.AddFile(path)) Rebuild();
}

void TFileMenuOpens::Rebuild() {
  if (!menus_) return;
  const QString stem = QString::fromStdString("FileOpen" + suffix_);
  for (QAction* item : menus_->actions()) {
    const QString name = item->objectName();
    if (name.startsWith(stem) && item->property("recentEntry").toBool()) {
      // Later: the entry may be the one whose click is being handled.
      menus_->removeAction(item);
      // Deletion is deferred, so the old item is still a child of the menu; with its name kept,
      // the lookup below would find it and skip the new entry.
      item->setObjectName(QString());
      item->setProperty("recentEntry", false);
      item->deleteLater();
    }
  }
  entryCount_ = 0;
  for (const auto& [key, path] : list_.ShownEntries()) {
    const int at = menuIndex_ + entryCount_;
    const QList<QAction*> items = menus_->actions();
    // An entry whose place lies beyond the end is skipped: with menuIndex_ 3, a menu of two items
    // gets none.
    if (at < 0 || items.size() < at) continue;
    const QString name = stem + QString::number(key);
    if (menus_->findChild<QAction*>(name, Qt::FindDirectChildrenOnly)) continue;
    QString caption = QString::fromStdString(path);
    caption.replace('&', "&&");  // a path is shown as it is, not as a menu accelerator
    auto* item = new QAction(caption, menus_);
    item->setObjectName(name);
    item->setProperty("recentEntry", true);
    // The click reads the path from here, because the caption has its ampersands doubled.
    item->setData(QString::fromStdString(path));
    connect(item, &QAction::triggered, this, [this, item] {
      if (onAction_) onAction_(item->data().toString().toStdString());
    });
    // A null position makes Qt append the item at the end of the menu.
    menus_->insertAction(at < items.size() ? items[at] : nullptr, item);
    ++entryCount_;
  }
}

}  // namespace qv
