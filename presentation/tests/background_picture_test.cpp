/*
 * Checks two ways into a background picture: the small text file that names a picture and its
 * corners, and the grey image made from SEG-Y bytes. The section file tests write real files into
 * a temporary folder, because finding the picture depends on where the files lie. The SEG-Y tests
 * stay in memory and get their bytes from Segy, which builds a minimal file that single tests then
 * damage on purpose.
 */
#include "presentation/background_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Folder(const std::string& name) {
  // The name keeps the folders of different tests apart. Removing the old folder first stops files
  // of an earlier run from satisfying a lookup.
  const fs::path p = fs::path(::testing::TempDir()) / ("background_picture_" + name);
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

void WriteText(const std::string& file, const std::string& text) {
  // Binary mode keeps the \r\n endings as written on every platform. The temporary stream closes
  // at the end of the statement, so the file is complete before a test reads it.
  std::ofstream(file, std::ios::binary) << text;
}

TEST(SectionFile, CornerLineNeedsExactlyFourNumbers) {
  // A comma counts as a decimal sign here and only the blanks separate numbers, so this line holds
  // four values and not six.
  const auto commas = ParseSectionCorners("0,5 1,5 100 40");
  ASSERT_TRUE(commas);
  EXPECT_EQ(commas->left, 0.5);
  EXPECT_EQ(commas->top, 1.5);
  EXPECT_EQ(commas->right, 100);
  EXPECT_EQ(commas->bottom, 40);
  // The trailing unit scales the corners by 1000: 1.5 becomes 1500 and 0.2 becomes 200.
  const auto km = ParseSectionCorners("0 0 1.5 0.2 km");
  ASSERT_TRUE(km);
  EXPECT_EQ(km->right, 1500);
  EXPECT_EQ(km->bottom, 200);
  EXPECT_FALSE(ParseSectionCorners("1 2 3"));
  EXPECT_FALSE(ParseSectionCorners("1 2 3 4 5"));
}

TEST(SectionFile, MovedWithItsPictureItStillLoads) {
  const std::string folder = Folder("moved");
  WriteText(folder + "/pic.bmp", "BM");
  // The stored folder does not exist, so the picture has to be found by its file name beside the
  // section file. The text after the corner line must not disturb the reading.
  WriteText(folder + "/a.sec", "/nowhere/else/pic.bmp\r\n0 0 100 40\r\n\r\nmore\r\n");
  const auto placed = ReadSectionFile(folder + "/a.sec");
  ASSERT_TRUE(placed);
  EXPECT_EQ(fs::path(placed->picturePath), fs::path(folder) / "pic.bmp");
  EXPECT_EQ(placed->rect.bottom, 40);

  WriteText(folder + "/b.sec", "/nowhere/else/missing.bmp\r\n0 0 100 40\r\n");
  EXPECT_FALSE(ReadSectionFile(folder + "/b.sec"));
  // The picture exists this time, which leaves the corner line with three numbers as the only
  // reason to fail.
  WriteText(folder + "/c.sec", folder + "/pic.bmp\r\n0 0 100\r\n");
  EXPECT_FALSE(ReadSectionFile(folder + "/c.sec"));
  EXPECT_FALSE(ReadSectionFile(folder + "/none.sec"));

  // What the writer gives reads back.
  WriteText(folder + "/d.sec", SectionFileText(folder + "/pic.bmp", {-1.5, 2, 300, 45.25}));
  const auto back = ReadSectionFile(folder + "/d.sec");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rect.left, -1.5);
  EXPECT_EQ(back->rect.bottom, 45.25);
}

// A SEG-Y file in memory: IEEE samples (format 5) in either byte order.
std::string Segy(int traces, int samples, bool bigEndian,
                 const std::function<float(int, int)>& value, int format = 5) {
  // The file headers take 3600 bytes, then each trace has a 240-byte header and four bytes a
  // sample: 3 traces of 20 samples make 4560 bytes. Whatever is not written below stays zero, the
  // trace headers included.
  std::string b(3600 + static_cast<std::size_t>(traces) * (240 + samples * 4), '\0');
  const auto put16 = [&](std::size_t at, std::uint16_t v) {
    b[at + (bigEndian ? 0 : 1)] = static_cast<char>(v >> 8);
    b[at + (bigEndian ? 1 : 0)] = static_cast<char>(v & 0xff);
  };
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    // Step k takes the bits from the top down, so k = 0 is the highest byte. It lands at offset 0
    // in big-endian order and at offset 3 otherwise.
    for (int k = 0; k < 4; ++k)
      b[at + (bigEndian ? k : 3 - k)] = static_cast<char>((v >> (8 * (3 - k))) & 0xff);
  };
  put16(3220, static_cast<std::uint16_t>(samples));
  put16(3224, static_cast<std::uint16_t>(format));
  for (int t = 0; t < traces; ++t) {
    const std::size_t at = 3600 + static_cast<std::size_t>(t) * (240 + samples * 4);
    for (int s = 0; s < samples; ++s) {
      const float f = value(t, s);
      std::uint32_t bits;
      // Copying the bytes gives the bit pattern of the float without reading it through a pointer
      // of another type.
      std::memcpy(&bits, &f, 4);
      put32(at + 240 + s * 4, bits);
    }
  }
  return b;
}

TEST(SegyPicture, SizeFollowsTheStepRule) {
  struct Case {
    int traces, samples, width, height;
  };
  // The enlarged sizes fit (count - 1) * step + 1 with the step 199 / (count - 1) rounded down: 50
  // traces give 49 * 4 + 1 = 197, and 30 samples give 29 * 6 + 1 = 175. The 1000 by 1000 case
  // shows the reduced size, 200 by 400.
  for (const Case c : {Case{50, 100, 197, 199}, Case{1000, 1000, 200, 400}, Case{1, 30, 1, 175},
                       Case{200, 20, 200, 191}}) {
    std::string error;
    const auto p = SegyPictureFromBytes(
        Segy(c.traces, c.samples, true, [](int t, int s) { return float(t + s); }), "a.sgy", error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, c.width) << c.traces << "x" << c.samples;
    EXPECT_EQ(p->height, c.height) << c.traces << "x" << c.samples;
    EXPECT_EQ(p->levels.size(), std::size_t(c.width) * c.height);
  }
}

TEST(SegyPicture, GreyRunsFromLowToHighAndIsBilinearBetweenTraces) {
  std::string error;
  // (A trace is read only while 300 bytes from its start lie inside the file, so a last
  // trace of very few samples is left out: the fixtures use 20.)
  // Values grow with the trace: the picture darkens to the left, brightens to the right,
  // in either byte order.
  for (bool big : {true, false}) {
    const auto p = SegyPictureFromBytes(Segy(3, 20, big, [](int t, int) { return float(t * 10); }),
                                        "a", error);
    ASSERT_TRUE(p) << error;
    // A wrong width has to stop the test here, because the indexes below reach up to 198 in the
    // first row.
    ASSERT_EQ(p->width, 199);  // e = 99
    EXPECT_EQ(p->levels[0], 0);
    EXPECT_EQ(p->levels[99], 128);  // trace 1, halfway: 255 * 10/20 rounded
    EXPECT_EQ(p->levels[198], 255);
    EXPECT_EQ(p->levels[50], 64);  // 50/99 of the way to 10: 255 * 5.05 / 20
  }
  // Equal samples leave no range to scale by, and the expected result is the middle grey.
  const auto flat =
      SegyPictureFromBytes(Segy(4, 4, true, [](int, int) { return 7.f; }), "a", error);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->levels[0], 128);
}

TEST(SegyPicture, DamagedFilesGiveAMessage) {
  std::string error;
  EXPECT_FALSE(SegyPictureFromBytes(std::string(100, '\0'), "short.sgy", error));
  EXPECT_NE(error.find("short.sgy"), std::string::npos);
  // With a single trace cut short by 10 bytes, no complete trace is left to draw.
  std::string truncated = Segy(1, 100, true, [](int, int s) { return float(s); });
  truncated.resize(truncated.size() - 10);
  EXPECT_FALSE(SegyPictureFromBytes(truncated, "cut.sgy", error));
  EXPECT_FALSE(SegyPictureFromBytes(Segy(
                                        2, 5, true, [](int, int) { return 1.f; }, 7),
                                    "f.sgy", error));
  EXPECT_NE(error.find("format"), std::string::npos);
  // A trace header claiming 65535 samples in a small file ends the reading, no hang.
  std::string huge = Segy(3, 10, true, [](int t, int) { return float(t); });
  // The second trace starts 240 + 40 bytes after the first, and its sample count sits at bytes 114
  // and 115 of its header. The trace before it stays readable, hence the width of 1.
  huge[3600 + 240 + 40 + 114] = '\xff';
  huge[3600 + 240 + 40 + 115] = '\xff';
  const auto first = SegyPictureFromBytes(huge, "h.sgy", error);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 1);
}

}  // namespace
}  // namespace qv
