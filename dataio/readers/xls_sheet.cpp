/*
 * Loads the first sheet of an Excel workbook in three steps: the file's bytes, the workbook stream
 * inside the compound file, and the cells of that stream. Each step returns false with a reason,
 * which the next level completes with the file name. The entry for bytes in memory runs the last
 * two steps alone.
 */
#include "dataio/readers/xls_sheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dataio/readers/compound_file.h"

namespace qv {

namespace {

constexpr const char* kNotAWorkbook = "the file is no readable Excel workbook (.xls): ";
constexpr const char* kSaveAgain = "; save it as .xls or .csv again";

// Owns the descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same descriptor twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The bytes of a regular file of at most kMaxXlsFileBytes; false with the reason.
bool ReadWorkbookFile(const std::string& fileName, std::string& bytes, std::string& reason) {
  // Not blocking on open: a FIFO is refused below instead of waiting for a writer.
  FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    reason = std::string("the file cannot be opened (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st;
  // The check is made on the open descriptor, so it concerns the very file that is read below. It
  // also refuses a directory, which can be opened for reading.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "it is not a regular file";
    return false;
  }
  // The size is checked before the buffer is made, so a huge file costs no memory.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxXlsFileBytes) {
    reason = "the workbook has " + std::to_string(st.st_size) + " bytes, more than the " +
             std::to_string(kMaxXlsFileBytes >> 20) + " MB read; save the sheet as .csv";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // A read may deliver less than was asked for, so the loop goes on from what it got. An
  // interrupted call is repeated; 0 bytes means that the file ended before the size found above.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != bytes.size()) {
    reason = "the file cannot be read whole";
    return false;
  }
  return true;
}

// Newer workbooks keep their data in a stream called "Workbook", older ones in "Book"; both names
// are offered.
bool WorkbookStream(std::string_view bytes, std::string& stream, std::string& reason) {
  std::string why;
  if (ReadCompoundStream(bytes, {"workbook", "book"}, stream, why)) return true;
  reason = kNotAWorkbook + why + kSaveAgain;
  return false;
}

bool SheetOfStream(std::string_view stream, ImportGrid& rows, std::string& reason) {
  std::string why;
  if (ReadBiffFirstSheet(stream, rows, why)) return true;
  reason = kNotAWorkbook + why;
  return false;
}

}  // namespace

bool ReadXlsBytes(std::string_view bytes, ImportGrid& rows, std::string& reason) {
  rows.clear();
  std::string stream;
  return WorkbookStream(bytes, stream, reason) && SheetOfStream(stream, rows, reason);
}

bool ReadXlsSheet(const std::string& fileName, ImportGrid& rows, std::string& error) {
  rows.clear();
  std::string stream, reason;
  {
    std::string bytes;
    if (!ReadWorkbookFile(fileName, bytes, reason)) {
      // The reason from ReadWorkbookFile is bare, so the general text is put before it here. The
      // two later steps add that text themselves.
      error = fileName + ": " + kNotAWorkbook + reason;
      return false;
    }
    // The file's bytes go before the sheet is read: only its stream is needed.
    if (!WorkbookStream(bytes, stream, reason)) {
      error = fileName + ": " + reason;
      return false;
    }
  }
  if (!SheetOfStream(stream, rows, reason)) {
    error = fileName + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace qv
