#pragma once

#include <string>
#include <utility>
#include <vector>

// The list of recently opened files, kept in section "FileOpen" + an instance suffix
// of the settings file: keys "1" .. Numbers, each a full path, "1" the most recent.
// The settings file is read afresh by every operation, so other writers of the file
// (the window at close) never undo a change.

namespace qv {

class RecentFiles {
 public:
  static constexpr int kDefaultNumbers = 4;

  RecentFiles(std::string settingsFileName, std::string suffix);

  const std::string& Section() const { return section_; }
  int Numbers() const { return numbers_; }

  // Changes the number of entries, when it differs from the current one or that is
  // negative: growing writes the new keys empty, shrinking deletes the keys past the
  // new number.
  void SetNumbers(int numbers);

  // Adds an opened file in front: nothing when no file exists at `path`, when the path
  // holds a line break (a value of the settings file is one line), or the list holds
  // exactly that path already; otherwise every entry moves one place down and the last
  // falls off. True when the list changed.
  bool AddFile(const std::string& path);

  // The entries to show, in key order: (key number, path) of each non-empty key whose
  // file exists.
  std::vector<std::pair<int, std::string>> ShownEntries() const;

 private:
  std::string fileName_;
  std::string section_;
  int numbers_ = kDefaultNumbers;
};

}  // namespace qv
