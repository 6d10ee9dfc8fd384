/*
 * Checks that the main window opens instrument files in ten formats and recovers the ground they
 * describe. Generator functions write one synthetic line as text in each layout, with voltages
 * computed from a known resistivity, so the expected result needs no stored sample files. The
 * parameterised test writes such a file to a directory of its own, sets the dialog filter and
 * calls OpenData, while a replacement for the modal window hook answers the questions a user
 * would. It then counts readings and resistivities in the form's data and saves a picture of the
 * window.
 */
#include "platform/tests/test_paths.h"
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/ui/line_select_window.h"
#include "dataio/ui/zonge_settings_window.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// A Wenner line over a half-space of 100 ohm m: electrodes 0 to 15 m, a = 1, 2, 3.
struct WennerReading {
  // Electrode positions in metres and the transfer resistance in ohm. The generators scale the
  // resistance to the voltage unit of their format.
  double a, b, m, n, resistance;
};
constexpr double kRho = 100.0;

// Spacing a leaves room for 16 - 3a positions on the line: 13, 10 and 7 for a = 1, 2, 3, so 30
// readings. The Wenner factor is 2 pi a, hence R = rho / (2 pi a), or 15.92 ohm at a = 1. The
// count of 30 is also what the test expects at 100 ohm m from each format.
std::vector<WennerReading> WennerLine() {
  std::vector<WennerReading> readings;
  for (int a = 1; a <= 3; ++a)
    for (int i = 0; i + 3 * a <= 15; ++i)
      readings.push_back({double(i), double(i + 3 * a), double(i + a), double(i + 2 * a),
                          kRho / (2 * std::numbers::pi * a)});
  return readings;
}

// The token must carry about ten significant digits, because the test accepts a relative error of
// only 1e-9 in the resistivity computed back from these numbers.
std::string N(double v) {
  return NumberToken(v);
}

// Each format's file of the line, written from the format's description.
std::string OmegaFile() {
  std::string text = "spa.1 spa.2 spa.3 spa.4 vp in m dev.\n";
  // The current is 100, so the voltage column is R * 100: 1591.5 at a = 1, and 1591.5 / 100 * 2 pi
  // gives 100 ohm m again. The other generators that write a voltage use the same current.
  for (const WennerReading& r : WennerLine())
    text += N(r.a) + " " + N(r.b) + " " + N(r.m) + " " + N(r.n) + " " + N(r.resistance * 100) +
            " 100 5 1\n";
  // Wenner a = 10 with V 50 and I 100: K 62.83, so 31.42 ohm m.
  return text + "0 30 10 20 50 100 12 5\n";
}

// Current comes before voltage here, the reverse of the Omega layout, so a reader that mixed up
// the two columns would fail the resistivity check.
std::string SkalaFile() {
  std::string text = "A,B,M,N,I,U,Q,M[mV/V]\n";
  for (const WennerReading& r : WennerLine())
    text += N(r.a) + "," + N(r.b) + "," + N(r.m) + "," + N(r.n) + ",100," + N(r.resistance * 100) +
            ",0.0001,3\n";
  return text;
}

// Vp is written a thousand times larger than in the other formats for the same current. The three
// channels per row match the three start and end times in the header.
std::string SmartTemFile() {
  std::string text =
      "SmartTEM-24 IP\nConfig = four\nTimesStart = 0, 10, 20\nTimesEnd = 10, 20, 40\n"
      "No,C1x,C1y,C2x,C2y,P1x,P1y,P2x,P2y,Curr,Vp,AppRes,SP,Ch1,Ch2,Ch3,f15,f16,f17,f18,f19,"
      "f20,f21,f22,f23,f24,f25\n";
  int k = 0;
  for (const WennerReading& r : WennerLine())
    text += std::to_string(++k) + "," + N(r.a) + ",0," + N(r.b) + ",0," + N(r.m) + ",0," + N(r.n) +
            ",0,100," + N(r.resistance * 100 * 1000) + ",100,0,10,8,6,0,0,0,0,0,0,0,0,0,0,0,0\n";
  return text;
}

// Two survey lines; the user keeps line 200.
std::string GddFile() {
  std::string text =
      "GDD Rx export\nIP timing (ms): delay 40 20 20 40\n"
      "LineTx\tLineRx\tTx1\tTx2\tRx1\tRx2\tIn\tVp\tM\tIp1\tIp2\tIp3\n";
  // Writes all 30 readings once per line, 60 rows in total. Only the line name differs, so the
  // reading count is what shows that the selection took effect.
  for (const char* line : {"100", "200"})
    for (const WennerReading& r : WennerLine())
      text += std::string(line) + "\t" + line + "\t" + N(r.a) + "\t" + N(r.b) + "\t" + N(r.m) +
              "\t" + N(r.n) + "\t100\t" + N(r.resistance * 100) + "\t5\t10\t8\t6\n";
  return text;
}

std::string GeosoftFile() {
  std::string text = "/ Geosoft export\nC1X  C2X  P1X  P2X  I  VP  ARES  M  IP[0]  IP[1]\n";
  for (const WennerReading& r : WennerLine())
    text += N(r.a) + "  " + N(r.b) + "  " + N(r.m) + "  " + N(r.n) + "  100  " +
            N(r.resistance * 100) + "  100  5  8  6\n";
  return text;
}

// Dipole-dipole readings over the same half-space, time domain, averaged: the
// resistivity column is the apparent resistivity; "Settings" chooses the array.
std::string ZongeAveragedFile() {
  std::string text = "\\ AVG\n\\ aspace 1\nTx Rx Freq Time nsp Amps Resistivity Phase\n";
  // Three separations times ten transmitter positions give 30 rows, which must equal the Wenner
  // count because the test compares both with the same number. The receiver number is tx + 1 + n:
  // tx = 1 with n = 2 gives 4.
  for (int n = 1; n <= 3; ++n)
    for (int tx = 1; tx <= 10; ++tx)
      text += std::to_string(tx) + " " + std::to_string(tx + 1 + n) + " 1 100 0 2 " + N(kRho) +
              " 5\n";
  return text;
}

// Electrode n of the MAE, LGM and PASI files is at x = n - 1.
std::string MaeFile() {
  // Electrode numbers start at 1, so each position is shifted by one: a reading at 0, 3, 1, 2 m
  // becomes electrodes 1, 4, 2, 3. The header's 1 m spacing turns them back into metres.
  std::string text = "\"Interdistanza elettrodi: 1 m\"\nMis\tA\tB\tM\tN\tI (mA)\tV (mV)\tVar (%)\n";
  int k = 0;
  for (const WennerReading& r : WennerLine())
    text += std::to_string(++k) + "\t" + N(r.a + 1) + "\t" + N(r.b + 1) + "\t" + N(r.m + 1) +
            "\t" + N(r.n + 1) + "\t100\t" + N(r.resistance * 100) + "\t0\n";
  return text;
}

std::string LgmFile() {
  std::string text = "* LGM\n";
  // The table lists 16 electrodes because the longest readings end at 15 m, which is electrode 16.
  // The data rows refer to these numbers, not to coordinates.
  for (int e = 1; e <= 16; ++e)
    text += "* Electrode [" + std::to_string(e) + "] x y z (m) = " + std::to_string(e - 1) +
            ".000 0.000 0.000\n";
  text += "* Data ***\n* num A B M N I U dU phi\n* - - - - - mA mV % mrad\n";
  int k = 0;
  for (const WennerReading& r : WennerLine())
    text += std::to_string(++k) + " " + N(r.a + 1) + " " + N(r.b + 1) + " " + N(r.m + 1) + " " +
            N(r.n + 1) + " 100 " + N(r.resistance * 100) + " 0.5 10\n";
  return text;
}

std::string ScintrexFile() {
  std::string text =
      "Station | C1 C2 | Curr. | P1 P2\n | d: Vp Sp Mx x1 x2 x3 x4 x5 x6 x7 x8\n";
  // One reading takes three lines: a star, the station line with electrodes and current, and a
  // numbered line with the voltage and decay values.
  for (const WennerReading& r : WennerLine())
    text += "*\n0e | " + N(r.a) + "e " + N(r.b) + "e | 100 | " + N(r.m) + "e " + N(r.n) +
            "e\n1: | " + N(r.resistance * 100) + " 0 10 1 2 3 4 5 6 7 8\n";
  return text;
}

std::string PasiFile() {
  std::string text =
      "*** Do not manually edit the GPD file ***\nGPD_version\t2\n"
      "Logical_id\tMpx_id\tElectrodes_id\tX_position\tY_position\tZ_position\n";
  for (int e = 1; e <= 16; ++e)
    text += std::to_string(e) + "\t1\t" + std::to_string(e) + "\t" + std::to_string(e - 1) +
            "\t0.00\t0.00\n";
  // The 30 in the header is a literal and has to follow the size of WennerLine if the line is
  // changed.
  text += "Measures_list\t30\n#\tA\tB\tM\tN\tR[Ohm]\tSigma[%]\tdVmn[V]\tIab[A]\tSP[V]\tIP[ms]\tK\n";
  int k = 0;
  // This format gets the resistance in ohm directly, without scaling by a current; the remaining
  // columns hold dashes.
  for (const WennerReading& r : WennerLine())
    text += std::to_string(++k) + "\t" + N(r.a + 1) + "\t" + N(r.b + 1) + "\t" + N(r.m + 1) +
            "\t" + N(r.n + 1) + "\t" + N(r.resistance) + "\t-\t-\t-\t-\t-\t-\n";
  return text;
}

// One format under test. The readings field is the count expected after loading, not the rows
// written: the GDD file has 60 rows but 30 are kept. The name also goes into the directory, the
// picture file and the test name, so it must be unique and use only letters, digits or
// underscores.
struct FormatCase {
  const char* name;
  const char* file;
  int filter;
  std::function<std::string()> contents;
  int readings;
};

class InstrumentFilesWindow : public testing::MainFormTest,
                              public ::testing::WithParamInterface<FormatCase> {
 protected:
  // The factories are registered before the program windows are created, and the previous text
  // drawer and modal hook are kept so that TearDown can put these process-wide settings back.
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    ClearWindowFactories();
    RegisterWindowFactory("Tlnsel", [] { return new Tlnsel; });
    RegisterWindowFactory("Tzngfrm", [] { return new Tzngfrm; });
    CreateProgramWindows();
    previous_ = TMainForm::ShowModalWindow;
    // A directory per format keeps the cases apart even when they run in parallel; clearing it
    // first drops what an aborted run left behind.
    dir_ =
        std::filesystem::path(QV_BINARY_DIR) / ("instrument_files_" + std::string(GetParam().name));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previous_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    // The fixture owns markup_, so the earlier drawer has to be back in place before the fixture
    // is destroyed, or the chart code would keep a dangling pointer.
    platform::SetChartTextDrawer(plain_);
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;

 private:
  void (*previous_)(QWidget&) = nullptr;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

// The modal hook is a plain function pointer and its lambda cannot capture, so it reports through
// these two variables. They outlive a single case, which is why the test resets them before
// opening the file.
QStringList shownLines;
bool zongeArrayOffered = false;

// Opened as a user opens it: the file chosen with the format's filter in the open
// dialog, then read, prepared and drawn.
TEST_P(InstrumentFilesWindow, OpensWithItsFilterAndDrawsEveryReading) {
  const FormatCase& c = GetParam();
  Create();
  form->resize(1100, 800);
  form->show();
  shownLines.clear();
  zongeArrayOffered = false;
  TMainForm::ShowModalWindow = [](QWidget& window) {
    if (auto* zonge = qobject_cast<Tzngfrm*>(&window)) {
      zongeArrayOffered = zonge->ComboBox2->isEnabled();
      zonge->ComboBox2->setCurrentIndex(0);  // dipole-dipole
      return;
    }
    // Any modal window other than the two expected makes this reference cast throw std::bad_cast,
    // so an unplanned question fails the test.
    auto& lines = dynamic_cast<Tlnsel&>(window);
    for (int k = 0; k < lines.ComboBox1->count(); ++k) shownLines << lines.ComboBox1->itemText(k);
    lines.ComboBox1->setCurrentIndex(2);  // line 200
  };
  const std::string path = (dir_ / c.file).string();
  // The temporary stream closes at the end of the statement, so the file is complete before
  // OpenData reads it. Binary mode keeps the line ends as written.
  std::ofstream(path, std::ios::binary) << c.contents();
  // The extension alone cannot tell the formats apart: omega and scintrex both use line.txt.
  form->OpenDialog1.filterIndex = c.filter;
  ASSERT_EQ(form->OpenData(path), readresult::Data)
      << ::testing::PrintToString(messages.Messages());
  EXPECT_TRUE(messages.Messages().empty()) << ::testing::PrintToString(messages.Messages());

  const int records = DatumCount(form->data.Sources);
  EXPECT_EQ(records, c.readings);
  EXPECT_EQ(form->ObservedPointCount(), records);
  EXPECT_EQ(form->raw.DataFileName, path);
  // Every reading of the half-space gives its resistivity back.
  int rho100 = 0, rho31 = 0;
  for (const source& s : form->data.Sources)
    for (int r = 0; r < s.appObs.Length(); ++r) {
      if (std::fabs(s.appObs[r] - kRho) < 1e-9 * kRho) ++rho100;
      // The extra Omega row gives 0.5 * 62.83 = 31.416, which lies within 0.005 of 31.42.
      if (std::fabs(s.appObs[r] - 31.42) < 0.005) ++rho31;
    }
  EXPECT_EQ(rho100, static_cast<int>(WennerLine().size()));
  // Accounts for the rest of the readings: 31 - 30 = 1 for omega and 0 for the other formats.
  EXPECT_EQ(rho31, c.readings - rho100);
  if (c.filter == openfilter::Zonge) {
    EXPECT_TRUE(zongeArrayOffered);
    // The array choice was enabled while the dialog was up and must be disabled again once the
    // file is loaded.
    EXPECT_FALSE(dynamic_cast<Tzngfrm&>(*ProgramWindow("Tzngfrm")).ComboBox2->isEnabled());
  }
  const std::map<int, std::string> instruments{{openfilter::Mae, "MAE instruments"},
                                               {openfilter::Lgm, "LDM device"},
                                               {openfilter::Scintrex, "Scintrex"},
                                               {openfilter::Pasi, "PASI"}};
  if (instruments.count(c.filter)) {
    // The length check avoids reading past a short list; the empty string used instead makes the
    // comparison fail with a clear message.
    EXPECT_EQ(form->ProjectInfo.Length() > 6 ? form->ProjectInfo[6] : std::string(),
              instruments.at(c.filter));
  }
  if (c.filter == openfilter::Gdd) {
    EXPECT_EQ(shownLines, (QStringList{"all data", "100", "200"}));
    EXPECT_EQ(form->ProjectInfo.Length() > 6 ? form->ProjectInfo[6] : std::string(), "GDD");
  }

  // Runs the event loop briefly so that pending layout and paint events are handled before the
  // grab. The picture is only saved for viewing, not compared.
  QTest::qWait(50);
  const QImage picture = form->grab().toImage();
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/mainwindow_instrument_" + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, InstrumentFilesWindow,
    ::testing::Values(FormatCase{"omega", "line.txt", openfilter::Omega, OmegaFile, 31},
                      FormatCase{"skala", "line.csv", openfilter::Skala, SkalaFile, 30},
                      FormatCase{"smarttem", "line.ip", openfilter::SmartTem, SmartTemFile, 30},
                      FormatCase{"gdd", "line.gdd", openfilter::Gdd, GddFile, 30},
                      FormatCase{"geosoft", "line.dat", openfilter::Geosoft, GeosoftFile, 30},
                      FormatCase{"zonge", "line.avg", openfilter::Zonge, ZongeAveragedFile, 30},
                      FormatCase{"mae", "line.tsv", openfilter::Mae, MaeFile, 30},
                      FormatCase{"lgm", "line.tx0", openfilter::Lgm, LgmFile, 30},
                      FormatCase{"scintrex", "line.txt", openfilter::Scintrex, ScintrexFile, 30},
                      FormatCase{"pasi", "line.gpd", openfilter::Pasi, PasiFile, 30}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
