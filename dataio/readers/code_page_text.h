#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text of binary workbooks as UTF-8: UTF-16 code units, and the 8-bit characters of the
// older workbooks in the Windows code page the workbook names.

namespace qv {

// Appends the character; code points that are no character (surrogates, beyond
// U+10FFFF) become U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Collects UTF-16 code units into UTF-8, pairing surrogates; a lone surrogate becomes
// U+FFFD.
class Utf16ToUtf8 {
 public:
  explicit Utf16ToUtf8(std::string& out) : out_(out) {}
  ~Utf16ToUtf8() { Finish(); }
  void Add(std::uint16_t unit);
  void Finish();

 private:
  std::string& out_;
  std::uint16_t pendingHigh_ = 0;
};

// An 8-bit character of code page 1251 (Cyrillic), 1252 (Western) or UTF-8 (65001)
// appended as UTF-8; any other code page is read as 1252.
void AppendCodePageText(std::string& out, std::string_view bytes, int codePage);

}  // namespace qv
