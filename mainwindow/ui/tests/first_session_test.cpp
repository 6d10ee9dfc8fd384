// The main road of a first session, driven as a user drives the window: open a bundled
// example, invert it, save the project, leave, open the project again; open a second
// file after the first; read the status bar; save the model picture.

#include "platform/tests/test_paths.h"
#include <unistd.h>

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Example(const char* name) {
  return std::string(QV_SOURCE_DIR) + "/examples/" + name;
}

// Every calculated apparent value of the data set, in record order.
std::vector<double> CalculatedValues(const Asource& data) {
  std::vector<double> values;
  for (const source& s : data)
    for (int r = 0; r < s.appCalc.Length(); ++r) values.push_back(s.appCalc[r]);
  return values;
}

class FirstSession : public testing::MainFormTest {
 protected:
  void SetUp() override {
    markup_ = platform::SetChartTextDrawer(&markupDrawer_);
    dir_ = fs::path(QV_BINARY_DIR) /
           ("first_session_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    MainFormTest::TearDown();
    platform::SetChartTextDrawer(markup_);
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // A new window at its default size, opening `file` from its command line as the
  // program does; the reader's result.
  int StartWith(const std::string& file, bool restart = false) {
    if (restart)
      Open({file});
    else
      Create({}, {file});
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    if (!opened.wait(60000)) return -100;
    return opened.at(0).at(0).toInt();
  }

  void Invert() {
    form->abcToolbarButton1->click();
    QTest::qWait(20);
  }

  ararofdoubleM ModelGrid() const {
    return CopyDoubleMatrix(form->TModelSection2d1->ValueLayers[0]);
  }

  bool SavePicture(const std::string& name) {
    QTest::qWait(50);
    return form->grab().toImage().save(QString(QV_BINARY_DIR) + "/" + QString::fromStdString(name));
  }

  MarkupTextDrawer markupDrawer_;
  const platform::ChartTextDrawer* markup_ = nullptr;
  fs::path dir_;
};

// Open, invert, save the project, leave (nothing asked: the work is saved), open the
// project in a new window: the same model, calculated data and RMS, and the inversion
// runs on from there.
TEST_F(FirstSession, ASavedProjectOpensAgainAsItWasSaved) {
  ASSERT_EQ(StartWith(Example("dipole_dipole_topography.qvd")), readresult::Data);
  form->inversion.IterNumb = 4;
  Invert();
  ASSERT_TRUE(messages.Messages().empty());
  const ararofdoubleM model = ModelGrid();
  const std::vector<double> calculated = CalculatedValues(form->data.Sources);
  const std::string rms = form->StatusText(6).toStdString();
  const double deepest = form->TModelSection2d1->ZMax;
  ASSERT_FALSE(model.IsEmpty());
  ASSERT_EQ(rms.rfind("Misfit ", 0), 0u) << rms;

  SaveDialogState dialog;
  dialog.fileName = PathOf("line.qvd");
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  // Leaving right after the save asks nothing; a change makes it ask again.
  form->inversion.IterNumb = 5;
  messages.AnswerNext(platform::Answer::Cancel);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
  form->inversion.IterNumb = 4;
  EXPECT_TRUE(form->close());
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);

  ASSERT_EQ(StartWith(PathOf("line.qvd"), true), readresult::Project);
  EXPECT_TRUE(messages.Messages().empty());
  const TTModelSection2d& section = *form->TModelSection2d1;
  EXPECT_EQ(section.ZMax, deepest);  // the same extent under the hill
  ASSERT_FALSE(section.ValueLayers.IsEmpty());
  ASSERT_EQ(section.ValueLayers[0].Length(), model.Length());
  for (int c = 0; c < model.Length(); ++c)
    EXPECT_EQ(section.ValueLayers[0][c].ToVector(), model[c].ToVector()) << "column " << c;
  const std::vector<double> reopened = CalculatedValues(form->data.Sources);
  ASSERT_EQ(reopened.size(), calculated.size());
  for (std::size_t i = 0; i < calculated.size(); ++i)
    EXPECT_NEAR(reopened[i], calculated[i], 1e-9 * std::abs(calculated[i])) << "reading " << i;
  // The same misfit (the end of a run shows it with one decimal more than a forward run).
  const std::string shown = form->StatusText(6).toStdString();
  ASSERT_EQ(shown.rfind("Misfit ", 0), 0u) << shown;
  EXPECT_NEAR(StrToValue(shown.substr(7, shown.size() - 9)),
              StrToValue(rms.substr(7, rms.size() - 9)), 0.05)
      << shown << " against " << rms;
  const int cells = form->TModelSection2d1->CellCount;
  EXPECT_EQ(form->StatusText(7).toStdString(), "78 points,  " + std::to_string(cells) + " blocks");
  EXPECT_GT(cells, 0);
  EXPECT_EQ(form->PseudoSection2d2->PointCount - 1, DatumCount(form->data.Sources));
  ASSERT_TRUE(SavePicture("main_window_reopened.png"));

  // Leaving the project as it was opened asks nothing either; the inversion goes on
  // from the saved model.
  bool canClose = false;
  form->FormCloseQuery(canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
  form->inversion.IterNumb = 2;
  Invert();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_GT(form->ForwardInvers->IterHistory.lists[0].Length(), 0);
  EXPECT_NE(ModelGrid()[model.Length() / 2].ToVector(), model[model.Length() / 2].ToVector());
}

// The start model of a second survey is drawn on that survey's own scale, whatever the
// first one showed (its inverted model, or its IP view).
TEST_F(FirstSession, ASecondFileHasItsOwnModelScale) {
  for (const bool ipView : {false, true}) {
    SCOPED_TRACE(ipView ? "after the IP view" : "after a model on the range 100 .. 6300");
    ASSERT_EQ(StartWith(Example("wenner_ip_flat.qvd")), readresult::Data);
    form->inversion.IterNumb = 3;
    Invert();
    if (ipView) {
      form->SpeedButton7->click();
      ASSERT_EQ(form->view.ParamMode, 1);
    } else {
      // The range the user gave the colour bar.
      form->TModelSection2d1->ScaleMin = 100.0;
      form->TModelSection2d1->ScaleMax = 6300.0;
      form->TModelSection2d1->RepaintImage();
    }

    ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
    EXPECT_TRUE(messages.Messages().empty());
    const TTModelSection2d& section = *form->TModelSection2d1;
    const double start = form->startModel.StartResistivity;
    EXPECT_EQ(form->view.ParamMode, 0);
    EXPECT_DOUBLE_EQ(section.ScaleMin, start / 10);
    EXPECT_DOUBLE_EQ(section.ScaleMax, start * 10);
    EXPECT_EQ(section.ScaleMode, 1);  // the logarithmic resistivity scale
    // The start model lies inside the scale: no cell takes an end colour of it.
    for (int c = 0; c <= section.LastColumn; ++c)
      for (int r = 0; r <= section.LastRow; ++r) {
        ASSERT_GT(section.CellValue(c, r), section.ScaleMin);
        ASSERT_LT(section.CellValue(c, r), section.ScaleMax);
      }
    EXPECT_FALSE(form->PseudoSection2d3->UserLimits);
    // The data panes have the resistivity palette (eight colours), not the IP one.
    EXPECT_EQ(form->PseudoSection2d1->ImagePalette.TickColors.Length(), 8);
  }
  ASSERT_TRUE(SavePicture("main_window_second_file.png"));

  // The resistance view of the calculated pane has the resistances' scale, as the
  // observed pane has.
  form->Resistanse1->trigger();
  const TPseudoSection2d& observed = *form->PseudoSection2d1;
  const TPseudoSection2d& calculated = *form->PseudoSection2d2;
  EXPECT_DOUBLE_EQ(calculated.ScaleMin, observed.ScaleMin);
  EXPECT_DOUBLE_EQ(calculated.ScaleMax, observed.ScaleMax);
  double smallest = 1e300;
  for (const source& s : form->data.Sources)
    for (int r = 0; r < s.dvCalc.Length(); ++r)
      if (s.dvCalc[r] != NoValue) smallest = std::min(smallest, std::abs(s.dvCalc[r]));
  EXPECT_LT(calculated.ScaleMin, 10 * smallest);
}

// A file that cannot be read leaves the data shown before whole, also when they were
// shown in polarizability mode: the window shows them in that mode again.
TEST_F(FirstSession, AFileThatCannotBeReadLeavesTheDataShownWhole) {
  ASSERT_EQ(StartWith(Example("wenner_ip_flat.qvd")), readresult::Data);
  std::vector<std::vector<double>> resistivity, chargeability;
  for (const source& s : form->data.Sources) resistivity.push_back(s.appObs.ToVector());
  const ararofdoubleM model = ModelGrid();
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  for (const source& s : form->data.Sources) chargeability.push_back(s.appObs.ToVector());
  const ararofdoubleM ipModel = ModelGrid();
  std::ofstream(PathOf("notes.qvd")) << "notes of the day, no readings\n";
  EXPECT_EQ(form->OpenData(PathOf("notes.qvd")), readresult::Failed);
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_TRUE(form->SpeedButton7->isChecked());
  auto sameData = [&](const std::vector<std::vector<double>>& values, const ararofdoubleM& grid) {
    ASSERT_EQ(static_cast<std::size_t>(form->data.Sources.Length()), values.size());
    for (std::size_t s = 0; s < values.size(); ++s)
      EXPECT_EQ(form->data.Sources[static_cast<int>(s)].appObs.ToVector(), values[s]);
    for (int c = 0; c < grid.Length(); ++c)
      EXPECT_EQ(ModelGrid()[c].ToVector(), grid[c].ToVector());
  };
  sameData(chargeability, ipModel);
  form->SpeedButton3->click();
  ASSERT_EQ(form->view.ParamMode, 0);
  sameData(resistivity, model);
}

// A file whose readings give no data set is refused: the data and the model shown
// before stay, and the message says why.
TEST_F(FirstSession, AFileWithoutUsableReadingsIsRefusedAndTheDataStay) {
  ASSERT_EQ(StartWith(Example("wenner_ip_flat.qvd")), readresult::Data);
  const int records = DatumCount(form->data.Sources);
  const int cells = form->TModelSection2d1->CellCount;
  ASSERT_GT(records, 0);
  // One reading with every electrode in one place: read, but no data set comes of it.
  std::ofstream(PathOf("one_place.qvd")) << "One place\nC1 C2 P1 P2 ro_a res\n0 0 0 0 10 1\n";
  messages.Reset();
  ASSERT_EQ(form->OpenData(PathOf("one_place.qvd")), readresult::Failed);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].rfind("Error in data file!", 0), 0u);
  EXPECT_NE(messages.Messages()[0].find("current electrode at the place of a potential"),
            std::string::npos);
  EXPECT_EQ(DatumCount(form->data.Sources), records);
  EXPECT_TRUE(form->flags.HasModel);
  EXPECT_EQ(form->TModelSection2d1->CellCount, cells);
  EXPECT_EQ(form->ObservedPointCount(), records);
  EXPECT_NE(form->windowTitle().indexOf("wenner_ip_flat.qvd"), -1);
}

// At the default window size every panel shows the texts it is made for, the misfit has
// its label, and the gauge shows where the run ended.
TEST_F(FirstSession, TheStatusBarShowsItsTextsWhole) {
  ASSERT_EQ(StartWith(Example("wenner_ip_flat.qvd")), readresult::Data);
  form->inversion.IterNumb = 2;
  Invert();
  EXPECT_EQ(form->Gauge->value(), 100);
  EXPECT_TRUE(form->StatusText(6).startsWith("Misfit ")) << form->StatusText(6).toStdString();
  EXPECT_TRUE(form->StatusText(6).endsWith(" %"));
  const struct {
    int panel;
    const char* text;
  } texts[] = {
      {3, "Use right click on mainmenu for hints"},
      {3, "Data quality:medium"},
      {4, "Free-form selection"},
      {6, "Misfit 12.3 %"},
      {7, "During inversion, parameters went out of range. Change range for better RMS"},
      {7, "Smoothing factor optimization 100%  Iter 10 misfit 12.3 %"},
  };
  QTest::qWait(20);
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    form->ShowStatus(t.panel, t.text);
    QTest::qWait(1);
    const QLabel& label = *form->StatusLabel(t.panel);
    EXPECT_TRUE(label.isVisible());
    EXPECT_EQ(label.text(), QString(t.text));
    EXPECT_GE(label.contentsRect().width(), label.fontMetrics().horizontalAdvance(t.text));
  }
  ASSERT_TRUE(SavePicture("main_window_status_bar.png"));
  // A text wider than its panel is cut with a sign, and whole in the tooltip.
  const std::string longer(300, 'x');
  form->ShowStatus(3, longer);
  QTest::qWait(1);
  EXPECT_TRUE(form->StatusLabel(3)->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(form->StatusLabel(3)->toolTip().toStdString(), longer);
  EXPECT_EQ(form->StatusText(3).toStdString(), longer);
}

// The model picture of "Save data file" is not smaller than the section on screen.
TEST_F(FirstSession, TheModelPictureIsAtLeastTheSectionOnScreen) {
  ASSERT_EQ(StartWith(Example("dipole_dipole_topography.qvd")), readresult::Data);
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::ModelPicture;
  dialog.fileName = PathOf("model.png");
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  const QSize picture = QImageReader(QString::fromStdString(PathOf("model.png"))).size();
  const QSize onScreen = form->TModelSection2d1->size();
  EXPECT_GE(picture.width(), onScreen.width());
  EXPECT_GE(picture.height(), onScreen.height());
}

// The model picture is made through a bitmap of the program's own, not under a name
// beside the target that another file or a planted link may hold.
TEST_F(FirstSession, TheModelPictureLeavesTheFilesBesideItAlone) {
  ASSERT_EQ(StartWith(Example("dipole_dipole_topography.qvd")), readresult::Data);
  const std::string target = PathOf("model.bmp");
  const std::string victim = PathOf("notes.txt");
  std::ofstream(victim) << "field notes\n";
  const std::string planted = target + ".picture-" + std::to_string(::getpid()) + ".bmp";
  fs::create_symlink(victim, planted);
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::ModelPicture;
  dialog.fileName = target;
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  EXPECT_FALSE(QImageReader(QString::fromStdString(target)).size().isEmpty());
  std::ifstream in(victim);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "field notes");
  EXPECT_TRUE(fs::is_symlink(planted));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathOf("")))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace
}  // namespace qv
