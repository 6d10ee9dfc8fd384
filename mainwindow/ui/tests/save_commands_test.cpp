#include "platform/tests/test_paths.h"
#include <unistd.h>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dataprep/ui/noise_settings_dialog.h"
#include "mainwindow/ui/save_dialog.h"
#include "mainwindow/ui/section_pictures.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/number_text.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::Answer;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The window's save command on pictures and section files, and its small file commands.
class SaveCommandsTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // A folder per test: the tests run in parallel processes.
    dir_ = fs::path(QV_BINARY_DIR) /
           ("save_commands_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    testing::MainFormTest::TearDown();
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  bool Save(int filter, const std::string& name) {
    SaveDialogState dialog;
    dialog.filterIndex = filter;
    dialog.fileName = PathOf(name);
    return form->SaveWithFilter(dialog);
  }
  // A model of 4 × 2 cells on the window's model section, shown.
  void ShowModel() {
    TTModelSection2d& s = *form->TModelSection2d1;
    s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20}, {}, 100);
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 10.0 * (1 + c + 4 * r);
    form->display.ModelType = 1;
    form->RefreshModelView();
    s.RepaintImage();
  }

  fs::path dir_;
};

TEST_F(SaveCommandsTest, WorksheetIsAPngOrABitmapByItsName) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  ASSERT_TRUE(Save(savefilter::Worksheet, "sheet.png"));
  EXPECT_EQ(ReadText(PathOf("sheet.png")).substr(0, 4), "\x89PNG");
  // Panes laid out only for the picture are not cut.
  const QImage png(QString::fromStdString(PathOf("sheet.png")), "png");
  EXPECT_EQ(png.width(), std::max({form->PseudoSection2d1->width(), form->PseudoSection2d2->width(),
                                   form->TModelSection2d1->width()}));
  ASSERT_TRUE(Save(savefilter::Worksheet, "sheet"));
  EXPECT_EQ(ReadText(PathOf("sheet.bmp")).substr(0, 2), "BM");
  const QImage sheet(QString::fromStdString(PathOf("sheet.bmp")));
  EXPECT_EQ(sheet.height(), form->PseudoSection2d1->height() + form->PseudoSection2d2->height() +
                                form->TModelSection2d1->height());

  ShowModel();
  form->TModelSection2d1->Title.text = "Resistivity";
  ASSERT_TRUE(Save(savefilter::ModelPicture, "model.png"));
  EXPECT_EQ(ReadText(PathOf("model.png")).substr(0, 4), "\x89PNG");
  EXPECT_EQ(form->TModelSection2d1->Title.text, "Resistivity");
  EXPECT_TRUE(form->TModelSection2d1->ShowCursorMarker);
  // Nothing is left beside the pictures.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 3);
}

TEST_F(SaveCommandsTest, SectionFileNamesItsBitmapAndTheModelExtent) {
  Create();
  ShowModel();
  messages.AnswerNext(Answer::Yes);  // grey
  ASSERT_TRUE(Save(savefilter::SectionFile, "профиль 1.bmp"));
  const std::string picture = PathOf("профиль 1.bmp");
  const TTModelSection2d& s = *form->TModelSection2d1;
  EXPECT_EQ(ReadText(PathOf("профиль 1.sec")),
            picture + "\n" + DefaultRealText(s.XMin) + " " + DefaultRealText(s.ZMin) + " " +
                DefaultRealText(s.XMax) + " " + DefaultRealText(s.ZMax) + "\n");
  EXPECT_EQ(messages.Count("Would you like create grayscale image?"), 1);
  const QImage bitmap(QString::fromStdString(picture), "bmp");
  ASSERT_EQ(bitmap.size(), s.ImageTool->Picture().size());
  const QRgb centre = bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2);
  EXPECT_EQ(qRed(centre), qGreen(centre));
  EXPECT_EQ(qGreen(centre), qBlue(centre));
}

TEST(SectionPicturesTest, GreyIsTheWeightedSumOfTheColours) {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(200, 100, 50));
  image.setPixel(1, 0, qRgb(5, 0, 0));
  ToGrayscale(image);
  EXPECT_EQ(image.pixel(0, 0), qRgb(125, 125, 125));  // 60 + 60 + 5
  EXPECT_EQ(image.pixel(1, 0), qRgb(2, 2, 2));        // 1.5 rounds to even
}

TEST_F(SaveCommandsTest, ReadOnlyFolderLeavesNoPartialFile) {
  Create();
  ShowModel();
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  // In a child process, as "nobody" when run by root (whom permissions do not bind). The
  // child starts afresh: a forked copy would lack the threads of Qt's pool, which
  // painting a picture waits for.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        int failures = 0;
        for (int filter :
             {savefilter::Worksheet, savefilter::ModelPicture, savefilter::SectionFile}) {
          messages.Reset();
          messages.AnswerNext(Answer::No);
          failures += Save(filter, "picture.bmp") || messages.Messages().size() != 1;
        }
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 0);
}

TEST_F(SaveCommandsTest, SaveDialogShowsTheZippedBoxForProjectsOnly) {
  Create();
  TSaveDialog dialog;
  SaveDialogState state;
  state.initialFolder = dir_.string();
  state.zipped = true;
  for (int filter = 1; filter <= SaveFilterCount; ++filter) {
    state.filterIndex = filter;
    dialog.Load(state);
    EXPECT_EQ(dialog.FilterIndex(), filter);
    EXPECT_EQ(!dialog.chb1->isHidden(), filter == 1 || filter == 4) << filter;
  }
  SaveDialogState back;
  dialog.Store(back);
  EXPECT_EQ(back.filterIndex, SaveFilterCount);
  EXPECT_TRUE(back.zipped);
}

// The dialog opens on the last file's name, selected: what the user types replaces it
// (it is not appended to it), and the file is saved under the typed name in that folder;
// also when the last file is not there (saved zipped, or removed since).
TEST_F(SaveCommandsTest, ATypedNameReplacesTheLastOne) {
  Create();
  const struct {
    const char* what;
    bool exists;
    bool folder;
  } cases[] = {{"an existing file", true, false},
               {"an existing file, the dialog last in another folder", true, true},
               {"a file not there", false, false},
               {"a file not there, the dialog last in another folder", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old = PathOf("old.qvd");
    fs::remove(old);
    if (c.exists) std::ofstream(old) << "x";
    SaveDialogState state;
    state.fileName = old;
    state.filterIndex = 1;
    fs::create_directories(dir_ / "other");
    if (c.folder) state.initialFolder = (dir_ / "other").string();
    // As the save command runs it: modal over the window, the user typing at once.
    TSaveDialog dialog(form.get());
    dialog.Load(state);
    // The user types as soon as the name box has the focus with the name selected;
    // on a loaded machine that may take a while, so look every 20 ms.
    bool typed = false;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, &dialog, [&typed, &typist] {
      auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      if (!typing || typing->selectedText() != "old.qvd") return;
      typist.stop();
      QTest::keyClicks(typing, "new.qvd");
      QTest::keyClick(typing, Qt::Key_Return);
      typed = true;
    });
    typist.start(20);
    QTimer::singleShot(15000, &dialog, [&dialog] { dialog.reject(); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_TRUE(typed);
    SaveDialogState back;
    dialog.Store(back);
    EXPECT_EQ(back.fileName, PathOf("new.qvd"));
    EXPECT_EQ(back.initialFolder, dir_.string());
  }
}

// With the program's windows created: the stand-in of the setup window, and the noise
// settings dialog.
class ProgramWindowsTest : public SaveCommandsTest {
 protected:
  void SetUp() override {
    SaveCommandsTest::SetUp();
    ClearWindowFactories();
    RegisterWindowFactory("Tnswin", [] { return new Tnswin; });
    CreateProgramWindows();
    previous_ = TMainForm::ShowModalWindow;
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previous_;
    DestroyProgramWindows();
    ClearWindowFactories();
    SaveCommandsTest::TearDown();
  }
  void (*previous_)(QWidget&) = nullptr;
};

TEST_F(ProgramWindowsTest, ProgramSetupHidesTheMeshWhileItIsOpen) {
  Create();
  static TMainForm* window = nullptr;
  static std::vector<std::string> seen;
  window = form.get();
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    const TTModelSection2d& s = *window->TModelSection2d1;
    seen.push_back(shown.objectName().toStdString() + (s.MeshVisible ? " mesh" : "") +
                   (s.BordersVisible ? " borders" : ""));
  };
  form->TModelSection2d1->BordersVisible = true;
  form->SpeedButton4Click();
  EXPECT_EQ(seen, std::vector<std::string>{"TSetupForm"});
  EXPECT_TRUE(form->TModelSection2d1->MeshVisible);
  EXPECT_TRUE(form->TModelSection2d1->BordersVisible);
}

TEST_F(ProgramWindowsTest, NoiseSettingsOfTheDialogGoIntoASyntheticSave) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  form->flags.HasModel = true;
  form->noise.SaveWithNoise = true;
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto& noise = dynamic_cast<Tnswin&>(shown);
    EXPECT_EQ(noise.Edit3->text(), "100");
    EXPECT_EQ(noise.Edit1->text(), "5");
    noise.Edit1->setText("2,5");
    noise.CheckBox9->setChecked(true);
  };
  ASSERT_TRUE(Save(savefilter::CalculatedData, "noisy"));
  EXPECT_EQ(form->noise.LevelText, "2,5");
  EXPECT_TRUE(form->noise.ApplyToIP);
  const std::string text = ReadText(PathOf("noisy.qvd"));
  EXPECT_NE(text.find("\n0 15 5 10 * "), std::string::npos);
}

// "Create synthetic survey" over observed data with a model: the question first (its
// answer does not stop the command), then a survey without observed data.
TEST_F(SaveCommandsTest, SyntheticSurveyReplacesTheDataAfterTheQuestion) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  form->flags.HasModel = true;
  form->inversion.IterNumb += 1;  // a change since the open
  auto* previous = TMainForm::AskSurveyDesign;
  TMainForm::AskSurveyDesign = [](TMainForm&, SurveyDesign& design) {
    design.electrodeSpacing = 2;
    design.cableShift = 1;
    design.numberOfShifts = 4;
    design.patterns = {{0, 3, 1, 2}};
    return SurveyDesignResult::FromArrays;
  };
  messages.Reset();
  messages.AnswerNext(Answer::No);
  form->Newmodel1Click();
  TMainForm::AskSurveyDesign = previous;

  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
  EXPECT_FALSE(form->flags.HasData);
  EXPECT_TRUE(form->flags.HasModel);
  EXPECT_EQ(DatumCount(form->data.Sources), 5);
  EXPECT_EQ(form->PseudoSection2d1->Title.text, "No data to display");
  EXPECT_TRUE(form->StatusText(7).startsWith("5 points,  "));
  EXPECT_TRUE(form->StatusText(7).endsWith(" blocks"));
  // Nothing observed to save now.
  EXPECT_FALSE(Save(savefilter::ObservedData, "observed"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 0);
}

// The save question's "yes" runs the save command with the project filter; the filter
// chosen before comes back, and a cancelled dialog keeps the work.
TEST_F(SaveCommandsTest, SaveQuestionYesSavesTheProject) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  form->flags.HasModel = true;
  // Nothing changed since the open: nothing to ask.
  EXPECT_TRUE(form->ConfirmSaveChanges());
  EXPECT_EQ(messages.Count("Save changes to project?"), 0);
  form->inversion.IterNumb += 1;
  form->SaveDialog1.filterIndex = savefilter::Res2dInvObserved;
  static std::string target;
  static int filterShown = 0;
  target = PathOf("work");
  TMainForm::RunSaveDialog = [](TMainForm&, SaveDialogState& dialog) {
    filterShown = dialog.filterIndex;
    dialog.fileName = target;
    return true;
  };
  messages.AnswerNext(Answer::Yes);
  EXPECT_TRUE(form->ConfirmSaveChanges());
  EXPECT_EQ(filterShown, savefilter::Project);
  EXPECT_TRUE(fs::exists(PathOf("work.qvd")));
  EXPECT_EQ(form->SaveDialog1.filterIndex, savefilter::Res2dInvObserved);

  // Saved work asks nothing; changed work asks again.
  EXPECT_TRUE(form->ConfirmSaveChanges());
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
  form->inversion.IterNumb += 1;
  TMainForm::RunSaveDialog = [](TMainForm&, SaveDialogState&) { return false; };
  messages.AnswerNext(Answer::Yes);
  EXPECT_FALSE(form->ConfirmSaveChanges());
  EXPECT_EQ(messages.Count("Save changes to project?"), 2);
}

// The outside profiling program gets the observed data as a ProfileR file.
TEST_F(SaveCommandsTest, ProfilerInputIsTheObservedProfileRFile) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  ASSERT_TRUE(TMainForm::WriteProfilerInput);
  ASSERT_TRUE(TMainForm::WriteProfilerInput(*form, PathOf("profiler.in")));
  const std::string text = ReadText(PathOf("profiler.in"));
  const std::string expected =
      "Import from Quarvelin\n" + std::to_string(form->data.Electrodes.Length()) + " ";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
}

TEST_F(SaveCommandsTest, AboutShowsTheSplashWindow) {
  Create();
  form->About1Click();
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "SplashWindow" && w->isVisible()) {
      ++shown;
      w->close();
    }
  EXPECT_EQ(shown, 1);
}

TEST_F(SaveCommandsTest, EditFileStartsAnEditorOnTheDataFileByItsFullPath) {
  Create();
  static std::string started;
  static bool found = true;
  auto* previous = TMainForm::StartTextEditor;
  TMainForm::StartTextEditor = [](const std::string& path) {
    started = path;
    return found;
  };
  form->Editfile1Click();  // no data: nothing
  EXPECT_EQ(started, "");

  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  messages.Reset();
  form->Editfile1Click();
  EXPECT_EQ(started, fs::absolute(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"));
  EXPECT_TRUE(messages.Log().empty());
  found = false;
  form->Editfile1Click();
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"File not found - text editor"});
  TMainForm::StartTextEditor = previous;
}

}  // namespace
}  // namespace qv
