/*
 * Turns 8-bit characters and UTF-16 code units into UTF-8 at the end of a caller's string. Decoded
 * characters go through AppendUtf8, which swaps invalid code points for U+FFFD; bytes in code page
 * 65001 are copied as they stand. Utf16ToUtf8 holds a high surrogate until the next Add, so Finish
 * must run before other text is appended to the same string.
 */
#include "dataio/readers/code_page_text.h"

namespace qv {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// 0x80 to 0x9F of code page 1252; above them it is Latin-1.
constexpr std::uint16_t kWestern80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 0x80 to 0xBF of code page 1251; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::uint16_t kCyrillic80[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// For 1251 the upper letters are a plain offset: 0xE0 gives 0x0410 + 0x20 = U+0430.
std::uint32_t FromCodePage(unsigned char b, int codePage) {
  if (b < 0x80) return b;
  if (codePage == 1251) return b >= 0xC0 ? 0x0410u + (b - 0xC0u) : kCyrillic80[b - 0x80];
  return b < 0xA0 ? kWestern80[b - 0x80] : b;
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void Utf16ToUtf8::Add(std::uint16_t unit) {
  if (pendingHigh_ != 0) {
    const std::uint16_t high = pendingHigh_;
    pendingHigh_ = 0;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(out_, 0x10000u + ((high - 0xD800u) << 10) + (unit - 0xDC00u));
      return;
    }
    // The unit after an unpaired high surrogate is not consumed: it goes on below and may itself
    // start a new pair.
    AppendUtf8(out_, kReplacement);
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    pendingHigh_ = unit;
    return;
  }
  AppendUtf8(out_, unit);
}

void Utf16ToUtf8::Finish() {
  if (pendingHigh_ != 0) AppendUtf8(out_, kReplacement);
  // Clearing the unit lets the destructor call Finish again without a second U+FFFD.
  pendingHigh_ = 0;
}

void AppendCodePageText(std::string& out, std::string_view bytes, int codePage) {
  if (codePage == 65001) {
    out.append(bytes);
    return;
  }
  for (char ch : bytes) AppendUtf8(out, FromCodePage(static_cast<unsigned char>(ch), codePage));
}

}  // namespace qv
