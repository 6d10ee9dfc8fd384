/*
 * Tests the stamping of a resolution into bitmap files. The helpers build a small bitmap byte by
 * byte, write it to the build folder and read it back, so each test compares whole files and
 * notices a change at any offset. One test covers the plain 40-byte info header, the other longer
 * headers, a cut-off file and a missing one.
 */
#include "platform/tests/test_paths.h"
#include "sections/bitmap_resolution.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

std::string Path(const std::string& name) {
  return std::string(QV_BINARY_DIR) + "/sections_bmp_" + name;
}

// Bitmap fields are little-endian: 2835 = 0x0B13 is stored as 13 0B 00 00.
void Put32(std::vector<unsigned char>& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t Get32(const std::vector<unsigned char>& b, size_t at) {
  // The top byte is cast first because an unsigned char is promoted to int, where a shift by 24
  // could reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A 2 × 2, 24-bit bitmap with an info header of `infoSize` bytes.
std::vector<unsigned char> Bitmap(std::uint32_t infoSize) {
  const size_t pixels = 2 * 8;  // two rows of 6 bytes padded to 8
  // With infoSize 40 this makes 14 + 40 + 16 = 70 bytes, and the pixels start at offset 54.
  std::vector<unsigned char> b(14 + infoSize + pixels, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 14 + infoSize);
  Put32(b, 14, infoSize);
  Put32(b, 18, 2);
  Put32(b, 22, 2);
  b[26] = 1;
  b[28] = 24;
  // The horizontal and vertical pixels per metre. 2835 is 72 dpi (72 / 0.0254 = 2834.6), unlike
  // the 300 dpi stamped later, so a stamp that did nothing would show.
  Put32(b, 38, 2835);
  Put32(b, 42, 2835);
  return b;
}

void Write(const std::string& path, const std::vector<unsigned char>& b) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete when
  // the next call opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<unsigned char> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BitmapResolution, StampsPixelsPerMetreIntoThePlainHeader) {
  // 300 / 0.0254 = 11811.02 and 96 / 0.0254 = 3779.53; the second shows that the result is
  // rounded, not cut off.
  EXPECT_EQ(PixelsPerMetre(300), 11811);
  EXPECT_EQ(PixelsPerMetre(96), 3780);
  const std::string path = Path("plain.bmp");
  const auto original = Bitmap(40);
  Write(path, original);
  ASSERT_TRUE(SetBitmapFileResolution(path, 300));
  const auto stamped = Read(path);
  ASSERT_EQ(stamped.size(), original.size());
  EXPECT_EQ(Get32(stamped, 38), 11811u);
  EXPECT_EQ(Get32(stamped, 42), 11811u);
  // Nothing else changed.
  auto expected = original;
  Put32(expected, 38, 11811);
  Put32(expected, 42, 11811);
  EXPECT_EQ(stamped, expected);
}

TEST(BitmapResolution, LeavesOtherHeadersAndRefusesBrokenFiles) {
  // Longer info headers count as success although the file stays byte for byte the same.
  for (std::uint32_t infoSize : {108u, 124u}) {
    const std::string path = Path("v" + std::to_string(infoSize) + ".bmp");
    const auto original = Bitmap(infoSize);
    Write(path, original);
    EXPECT_TRUE(SetBitmapFileResolution(path, 300));
    EXPECT_EQ(Read(path), original);
  }
  auto truncated = Bitmap(40);
  // 30 bytes still hold the header size and the bit depth, but the resolution fields start at 38.
  truncated.resize(30);  // the header breaks off before the resolution fields
  Write(Path("short.bmp"), truncated);
  EXPECT_FALSE(SetBitmapFileResolution(Path("short.bmp"), 300));
  EXPECT_EQ(Read(Path("short.bmp")), truncated);
  EXPECT_FALSE(SetBitmapFileResolution(Path("missing.bmp"), 300));
}

}  // namespace
}  // namespace qv
