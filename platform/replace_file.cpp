/*
 * Saves a file by writing a temporary one beside the target, flushing it to disk and renaming it
 * over the target. The first failure stops the work, removes the temporary file and comes back as
 * text, which WriteFileReplacing turns into an error message.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/messages.h"

namespace qv::platform {

std::string ReplaceFileContents(const std::string& target, const void* data, std::size_t size) {
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = target + ".saving-" + std::to_string(::getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    // O_EXCL refuses a name that already exists; only that case moves on to the next counter
    // value.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return "no temporary file could be created beside it";
  // The replaced file keeps its permissions (a file shared with others stays so).
  struct stat previous {};
  // Set with fchmod because the umask cuts down the mode given to open. A new target keeps that
  // reduced mode.
  if (::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode))
    ::fchmod(fd, previous.st_mode & 07777);
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t written = 0;
  std::string failure;
  // write may take only part: of 10 bytes it may accept 6, and the next round sends 4 from offset
  // 6. A result of 0 counts as failure, so the loop cannot spin.
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? std::strerror(errno) : "nothing more could be written";
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so the target's name does not come to stand for data that has not
  // reached the disk.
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
