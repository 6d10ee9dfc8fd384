/*
 * Checks the conversion of ".vs" lines into a first-arrival table, once on lines in memory and
 * once through files in a temporary folder. Expected rows are spelled with DefaultRealText, so
 * whole lines of text can be compared.
 */
#include "methods/vs_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Row(double sx, double sz, double rx, double t) {
  return DefaultRealText(sx) + " " + DefaultRealText(sz) + " " + DefaultRealText(rx) + " " +
         DefaultRealText(t);
}

TEST(VsFile, ShotsBecomeTableRows) {
  const std::vector<std::string> lines = {
      "picks",
      "x n z",
      "10 3 1.5",
      "20 5.5",
      "30 7",
      "40 9",  // three receivers, depth written negative
      "5 2",   // two numbers: not a shot
      "12 2 -1.5",
      "14 3",
      "no time",  // a receiver line without numbers still counts
      "60 0 2",   // no receivers
      "70 1 123456789",
      "80 4",  // no depth given
      "90 5 1",
      "95 1",  // the file ends before the shot's receivers
  };
  const std::vector<std::string> table = SplitTextLines(VsFileToFirstArrivalText(lines));
  // Depths 1.5 and -1.5 both give sz -1.5. "no time" fills one of shot 12's two receiver places
  // without giving a row; if it did not count, "60 0 2" would be taken as a receiver of shot 12.
  const std::vector<std::string> expected = {
      "sx sz rx ft",        Row(10, -1.5, 20, 5.5), Row(10, -1.5, 30, 7), Row(10, -1.5, 40, 9),
      Row(12, -1.5, 14, 3), Row(70, 0, 80, 4),      Row(90, -1, 95, 1),
  };
  EXPECT_EQ(table, expected);
}

TEST(VsFile, ConversionWritesTmpStInTheGivenFolder) {
  const fs::path dir = fs::temp_directory_path() / "qv_vs_file_conversion";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path vs = dir / "line.vs";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // ImportVsFile reads it.
  std::ofstream(vs, std::ios::binary) << "h\nh\n10 1 0\n20 4\n";
  const std::string table = ImportVsFile(vs.string(), dir.string());
  EXPECT_EQ(table, (dir / "tmp.st").string());
  const auto lines = ReadTextLines(table);
  ASSERT_TRUE(lines);
  EXPECT_EQ(*lines, (std::vector<std::string>{"sx sz rx ft", Row(10, 0, 20, 4)}));
}

}  // namespace
}  // namespace qv
