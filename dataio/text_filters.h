#pragma once

#include <string>
#include <string_view>

// Small text filters shared by the readers of measurement files. They work on bytes:
// only the ASCII digits, letters and punctuation are recognised, so text in any
// 8-bit encoding or in UTF-8 passes through without harm.

namespace qv {

// Every character other than a digit replaced by a blank ("ipi12a" -> "   12 ").
std::string DigitsAsFields(std::string_view text);
// Every character other than a digit or "." replaced by a blank.
std::string NumericAsFields(std::string_view text);
// The digits of the text, in order; everything else removed.
std::string DigitsOnly(std::string_view text);
// The text with every digit removed.
std::string NonDigitsOnly(std::string_view text);
// Every "," replaced by a blank.
std::string CommasToBlanks(std::string_view text);

// ASCII letters lower-cased; every other byte unchanged (no locale is consulted).
std::string LowerCaseAscii(std::string_view text);

// The extension of the file name, lower-cased, with its leading point ("" for none).
// Only the last path component counts: "a.b/c" has no extension.
std::string LowerExtension(std::string_view fileName);

// At most `maxBytes` bytes of the text as a message may quote it: printable ASCII and
// whole UTF-8 characters stay, every other byte (a control byte, binary junk, a byte of
// another code page) becomes "?", and "..." marks a cut.
std::string QuotableText(std::string_view text, std::size_t maxBytes);

// The file name without its folder.
std::string NameWithoutFolder(std::string_view fileName);

// The file name with its extension replaced by `extension` (which carries its point).
std::string ChangeExtension(std::string_view fileName, std::string_view extension);

// True when `text` contains `part`.
inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace qv
