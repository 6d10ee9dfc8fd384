#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

namespace qv::platform {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The section a line opens.
bool SectionOf(std::string_view line, std::string_view& name) {
  const std::string_view t = Trimmed(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = t.substr(1, t.size() - 2);
  return true;
}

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

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file beside `fileName`, created exclusively (never through a planted link);
// -1 when none can be made.
int CreateBeside(const std::string& fileName, mode_t mode, std::string& created) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = fileName + ".~" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const int fd =
        ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
  }
}

bool SettingsFile::FindSection(std::string_view section, size_t& begin, size_t& end) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!SectionOf(lines_[i], name) || !SameName(name, section)) continue;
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
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return defaultValue;
  return number;
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double SettingsFile::ReadReal(std::string_view section, std::string_view key,
                              double defaultValue) const {
  const auto v = Value(section, key);
  if (!v) return defaultValue;
  std::string text(Trimmed(*v));
  if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  std::string_view number = text;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      !std::isfinite(value))
    return defaultValue;
  return value;
}

void SettingsFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  std::replace(entry.begin(), entry.end(), '\n', ' ');
  std::replace(entry.begin(), entry.end(), '\r', ' ');

  size_t begin = 0, end = 0;
  if (!FindSection(section, begin, end)) {
    if (!lines_.empty() && !IsBlank(lines_.back())) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(entry));
    changed_ = true;
    return;
  }
  for (size_t i = begin; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v) && SameName(k, key)) {
      if (lines_[i] != entry) {
        lines_[i] = std::move(entry);
        changed_ = true;
      }
      return;
    }
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), std::move(entry));
  changed_ = true;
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
  size_t begin = 0, end = 0;
  if (!FindSection(section, begin, end)) return;
  for (size_t i = end; i-- > begin;) {
    std::string_view k, v;
    if (KeyOf(lines_[i], k, v) && SameName(k, key)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      changed_ = true;
    }
  }
}

bool SettingsFile::Save() {
  if (fileName_.empty()) return false;
  struct stat old {};
  const bool exists = ::stat(fileName_.c_str(), &old) == 0;
  if (!changed_) {
    // Nothing to write; a private file that others could read is closed all the same.
    if (private_ && exists && (old.st_mode & 07777) != 0600)
      return ::chmod(fileName_.c_str(), 0600) == 0;
    return true;
  }
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }

  std::string temporary;
  const int fd = CreateBeside(fileName_, private_ ? 0600 : 0666, temporary);
  if (fd < 0) return false;
  bool ok = true;
  if (private_) {
    ok = ::fchmod(fd, 0600) == 0;
  } else if (exists) {
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temporary.c_str(), fileName_.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  changed_ = false;
  return true;
}

std::string SettingsRealText(double value) {
  char buffer[64];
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
