#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

// One command that runs the same step many times (the windows of a long line, say) would
// show a failure of that step once per run. While a RepeatedMessages is installed, the
// messages are kept instead of shown; questions and input boxes still go to the handler
// it replaced. Flush shows each distinct text once, in the order it first came, with the
// number of runs that said it when more than one did.
namespace qv::platform {

class RepeatedMessages : public MessageHandler {
 public:
  // Installs itself; `runs` names the repeated step in the count ("windows").
  explicit RepeatedMessages(std::string runs);
  // Flushes what is left and puts the previous handler back.
  ~RepeatedMessages() override;
  RepeatedMessages(const RepeatedMessages&) = delete;
  RepeatedMessages& operator=(const RepeatedMessages&) = delete;

  // Puts the previous handler back and shows the kept messages there.
  void Flush();

  void Show(std::string_view text, MessageKind kind) override;
  Answer Ask(std::string_view text, bool withCancel, Answer defaultAnswer) override;
  std::optional<std::string> Input(std::string_view caption, std::string_view prompt,
                                   std::string_view defaultText) override;
  std::optional<std::string> SecretInput(std::string_view caption, std::string_view prompt,
                                         std::string_view currentText) override;

 private:
  struct Kept {
    std::string text;
    MessageKind kind;
    int count;
  };
  std::string runs_;
  // Where questions go: the handler in force before (the console default when none was
  // installed), and what Install gave back, to put back.
  MessageHandler* target_;
  MessageHandler* previous_ = nullptr;
  bool installed_ = false;
  std::vector<Kept> kept_;
};

}  // namespace qv::platform
