#pragma once

#include <optional>
#include <string>
#include <vector>

// Instrument files read as whole lists of lines, so that a reader can look ahead,
// read a file twice and name the line of anything it cannot use.

namespace qv {

// The lines of a text file, without their ends: LF, CR LF and a lone CR each end a
// line, a UTF-8 byte order mark before the first line is dropped, every other byte is
// kept as it is (the file may be UTF-8, Latin-1 or CP1251). A file ending in a line end
// has no empty last line. std::nullopt when the file cannot be opened or read. Line k
// of the file (counted from 1) is element k - 1.
std::optional<std::vector<std::string>> ReadTextLines(const std::string& fileName);

// The same for text already in memory.
std::vector<std::string> SplitTextLines(const std::string& text);

// No line holds anything but blanks and tabs (also true for no line at all).
bool AllBlank(const std::vector<std::string>& lines);

}  // namespace qv
