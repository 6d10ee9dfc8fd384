/*
 * Converts a resolution to pixels per metre and patches it into an existing bitmap file in place,
 * checking the header before writing.
 */
#include "sections/bitmap_resolution.h"

#include <cmath>
#include <fstream>

namespace qv {
namespace {

constexpr std::streamoff kInfoSizeOffset = 14;
constexpr std::streamoff kResolutionOffset = 38;
constexpr std::uint32_t kPlainInfoHeader = 40;

std::uint32_t LittleEndian32(const unsigned char* b) {
  // The top byte is widened to unsigned before its shift, since a value of 128 or more would not
  // fit a signed int.
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

std::int32_t PixelsPerMetre(double dpi) {
  // 300 dpi gives 11811.02, stored as 11811; NaN or a value outside 32 bits gives 0.
  const double v = std::nearbyint(dpi * 39.37007874);
  if (!(v == v) || v > 2147483647.0 || v < -2147483648.0) return 0;
  return static_cast<std::int32_t>(v);
}

bool StampBitmapPixelsPerMetre(const std::string& fileName, std::int32_t pixelsPerMetre) {
  std::fstream file(fileName, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return false;
  // File header (14 bytes), the info header's size, and the info header up to the
  // resolution fields: all of it must be there before anything is written.
  unsigned char head[kResolutionOffset + 8];
  file.read(reinterpret_cast<char*>(head), kInfoSizeOffset + 4);
  if (!file) return false;
  if (LittleEndian32(head + kInfoSizeOffset) != kPlainInfoHeader) return true;
  file.read(reinterpret_cast<char*>(head + kInfoSizeOffset + 4),
            kResolutionOffset + 8 - (kInfoSizeOffset + 4));
  if (!file) return false;
  unsigned char value[8];
  const auto v = static_cast<std::uint32_t>(pixelsPerMetre);
  // Low byte first, the same value in both fields: 11811 is written as 35, 46, 0, 0.
  for (int field = 0; field < 2; ++field)
    for (int i = 0; i < 4; ++i) value[field * 4 + i] = static_cast<unsigned char>(v >> (8 * i));
  // A file stream needs a seek between reading and writing.
  file.seekp(kResolutionOffset);
  file.write(reinterpret_cast<const char*>(value), sizeof value);
  // Flushing brings a failed write into the stream state before it is returned.
  file.flush();
  return static_cast<bool>(file);
}

bool SetBitmapFileResolution(const std::string& fileName, int dpi) {
  return StampBitmapPixelsPerMetre(fileName, PixelsPerMetre(dpi));
}

}  // namespace qv
