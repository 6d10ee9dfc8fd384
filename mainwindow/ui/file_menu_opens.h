#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/recent_files.h"

// The recently opened files as entries of a submenu ("Recent" of the File menu), kept in
// the settings file (mainwindow/recent_files.h). The first instance of the program keeps
// section "FileOpen"; one made while others live keeps "FileOpen2", "FileOpen3", ... Every property
// change and every added file rebuilds the entries: one item per listed file that still exists,
// named "FileOpen" + suffix + key and captioned with the path.
namespace qv {

class TFileMenuOpens : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<void(const std::string& path)>;

  TFileMenuOpens(std::string settingsFileName, QObject* owner = nullptr);
  ~TFileMenuOpens() override;

  int Numbers() const { return list_.Numbers(); }
  void SetNumbers(int numbers);
  // Accepted and ignored: the list lives in the settings file.
  void SetRegPath(const std::string& /*path*/) {}
  QMenu* Menus() const { return menus_; }
  void SetMenus(QMenu* menu);
  int MenuIndex() const { return menuIndex_; }
  void SetMenuIndex(int index);
  void SetOnAction(Action action);

  void AddFile(const std::string& path);
  const std::string& Suffix() const { return suffix_; }
  int EntryCount() const { return entryCount_; }

 private:
  void Rebuild();

  std::string suffix_;
  RecentFiles list_;
  QPointer<QMenu> menus_;
  int menuIndex_ = 0;
  Action onAction_;
  int entryCount_ = 0;
};

}  // namespace qv
