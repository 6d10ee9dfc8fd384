#include "mainwindow/recent_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/settings_file.h"

namespace qv {

namespace {

// Menus stay short; a larger number is a caller's error.
constexpr int kMostNumbers = 100;

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

RecentFiles::RecentFiles(std::string settingsFileName, std::string suffix)
    : fileName_(std::move(settingsFileName)), section_("FileOpen" + suffix) {}

void RecentFiles::SetNumbers(int numbers) {
  if (numbers < 0 || numbers > kMostNumbers) return;
  if (numbers == numbers_ && numbers_ >= 0) return;
  const int old = std::max(numbers_, 0);
  platform::SettingsFile::Update(fileName_, [&](platform::SettingsFile& file) {
    for (int k = old + 1; k <= numbers; ++k) file.WriteString(section_, std::to_string(k), "");
    for (int k = numbers + 1; k <= old; ++k) file.DeleteKey(section_, std::to_string(k));
  });
  numbers_ = numbers;
}

bool RecentFiles::AddFile(const std::string& path) {
  // A value is one line: a name with a line break would come back as another name.
  if (path.find_first_of("\r\n") != std::string::npos) return false;
  if (!FileExists(path)) return false;
  bool added = false;
  // Under the file's lock: another instance adding a file at the same time moves the
  // list after this one, not over it.
  platform::SettingsFile::Update(fileName_, [&](platform::SettingsFile& file) {
    for (int k = numbers_; k >= 1; --k)
      if (file.ReadString(section_, std::to_string(k)) == path) return;
    for (int k = numbers_; k >= 2; --k)
      file.WriteString(section_, std::to_string(k),
                       file.ReadString(section_, std::to_string(k - 1)));
    if (numbers_ >= 1) file.WriteString(section_, "1", path);
    added = true;
  });
  return added;
}

std::vector<std::pair<int, std::string>> RecentFiles::ShownEntries() const {
  const platform::SettingsFile file(fileName_);
  std::vector<std::pair<int, std::string>> entries;
  for (int j = 1; j <= numbers_; ++j) {
    std::string path = file.ReadString(section_, std::to_string(j));
    if (FileExists(path)) entries.emplace_back(j, std::move(path));
  }
  return entries;
}

}  // namespace qv
