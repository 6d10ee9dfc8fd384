#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's settings: INI-style text files ("[section]" lines, then "key=value"
// lines). Section and key names are compared without regard to ASCII case and kept as
// they stand, so a section such as "\Software\Quarvelin\ModelSection" is one name.
// Lines that are neither a section nor a key (comments, damaged lines) are kept as
// they are and otherwise ignored.
//
// Values follow the usual INI conventions: integers as decimal text, booleans as "1"
// or "0", reals in general format with up to 15 significant digits and a point as
// decimal separator, texts as they are (UTF-8 for names). A line break in a text is
// written as a blank, since a value is one line.
namespace qv::platform {

// The settings file of the program, chosen at its start; empty until then, and an
// empty name reads as an empty file and cannot be written.
const std::string& ProgramSettingsFileName();
void SetProgramSettingsFileName(std::string fileName);

// The user's private settings file (kept with mode 0600) for what no one else may read,
// such as access keys; empty when there is none.
const std::string& PrivateSettingsFileName();
void SetPrivateSettingsFileName(std::string fileName);

class SettingsFile {
 public:
  // Reads the file; a missing or unreadable file reads as empty.
  explicit SettingsFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  // The text after "=" of the key, or nothing when the section or the key is missing.
  // Of a section or key that occurs twice, the first counts.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  bool HasKey(std::string_view section, std::string_view key) const {
    return Value(section, key).has_value();
  }

  // Typed reading: a missing key, or one whose value is not of the type (blanks
  // around it aside), gives the default.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
  std::int32_t ReadInteger(std::string_view section, std::string_view key,
                           std::int32_t defaultValue) const;
  // Any integer other than 0 is true.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // A finite number (a comma is read as a point).
  double ReadReal(std::string_view section, std::string_view key, double defaultValue) const;

  // Writing changes the text in memory; Save writes it out. A key is replaced where it
  // stands; a new key goes after the last key of its section, a new section at the end.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteReal(std::string_view section, std::string_view key, double value);
  // Removes the key (every occurrence in the section); nothing when it is missing.
  void DeleteKey(std::string_view section, std::string_view key);

  bool Changed() const { return changed_; }
  // Keep the file readable by its owner alone (mode 0600) from the next Save on.
  void SetPrivate(bool privateFile) { private_ = privateFile; }
  bool Private() const { return private_; }

  // Writes the changes when there are any: under the file's lock (FileLock) the file is
  // read again, the writes and deletions made since this object read it are applied to
  // it in their order, and the result goes into a new file beside the old one, renamed
  // over it. So keys another program wrote meanwhile stay, a failed write leaves the
  // old file whole and no reader ever sees half a file. An existing file keeps its
  // permissions (a private one is always 0600). False when the file cannot be written;
  // true when there was nothing to write.
  bool Save();

  // Reads, changes and saves the file under its lock, for a change that depends on
  // what the file holds (the recent-file list moving down): no other program writes
  // between the read and the save. `change` must not save this file through another
  // object (it would wait for the lock forever). The result is Save's.
  static bool Update(const std::string& fileName, const std::function<void(SettingsFile&)>& change);

 private:
  // The line range [begin, end) of the first section of that name: begin is the line
  // after the "[section]" line, end the line after its last key. False when missing.
  bool FindSection(std::string_view section, size_t& begin, size_t& end) const;

  // A write (or, with `remove`, a deletion) made since the file was read.
  struct Edit {
    bool remove = false;
    std::string section, key, value;
  };

  // The line changes of a write and a deletion; true when a line changed.
  bool SetKey(std::string_view section, std::string_view key, std::string_view value);
  bool RemoveKey(std::string_view section, std::string_view key);

  std::string fileName_;
  std::vector<std::string> lines_;
  std::vector<Edit> edits_;
  bool changed_ = false;
  bool private_ = false;
  // The file's lock is held (by Update) from the read to the save.
  bool lockHeld_ = false;
};

// A real in the settings format: general format, 15 significant digits, a point.
std::string SettingsRealText(double value);

// One key read or written on its own (the file is read, and for a write replaced,
// each time). ReadSettingsValue gives an empty text when the key is missing.
std::string ReadSettingsValue(const std::string& fileName, std::string_view section,
                              std::string_view key);
bool WriteSettingsValue(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace qv::platform
