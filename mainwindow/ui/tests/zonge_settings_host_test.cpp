/*
 * Imports the same small Zonge file three times through the main form, twice interactively and
 * once as a batch run, with the modal display of the settings window replaced by a hook that
 * counts and ticks. The settings window is made once per test through the window registry, which
 * is why ticks can outlive an import.
 */
#include "platform/tests/test_paths.h"
#include <QCheckBox>
#include <QComboBox>
#include <filesystem>
#include <fstream>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/ui/zonge_settings_window.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"

namespace qv {
namespace {

class ZongeSettingsHost : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // The factory has to be registered before the program's windows are created from it;
    // `TearDown` restores the hook and empties the registry so later tests start without this
    // window.
    ClearWindowFactories();
    RegisterWindowFactory("Tzngfrm", [] { return new Tzngfrm; });
    CreateProgramWindows();
    previous_ = TMainForm::ShowModalWindow;
    dir_ = std::filesystem::path(QV_BINARY_DIR) / "zonge_settings_host";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previous_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;

 private:
  void (*previous_)(QWidget&) = nullptr;
};

// Stands outside the test because the hook is a plain function pointer, and a lambda that captures
// cannot become one.
int shown = 0;

// The window keeps the user's ticks from one import to the next; a batch run takes
// them without showing it.
TEST_F(ZongeSettingsHost, TicksStayAndABatchRunShowsNoWindow) {
  Create();
  shown = 0;
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto& settings = dynamic_cast<Tzngfrm&>(window);
    // Only the first showing sets the ticks; the later runs depend on the window having kept them.
    if (shown++ == 0) {
      settings.CheckBox1->setChecked(true);
      settings.CheckBox2->setChecked(true);
    }
  };
  const std::string path = (dir_ / "line.avg").string();
  std::ofstream(path) << "\\ AVG\n\\ aspace 10\nTx Rx Freq Time nsp Amps Resistivity Phase\n"
                         "1 4 1 100 0 2 100 5\n2 5 1 100 0 2 100 5\n3 6 1 100 0 2 100 5\n";
  form->OpenDialog1.filterIndex = openfilter::Zonge;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    form->flags.ScriptMode = run == 2 ? 2 : 0;
    ASSERT_EQ(form->OpenData(path), readresult::Data)
        << ::testing::PrintToString(messages.Messages());
    // Stations times the spacing, in feet: 1 x 10 ft.
    ASSERT_GE(form->raw.RawDataTable.Length(), 1);
    // The first row has Tx 1 and Rx 4 with a spacing of 10: C1 is 1 x 10 ft = 3.048 m, and P2, one
    // station past Rx, is 5 x 10 ft = 15.24 m.
    EXPECT_NEAR(form->raw.RawDataTable[0][rawcol::C1], 3.048, 1e-12);
    EXPECT_NEAR(form->raw.RawDataTable[0][rawcol::P2], 5 * 3.048, 1e-12);
  }
  // Runs 0 and 1 showed the window; run 2, with script mode 2, did not.
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(dynamic_cast<Tzngfrm&>(*ProgramWindow("Tzngfrm")).ComboBox2->isEnabled());
}

}  // namespace
}  // namespace qv
