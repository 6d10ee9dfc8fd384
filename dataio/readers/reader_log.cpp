/*
 * Collects notes and at most one failure while a reader works, and turns them into a single
 * message at the end. ReasonText composes the text, MessageText puts the file's name before it,
 * and Show and Report deliver it. An empty text means that there is nothing to tell.
 */
#include "dataio/readers/reader_log.h"

#include "dataio/text_filters.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr std::size_t kListedNotes = 12;

}  // namespace

void ReaderLog::Note(int line, std::string reason, std::string file) {
  notes_.push_back({line, std::move(reason), std::move(file)});
}

void ReaderLog::Fail(std::string reason) {
  // Later reasons are dropped, so a caller may add a general failure after a specific one.
  if (failure_.empty()) failure_ = std::move(reason);
}

std::vector<std::string> ReaderLog::NoteTexts() const {
  std::vector<std::string> texts;
  for (const Entry& e : notes_) {
    std::string where = e.file.empty() ? std::string() : e.file + (e.line > 0 ? " " : ": ");
    if (e.line > 0) where += "line " + std::to_string(e.line) + ": ";
    texts.push_back(where + e.reason);
  }
  return texts;
}

std::string ReaderLog::ReasonText() const {
  if (failure_.empty() && notes_.empty()) return {};
  std::string text;
  if (!failure_.empty()) {
    text += failure_;
    if (notes_.empty()) return text;
    text += "\n";
  } else {
    text += "not everything in the file could be read:\n";
  }
  const std::vector<std::string> texts = NoteTexts();
  for (std::size_t i = 0; i < texts.size() && i < kListedNotes; ++i) text += texts[i] + "\n";
  // Fourteen notes give twelve listed lines and "... and 2 more".
  if (texts.size() > kListedNotes)
    text += "... and " + std::to_string(texts.size() - kListedNotes) + " more\n";
  text.pop_back();
  return text;
}

std::string ReaderLog::MessageText() const {
  const std::string reason = ReasonText();
  return reason.empty() ? reason : NameWithoutFolder(fileName_) + ": " + reason;
}

void ReaderLog::Show() const {
  const std::string text = MessageText();
  if (text.empty()) return;
  platform::ShowMessage(text,
                        Failed() ? platform::MessageKind::Error : platform::MessageKind::Warning);
}

void ReaderLog::Report(ImportSession& session, std::string_view reader) const {
  // Only a failure goes to the dispatcher; notes alone are shown at once, even when refusals are
  // being collected.
  if (Failed() && session.refusals) {
    ReportRefusal(session, reader, ReasonText());
    return;
  }
  Show();
}

}  // namespace qv
