/*
 * Saves and loads pictures under Cyrillic names in a temporary folder and checks sizes, colours
 * and what is left on disk. The fixture points the program folder at an empty subfolder, so a
 * leftover alias file would show there. The name test is swapped to force the alias route, and the
 * teardown puts it and the folder back, as both outlive a single test.
 */
#include "dataio/ui/unicode_pictures.h"

#include <gtest/gtest.h>

#include <png.h>
#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "numeric/file_table.h"

namespace qv {
namespace {

class UnicodePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seed and test name together keep the folders of different tests apart; a folder left by an
    // earlier run is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "program");
    std::filesystem::create_directories(dir_ / "съёмка");
    SetProgramFolder((dir_ / "program").string() + "/");
  }
  void TearDown() override {
    SetPlainNameTest(nullptr);
    SetProgramFolder(oldFolder_);
    std::filesystem::remove_all(dir_);
  }
  static QImage Sample() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return image;
  }
  std::filesystem::path dir_;
  // Member initialisers run before SetUp, so this still holds the folder that was set before the
  // test replaced it.
  std::string oldFolder_ = ProgramFolder();
};

TEST_F(UnicodePicturesTest, PicturesUnderAnyNameRoundTripAndLeaveNothingInTheProgramFolder) {
  const std::string png = (dir_ / "съёмка" / "разрез.png").string();
  const std::string bmp =
      (dir_ / "съёмка" / "разрез.dat").string();  // a bitmap whatever the extension
  ASSERT_TRUE(SavePictureW(png, Sample()));
  ASSERT_TRUE(SaveBitmapW(bmp, Sample()));

  QImage picture, bitmap;
  ASSERT_TRUE(LoadPictureW(png, picture));
  ASSERT_TRUE(LoadBitmapW(bmp, bitmap));
  EXPECT_EQ(picture.size(), QSize(4, 3));
  EXPECT_EQ(QColor(bitmap.pixel(2, 1)), QColor(10, 200, 30));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "program"));
}

TEST_F(UnicodePicturesTest, NamesThatNeedAnAliasAreWrittenThroughItAndCommitted) {
  // No name counts as plain now, so both the save and the load below have to take the alias route.
  SetPlainNameTest([](const std::string&) { return false; });
  const std::string png = (dir_ / "съёмка" / "разрез.png").string();
  ASSERT_TRUE(SavePictureW(png, Sample()));
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "program"));  // the alias was moved back

  QImage loaded;
  ASSERT_TRUE(LoadPictureW(png, loaded));
  EXPECT_EQ(loaded.size(), QSize(4, 3));
  // Loading must leave the picture under its own name too.
  EXPECT_TRUE(std::filesystem::exists(png));
}

// A 16-bit RGB PNG with black transparent, as the picture files write them, made by
// libpng itself: red, black, blue.
void WriteSixteenBitPng(const std::string& name) {
  FILE* file = std::fopen(name.c_str(), "wb");
  // ASSERT macros return without a value, which is why this helper has to be void.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, 3, 1, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // All channels zero: pixels of exactly this colour are the transparent ones.
  png_color_16 black{};
  png_set_tRNS(png, info, nullptr, 0, &black);
  png_write_info(png, info);
  // Three pixels of three channels, two bytes each with the high byte first, make 18 bytes; red is
  // FFFF 0000 0000.
  png_byte row[] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST_F(UnicodePicturesTest, SixteenBitPngWithTransparentBlackKeepsItsColours) {
  const std::string name = (dir_ / "съёмка" / "map.png").string();
  WriteSixteenBitPng(name);
  QImage picture;
  ASSERT_TRUE(LoadPictureW(name, picture));
  ASSERT_EQ(picture.size(), QSize(3, 1));
  EXPECT_EQ(picture.pixel(0, 0), qRgba(255, 0, 0, 255));
  // Only the alpha is checked here, as the black pixel is the one made transparent.
  EXPECT_EQ(qAlpha(picture.pixel(1, 0)), 0);
  EXPECT_EQ(picture.pixel(2, 0), qRgba(0, 0, 255, 255));
}

TEST_F(UnicodePicturesTest, AFileThatIsNoPictureFailsAndKeepsTheCallersPicture) {
  const std::string name = (dir_ / "съёмка" / "broken.png").string();
  std::ofstream(name) << "not a picture";
  // Given a known size beforehand, so a failed load that touched the picture would be noticed.
  QImage kept = Sample();
  EXPECT_FALSE(LoadPictureW(name, kept));
  EXPECT_EQ(kept.size(), QSize(4, 3));
  EXPECT_FALSE(LoadBitmapW((dir_ / "missing.bmp").string(), kept));
}

}  // namespace
}  // namespace qv
