#pragma once

#include <string>

// An exclusive lock on a file that several programs read, change and write back (the
// settings file): held on the file "<name>.lock" beside it, which stays in place, for
// as long as the object lives. While one program holds it, the others wait, so that
// none of them writes back a version that misses what another wrote meanwhile. The
// lock is advisory: it holds back only those who take it.

namespace qv::platform {

class FileLock {
 public:
  // Waits for the lock on `fileName`. When the lock file cannot be opened (a folder
  // that cannot be written), no lock is held and the work goes on without one.
  explicit FileLock(const std::string& fileName);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace qv::platform
