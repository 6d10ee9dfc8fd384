// "Save" over a file of the other kind: projects and measured data share ".qvd", so the
// window says which kind of file the save would replace and asks first.

#include "platform/tests/test_paths.h"
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/main_form_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosenName;
int chosenFilter = savefilter::Project;

bool ChooseInSaveDialog(TMainForm&, SaveDialogState& dialog) {
  dialog.fileName = chosenName;
  dialog.filterIndex = chosenFilter;
  dialog.zipped = false;
  return true;
}

std::string Head(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  return head;
}

bool IsProject(const std::string& file) {
  double version = 0;
  std::memcpy(&version, Head(file).data(), sizeof version);
  return version == 157.0;
}

class SaveKindWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previous_ = TMainForm::RunSaveDialog;
    TMainForm::RunSaveDialog = &ChooseInSaveDialog;
    dir_ = fs::path(QV_BINARY_DIR) / "save_kind_window";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    data_ = (dir_ / "line.qvd").string();
    fs::copy_file(std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd", data_);
    Create();
    ASSERT_EQ(form->OpenData(data_), readresult::Data);
    messages.Reset();
  }
  void TearDown() override {
    TMainForm::RunSaveDialog = previous_;
    MainFormTest::TearDown();
    fs::remove_all(dir_);
  }
  int Asked(const char* words) const {
    int n = 0;
    for (const auto& entry : messages.Log())
      if (entry.text.find(words) != std::string::npos) ++n;
    return n;
  }

  bool (*previous_)(TMainForm&, SaveDialogState&) = nullptr;
  fs::path dir_;
  std::string data_;
};

TEST_F(SaveKindWindow, SavingAProjectOverTheMeasuredDataSaysSoFirst) {
  chosenName = data_;
  chosenFilter = savefilter::Project;
  messages.AnswerNext(platform::Answer::No);
  form->SpeedButton2->click();
  EXPECT_EQ(Asked("holds measured data as text"), 1);
  EXPECT_EQ(Head(data_).rfind("Example:", 0), 0u) << "the readings are kept";

  messages.AnswerNext(platform::Answer::Yes);
  form->SpeedButton2->click();
  EXPECT_EQ(Asked("holds measured data as text"), 2);
  EXPECT_TRUE(IsProject(data_));

  // And the other way: the observed data as text over the project.
  chosenFilter = savefilter::ObservedData;
  messages.AnswerNext(platform::Answer::No);
  form->SpeedButton2->click();
  EXPECT_EQ(Asked("holds a project"), 1);
  EXPECT_TRUE(IsProject(data_));

  // A save over a file of its own kind asks nothing more (the file dialog did).
  chosenFilter = savefilter::Project;
  form->SpeedButton2->click();
  EXPECT_EQ(Asked("holds"), 3);
}

}  // namespace
}  // namespace qv
