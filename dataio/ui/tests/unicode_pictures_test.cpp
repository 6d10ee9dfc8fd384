#include "dataio/ui/unicode_pictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "numeric/file_table.h"

namespace qv {
namespace {

class UnicodePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  SetPlainNameTest([](const std::string&) { return false; });
  const std::string png = (dir_ / "съёмка" / "разрез.png").string();
  ASSERT_TRUE(SavePictureW(png, Sample()));
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "program"));  // the alias was moved back

  QImage loaded;
  ASSERT_TRUE(LoadPictureW(png, loaded));
  EXPECT_EQ(loaded.size(), QSize(4, 3));
  EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(UnicodePicturesTest, AFileThatIsNoPictureFailsAndKeepsTheCallersPicture) {
  const std::string name = (dir_ / "съёмка" / "broken.png").string();
  std::ofstream(name) << "not a picture";
  QImage kept = Sample();
  EXPECT_FALSE(LoadPictureW(name, kept));
  EXPECT_EQ(kept.size(), QSize(4, 3));
  EXPECT_FALSE(LoadBitmapW((dir_ / "missing.bmp").string(), kept));
}

}  // namespace
}  // namespace qv
