// The Help menu's own items: the user's key of the web-map service. (The manual is
// opened by Context1Click, the news and messages are the web features'.)

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "platform/messages.h"

namespace qv {

void TMainForm::BuildHelpMenus() {
  QMenu* help = BarMenu(menuBar(), "Help1", "Help");
  Bingmapsapikey1 = AddItem(help, "Bingmapsapikey1", "Bing maps api_key");
  Bingmapsapikey1->setStatusTip("Your own access key of the web-map service.");
  connect(Bingmapsapikey1, &QAction::triggered, this, [this] { Bingmapsapikey1Click(); });
}

void TMainForm::Bingmapsapikey1Click() {
  // The key is the user's secret: typed masked, kept in the private settings file when
  // the window closes, never shown or logged in the clear. A cancelled box keeps it.
  if (auto key = platform::SecretInputBox("API_KEY", "", services.MapApiKey))
    services.MapApiKey = std::move(*key);
}

}  // namespace qv
