#include "mainwindow/program_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "numeric/file_table.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsName = "Quarvelin.in";

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

// The per-user configuration folder of the program (not created).
std::string UserConfigFolderName() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::string(home) + "/.config";
  } else {
    return {};
  }
  return WithSeparator(base) + "quarvelin";
}

// Makes `folder` with mode 0700 when missing; true when it is the user's own folder.
bool MakePrivateFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(fs::path(folder).parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  // A planted link or a file in its place is not our folder.
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The per-user configuration folder of the program, created 0700 when missing.
std::string UserConfigFolder() {
  const std::string folder = UserConfigFolderName();
  if (folder.empty() || !MakePrivateFolder(folder)) return {};
  return WithSeparator(folder);
}

}  // namespace

bool ProgramPathUsable(const std::string& executablePath) {
  std::error_code ec;
  return !executablePath.empty() && fs::is_regular_file(executablePath, ec) &&
         ::access(executablePath.c_str(), R_OK) == 0;
}

std::string ChooseSettingsFileName(const std::string& programFolder) {
  if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0)
    return WithSeparator(programFolder) + kSettingsName;
  const std::string folder = UserConfigFolder();
  return folder.empty() ? std::string() : folder + kSettingsName;
}

std::string ChoosePrivateSettingsFileName() {
  const std::string folder = UserConfigFolderName();
  return folder.empty() ? std::string() : WithSeparator(folder) + kSettingsName;
}

bool PreparePrivateSettingsFolder(const std::string& privateFileName) {
  const fs::path folder = fs::path(privateFileName).parent_path();
  return !folder.empty() && MakePrivateFolder(folder.string());
}

std::string DocumentationFolder() {
  return WithSeparator(ProgramFolder());
}

}  // namespace qv
