#pragma once

#include <QObject>
#include <string>

#include "mainwindow/web_server.h"

// The Help menu's web features and key: the update check (at start on the 2nd of a
// month and from the menu), the news at start, "Send message to us", and the user's
// key of the web-map service. The web features ask the server whose address is the
// setting "server"; without one they do nothing. (The manual and "About" are the
// window's own items.)
class QAction;
class QMenu;

namespace qv {

class TMainForm;
class Tmsjfrm;

class THelpMenus : public QObject {
  Q_OBJECT

 public:
  // Appends "Show news", "Check for updates" and "Send message to us" to `help`.
  THelpMenus(TMainForm& form, QMenu* help);

  QAction* Shownews1 = nullptr;
  QAction* Checkforupdates1 = nullptr;
  QAction* Sendmessagetous1 = nullptr;
  QAction* Bingmapsapikey1 = nullptr;  // "Bing maps api_key"
  // Appends "Bing maps api_key" (after the items other groups add to Help).
  void AddMapKeyItem(QMenu* help);

  // True when the server's archive is newer than the program.
  bool UpdateCheck(const std::string& archiveAddress);
  void Checkforupdates1Click();
  void Shownews1Click();
  void Help1Click();  // the Help menu opens: "Show news" ticked, messages on or off
  void Sendmessagetous1Click();
  void Bingmapsapikey1Click();
  // At start: the update check when its turn has come, and the news.
  void RunStartUpdateRule();
  void StartNews();

  // Replaceable for tests: today's date, showing the message window modally (true:
  // "Send"), and what takes a verified update archive.
  static CalendarDate (*TodayDate)();
  static bool (*ShowMessageWindow)(Tmsjfrm& window);
  static bool (*ReceiveUpdateArchive)(const std::string& archive);

 private:
  TMainForm& form_;
};

}  // namespace qv
