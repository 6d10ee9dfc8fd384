#pragma once

#include "mainwindow/query_dialog.h"
#include "platform/messages.h"

// The graphical program's message boxes, questions, input boxes and query dialogs.
namespace qv {

class QtMessages : public platform::MessageHandler {
 public:
  void Show(std::string_view text, platform::MessageKind kind) override;
  platform::Answer Ask(std::string_view text, bool withCancel,
                       platform::Answer defaultAnswer) override;
  std::optional<std::string> Input(std::string_view caption, std::string_view prompt,
                                   std::string_view defaultText) override;
  // Typed masked, as a password box.
  std::optional<std::string> SecretInput(std::string_view caption, std::string_view prompt,
                                         std::string_view currentText) override;
};

// The query dialog as one modal form: a label, an edit and a hint per field, with OK
// and Cancel. Integer fields take digits only; real fields a signed decimal number with
// a point or a comma.
class QtQueryPresenter : public QueryPresenter {
 public:
  bool Present(QueryDialog& dialog) override;
};

}  // namespace qv
