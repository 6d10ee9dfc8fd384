#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"

// What an instrument reader could not use, kept per line, so that the user learns
// which lines of which file were left out or read with a gap, and why a file was
// refused, instead of finding fewer readings or a wrong value later.

namespace qv {

class ReaderLog {
 public:
  explicit ReaderLog(std::string fileName) : fileName_(std::move(fileName)) {}

  // A line (counted from 1) left out or read with a value missing; line 0 for a note
  // about the file as a whole. `file` names the file when a reader reads several.
  void Note(int line, std::string reason, std::string file = {});
  // Why the file cannot be read (the first reason given counts).
  void Fail(std::string reason);

  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  int NoteCount() const { return static_cast<int>(notes_.size()); }
  // The notes as "line 12: reason" texts, in the order noted.
  std::vector<std::string> NoteTexts() const;
  const std::string& FileName() const { return fileName_; }

  // The text of the message: for a failure its reason, for notes the lines concerned
  // (the first 12 of them listed); empty when there is nothing to tell.
  std::string MessageText() const;
  // The same without the file's name before it.
  std::string ReasonText() const;
  // Shows MessageText: an error after a failure, else a warning; nothing when empty.
  void Show() const;
  // A failure goes to the open dispatcher's collection, named after `reader`, when the
  // session has one (the dispatcher tells it with the other readers' reasons); anything
  // else is shown as Show shows it.
  void Report(ImportSession& session, std::string_view reader) const;

 private:
  struct Entry {
    int line;
    std::string reason;
    std::string file;
  };
  std::string fileName_;
  std::string failure_;
  std::vector<Entry> notes_;
};

}  // namespace qv
