/*
 * Collects messages while installed as the current handler, merging repeats into a count, and
 * shows them through the previous handler on Flush or destruction. Questions and input boxes pass
 * straight through.
 */
#include "platform/repeated_messages.h"

#include <utility>

namespace qv::platform {

RepeatedMessages::RepeatedMessages(std::string runs)
    : runs_(std::move(runs)), target_(&CurrentMessageHandler()) {
  // target_ must be fetched before this call: afterwards the current handler is this object, and
  // Ask would call itself without end.
  previous_ = InstallMessageHandler(this);
  installed_ = true;
}

RepeatedMessages::~RepeatedMessages() {
  Flush();
}

void RepeatedMessages::Flush() {
  // Restores only once, so the destructor after an explicit Flush does not displace a handler
  // installed since. It comes before ShowMessage, which would otherwise land in Show again.
  if (installed_) {
    InstallMessageHandler(previous_);
    installed_ = false;
  }
  std::vector<Kept> kept = std::move(kept_);
  kept_.clear();
  for (const Kept& k : kept) {
    std::string text = k.text;
    // With a count of 3 and runs_ "windows" this adds "This was the case in 3 windows."
    if (k.count > 1)
      text += "\n\nThis was the case in " + std::to_string(k.count) + " " + runs_ + ".";
    ShowMessage(text, k.kind);
  }
}

void RepeatedMessages::Show(std::string_view text, MessageKind kind) {
  for (Kept& k : kept_)
    if (k.text == text && k.kind == kind) {
      ++k.count;
      return;
    }
  kept_.push_back({std::string(text), kind, 1});
}

Answer RepeatedMessages::Ask(std::string_view text, bool withCancel, Answer defaultAnswer) {
  return target_->Ask(text, withCancel, defaultAnswer);
}

std::optional<std::string> RepeatedMessages::Input(std::string_view caption,
                                                   std::string_view prompt,
                                                   std::string_view defaultText) {
  return target_->Input(caption, prompt, defaultText);
}

std::optional<std::string> RepeatedMessages::SecretInput(std::string_view caption,
                                                         std::string_view prompt,
                                                         std::string_view currentText) {
  return target_->SecretInput(caption, prompt, currentText);
}

}  // namespace qv::platform
