#pragma once

#include <string>
#include <string_view>
#include <vector>

// Fields of instrument files and the numbers written into the converted own-format
// file.

namespace qv {

// The text without blanks, tabs and double quotes at either end.
std::string_view TrimmedField(std::string_view field);
bool IsBlankField(std::string_view field);

// The number in a field (blanks and tabs around it allowed, a comma read as the
// decimal point); NoValue for a field that is no finite number.
double FieldNumber(std::string_view field);

// The line cut at every separator: two adjacent separators give an empty field, so
// the fields of every line keep the positions of their headings.
std::vector<std::string> SplitKeepingEmpty(std::string_view line, char separator);

// A number as written into the converted file: the shortest text that reads back as
// the same double; "*" (a missing value) for a value that is not finite.
std::string NumberToken(double value);

}  // namespace qv
