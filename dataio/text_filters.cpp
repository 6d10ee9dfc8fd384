#include "dataio/text_filters.h"

namespace qv {

namespace {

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
  std::string out(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
  out += extension;
  return out;
}

}  // namespace qv
