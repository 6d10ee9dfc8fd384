#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/messages.h"

namespace qv::platform {

namespace {

// The kernel's own limit on links followed in one name.
constexpr int kMostLinks = 40;

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that a save to `target` replaces: a symbolic link (or a chain of them) is
// followed to the name it stands for, so that the link stays a link and the file it
// names gets the new contents, as writing through the link would. A link to a file
// that does not exist yet names the file to create.
bool FollowLinks(const std::string& target, std::string& file, std::string& failure) {
  file = target;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return true;
    std::vector<char> text(PATH_MAX);
    const ssize_t n = ::readlink(file.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) {
      failure = n < 0 ? std::strerror(errno) : std::strerror(ENAMETOOLONG);
      return false;
    }
    const std::string next(text.data(), static_cast<std::size_t>(n));
    if (next.empty()) {
      failure = std::strerror(ENOENT);
      return false;
    }
    file = next.front() == '/' ? next : FolderOf(file) + "/" + next;
  }
  failure = std::strerror(ELOOP);
  return false;
}

// A new file beside `file` under a short name of its own, so that a name at the length
// limit still has room for it: created exclusively, never through a planted link.
int CreateTemporaryBeside(const std::string& file, bool ownerOnly, std::string& temporary,
                          std::string& failure) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(file);
  char name[64];
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name, sizeof name, "/.qv%x-%x.tmp", static_cast<unsigned>(::getpid()),
                  counter.fetch_add(1));
    temporary = folder + name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          ownerOnly ? 0600 : 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      failure = std::strerror(errno);
      return -1;
    }
  }
  failure = "no temporary file could be created beside it";
  return -1;
}

// Makes the rename itself durable: without this the folder may still name the old file
// after a power loss, although the new file's data are on disk.
std::string SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not read cannot be synced; the rename stands.
  if (fd < 0) return {};
  std::string failure;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) failure = std::strerror(errno);
  ::close(fd);
  return failure;
}

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string ReplaceFileContents(const std::string& target, std::string_view bytes, bool ownerOnly) {
  std::string file, failure, temporary;
  if (!FollowLinks(target, file, failure)) return failure;
  const int fd = CreateTemporaryBeside(file, ownerOnly, temporary, failure);
  if (fd < 0) return failure;

  struct stat previous {};
  if (ownerOnly) {
    // The creation mode is already 0600; this also holds under an unusual umask.
    if (::fchmod(fd, 0600) != 0) failure = std::strerror(errno);
  } else if (::stat(file.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
    // A replaced file keeps its permissions (one shared with others stays so).
    ::fchmod(fd, previous.st_mode & 07777);
  }
  if (failure.empty() && !WriteAllBytes(fd, bytes)) failure = std::strerror(errno);
  if (failure.empty() && ::fsync(fd) != 0) failure = std::strerror(errno);
  if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty() && std::rename(temporary.c_str(), file.c_str()) != 0)
    failure = std::strerror(errno);
  if (!failure.empty()) {
    ::unlink(temporary.c_str());
    return failure;
  }
  return SyncFolder(FolderOf(file));
}

bool WriteFileReplacing(const std::string& target, std::string_view bytes) {
  const std::string failure = ReplaceFileContents(target, bytes);
  if (failure.empty()) return true;
  ShowMessage("The file " + target + " could not be written: " + failure + ".", MessageKind::Error);
  return false;
}

}  // namespace qv::platform
