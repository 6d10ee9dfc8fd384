/*
 * Reads and writes single keys of an INI-style text file and names the file the program uses for
 * it. Both operations load the whole file as lines and walk it with a flag that tells whether the
 * current line lies in the wanted section. Nothing is cached between calls, so each read sees what
 * the last write left. A write changes or adds one line in memory, writes all lines to a temporary
 * file and renames that over the old one.
 */
#include "sections/settings_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "numeric/file_table.h"

namespace qv {
namespace {

// The sizes are compared first because std::equal reads b as far as a reaches.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts are needed because tolower is undefined for negative char values, which
           // letters beyond ASCII can have.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// A file that cannot be opened gives no lines, which lets WriteSettingsValue start a new one.
std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the '\r' of CR LF files in the line; it is dropped here, so a rewritten
    // file has plain "\n" ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section a line opens, or false.
bool SectionOf(const std::string& line, std::string& name) {
  const std::string t = Trimmed(line);
  // The length test comes first, as front() and back() need a non-empty string. Blanks inside the
  // brackets stay part of the name.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = t.substr(1, t.size() - 2);
  return true;
}

// Splits at the first '=', so a value may hold more of them: "a = b=c" gives key "a" and value "
// b=c", its leading blank kept.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
  const auto eq = line.find('=');
  if (eq == std::string::npos) return false;
  key = Trimmed(line.substr(0, eq));
  value = line.substr(eq + 1);
  return true;
}

// The setter and the getter share this one string through the reference; it is built at the first
// call.
std::string& ChosenSettingsFileName() {
  static std::string name;
  return name;
}

}  // namespace

std::string ProgramSettingsFileName() {
  const std::string& chosen = ChosenSettingsFileName();
  // The name is appended directly, so the folder text must end with a separator.
  return chosen.empty() ? ProgramFolder() + "Quarvelin.in" : chosen;
}

void SetProgramSettingsFileName(std::string fileName) {
  ChosenSettingsFileName() = std::move(fileName);
}

std::string ReadSettingsValue(const std::string& fileName, const std::string& section,
                              const std::string& key) {
  bool inSection = false;
  for (const std::string& line : ReadLines(fileName)) {
    std::string name, k, value;
    if (SectionOf(line, name)) {
      // Each header sets the flag anew, so a section that occurs twice is searched in both places
      // and the first match wins.
      inSection = SameName(name, section);
    } else if (inSection && KeyOf(line, k, value) && SameName(k, key)) {
      return value;
    }
  }
  return {};
}

bool WriteSettingsValue(const std::string& fileName, const std::string& section,
                        const std::string& key, const std::string& value) {
  // A line break left in the value would split the entry, and its rest would be read as a line of
  // its own. "\r\n" becomes two blanks.
  std::string oneLine = value;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  std::replace(oneLine.begin(), oneLine.end(), '\r', ' ');
  const std::string entry = key + "=" + oneLine;

  std::vector<std::string> lines = ReadLines(fileName);
  bool inSection = false, done = false;
  size_t sectionEnd = 0;  // after the last line of the section
  bool found = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name, k, v;
    if (SectionOf(lines[i], name)) {
      // The search ends with the first matching section; a key added there is also the first that
      // ReadSettingsValue meets.
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) {
        found = true;
        sectionEnd = i + 1;
      }
    } else if (inSection) {
      if (KeyOf(lines[i], k, v) && SameName(k, key)) {
        lines[i] = entry;
        done = true;
      } else if (!Trimmed(lines[i]).empty()) {
        // Only lines with text move the end, so a new key lands before the blank lines that part
        // two sections. For "[A]", "x=1", "", "[B]" the end is 2, right after "x=1".
        sectionEnd = i + 1;
      }
    }
  }
  if (!done) {
    if (found) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
      if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.emplace_back();
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    }
  }

  // The temporary file lies beside the target, so the rename stays within one folder.
  const std::string temporary = fileName + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) out << line << "\n";
    // Buffered output may fail only when it is flushed, so the state is tested after this.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  // The block above has closed the stream by now, so the file is complete before it takes the old
  // one's place.
  std::error_code ec;
  std::filesystem::rename(temporary, fileName, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace qv
