/*
 * Each filter walks the text byte by byte and returns a new string, leaving its input alone. The
 * field filters write a blank over what they drop, so columns keep their positions, while the
 * others shorten the text. The file name functions share two position finders, so they agree on
 * where a name and its extension begin.
 */
#include "dataio/text_filters.h"

namespace qv {

namespace {

// A plain range test, because std::isdigit is undefined for the negative char values that
// non-ASCII bytes can have.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Position just after the last folder separator.
std::size_t NameStart(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Position of the extension's point within the name, or npos.
std::size_t ExtensionStart(std::string_view fileName) {
  const std::size_t start = NameStart(fileName);
  const std::size_t dot = fileName.find_last_of('.');
  // A point before the name belongs to a folder. A name that starts with its only point is all
  // extension: "a/.txt" gives ".txt".
  return dot == std::string_view::npos || dot < start ? std::string_view::npos : dot;
}

}  // namespace

std::string DigitsAsFields(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (!IsDigit(c)) c = ' ';
  return out;
}

std::string NumericAsFields(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (!IsDigit(c) && c != '.') c = ' ';
  return out;
}

std::string DigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (IsDigit(c)) out.push_back(c);
  return out;
}

std::string NonDigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (!IsDigit(c)) out.push_back(c);
  return out;
}

std::string CommasToBlanks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ',') c = ' ';
  return out;
}

std::string LowerCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string LowerExtension(std::string_view fileName) {
  const std::size_t dot = ExtensionStart(fileName);
  return dot == std::string_view::npos ? std::string() : LowerCaseAscii(fileName.substr(dot));
}

std::string NameWithoutFolder(std::string_view fileName) {
  return std::string(fileName.substr(NameStart(fileName)));
}

std::string ChangeExtension(std::string_view fileName, std::string_view extension) {
  const std::size_t dot = ExtensionStart(fileName);
  // Without an extension the new one is simply appended: "d.x/run" with ".txt" gives
  // "d.x/run.txt".
  std::string out(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
  out += extension;
  return out;
}

std::string QuotableText(std::string_view text, std::size_t maxBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < maxBytes) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length of a UTF-8 character from its lead byte; 0 for a byte that leads none.
    const std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    // Bytes from 0xF5 up got length 3 above, so they are refused here. The size test keeps the
    // loop below from reading past the end of the text.
    bool whole = length > 0 && c < 0xF5 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    // ASCII bytes have length 0 above and so are never whole; they need this branch of their own.
    if (c >= 32 && c < 127) {
      out += text[i++];
    } else if (whole) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only one byte is skipped, so a valid character right after a stray lead byte is still
      // found.
      out += '?';
      ++i;
    }
  }
  if (i < text.size()) out += "...";
  return out;
}

}  // namespace qv
