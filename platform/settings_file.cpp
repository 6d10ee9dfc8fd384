/*
 * Keeps an INI-style text as a list of lines, so a change touches only the lines concerned and the
 * rest stays as read. Lookups find the line range of a section and then split each line in it at
 * the equals sign; typed reads parse the text found that way. A write or deletion that alters a
 * line is also logged in edits_, and Save replays that log on a fresh reading of the file. Update
 * takes the lock before the first read, so Save must not take it again.
 */
#include "platform/settings_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <utility>

#include "platform/file_lock.h"
#include "platform/file_replace.h"

namespace qv::platform {
namespace {

// Folds only A to Z, independent of the locale; other bytes, such as those of UTF-8 letters, must
// match exactly. The sizes are compared first because std::equal reads as many characters of b as
// a has.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The result is a view into s, so it is valid only as long as the text behind s.
std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The section a line opens.
bool SectionOf(std::string_view line, std::string_view& name) {
  // Blanks outside the brackets are dropped, those inside belong to the name: " [ A ] " opens the
  // section " A ".
  const std::string_view t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = t.substr(1, t.size() - 2);
  return true;
}

// Splits at the first equals sign, so "a = b=c" gives the key "a" and the value " b=c". The value
// keeps its blanks; the number readers trim it themselves.
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trimmed(line.substr(0, eq));
  if (key.empty()) return false;
  value = line.substr(eq + 1);
  return true;
}

bool IsBlank(std::string_view line) {
  return Trimmed(line).empty();
}

std::string& ChosenName() {
  static std::string name;
  return name;
}

std::string& PrivateName() {
  static std::string name;
  return name;
}

}  // namespace

const std::string& ProgramSettingsFileName() {
  return ChosenName();
}

void SetProgramSettingsFileName(std::string fileName) {
  ChosenName() = std::move(fileName);
}

const std::string& PrivateSettingsFileName() {
  return PrivateName();
}

void SetPrivateSettingsFileName(std::string fileName) {
  PrivateName() = std::move(fileName);
}

SettingsFile::SettingsFile(std::string fileName) : fileName_(std::move(fileName)) {
  if (fileName_.empty()) return;
  std::ifstream in(fileName_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Line ends of CR LF lose the CR here, and Save ends lines with LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
  }
}

bool SettingsFile::FindSection(std::string_view section, size_t& begin, size_t& end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!SectionOf(lines_[i], name) || !SameName(name, section)) continue;
    // For the lines "[A]", "x=1", "", "[B]" section A gets begin 1 and end 2. Any line that isn't
    // blank moves end, comments included, so blank lines before the next section stay outside the
    // range. An empty section gives begin equal to end.
    begin = end = i + 1;
    for (size_t j = i + 1; j < lines_.size(); ++j) {
      if (SectionOf(lines_[j], name)) break;
      if (!IsBlank(lines_[j])) end = j + 1;
    }
    return true;
  }
  return false;
}

std::optional<std::string> SettingsFile::Value(std::string_view section,
                                               std::string_view key) const {
  size_t begin = 0, end = 0;
  if (!FindSection(section, begin, end)) return std::nullopt;
  for (size_t i = begin; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v) && SameName(k, key)) return std::string(v);
  }
  return std::nullopt;
}

std::string SettingsFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
  if (auto v = Value(section, key)) return std::move(*v);
  return std::string(defaultValue);
}

std::int32_t SettingsFile::ReadInteger(std::string_view section, std::string_view key,
                                       std::int32_t defaultValue) const {
  const auto v = Value(section, key);
  if (!v) return defaultValue;
  std::string_view digits = Trimmed(*v);
  // std::from_chars takes a minus sign but no plus sign.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole text must be used up, so "12px" gives the default, as does a number beyond 32 bits
  // such as "3000000000".
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return defaultValue;
  return number;
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
  // A word such as "true" is no integer and so gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double SettingsFile::ReadReal(std::string_view section, std::string_view key,
                              double defaultValue) const {
  const auto v = Value(section, key);
  if (!v) return defaultValue;
  std::string text(Trimmed(*v));
  // Only the first comma becomes a point: "1,5" reads as 1.5, while "1,234,5" becomes "1.234,5",
  // which isn't used up to its end and gives the default.
  if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  std::string_view number = text;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // std::from_chars also accepts "inf" and "nan", hence the test for a finite value.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(value))
    return defaultValue;
  return value;
}

void SettingsFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  // An unchanged line is not logged, so writing the value that is already there causes no file
  // write.
  if (!SetKey(section, key, value)) return;
  edits_.push_back({false, std::string(section), std::string(key), std::string(value)});
  changed_ = true;
}

bool SettingsFile::SetKey(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  // Done before the comparison below, so that it sees the line as it would be stored. A line break
  // left in would split the entry in two at the next reading.
  std::replace(entry.begin(), entry.end(), '\n', ' ');
  std::replace(entry.begin(), entry.end(), '\r', ' ');

  size_t begin = 0, end = 0;
  if (!FindSection(section, begin, end)) {
    // Sets the new section off with a blank line, unless the text is empty or already ends with
    // one.
    if (!lines_.empty() && !IsBlank(lines_.back())) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(entry));
    return true;
  }
  for (size_t i = begin; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v) && SameName(k, key)) {
      // The whole line is compared, so "Key = 1" is rewritten when "Key=1" is set, and the key
      // takes the caller's spelling.
      if (lines_[i] == entry) return false;
      lines_[i] = std::move(entry);
      return true;
    }
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
  return true;
}

void SettingsFile::WriteInteger(std::string_view section, std::string_view key,
                                std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void SettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void SettingsFile::WriteReal(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, SettingsRealText(value));
}

void SettingsFile::DeleteKey(std::string_view section, std::string_view key) {
  if (!RemoveKey(section, key)) return;
  edits_.push_back({true, std::string(section), std::string(key), {}});
  changed_ = true;
}

bool SettingsFile::RemoveKey(std::string_view section, std::string_view key) {
  size_t begin = 0, end = 0;
  if (!FindSection(section, begin, end)) return false;
  bool removed = false;
  // Runs from the back, so erasing a line doesn't shift those still to be looked at.
  for (size_t i = end; i-- > begin;) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v) && SameName(k, key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  return removed;
}

bool SettingsFile::Save() {
  if (fileName_.empty()) return false;
  if (!changed_) {
    // Nothing to write; a private file that others could read is closed all the same.
    struct stat old {};
    if (private_ && ::stat(fileName_.c_str(), &old) == 0 && (old.st_mode & 07777) != 0600)
      return ::chmod(fileName_.c_str(), 0600) == 0;
    return true;
  }
  std::optional<FileLock> lock;
  // Under Update the lock is already held, and waiting for it a second time would never end.
  // Otherwise it is held until Save returns, which covers both the reading and the replacement.
  if (!lockHeld_) lock.emplace(fileName_);
  // The file as it is now, with this object's changes made again on it.
  SettingsFile latest(fileName_);
  // Calls the line functions directly, so nothing is logged in latest. Their results don't matter:
  // the file may already hold the change.
  for (const Edit& edit : edits_) {
    if (edit.remove)
      latest.RemoveKey(edit.section, edit.key);
    else
      latest.SetKey(edit.section, edit.key, edit.value);
  }
  std::string text;
  for (const std::string& line : latest.lines_) {
    text += line;
    text += '\n';
  }
  // On failure edits_ and changed_ stay as they are, so a later Save tries the same changes again.
  if (!ReplaceFileContents(fileName_, text, private_).empty()) return false;
  lines_ = std::move(latest.lines_);
  edits_.clear();
  changed_ = false;
  return true;
}

bool SettingsFile::Update(const std::string& fileName,
                          const std::function<void(SettingsFile&)>& change) {
  // Declared before the file object, so the lock is taken before the reading and released after
  // Save, also when change throws.
  const FileLock lock(fileName);
  SettingsFile file(fileName);
  file.lockHeld_ = true;
  change(file);
  return file.Save();
}

std::string SettingsRealText(double value) {
  char buffer[64];
  // std::to_chars ignores the locale and writes no terminating zero, so the text is built from the
  // end pointer. One third gives "0.333333333333333".
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::string ReadSettingsValue(const std::string& fileName, std::string_view section,
                              std::string_view key) {
  return SettingsFile(fileName).ReadString(section, key);
}

bool WriteSettingsValue(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
  SettingsFile file(fileName);
  file.WriteString(section, key, value);
  return file.Save();
}

}  // namespace qv::platform
