// The program's input boxes as a user sees them: every box has a title, and a box whose
// question is only in its caption shows the question beside its field.

#include <gtest/gtest.h>
#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include "mainwindow/ui/qt_dialogs.h"

namespace qv {
namespace {

struct SeenBox {
  QString title, label;
};

// Asks through the program's input box and looks at the box the user gets.
SeenBox Look(std::string_view caption, std::string_view prompt) {
  SeenBox seen;
  QTimer::singleShot(0, [&seen] {
    if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
      seen = {box->windowTitle(), box->labelText()};
      box->reject();
    }
  });
  QtMessages dialogs;
  EXPECT_FALSE(dialogs.Input(caption, prompt, "0").has_value());
  return seen;
}

TEST(QtInputBox, EveryBoxHasATitleAndAQuestion) {
  const SeenBox noCaption = Look("", "Enter shift of stations in meters");
  EXPECT_FALSE(noCaption.title.isEmpty());
  EXPECT_EQ(noCaption.label, "Enter shift of stations in meters");
  const SeenBox noPrompt = Look("Input working frequency", "");
  EXPECT_EQ(noPrompt.title, "Input working frequency");
  EXPECT_EQ(noPrompt.label, "Input working frequency");
}

}  // namespace
}  // namespace qv
