/*
 * Creates the tool bar's 1D button and, on a click, runs the inversion into the main window's
 * model section.
 */
#include "mainwindow/ui/quick1d_menus.h"

#include <QToolButton>
#include <string>

#include "mainwindow/ui/main_form.h"
#include "methods/quick1d.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

TQuick1DMenus::TQuick1DMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("Quick1DMenus1");
  // A button of the main window's tool bar, which takes it when it is built.
  SpeedButton20 = new QToolButton;
  SpeedButton20->setObjectName("SpeedButton20");
  SpeedButton20->setText("1D");
  SpeedButton20->setToolTip("1D inversion, use right click for options");
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
}

void TQuick1DMenus::SpeedButton20Click() {
  // Only mode 0 goes on; any other mode ends with a message and leaves the model untouched.
  if (form_.view.ParamMode != 0) {
    platform::ShowMessage("The 1D inversion inverts the resistivity: switch to resistivity mode "
                          "first.");
    return;
  }
  std::string message;
  // On failure the inversion supplies the text shown to the user, and the view is not refreshed.
  if (!Find1dapproxprof(form_, *form_.TModelSection2d1, message)) {
    platform::ShowMessage(message, platform::MessageKind::Warning);
    return;
  }
  form_.RefreshModelView();
}

}  // namespace qv
