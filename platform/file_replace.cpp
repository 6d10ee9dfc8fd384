#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/messages.h"

namespace qv::platform {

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
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = target + ".saving-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                ownerOnly ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return "no temporary file could be created beside it";

  std::string failure;
  struct stat previous {};
  if (ownerOnly) {
    // The creation mode is already 0600; this also holds under an unusual umask.
    if (::fchmod(fd, 0600) != 0) failure = std::strerror(errno);
  } else if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
    // A replaced file keeps its permissions (one shared with others stays so).
    ::fchmod(fd, previous.st_mode & 07777);
  }
  if (failure.empty() && !WriteAllBytes(fd, bytes)) failure = std::strerror(errno);
  if (failure.empty() && ::fsync(fd) != 0) failure = std::strerror(errno);
  if (::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
    failure = std::strerror(errno);
  if (!failure.empty()) ::unlink(temporary.c_str());
  return failure;
}

bool WriteFileReplacing(const std::string& target, std::string_view bytes) {
  const std::string failure = ReplaceFileContents(target, bytes);
  if (failure.empty()) return true;
  ShowMessage("The file " + target + " could not be written: " + failure + ".", MessageKind::Error);
  return false;
}

}  // namespace qv::platform
