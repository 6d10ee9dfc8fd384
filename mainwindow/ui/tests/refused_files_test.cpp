/*
 * Writes damaged, foreign or implausible files to a scratch folder and opens them in a real main
 * window, to check what it refuses and what it says. Open stores the bytes, sets the filter and
 * calls OpenData, so the window must exist first: each test begins with Create. One test loads a
 * good example before the refusals, so that there is data to lose; the other mixes two bad values
 * into a readable file.
 */
#include "platform/tests/test_paths.h"
#include <QImage>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "mainwindow/ui/tests/main_form_fixture.h"

namespace qv {
namespace {

// Files a user opens by mistake or finds damaged, opened through the window's open
// command with the filter chosen in its dialog: each refusal says which readers were
// tried and why, the data open before stay; values no instrument gives are counted in
// the status bar instead of reaching the data set.
class RefusedFilesTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // The test's own name in the path keeps tests running in parallel processes out of each
    // other's folder.
    dir_ = std::filesystem::path(QV_BINARY_DIR) /
           ("refused_files_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    testing::MainFormTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  int Open(const std::string& name, const std::string& bytes, int filter) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before OpenData reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
    form->OpenDialog1.filterIndex = filter;
    return form->OpenData(path);
  }

  std::filesystem::path dir_;
};

// The fixed seed gives the same bytes on each run. The state wraps at 32 bits and its top byte is
// taken, since the low bits of such a generator repeat quickly; the first state is 87935527, which
// gives byte 5.
std::string Junk(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 2024;
  for (char& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST_F(RefusedFilesTest, EachRefusalNamesTheReadersAndTheirReasons) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  const int records = DatumCount(form->data.Sources);

  const std::string syscal = "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Vp,In\n0,3,1,2,100,10,5\n";
  struct Case {
    const char* name;
    std::string bytes;
    int filter;
    std::vector<std::string> parts;
  };
  // The same survey text fails in two ways: whole, under a filter whose readers do not take .csv,
  // and under a fitting filter but cut to 30 characters, which ends it at "Vp" without the "In"
  // column.
  const Case cases[] = {
      {"empty.qvd", "", openfilter::OwnData, {"own text format reader: the file is empty"}},
      {"readme.qvd",
       "Line 4 was measured twice, see the notebook.\n",
       openfilter::OwnData,
       {"own text format reader: line 1: \"Line 4 was measured twice, see the noteb...\" is "
        "no header it knows"}},
      {"syscal.csv",
       syscal,
       openfilter::Res2dInv,
       {"(filter \"Res2dInv [*.dat], ARES\")", "no reader takes \".csv\" files"}},
      {"cut.csv",
       syscal.substr(0, 30),
       openfilter::AbemAgiSyscal,
       {"Syscal/Prosys reader: no header line"}},
      {"junk.qvd", Junk(2000), openfilter::OwnData, {"own text format reader: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Reset();
    EXPECT_EQ(Open(c.name, c.bytes, c.filter), readresult::Failed);
    const std::vector<std::string> shown = messages.Messages();
    // Stops the test if no message came, since shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error in data file!\n" + std::string(c.name), 0), 0u) << shown[0];
    for (const std::string& part : c.parts)
      EXPECT_NE(shown[0].find(part), std::string::npos) << part << "\n" << shown[0];
    EXPECT_EQ(DatumCount(form->data.Sources), records);
  }
}

TEST_F(RefusedFilesTest, ValuesNoInstrumentGivesAreCountedNotTaken) {
  Create();
  std::string file = "c1 c2 p1 p2 ro_a\n";
  for (int a = 0; a < 12; ++a)
    file += std::to_string(a) + " " + std::to_string(a + 3) + " " + std::to_string(a + 1) + " " +
            std::to_string(a + 2) +
            (a == 5   ? " 1e300\n"
             : a == 7 ? " -40\n"
                      : " 100\n");
  ASSERT_EQ(Open("logger.qvd", file, openfilter::OwnData), readresult::Data);
  // Twelve readings less the two at a = 5 and a = 7.
  EXPECT_EQ(DatumCount(form->data.Sources), 10);
  const std::string quality = form->StatusText(3).toStdString();
  EXPECT_NE(quality.find("1 negative reading, 1 reading with an impossible value left out"),
            std::string::npos)
      << quality;
  for (int panel = 0; panel < TMainForm::StatusPanelCount; ++panel)
    EXPECT_EQ(form->StatusText(panel).indexOf(QStringLiteral("NAN"), 0, Qt::CaseInsensitive), -1)
        << panel;
  const QImage picture = form->grab().toImage();
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/main_window_impossible_values.png"));
}

}  // namespace
}  // namespace qv
