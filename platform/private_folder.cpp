#include "platform/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_replace.h"

namespace qv::platform {

namespace {

constexpr std::string_view kFolderPrefix = "quarvelin-";
constexpr std::size_t kFolderSuffixLength = 6;  // mkdtemp's XXXXXX
// A pid file holds two numbers: anything longer is not ours.
constexpr std::size_t kLongestPidFile = 64;

// Where private folders are made.
std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base && *base ? base : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// When the process started, in clock ticks since boot (field 22 of /proc/<pid>/stat);
// 0 when it cannot be read.
unsigned long long ProcessStartTime(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The command name (field 2) may hold blanks and parentheses: the fields after it
  // begin behind the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::size_t at = close + 1;
  for (int field = 3; at < text.size(); ++field) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t end = text.find(' ', at);
    const std::string_view word(text.data() + at,
                                (end == std::string::npos ? text.size() : end) - at);
    if (field == 22) {
      unsigned long long ticks = 0;
      return ParseNumber(word, ticks) ? ticks : 0;
    }
    if (end == std::string::npos) break;
    at = end;
  }
  return 0;
}

std::string PidFileText() {
  const std::string pid = std::to_string(::getpid());
  return pid + " " + std::to_string(ProcessStartTime(pid)) + "\n";
}

bool LooksLikePrivateFolderName(std::string_view name) {
  if (name.size() != kFolderPrefix.size() + kFolderSuffixLength ||
      name.substr(0, kFolderPrefix.size()) != kFolderPrefix)
    return false;
  for (const char c : name.substr(kFolderPrefix.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// The owner a folder's pid file names: a regular file of this user, not a link, holding
// "<pid> <start time>". False when there is no such file.
bool ReadPidFile(const std::string& folder, pid_t& pid, unsigned long long& startTime) {
  const std::string path = folder + "/" + kPidFileName;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  char buffer[kLongestPidFile + 1];
  ssize_t length = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size > 0 &&
      static_cast<std::size_t>(st.st_size) <= kLongestPidFile)
    length = ::read(fd, buffer, kLongestPidFile);
  ::close(fd);
  if (length <= 0) return false;
  std::string_view text(buffer, static_cast<std::size_t>(length));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, blank), pid) && pid > 0 &&
         ParseNumber(text.substr(blank + 1), startTime);
}

// Whether the process that wrote a pid file has ended for certain: no process has its
// pid, or the one that has it started at another time (the pid was given again).
bool OwnerHasEnded(pid_t pid, unsigned long long startTime) {
  if (pid == ::getpid()) return false;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  // A process runs under that pid (perhaps another user's: EPERM).
  if (startTime == 0) return false;
  const unsigned long long now = ProcessStartTime(std::to_string(pid));
  return now != 0 && now != startTime;
}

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
    const std::string pattern =
        TemporaryBase() + std::string(kFolderPrefix) + std::string(kFolderSuffixLength, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    folder_ = std::string(buffer.data()) + "/";
    owned_ = true;
    // Without it the folder is only never swept up after a crash.
    WriteFileExclusive(folder_ + kPidFileName, PidFileText());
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
  // The file appears whole or not at all: the window reads "resp.bin" on every update
  // line while the engine may already be writing the next one, so the new file is made
  // exclusively under a name of its own beside the target and renamed over it. The
  // rename replaces whatever stood under the name (a planted link too) without following it.
  static std::atomic<unsigned> written{0};
  const std::size_t slash = path.rfind('/');
  const std::string temporary = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".qv" +
                                std::to_string(::getpid()) + "-" + std::to_string(written++) +
                                ".part";
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    SetError(error, std::strerror(errno));
    return false;
  }
  bool done = WriteAllBytes(fd, bytes);
  int reason = errno;
  if (::close(fd) != 0 && done) {
    done = false;
    reason = errno;
  }
  if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
    done = false;
    reason = errno;
  }
  if (!done) {
    SetError(error, std::strerror(reason));
    ::unlink(temporary.c_str());
  }
  return done;
}

int RemoveLeftoverPrivateFolders(const std::string& base) {
  std::string root = base.empty() ? TemporaryBase() : base;
  if (root.back() != '/') root.push_back('/');
  DIR* dir = ::opendir(root.c_str());
  if (!dir) return 0;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!LooksLikePrivateFolderName(name)) continue;
    const std::string folder = root + std::string(name);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    pid_t pid = 0;
    unsigned long long startTime = 0;
    if (ReadPidFile(folder, pid, startTime) && OwnerHasEnded(pid, startTime))
      leftovers.push_back(folder);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& folder : leftovers) {
    std::error_code ec;
    if (std::filesystem::remove_all(folder, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

}  // namespace qv::platform
