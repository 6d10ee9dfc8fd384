// "Open in surfer" of the resistivity and IP sections window, with a fake script runner
// recording its arguments.

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/messages.h"
#include "platform/private_folder.h"
#include "presentation/cutting_host.h"
#include "presentation/exports/model_surfer.h"
#include "presentation/ui/summary_plots.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// Binary mode keeps carriage returns, which the line-ending check on the script counts. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class NoCut : public HeadlessCuttingHost {};

// The export runs against replaced callbacks: the blanking file, the grid size and the scripter
// dialog come from this fixture, while the script and section files are really written to the
// private folder.
class SummarySurferTest : public testing::PanesTest {
 protected:
  SummarySurferTest() : handler(messages) {
    // Copying the first parameter gives the second one the same mesh shape; the loop then sets one
    // constant value.
    model.OtherValues = CopyDoubleMatrix(model.ValueLayers[0]);
    for (arofdoubleM& column : model.OtherValues)
      for (double& v : column) v = 3.0;
    // ASSERT_TRUE cannot be used in a constructor, so a failure here is recorded but does not stop
    // the setup.
    EXPECT_TRUE(ResistivityIP(summarymode::ResistivityIP, st, model, host, window));
    window.Surfer.WriteBlanking = [this](const std::string& path) {
      ++blankingWritten;
      std::ofstream(path) << "1,1\n0,0\n";
      return true;
    };
    window.Surfer.GridSize = [this] {
      return std::pair<int, int>(SurferModelColumns(model.LastColumn + 1),
                                 SurferModelRows(model.LastRow + 1));
    };
    // The window works through a pointer, so a path chosen in the dialog shows up in scripterPath.
    window.Surfer.ScripterPath = &scripterPath;
    // An empty chosen stands for a cancelled dialog.
    window.Surfer.AskScripterPath = [this] {
      ++asked;
      return chosen;
    };
    folder = platform::PrivateFolder();
    // A script left by an earlier run would spoil the check that nothing was written.
    QFile::remove(QString::fromStdString(folder + "tmp.bas"));
  }
  // The runner writes its arguments, one per line, to a .part file and then renames it, so the
  // record appears only once it is complete.
  std::string FakeRunner(const QString& record) {
    const QString runner = dir.filePath("Scripter");
    {
      // The inner block closes the file before it is run; Linux refuses to execute a file that is
      // still open for writing.
      std::ofstream script(runner.toStdString());
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.toStdString() << ".part'\nmv '"
             << record.toStdString() << ".part' '" << record.toStdString() << "'\n";
    }
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runner.toStdString();
  }
  // Waits up to about 200 * 25 ms = 5 s and reports nothing on timeout; the checks after the call
  // then fail on the missing record.
  static void WaitFor(const QString& path) {
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }

  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler handler;
  NoCut host;
  Tripifrm window;
  std::string scripterPath, chosen, folder;
  int asked = 0, blankingWritten = 0;
  QTemporaryDir dir;
};

TEST_F(SummarySurferTest, TheButtonWritesBothSectionsAndStartsTheRunner) {
  const QString record = dir.filePath("arguments.txt");
  scripterPath = FakeRunner(record);
  ASSERT_TRUE(window.SurferButton->isEnabled());
  QTest::mouseClick(window.SurferButton, Qt::LeftButton);
  WaitFor(record);
  EXPECT_EQ(ReadAll(record.toStdString()), "-x\n" + folder + "tmp.bas\n");
  EXPECT_EQ(blankingWritten, 1);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(messages.Messages().empty());
  for (const char* name : {"tmp.lvl", "tmp.dat", "tmp1.lvl", "tmp1.dat", "tmp.bln"})
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + name))) << name;
  const std::string script = ReadAll(folder + "tmp.bas");
  // The size hook passes LastColumn + 1 and LastRow + 1, and the grid gets 5 columns and 100 rows
  // per step between them: a LastColumn of 9 gives 45 columns. The size appears twice, once for
  // each section.
  const std::string size = "NumCols:=" + std::to_string(5 * model.LastColumn) +
                           ",NumRows:=" + std::to_string(100 * model.LastRow) + ",";
  EXPECT_EQ(CountOf(script, size), 2);
  EXPECT_EQ(CountOf(script, "DataFile:=\"" + folder + "tmp1.dat\""), 1);
  EXPECT_EQ(CountOf(script, "ContourMap2.Levels.LoadFile(\"" + folder + "tmp1.lvl\")"), 1);
  // Equal counts mean that no line ends in a bare line feed.
  EXPECT_EQ(CountOf(script, "\r\n"), CountOf(script, "\n"));
}

TEST_F(SummarySurferTest, WithoutARunnerOneMessageAndNothingWritten) {
  QTest::mouseClick(window.SurferButton, Qt::LeftButton);  // dialog cancelled
  EXPECT_EQ(messages.Count("Surfer not found !"), 1);
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "tmp.bas")));
  // A runner chosen in the dialog is kept, and the next export goes straight to it.
  const QString record = dir.filePath("arguments.txt");
  chosen = FakeRunner(record);
  window.OpenInSurfer();
  WaitFor(record);
  EXPECT_EQ(scripterPath, chosen);
  EXPECT_TRUE(QFile::exists(record));
  messages.Reset();
  // The old record must go first, or WaitFor would return at once without waiting for the second
  // run.
  QFile::remove(record);
  window.OpenInSurfer();
  WaitFor(record);
  EXPECT_TRUE(messages.Messages().empty());
  // One cancelled dialog and one choice make 2; the last export used the kept path without asking.
  EXPECT_EQ(asked, 2);
}

TEST_F(SummarySurferTest, PrintPreviewGoesToTheMainWindowsPreview) {
  int previews = 0;
  window.PrintPreview = [&previews](Tripifrm&) { ++previews; };
  QTest::mouseClick(window.PrintPreviewButton, Qt::LeftButton);
  EXPECT_EQ(previews, 1);
  EXPECT_FALSE(window.PseudoSection2d1->PointSeries->Active);
  EXPECT_FALSE(window.PseudoSection2d2->PointSeries->Active);
}

}  // namespace
}  // namespace qv
