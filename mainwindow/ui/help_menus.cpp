// The Help menu's web features (the update check, the news, "Send message to us") and
// the user's key of the web-map service.

#include "mainwindow/ui/help_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QStandardPaths>

#include "mainwindow/common_settings.h"
#include "mainwindow/developer_message.h"
#include "mainwindow/news.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/window_registry.h"
#include "mainwindow/update_check.h"
#include "mainwindow/web_server.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/settings_file.h"

namespace qv {

namespace {

// UpdateCheck compares the server's archive with the date of this file, so the date of the program
// file on disk counts, and StartNews passes the path on to FetchNews.
std::string ProgramFilePath() {
  return QCoreApplication::applicationFilePath().toStdString();
}

CalendarDate SystemToday() {
  return Today();
}

bool ShowModal(Tmsjfrm& window) {
  return window.exec() == QDialog::Accepted;
}

// A verified archive goes where the user keeps downloads, and that folder is opened.
bool KeepUpdateArchive(const std::string& archive) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // Qt can return an empty string when the system names no download folder; the home folder serves
  // then.
  if (folder.isEmpty()) folder = QDir::homePath();
  // Creates missing parent folders too, and does no harm when the folder exists.
  QDir().mkpath(folder);
  const std::string saved = SaveUpdateArchive(folder.toStdString(), archive);
  // An empty name means that nothing was saved; the folder is then not opened and the archive
  // counts as not received.
  if (saved.empty()) return false;
  if (TMainForm::OpenDocument) TMainForm::OpenDocument(folder.toStdString());
  return true;
}

}  // namespace

CalendarDate (*THelpMenus::TodayDate)() = &SystemToday;
bool (*THelpMenus::ShowMessageWindow)(Tmsjfrm& window) = &ShowModal;
bool (*THelpMenus::ReceiveUpdateArchive)(const std::string& archive) = &KeepUpdateArchive;

// Bingmapsapikey1 stays null here, since its item comes with a separate call of AddMapKeyItem once
// the other Help items are in place.
THelpMenus::THelpMenus(TMainForm& form, QMenu* help) : QObject(&form), form_(form) {
  Shownews1 = AddItem(help, "Shownews1", "Show news", true);
  Checkforupdates1 = AddItem(help, "Checkforupdates1", "Check for updates");
  Sendmessagetous1 = AddItem(help, "Sendmessagetous1", "Send message to us");
  connect(help, &QMenu::aboutToShow, this, [this] { Help1Click(); });
  connect(Shownews1, &QAction::triggered, this, [this] { Shownews1Click(); });
  connect(Checkforupdates1, &QAction::triggered, this, [this] { Checkforupdates1Click(); });
  connect(Sendmessagetous1, &QAction::triggered, this, [this] { Sendmessagetous1Click(); });
}

void THelpMenus::AddMapKeyItem(QMenu* help) {
  Bingmapsapikey1 = AddItem(help, "Bingmapsapikey1", "Bing maps api_key");
  Bingmapsapikey1->setStatusTip("Your own access key of the web-map service.");
  connect(Bingmapsapikey1, &QAction::triggered, this, [this] { Bingmapsapikey1Click(); });
}

void THelpMenus::Bingmapsapikey1Click() {
  // The key is the user's secret: typed masked, kept in the private settings file when
  // the window closes, never shown or logged in the clear. A cancelled box keeps it.
  if (auto key = platform::SecretInputBox("API_KEY", "", form_.services.MapApiKey))
    form_.services.MapApiKey = std::move(*key);
}

bool THelpMenus::UpdateCheck(const std::string& archiveAddress) {
  // Without a server no request is made, whatever address was passed in.
  if (form_.services.ServerAddress.empty()) return false;
  return qv::UpdateCheck(platform::CurrentHttpClient(), archiveAddress, FileDate(ProgramFilePath()),
                         [](const std::string& archive) {
                           // The pointer is read when an archive arrives, not when the check
                           // starts; a null pointer counts as not received.
                           return ReceiveUpdateArchive && ReceiveUpdateArchive(archive);
                         });
}

// Decides from the settings file and the day of the month whether a check is due. The file is
// saved before the request goes out, so what the decision recorded is on disk even if the check
// then fails or the program is closed during it.
void THelpMenus::RunStartUpdateRule() {
  platform::SettingsFile file(form_.SettingsFileName());
  const bool due = TakeUpdateCheckTurn(file, TodayDate().day);
  file.Save();
  if (due) UpdateCheck(UpdateArchiveAddress(form_.services.ServerAddress));
}

void THelpMenus::StartNews() {
  form_.services.NewsEnabled = LoadNewsFlag(form_.SettingsFileName(), form_.services.NewsEnabled);
  // Comes before the early return, so the tick and the message item are right even when the news
  // is off or no server is set.
  Help1Click();
  if (!form_.services.NewsEnabled || form_.services.ServerAddress.empty()) return;
  FetchNews(platform::CurrentHttpClient(), form_.SettingsFileName(),
            {form_.services.ServerAddress, TodayDate(), ProgramFilePath()},
            form_.services.ConnectionWarning);
}

void THelpMenus::Checkforupdates1Click() {
  UpdateCheck(UpdateArchiveAddress(form_.services.ServerAddress));
}

// The stored flag decides, not the tick Qt has just toggled; Help1Click then writes the flag back
// to the item. Saving at once lets the next StartNews read the new choice.
void THelpMenus::Shownews1Click() {
  form_.services.NewsEnabled = !form_.services.NewsEnabled;
  SaveNewsFlag(form_.SettingsFileName(), form_.services.NewsEnabled);
  Help1Click();
}

void THelpMenus::Help1Click() {
  Shownews1->setChecked(form_.services.NewsEnabled);
  // The address depends on the settings file as well as on the server, so it is worked out anew at
  // each opening of the menu. An empty one greys the item out.
  Sendmessagetous1->setEnabled(
      !MessageEndpointAddress(form_.SettingsFileName(), form_.services.ServerAddress).empty());
}

// Fills the message window from the saved fields, shows it, and saves the fields again whether or
// not the user sends, so a text that was typed and not sent is there the next time.
void THelpMenus::Sendmessagetous1Click() {
  const std::string& settings = form_.SettingsFileName();
  const std::string endpoint = MessageEndpointAddress(settings, form_.services.ServerAddress);
  // Repeats the test of Help1Click, because this method is public and can be called without the
  // menu having been opened.
  if (endpoint.empty()) return;
  Tmsjfrm* window = qobject_cast<Tmsjfrm*>(ProgramWindow("Tmsjfrm"));
  std::unique_ptr<Tmsjfrm> own;
  if (!window) {
    own = std::make_unique<Tmsjfrm>(&form_);
    window = own.get();
  }
  window->Prepare(LoadMessageFields(settings), endpoint);
  // With no function set the window is not shown and the answer counts as "do not send".
  const bool send = ShowMessageWindow && ShowMessageWindow(*window);
  const DeveloperMessage message = window->Message();
  SaveMessageFields(settings, message);
  if (!send) return;
  SendMessageToDevelopers(platform::CurrentHttpClient(), endpoint, "Quarvelin", message);
}

}  // namespace qv
