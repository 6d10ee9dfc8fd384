/*
 * Keeps C streams inside file variables that record errno-style results, and opens user files
 * through a numbered table. Assign binds a file variable to a name and marks the entry in use,
 * Reset or Rewrite then opens it, and CloseEntry closes it. The three share the entry's IsPlain,
 * TempName and State in FileTable: a name that fails the plainness test is worked on through a
 * copy, made at the first Reset and moved back at the close. The exported text and binary
 * functions are thin fronts over this one path.
 */
#include "numeric/file_table.h"

#include <bit>
#include <cassert>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qv {

namespace fs = std::filesystem;

// ---- File variables ------------------------------------------------------------------

FileVariable::~FileVariable() {
  // The result of this fclose is dropped; a writer that must know its buffered data arrived calls
  // Close() first and tests IOResult().
  if (stream_) std::fclose(stream_);
}

// ioResult_ keeps its earlier value here; only the next Open clears it.
void FileVariable::Bind(std::string name) {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  name_ = std::move(name);
}

void FileVariable::Open(const char* mode) {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  ioResult_ = 0;
  // The C standard does not oblige fopen to set errno, so a stale value is cleared first and
  // ENOENT stands in for zero. A failed opening therefore never reads as success.
  errno = 0;
  stream_ = std::fopen(name_.c_str(), mode);
  if (!stream_) Fail(errno != 0 ? errno : ENOENT);
}

// Binary modes throughout: line ends are handled by TextFile itself.
void FileVariable::OpenForReading() {
  Open("rb");
}
void FileVariable::OpenForWriting() {
  Open("wb");
}

void FileVariable::Close() {
  if (!stream_) {
    Fail(EBADF);
    return;
  }
  errno = 0;
  // A write error of buffered data shows up only here.
  if (std::fclose(stream_) != 0) Fail(errno != 0 ? errno : EIO);
  // fclose ends the stream even when it reports an error, so the pointer is dropped in both cases.
  // A second Close then gives EBADF instead of closing a dead stream.
  stream_ = nullptr;
}

// Peeks by reading one byte and pushing it back; a single byte of pushback is what C guarantees.
bool TextFile::Eof() {
  if (!stream_) return true;
  const int c = std::getc(stream_);
  if (c == EOF) return true;
  std::ungetc(c, stream_);
  return false;
}

// The bytes "a\r\nb" give "a", then "b", then false. The last line needs no line end: `any`
// records that at least one byte came before the end of the file.
bool TextFile::ReadLine(std::string& line) {
  line.clear();
  if (!stream_) {
    Fail(EBADF);
    return false;
  }
  bool any = false;
  for (;;) {
    const int c = std::getc(stream_);
    if (c == EOF) {
      if (std::ferror(stream_)) Fail(errno != 0 ? errno : EIO);
      return any;
    }
    any = true;
    if (c == '\n') {
      // Removes just the one CR directly before the LF: "a\r\r\n" gives "a\r", and a CR inside a
      // line stays.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

void TextFile::Write(std::string_view text) {
  if (!stream_) {
    Fail(EBADF);
    return;
  }
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
    Fail(errno != 0 ? errno : EIO);
}

// The line end is attempted even if the text failed; a later success does not clear the recorded
// error.
void TextFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\n");
}

static_assert(std::endian::native == std::endian::little,
              "8-byte records are stored little-endian, as the machine holds them");
// The transfers count in sizeof(double) while RecordsLeft divides by RecordSize, so the two must
// agree.
static_assert(sizeof(double) == BinaryFile::RecordSize);

bool BinaryFile::ReadDoubles(double* values, std::size_t count) {
  if (!stream_) {
    Fail(EBADF);
    return false;
  }
  if (count == 0) return true;
  errno = 0;
  const std::size_t read = std::fread(values, sizeof(double), count, stream_);
  // Running out of records is not recorded as an error: the caller sees false with IOResult()
  // unchanged. Only a stream error sets it.
  if (read != count && std::ferror(stream_)) Fail(errno != 0 ? errno : EIO);
  return read == count;
}

void BinaryFile::WriteDoubles(const double* values, std::size_t count) {
  if (!stream_) {
    Fail(EBADF);
    return;
  }
  if (count == 0) return;
  errno = 0;
  if (std::fwrite(values, sizeof(double), count, stream_) != count) Fail(errno != 0 ? errno : EIO);
}

// Measures by seeking to the end and back. At position 8 of a 28-byte file 20 bytes remain, which
// is 2 whole records; the 4 odd bytes are not counted. A stream that cannot seek gives 0.
std::int64_t BinaryFile::RecordsLeft() {
  if (!stream_) return 0;
  const off_t here = ftello(stream_);
  if (here < 0 || fseeko(stream_, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(stream_);
  // Without this the next read would start at the end of the file.
  fseeko(stream_, here, SEEK_SET);
  if (end < here) return 0;
  return static_cast<std::int64_t>(end - here) / RecordSize;
}

// ---- The file table ------------------------------------------------------------------

std::array<recfile, FileTableSize> FileTable;

namespace {

// An empty folder stays empty, so names built on it are relative to the current directory and not
// to the root.
std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string RunningProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return WithTrailingSeparator(exe.parent_path().string());
  const fs::path here = fs::current_path(ec);
  return ec ? std::string() : WithTrailingSeparator(here.string());
}

// The default is worked out on the first call, which makes the setting usable during static
// initialisation too.
std::string& ProgramFolderSetting() {
  static std::string folder = RunningProgramFolder();
  return folder;
}

bool EveryNameIsPlain(const std::string&) {
  return true;
}

// Never null, because SetPlainNameTest puts the default in place of nullptr; IsPlainFileName calls
// it unchecked.
PlainNameTest plainNameTest = &EveryNameIsPlain;

// The entry for index n, or nullptr (after an assertion) for an index out of range.
recfile* Entry(int n) {
  assert(n >= 0 && n < FileTableSize && "file table index out of range");
  // Still guards the array access in builds where NDEBUG removes the assertion.
  if (n < 0 || n >= FileTableSize) return nullptr;
  return &FileTable[static_cast<std::size_t>(n)];
}

void Assign(FileVariable& file, const std::string& name, int n, const std::string& aliasStem,
            const std::string& aliasExtension) {
  recfile* entry = Entry(n);
  if (!entry) return;
  entry->InUse = true;
  entry->Name = name;
  entry->State = -1;
  if (IsPlainFileName(name)) {
    entry->IsPlain = true;
    file.Bind(name);
  } else {
    entry->IsPlain = false;
    // The entry number keeps the copies of different entries apart: entry 3 with stem "tmpda" and
    // extension ".dat" works on "tmpda3.dat" in the program folder.
    entry->TempName = ProgramFolder() + aliasStem + std::to_string(n) + aliasExtension;
    file.Bind(entry->TempName);
  }
}

// The entry when it is in use, otherwise nullptr: an unassigned entry leaves the file
// variable alone.
recfile* EntryInUse(int n) {
  recfile* entry = Entry(n);
  return entry && entry->InUse ? entry : nullptr;
}

void Reset(FileVariable& file, int n) {
  recfile* entry = EntryInUse(n);
  if (!entry) return;
  // After a Rewrite the State is 1, so a Reset reads back what was written to the copy; copying
  // again would overwrite it with the user's old file.
  if (!entry->IsPlain && entry->State == -1) {
    // The copy is made once per assignment; its failure shows as a failed opening.
    std::error_code ec;
    if (fs::is_regular_file(entry->Name, ec))
      fs::copy_file(entry->Name, entry->TempName, fs::copy_options::overwrite_existing, ec);
    entry->State = 0;
  }
  file.OpenForReading();
}

// Needs no copy of the old contents, since opening with "wb" empties the file anyway.
void Rewrite(FileVariable& file, int n) {
  recfile* entry = EntryInUse(n);
  if (!entry) return;
  entry->State = 1;
  file.OpenForWriting();
}

// Puts the temporary copy in place of the user's file. The user's file is replaced by
// the rename itself rather than deleted beforehand, so a missing or unmovable copy
// never costs the user the file; across file systems the copy is copied and removed.
void MoveCopyBack(const std::string& tempName, const std::string& name) {
  std::error_code ec;
  fs::rename(tempName, name, ec);
  if (!ec) return;
  // With no copy present there is nothing to move, and the user's file stays as it is.
  if (!fs::is_regular_file(tempName, ec)) return;
  if (fs::copy_file(tempName, name, fs::copy_options::overwrite_existing, ec))
    fs::remove(tempName, ec);
}

// The close comes first because it flushes the buffered data, which a copy across file systems
// would otherwise miss. A plain entry stays in use and can be opened again without a new
// assignment; a copied one ignores further calls until it is assigned again.
void CloseEntry(FileVariable& file, int n) {
  recfile* entry = EntryInUse(n);
  if (!entry) return;
  file.Close();
  if (!entry->IsPlain) {
    MoveCopyBack(entry->TempName, entry->Name);
    entry->InUse = false;
  }
}

}  // namespace

void SetProgramFolder(std::string folder) {
  ProgramFolderSetting() = WithTrailingSeparator(std::move(folder));
}

const std::string& ProgramFolder() {
  return ProgramFolderSetting();
}

bool IsPlainFileName(const std::string& name) {
  return plainNameTest(name);
}

// Returning the previous test lets a caller put it back afterwards.
PlainNameTest SetPlainNameTest(PlainNameTest test) {
  return std::exchange(plainNameTest, test ? test : &EveryNameIsPlain);
}

void AssignTextFileW(FileVariable& file, const std::string& name, int n) {
  // Only the last extension is kept: "x.tar.gz" gives ".gz".
  Assign(file, name, n, "tmpda", fs::path(name).extension().string());
}

void AssignTempTextFile(FileVariable& file, const std::string& name, int n) {
  Assign(file, name, n, "tmp", ".tmp");
}

void ResetTextW(TextFile& file, int n) {
  Reset(file, n);
}
void RewriteTextW(TextFile& file, int n) {
  Rewrite(file, n);
}
void CloseTextW(TextFile& file, int n) {
  CloseEntry(file, n);
}
void ResetFileW(BinaryFile& file, int n) {
  Reset(file, n);
}
void RewriteFileW(BinaryFile& file, int n) {
  Rewrite(file, n);
}
void CloseFileW(BinaryFile& file, int n) {
  CloseEntry(file, n);
}

}  // namespace qv
