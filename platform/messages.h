#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every message box, yes/no question and input box of the program goes through one
// replaceable handler. The graphical program installs Qt dialogs, the engines print
// to standard error, batch (script) runs answer with the defaults and show nothing,
// and tests install a ScriptedMessages that records and answers from a list.
namespace qv::platform {

enum class MessageKind { Information, Warning, Error };

enum class Answer { Yes, No, Cancel };

class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // A message the user acknowledges.
  virtual void Show(std::string_view text, MessageKind kind) = 0;
  // A question with Yes and No (and Cancel when withCancel is true).
  virtual Answer Ask(std::string_view text, bool withCancel, Answer defaultAnswer) = 0;
  // An input box; std::nullopt when the user cancels.
  virtual std::optional<std::string> Input(std::string_view caption, std::string_view prompt,
                                           std::string_view defaultText) = 0;
  // An input box for a secret (an access key): typed masked, its text never printed or
  // recorded. std::nullopt (the default: no box) keeps the secret as it is.
  virtual std::optional<std::string> SecretInput(std::string_view /*caption*/,
                                                 std::string_view /*prompt*/,
                                                 std::string_view /*currentText*/) {
    return std::nullopt;
  }
};

// The handler in force. Without an installed one this is a ConsoleMessages.
MessageHandler& CurrentMessageHandler();

// Installs a handler (not owned) and returns the previous one; nullptr restores the
// console default.
MessageHandler* InstallMessageHandler(MessageHandler* handler);

// Convenience calls on the current handler. Calls from several threads are serialised.
void ShowMessage(std::string_view text, MessageKind kind = MessageKind::Information);
Answer AskQuestion(std::string_view text, bool withCancel = false,
                   Answer defaultAnswer = Answer::Yes);
bool AskYesNo(std::string_view text, bool defaultYes = true);
std::optional<std::string> InputBox(std::string_view caption, std::string_view prompt,
                                    std::string_view defaultText);
std::optional<std::string> SecretInputBox(std::string_view caption, std::string_view prompt,
                                          std::string_view currentText);

// Prints messages and questions to standard error and answers every question with
// its default (the engines have no one to ask).
class ConsoleMessages : public MessageHandler {
 public:
  void Show(std::string_view text, MessageKind kind) override;
  Answer Ask(std::string_view text, bool withCancel, Answer defaultAnswer) override;
  std::optional<std::string> Input(std::string_view caption, std::string_view prompt,
                                   std::string_view defaultText) override;
  // Names the box; the secret is neither printed nor changed.
  std::optional<std::string> SecretInput(std::string_view caption, std::string_view prompt,
                                         std::string_view currentText) override;
};

// Script playback: shows nothing and answers with the defaults.
class BatchMessages : public MessageHandler {
 public:
  void Show(std::string_view, MessageKind) override {}
  Answer Ask(std::string_view, bool, Answer defaultAnswer) override { return defaultAnswer; }
  std::optional<std::string> Input(std::string_view, std::string_view,
                                   std::string_view defaultText) override {
    return std::string(defaultText);
  }
};

// For tests: records what was shown or asked, answers questions and input boxes from
// lists given beforehand, and falls back to the defaults when a list runs out.
class ScriptedMessages : public MessageHandler {
 public:
  struct Entry {
    enum class Kind { Message, Question, Input } kind;
    std::string text;  // the message, the question, or the input box's prompt
    MessageKind messageKind = MessageKind::Information;
  };

  void AnswerNext(Answer a) { answers_.push_back(a); }
  // std::nullopt answers the next input box with Cancel.
  void InputNext(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }

  const std::vector<Entry>& Log() const { return log_; }
  std::vector<std::string> Messages() const;  // texts of the messages only
  int Count(std::string_view text) const;     // how often exactly this text appeared
  void Reset() { log_.clear(); answers_.clear(); inputs_.clear(); }

  void Show(std::string_view text, MessageKind kind) override;
  Answer Ask(std::string_view text, bool withCancel, Answer defaultAnswer) override;
  std::optional<std::string> Input(std::string_view caption, std::string_view prompt,
                                   std::string_view defaultText) override;
  // Logged as an input box by its caption (not its text); answered from the input list,
  // kept (std::nullopt) when the list has run out.
  std::optional<std::string> SecretInput(std::string_view caption, std::string_view prompt,
                                         std::string_view currentText) override;

 private:
  std::vector<Entry> log_;
  std::deque<Answer> answers_;
  std::deque<std::optional<std::string>> inputs_;
};

// Installs a handler for the lifetime of the object (tests, batch runs).
class ScopedMessageHandler {
 public:
  explicit ScopedMessageHandler(MessageHandler& handler)
      : previous_(InstallMessageHandler(&handler)) {}
  ~ScopedMessageHandler() { InstallMessageHandler(previous_); }
  ScopedMessageHandler(const ScopedMessageHandler&) = delete;
  ScopedMessageHandler& operator=(const ScopedMessageHandler&) = delete;

 private:
  MessageHandler* previous_;
};

}  // namespace qv::platform
