#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qv {

// ---- File variables ------------------------------------------------------------------
//
// A file variable is bound to a name first and opened later, as the readers and
// writers expect. No operation throws: the outcome of opening, reading, writing and
// closing is kept in IOResult() for the caller to test.

class FileVariable {
 public:
  FileVariable() = default;
  FileVariable(const FileVariable&) = delete;
  FileVariable& operator=(const FileVariable&) = delete;
  ~FileVariable();

  // Binds the variable to a name (closing it first if it is open).
  void Bind(std::string name);
  const std::string& BoundName() const { return name_; }

  // Opens the bound file for reading, or creates (empties) it for writing.
  void OpenForReading();
  void OpenForWriting();
  // Closes the file; closing a file that is not open sets IOResult() to EBADF.
  void Close();

  bool IsOpen() const { return stream_ != nullptr; }
  // 0 when every operation since the file was last opened succeeded, otherwise the
  // system error number (errno) of the last one that failed.
  int IOResult() const { return ioResult_; }

 protected:
  void Fail(int error) { ioResult_ = error; }
  std::FILE* stream_ = nullptr;

 private:
  void Open(const char* mode);
  std::string name_;
  int ioResult_ = 0;
};

// A text file read and written as bytes: nothing is decoded, so a file in any 8-bit
// encoding or in UTF-8 reads without failure. Lines end in LF or CR LF when read and
// are written with LF.
class TextFile : public FileVariable {
 public:
  // True when no byte is left to read (also for a file that is not open).
  bool Eof();
  // Reads the next line without its end; false at the end of the file.
  bool ReadLine(std::string& line);
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
};

// An untyped file of 8-byte records: little-endian IEEE doubles.
class BinaryFile : public FileVariable {
 public:
  static constexpr int RecordSize = 8;
  // False (and nothing stored beyond what was read) when fewer records are left.
  bool ReadDoubles(double* values, std::size_t count);
  bool ReadDouble(double& value) { return ReadDoubles(&value, 1); }
  void WriteDoubles(const double* values, std::size_t count);
  void WriteDouble(double value) { WriteDoubles(&value, 1); }
  // Whole records between the read position and the end (0 when not open), so that a
  // reader can check a count from the file before trusting it.
  std::int64_t RecordsLeft();
};

// ---- The file table ------------------------------------------------------------------
//
// Readers and writers open user files through a numbered entry of this table. Where a
// name cannot be opened directly, the entry works on a copy with a plain name in the
// program folder and moves the copy back onto the name on closing. Linux opens every
// name directly, so every entry is plain here and no copy is ever made; the copying
// path is kept behind IsPlainFileName for a platform that needs it.

// One entry of the table.
struct recfile {
  // File names are kept as the UTF-8 byte strings Linux uses for them: every name the
  // user can pick is then representable, with no conversion on the way to the system.
  std::string Name;        // the name the user chose
  std::string TempName;    // the plain name opened instead of Name when IsPlain is false
  bool IsPlain = false;    // Name is opened under its own name
  bool InUse = false;      // from the assignment until a copy is written back
  std::int32_t State = 0;  // -1 assigned, 0 opened for reading, 1 opened for writing
};

inline constexpr int FileTableSize = 21;

// Entries 0 .. 20; a caller uses one entry for one file at a time. Main thread only.
extern std::array<recfile, FileTableSize> FileTable;

// The folder for the temporary copies, with its trailing separator. By default the
// folder of the running program.
void SetProgramFolder(std::string folder);
const std::string& ProgramFolder();

// True when the file can be opened under the name itself. Always true on Linux, where
// file names are byte strings and any name the user has can be opened directly.
bool IsPlainFileName(const std::string& name);

// Replaces the plainness test (nullptr restores the default) and returns the previous
// one. Only for tests of the copying path, which Linux never takes by itself.
using PlainNameTest = bool (*)(const std::string& name);
PlainNameTest SetPlainNameTest(PlainNameTest test);

// Bind `name` to entry n (0 .. 20) without opening anything: the entry is in use with
// State -1, and the file variable is bound to the name, or for a name that is not
// plain to the program folder + "tmpda" + n + the name's extension. An entry in use
// is overwritten.
void AssignTextFileW(FileVariable& file, const std::string& name, int n);
// As AssignTextFileW with the copy named program folder + "tmp" + n + ".tmp"; for
// temporary and exchange files, text or binary.
void AssignTempTextFile(FileVariable& file, const std::string& name, int n);

// Open for reading (the first opening after an assignment makes the copy of a name
// that is not plain), open for writing (State 1), and close (a copy is moved back onto
// the name and the entry freed). An entry not in use makes these do nothing at all.
void ResetTextW(TextFile& file, int n);
void RewriteTextW(TextFile& file, int n);
void CloseTextW(TextFile& file, int n);
void ResetFileW(BinaryFile& file, int n);
void RewriteFileW(BinaryFile& file, int n);
void CloseFileW(BinaryFile& file, int n);

}  // namespace qv
