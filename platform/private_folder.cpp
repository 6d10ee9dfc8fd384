#include "platform/private_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/file_replace.h"

namespace qv::platform {

namespace {

// The folder in use, and whether this program made it (and so removes it at the end).
class FolderState {
 public:
  ~FolderState() { RemoveOwned(); }

  const std::string& Folder() {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) MakeFolder();
    return folder_;
  }

  void Set(std::string folder) {
    std::lock_guard lock(mutex_);
    RemoveOwned();
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    folder_ = std::move(folder);
    owned_ = false;
  }

 private:
  void MakeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = base && *base ? base : "/tmp";
    if (pattern.back() != '/') pattern.push_back('/');
    pattern += "quarvelin-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    folder_ = std::string(buffer.data()) + "/";
    owned_ = true;
  }

  void RemoveOwned() {
    if (!owned_ || folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
    owned_ = false;
  }

  std::mutex mutex_;
  std::string folder_;
  bool owned_ = false;
};

FolderState& State() {
  static FolderState state;
  return state;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

const std::string& PrivateFolder() {
  return State().Folder();
}

void SetPrivateFolder(std::string folder) {
  State().Set(std::move(folder));
}

std::optional<std::string> WritePrivateFile(std::string_view name, std::string_view bytes,
                                            std::string* error) {
  if (!IsPlainName(name)) {
    SetError(error, "not a plain file name");
    return std::nullopt;
  }
  const std::string& folder = PrivateFolder();
  if (folder.empty()) {
    SetError(error, "no private folder for temporary files");
    return std::nullopt;
  }
  const std::string path = folder + std::string(name);
  if (!WriteFileExclusive(path, bytes, error)) return std::nullopt;
  return path;
}

bool WriteFileExclusive(const std::string& path, std::string_view bytes, std::string* error) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(error, std::strerror(errno));
    return false;
  }
  if (!WriteAllBytes(fd, bytes)) {
    SetError(error, std::strerror(errno));
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    SetError(error, std::strerror(errno));
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

}  // namespace qv::platform
