// The main window's web features: the update check (at start on the 2nd of a month and
// from the Help menu), the news at start and "Send message to us". They ask the web
// server whose address is the setting "server"; without one they do nothing.

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "mainwindow/common_settings.h"
#include "mainwindow/developer_message.h"
#include "mainwindow/news.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/window_registry.h"
#include "mainwindow/update_check.h"
#include "mainwindow/web_server.h"
#include "platform/http_client.h"
#include "platform/settings_file.h"

namespace qv {

namespace {

std::string ProgramFilePath() {
  return QCoreApplication::applicationFilePath().toStdString();
}

CalendarDate SystemToday() {
  return Today();
}

// Blocks until the window closes; closing it in a way that does not accept it gives false, which
// the caller takes as a cancel.
bool ShowModal(Tmsjfrm& window) {
  return window.exec() == QDialog::Accepted;
}

// A verified archive goes where the user keeps downloads, and that folder is opened.
bool KeepUpdateArchive(const std::string& archive) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // writableLocation can return an empty string, and the folder it names need not exist; hence the
  // home folder as a fallback and mkpath before the write.
  if (folder.isEmpty()) folder = QDir::homePath();
  QDir().mkpath(folder);
  const std::string saved = SaveUpdateArchive(folder.toStdString(), archive);
  if (saved.empty()) return false;
  if (TMainForm::OpenDocument) TMainForm::OpenDocument(folder.toStdString());
  return true;
}

}  // namespace

// Replaceable hooks. TodayDate is called without a null test, so it must point to a function; the
// other two may be null, which counts as a refusal.
CalendarDate (*TMainForm::TodayDate)() = &SystemToday;
bool (*TMainForm::ShowMessageWindow)(Tmsjfrm& window) = &ShowModal;
bool (*TMainForm::ReceiveUpdateArchive)(const std::string& archive) = &KeepUpdateArchive;

bool TMainForm::UpdateCheck(const std::string& archiveAddress) {
  if (services.ServerAddress.empty()) return false;
  // qv:: is needed because the member of the same name hides the free function in here. The hook
  // is read when an archive is handed over, not when the check starts.
  return qv::UpdateCheck(platform::CurrentHttpClient(), archiveAddress, FileDate(ProgramFilePath()),
                         [](const std::string& archive) {
                           return ReceiveUpdateArchive && ReceiveUpdateArchive(archive);
                         });
}

void TMainForm::RunStartUpdateRule() {
  platform::SettingsFile file(options_.settingsFileName);
  const bool due = TakeUpdateCheckTurn(file, TodayDate().day);
  // Saved before the check, so what the turn changes in the settings does not depend on how the
  // request ends.
  file.Save();
  if (due) UpdateCheck(UpdateArchiveAddress(services.ServerAddress));
}

void TMainForm::StartNews() {
  services.NewsEnabled = LoadNewsFlag(options_.settingsFileName, services.NewsEnabled);
  // Runs before the early return, so the menu shows the loaded flag even when no news is fetched.
  Help1Click();
  if (!services.NewsEnabled || services.ServerAddress.empty()) return;
  FetchNews(platform::CurrentHttpClient(), options_.settingsFileName,
            {services.ServerAddress, TodayDate(), ProgramFilePath()}, services.ConnectionWarning);
}

void TMainForm::Checkforupdates1Click() {
  UpdateCheck(UpdateArchiveAddress(services.ServerAddress));
}

// Flips and stores the flag, then updates the check mark; the fetch itself belongs to StartNews.
void TMainForm::Shownews1Click() {
  services.NewsEnabled = !services.NewsEnabled;
  SaveNewsFlag(options_.settingsFileName, services.NewsEnabled);
  Help1Click();
}

void TMainForm::Help1Click() {
  Shownews1->setChecked(services.NewsEnabled);
  // Uses the same address lookup as Sendmessagetous1Click, so both agree on when a message can be
  // sent.
  Sendmessagetous1->setEnabled(
      !MessageEndpointAddress(options_.settingsFileName, services.ServerAddress).empty());
}

void TMainForm::Sendmessagetous1Click() {
  const std::string& settings = options_.settingsFileName;
  const std::string endpoint = MessageEndpointAddress(settings, services.ServerAddress);
  if (endpoint.empty()) return;
  Tmsjfrm* window = qobject_cast<Tmsjfrm*>(ProgramWindow("Tmsjfrm"));
  // A window found in the registry is reused and not destroyed here; otherwise `own` holds a
  // temporary one that is destroyed on return, so `window` must not outlive this call.
  std::unique_ptr<Tmsjfrm> own;
  if (!window) {
    own = std::make_unique<Tmsjfrm>(this);
    window = own.get();
  }
  window->Prepare(LoadMessageFields(settings), endpoint);
  const bool send = ShowMessageWindow && ShowMessageWindow(*window);
  const DeveloperMessage message = window->Message();
  // Stored before the send test, so the edited fields are kept after a cancel too.
  SaveMessageFields(settings, message);
  if (!send) return;
  SendMessageToDevelopers(platform::CurrentHttpClient(), endpoint, "Quarvelin", message);
}

}  // namespace qv
