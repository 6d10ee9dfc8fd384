/*
 * Saves program settings to real files under the build directory and compares the text that comes
 * out, line ends included. The fixture gives each test an empty directory named after it. Text
 * reads a file back unaltered, and CrLfLines splits it and fails the test on a line that lacks CR
 * LF. The expectations fix the order and number form of the lines, the variable tail of layer
 * groups, and how an output name follows from a data file or a chosen name.
 */
#include "platform/tests/test_paths.h"
#include "mainwindow/config_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as it stands on disk, which the line-end check depends on. A file that
// cannot be opened gives an empty string, so it shows up as zero lines and not as an error of its
// own.
std::string Text(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a file that must end every line with CR LF.
std::vector<std::string> CrLfLines(const std::string& file) {
  const std::string text = Text(file);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    // ADD_FAILURE marks the test failed but lets the function go on and return the lines found so
    // far; the ASSERT macros cannot be used in a function that returns a value.
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // Steps over both characters of the line end. For "a\r\nb\r\n" start goes 0, 3, 6, and 6 is
    // the size, so the last CR LF adds no empty line.
    start = end + 2;
  }
  return lines;
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(QV_BINARY_DIR) /
           ("config_file_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing happens at the start, so files of an earlier run cannot satisfy an existence check,
    // and the output of a failed test stays on disk to be looked at.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

TEST_F(ConfigFileTest, EveryLineInItsPlaceAndForm) {
  MainState st;
  st.inversion.minRMS = 0.1;
  st.inversion.useRms = true;
  st.inversion.RMSred = 2.5;
  st.inversion.IterNumb = 10;
  st.inversion.UseIterNumb = false;
  st.startModel.minres0 = 1;
  st.startModel.maxres0 = 10000;
  st.startModel.minres1 = 0;
  st.startModel.maxres1 = 20;
  st.inversion.StartModelAsApriori = 2;
  st.prep.CorrectPolarity = true;
  st.inversion.InversionStyle = 3;
  st.inversion.SecondaryPotential = false;  // the total scheme, which the file keeps
  st.inversion.DampingFac = -0.125;
  st.inversion.es = 0.01;
  st.inversion.alfa = 0;
  st.inversion.StoredSwitch = true;
  st.inversion.FlatnessRatio = 0.5;
  st.inversion.FlatnessFilterSource = 2;
  st.cut.CuttingAngle = 40;
  st.inversion.GroupCells = true;
  st.inversion.esOther = 0.03;
  const std::string file = (dir_ / "settings.cfg").string();
  ASSERT_TRUE(SaveConfiguration(file, st));
  // Real numbers take one digit, fourteen decimals and a four-digit exponent, with a blank where a
  // minus would stand: 0.1 is " 1.00000000000000E-0001" and -0.125 is "-1.25000000000000E-0001".
  // Integers are plain and flags are TRUE or FALSE. The seventh line, "1", matches no value
  // assigned above, so the list also depends on what is written for settings left alone.
  const std::vector<std::string> expected = {"quarvelin1.01",
                                             " 1.00000000000000E-0001",
                                             "TRUE",
                                             " 2.50000000000000E+0000",
                                             "FALSE",
                                             "10",
                                             "1",
                                             "FALSE",
                                             " 1.00000000000000E+0000",
                                             " 1.00000000000000E+0004",
                                             " 0.00000000000000E+0000",
                                             " 2.00000000000000E+0001",
                                             "TRUE",
                                             "2",
                                             "TRUE",
                                             "3",
                                             "FALSE",
                                             "-1.25000000000000E-0001",
                                             " 1.00000000000000E-0002",
                                             " 0.00000000000000E+0000",
                                             "TRUE",
                                             " 5.00000000000000E-0001",
                                             "2",
                                             " 4.00000000000000E+0001",
                                             "TRUE",
                                             " 3.00000000000000E-0002",
                                             "1",
                                             "1",
                                             "0"};
  EXPECT_EQ(CrLfLines(file), expected);  // 29 lines, the last "0"
}

TEST_F(ConfigFileTest, LayerGroupsFollowTheirCount) {
  MainState st;
  st.inversion.LayerGroups = Points(2);
  st.inversion.LayerGroups[0] = {3, 0};
  st.inversion.LayerGroups[1] = {12, 5};
  const std::string file = (dir_ / "groups.cfg").string();
  ASSERT_TRUE(SaveConfiguration(file, st));
  const std::vector<std::string> lines = CrLfLines(file);
  // Without groups the file has 29 lines and the last is the count "0". Two groups add a line
  // each, which makes 31, with the count still at index 28. The ASSERT also protects the indexing
  // below.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[28], "2");
  EXPECT_EQ(lines[29], "3 0");
  EXPECT_EQ(lines[30], "12 5");
}

TEST_F(ConfigFileTest, BesideTheDataFileAndUnderTheChosenName) {
  MainState st;
  const std::string data = (dir_ / "line1.dat").string();
  // The temporary stream is closed at the end of this statement, so the data are on disk before
  // the configuration is saved next to them.
  std::ofstream(data) << "data";
  ASSERT_TRUE(SaveConfigurationBeside(data, st));
  EXPECT_TRUE(fs::exists(dir_ / "line1.cfg"));
  EXPECT_EQ(Text(data), "data");
  // A name outside the plain set works as well.
  ASSERT_TRUE(SaveConfigurationBeside((dir_ / "Профиль 2.txt").string(), st));
  EXPECT_EQ(CrLfLines((dir_ / "Профиль 2.cfg").string()).size(), 29u);

  // An extension is added only when the file name itself has none: "run.txt" is kept, and the dot
  // in the folder "/data.v2" does not count as one. ConfigurationFileNameFor differs, as it
  // replaces the extension of the data file.
  EXPECT_EQ(ConfigurationSaveName("/data/run"), "/data/run.cfg");
  EXPECT_EQ(ConfigurationSaveName("/data/run.cfg"), "/data/run.cfg");
  EXPECT_EQ(ConfigurationSaveName("/data/run.txt"), "/data/run.txt");
  EXPECT_EQ(ConfigurationSaveName("/data.v2/run"), "/data.v2/run.cfg");
  EXPECT_EQ(ConfigurationFileNameFor("/data/line1.dat"), "/data/line1.cfg");

  // A file that cannot be made: false, and the state is not touched.
  EXPECT_FALSE(SaveConfiguration((dir_ / "missing" / "a.cfg").string(), st));
  EXPECT_EQ(st.inversion.IterNumb, 10);
}

}  // namespace
}  // namespace qv
