#include "dataio/readers/text_lines.h"

#include <cstdio>

#include "numeric/file_table.h"

namespace qv {

namespace {

// Instrument files are read through this entry of the file table; the own-format
// reader, which reads the converted file afterwards, uses it too.
constexpr int kFileEntry = 1;

}  // namespace

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  std::size_t i = start;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.push_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::string& fileName) {
  TextFile text;
  AssignTextFileW(text, fileName, kFileEntry);
  ResetTextW(text, kFileEntry);
  if (!text.IsOpen()) {
    CloseTextW(text, kFileEntry);
    return std::nullopt;
  }
  // Lines are split here, not by the file variable, so that a lone CR ends a line too.
  std::string bytes;
  std::string line;
  bool any = false;
  while (text.ReadLine(line)) {
    bytes += line;
    bytes += '\n';
    any = true;
  }
  const bool failed = text.IOResult() != 0;
  CloseTextW(text, kFileEntry);
  if (failed) return std::nullopt;
  if (!any) return std::vector<std::string>{};
  return SplitTextLines(bytes);
}

bool AllBlank(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (line.find_first_not_of(" \t") != std::string::npos) return false;
  return true;
}

}  // namespace qv
