/*
 * Sends messages, questions and input boxes to one handler held in an atomic pointer, with a
 * console handler standing in while that pointer is null. The free functions take a shared lock,
 * look the handler up and pass the call on. The console methods write to standard error and reply
 * without waiting; the scripted ones log each call and take their replies from queues filled
 * beforehand.
 */
#include "platform/messages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace qv::platform {
namespace {

ConsoleMessages& ConsoleDefault() {
  static ConsoleMessages console;
  return console;
}

std::atomic<MessageHandler*> installed{nullptr};
// Recursive so that a handler may itself show a message or ask while it is being called; a plain
// mutex would deadlock on the same thread. Installing a handler does not take this lock.
std::recursive_mutex callMutex;

const char* KindLabel(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "warning: ";
    case MessageKind::Error: return "error: ";
    default: return "";
  }
}

}  // namespace

MessageHandler& CurrentMessageHandler() {
  // Loaded once, so the null check and the dereference see the same pointer even if another thread
  // installs a handler in between.
  MessageHandler* h = installed.load();
  return h ? *h : ConsoleDefault();
}

MessageHandler* InstallMessageHandler(MessageHandler* handler) {
  // One atomic step, so of two threads installing at once each gets back exactly the handler it
  // displaced.
  return installed.exchange(handler);
}

void ShowMessage(std::string_view text, MessageKind kind) {
  std::lock_guard lock(callMutex);
  CurrentMessageHandler().Show(text, kind);
}

Answer AskQuestion(std::string_view text, bool withCancel, Answer defaultAnswer) {
  std::lock_guard lock(callMutex);
  return CurrentMessageHandler().Ask(text, withCancel, defaultAnswer);
}

bool AskYesNo(std::string_view text, bool defaultYes) {
  return AskQuestion(text, false, defaultYes ? Answer::Yes : Answer::No) == Answer::Yes;
}

std::optional<std::string> InputBox(std::string_view caption, std::string_view prompt,
                                    std::string_view defaultText) {
  std::lock_guard lock(callMutex);
  return CurrentMessageHandler().Input(caption, prompt, defaultText);
}

std::optional<std::string> SecretInputBox(std::string_view caption, std::string_view prompt,
                                          std::string_view currentText) {
  std::lock_guard lock(callMutex);
  return CurrentMessageHandler().SecretInput(caption, prompt, currentText);
}

void ConsoleMessages::Show(std::string_view text, MessageKind kind) {
  // A string_view need not end in a null byte, so its length is passed as the precision, which
  // must be an int.
  std::fprintf(stderr, "%s%.*s\n", KindLabel(kind), static_cast<int>(text.size()), text.data());
}

Answer ConsoleMessages::Ask(std::string_view text, bool, Answer defaultAnswer) {
  const char* a = defaultAnswer == Answer::Yes ? "yes" : defaultAnswer == Answer::No ? "no" : "cancel";
  std::fprintf(stderr, "%.*s [%s]\n", static_cast<int>(text.size()), text.data(), a);
  return defaultAnswer;
}

std::optional<std::string> ConsoleMessages::Input(std::string_view caption, std::string_view prompt,
                                                  std::string_view defaultText) {
  std::fprintf(stderr, "%.*s: %.*s [%.*s]\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(prompt.size()), prompt.data(), static_cast<int>(defaultText.size()),
               defaultText.data());
  return std::string(defaultText);
}

std::optional<std::string> ConsoleMessages::SecretInput(std::string_view caption,
                                                        std::string_view, std::string_view) {
  std::fprintf(stderr, "%.*s: (not asked here)\n", static_cast<int>(caption.size()),
               caption.data());
  return std::nullopt;
}

std::vector<std::string> ScriptedMessages::Messages() const {
  std::vector<std::string> texts;
  for (const Entry& e : log_)
    if (e.kind == Entry::Kind::Message) texts.push_back(e.text);
  return texts;
}

int ScriptedMessages::Count(std::string_view text) const {
  // Questions and input boxes count too, not only messages.
  return static_cast<int>(
      std::count_if(log_.begin(), log_.end(), [&](const Entry& e) { return e.text == text; }));
}

void ScriptedMessages::Show(std::string_view text, MessageKind kind) {
  log_.push_back({Entry::Kind::Message, std::string(text), kind});
}

Answer ScriptedMessages::Ask(std::string_view text, bool withCancel, Answer defaultAnswer) {
  log_.push_back({Entry::Kind::Question, std::string(text)});
  // With an empty list the default goes back unchanged; the Cancel conversion below applies only
  // to queued answers.
  if (answers_.empty()) return defaultAnswer;
  Answer a = answers_.front();
  answers_.pop_front();
  if (a == Answer::Cancel && !withCancel) a = Answer::No;  // no Cancel button to press
  return a;
}

std::optional<std::string> ScriptedMessages::Input(std::string_view, std::string_view prompt,
                                                   std::string_view defaultText) {
  log_.push_back({Entry::Kind::Input, std::string(prompt)});
  if (inputs_.empty()) return std::string(defaultText);
  // Moved out before pop_front destroys the element. A queued nullopt passes through as a
  // cancelled box.
  auto text = std::move(inputs_.front());
  inputs_.pop_front();
  return text;
}

std::optional<std::string> ScriptedMessages::SecretInput(std::string_view caption,
                                                         std::string_view, std::string_view) {
  log_.push_back({Entry::Kind::Input, std::string(caption)});
  // Shares its queue with Input, so replies must be queued in the order the two kinds of box
  // appear.
  if (inputs_.empty()) return std::nullopt;
  auto text = std::move(inputs_.front());
  inputs_.pop_front();
  return text;
}

}  // namespace qv::platform
