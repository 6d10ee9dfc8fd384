// The file commands of the main window: saving in the forms of the save dialog, the
// pictures and section files of the sections, the question before new work replaces
// the current one, "Create synthetic survey", "Edit file", "Program setup" and "About".

#include <unistd.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dataio/text_filters.h"
#include "dataprep/ui/noise_settings_dialog.h"
#include "mainwindow/axis_settings.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/save_dialog.h"
#include "mainwindow/ui/section_pictures.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/splash_window.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/axis_text.h"
#include "platform/chart/chart_export.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "sections/ui/model_section.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

constexpr int kSplashMilliseconds = 10000;

// Text editors looked for, in this order, on the program search path.
constexpr const char* kTextEditors[] = {"gnome-text-editor", "gedit", "kate",    "kwrite",
                                        "mousepad",          "xed",   "pluma",   "featherpad",
                                        "leafpad",           "geany", "xdg-open"};

bool RunSaveDialogWindow(TMainForm& form, SaveDialogState& state) {
  TSaveDialog dialog(&form);
  dialog.Load(state);
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.Store(state);
  return !state.fileName.empty();
}

// The first editor found, by its absolute path and with the file as its only argument:
// no shell comes between.
bool StartFirstTextEditor(const std::string& absolutePath) {
  for (const char* name : kTextEditors) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) continue;
    if (QProcess::startDetached(program, {QString::fromStdString(absolutePath)})) return true;
  }
  return false;
}

void ExecModal(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->exec();
  } else {
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
  }
}

std::vector<unsigned char> ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a file the save would replace holds. Projects and measured data share ".qvd":
// a project is a stream of doubles that begins with its version (123 .. 1000), or its
// zlib form; anything else is taken for text.
enum class SavedKind { None, Project, Text };

SavedKind KindOfFile(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) return SavedKind::None;
  std::ifstream in(name, std::ios::binary);
  unsigned char head[8] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (in.gcount() == static_cast<std::streamsize>(sizeof head)) {
    double version = 0.0;
    std::memcpy(&version, head, sizeof version);
    if (version >= 123.0 && version <= 1000.0) return SavedKind::Project;
    if (head[0] == 0x78 &&
        (head[1] == 0x01 || head[1] == 0x5E || head[1] == 0x9C || head[1] == 0xDA))
      return SavedKind::Project;
  }
  return SavedKind::Text;
}

// A save that would replace a file of the other kind says so and asks first.
bool ConfirmReplacingAnotherKind(const SaveDialogState& dialog) {
  const int filter = dialog.filterIndex;
  const bool project = filter == savefilter::Project || filter == savefilter::ModelWithCalculated;
  const bool text = filter == savefilter::CalculatedData || filter == savefilter::ObservedData;
  if (!project && !text) return true;
  const std::string name = SaveFileName(filter, dialog.fileName);
  const SavedKind there = KindOfFile(name);
  const std::string shown = "\"" + std::filesystem::path(name).filename().string() + "\"";
  std::string question;
  if (project && there == SavedKind::Text)
    question = shown + " holds measured data as text: saving the project replaces it with a " +
               "binary project file, and the readings as measured are lost. Replace it?";
  else if (text && there == SavedKind::Project)
    question = shown + " holds a project: saving the data as text replaces it, and the model " +
               "and settings it keeps are lost. Replace it?";
  else
    return true;
  return platform::AskQuestion(question, false, platform::Answer::No) == platform::Answer::Yes;
}

// The save command's view of the window.
class MainFormSaveHost : public SaveHost {
 public:
  explicit MainFormSaveHost(TMainForm& form) : form_(form) {}

  void StoreSectionScales() override { form_.StoreSectionScales(); }
  int ScriptRunMode() const override { return form_.flags.ScriptMode; }
  bool ShowSaveDialog(SaveDialogState& dialog) override {
    return TMainForm::RunSaveDialog && TMainForm::RunSaveDialog(form_, dialog) &&
           ConfirmReplacingAnotherKind(dialog);
  }
  void SwitchParameter(int mode) override {
    // Over to resistivity for the writers the scales on screen are kept; back again
    // they are not: the panes were not redrawn for resistivity, so what they show is
    // not its scales (storing it would put the other parameter's levels in its place).
    if (mode == 0) form_.StoreSectionScales();
    form_.SwitchParameter(mode, false);
    form_.RestoreSectionScales();
  }
  bool ShowNoiseSettings() override {
    if (auto* noise = dynamic_cast<Tnswin*>(ProgramWindow("Tnswin"))) {
      noise->LoadFrom(form_.noise);
      if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*noise);
      noise->StoreInto(form_.noise);
    }
    return true;
  }
  bool SaveSectionPicture(const std::string& fileName, bool modelOnly) override {
    return form_.SaveSectionPicture(fileName, modelOnly);
  }
  bool SaveSectionFile(const std::string& fileName) override {
    auto* chart = dynamic_cast<platform::Chart*>(form_.ModelPane->currentWidget());
    return chart && form_.SaveToMF(fileName, *chart);
  }
  std::string SectionPictureExtension() const override {
    // The contour view's vector image is saved as a drawing (SaveToMF).
    const bool drawing = form_.ModelPane->currentWidget() == form_.PseudoSection2d3 &&
                         !form_.PseudoSection2d3->SmoothMode;
    return drawing ? ".svg" : ".bmp";
  }
  bool SaveGridFiles(const std::string& fileName) override {
    return form_.ModelExportMenus1->SaveGridFiles(fileName);
  }
  void NormaliseScaleTexts(SectionScales& texts) const override {
    NormalizeScaleTexts(texts, [](const std::string& axis) {
      return platform::AutomaticAxisText(axis, platform::AxisPosition::Left);
    });
  }
  void SaveModelTextFile(const std::string& fileName) override { form_.SaveModelText(fileName); }
  void SetCaption(std::string_view caption) override {
    form_.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  }
  void SetOpenFolder(const std::string& folder) override { form_.OpenFolder = folder; }

 private:
  TMainForm& form_;
};

}  // namespace

bool (*TMainForm::RunSaveDialog)(TMainForm&, SaveDialogState&) = &RunSaveDialogWindow;
SurveyDesignResult (*TMainForm::AskSurveyDesign)(TMainForm&, SurveyDesign&) = nullptr;
bool (*TMainForm::StartTextEditor)(const std::string&) = &StartFirstTextEditor;
void (*TMainForm::ShowModalWindow)(QWidget&) = &ExecModal;

void TMainForm::AddFileCommandButtons(QToolBar* bar) {
  SpeedButton2 = new QToolButton;
  SpeedButton2->setObjectName("SpeedButton2");
  // Short captions, so that the tool bar shows all its buttons; the hint names them.
  SpeedButton2->setText("Save");
  SpeedButton2->setToolTip("Save data file");
  bar->addWidget(SpeedButton2);
  SpeedButton4 = new QToolButton;
  SpeedButton4->setObjectName("SpeedButton4");
  SpeedButton4->setText("Setup");
  SpeedButton4->setToolTip("Program setup");
  bar->addWidget(SpeedButton4);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  // The save question's "yes": the save command on the dialog as the question set it.
  SaveProjectCommand = [this] {
    MainFormSaveHost host(*this);
    const bool saved = SaveDataCommand(*this, *TModelSection2d1, host, SaveDialog1);
    if (saved && SaveDialog1.filterIndex == savefilter::Project) MarkWorkSaved();
    return saved;
  };
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
}

// ---- Saving

void TMainForm::SpeedButton2Click() {
  if (!flags.HasData && !flags.HasModel) {
    platform::ShowMessage("Nothing to save yet: open a data file or create a survey first.");
    return;
  }
  MainFormSaveHost host(*this);
  if (SaveDataCommand(*this, *TModelSection2d1, host, SaveDialog1) &&
      SaveDialog1.filterIndex == savefilter::Project)
    MarkWorkSaved();
}

void TMainForm::Savefile1Click() {
  SpeedButton2Click();
}

bool TMainForm::SaveWithFilter(const SaveDialogState& dialog) {
  MainFormSaveHost host(*this);
  if (TPolygonModeMenus* polygons = PolygonModeMenus1) polygons->StoreIntoState();
  const bool saved = qv::SaveWithFilter(*this, *TModelSection2d1, host, dialog);
  if (saved && dialog.filterIndex == savefilter::Project) MarkWorkSaved();
  return saved;
}

void TMainForm::Savesyntheticwithnoise1Click() {
  noise.SaveWithNoise = !noise.SaveWithNoise;
}

// ---- Pictures and section files

bool TMainForm::SaveSectionPicture(const std::string& fileName, bool modelOnly) {
  if (!modelOnly) {
    QCoreApplication::processEvents();
    QWidget* model = display.ModelType != 0 ? static_cast<QWidget*>(TModelSection2d1)
                                            : static_cast<QWidget*>(PseudoSection2d3);
    return SavePictureFile(StackedWidgetImage({PseudoSection2d1, PseudoSection2d2, model}),
                           fileName);
  }
  auto* chart = dynamic_cast<platform::Chart*>(ModelPane->currentWidget());
  if (!chart) return false;
  // The chart through the picture settings into a bitmap beside the target, whose
  // picture then replaces the target.
  auto* settings = dynamic_cast<Tprntset*>(ProgramWindow("Tprntset"));
  Tprntset fallback;
  if (!settings) settings = &fallback;
  // The bitmap is made in the program's private folder, not beside the target, where a
  // name of its own could meet a file or a link of somebody else.
  if (platform::PrivateFolder().empty()) {
    platform::ShowMessage("The picture " + fileName +
                              " could not be made: there is no private folder for its bitmap.",
                          platform::MessageKind::Error);
    return false;
  }
  const std::string bitmap = platform::PrivateFolder() + "section-picture.bmp";
  const QString title = chart->Title.text;
  chart->Title.text = " ";
  const bool marker = TModelSection2d1->ShowCursorMarker;
  TModelSection2d1->ShowCursorMarker = false;
  bool made = settings->SavePictureBmp(QString::fromStdString(bitmap), *chart);
  // The picture is never smaller than the section on screen: a scale that would give
  // less writes it at its size on screen.
  const QSize onScreen = chart->size();
  const QSize written = QImageReader(QString::fromStdString(bitmap), "bmp").size();
  if (made && (written.width() < onScreen.width() || written.height() < onScreen.height()))
    made = platform::SaveChartImage(*chart, QString::fromStdString(bitmap), onScreen, "BMP");
  TModelSection2d1->ShowCursorMarker = marker;
  chart->Title.text = title;
  bool saved = false;
  if (made) {
    QImageReader reader(QString::fromStdString(bitmap), "bmp");
    if (Contains(LowerExtension(fileName), "png")) {
      saved = SavePictureFile(reader.read(), fileName);
    } else {
      const std::vector<unsigned char> bytes = ReadFileBytes(bitmap);
      saved = platform::WriteFileReplacing(
          fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
  } else {
    platform::ShowMessage("The picture " + fileName + " could not be made.",
                          platform::MessageKind::Error);
  }
  std::error_code ec;
  std::filesystem::remove(bitmap, ec);
  return saved;
}

bool TMainForm::SaveToMF(const std::string& fileName, platform::Chart& chart) {
  SectionPicture picture;
  if (&chart == TModelSection2d1) {
    picture.bitmap = TModelSection2d1->ImageTool->Picture();
  } else if (&chart == PseudoSection2d3 && !PseudoSection2d3->SmoothMode) {
    // The vector image: a drawing in place of a metafile.
    const QRectF rect = PseudoSection2d3->ImageTool->ImageRect();
    QBuffer buffer(&picture.vector);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator drawing;
    drawing.setOutputDevice(&buffer);
    drawing.setSize(rect.size().toSize());
    drawing.setViewBox(QRectF(QPointF(0, 0), rect.size()));
    QPainter painter(&drawing);
    painter.translate(-rect.topLeft());
    PseudoSection2d3->DrawVectorImage(painter, false);
  } else if (&chart == PseudoSection2d3) {
    picture.bitmap = PseudoSection2d3->ImageTool->Picture();
  } else if (PolygonModeMenus1 && &chart == PolygonModeMenus1->PolygonChart1) {
    // The polygon chart's plot area between the model's corners.
    const ModelSectionData& model = *TModelSection2d1;
    const QImage whole = platform::RenderChartImage(chart, chart.size());
    const QRectF corners(QPointF(chart.BottomAxis().ValueToPixel(model.XMin),
                                 chart.LeftAxis().ValueToPixel(model.ZMin)),
                         QPointF(chart.BottomAxis().ValueToPixel(model.XMax),
                                 chart.LeftAxis().ValueToPixel(model.ZMax)));
    const QRect area = corners.normalized().toAlignedRect() & chart.PlotRect();
    if (area.isEmpty()) {
      platform::ShowMessage(
          "The polygon chart does not show the model; " + fileName + " was not written.",
          platform::MessageKind::Warning);
      return false;
    }
    picture.bitmap = whole.copy(area);
  } else {
    platform::ShowMessage(
        "The view shown has no section picture; " + fileName + " was not written.",
        platform::MessageKind::Warning);
    return false;
  }
  const ModelSectionData& model = *TModelSection2d1;
  return SaveSectionFile(fileName, picture, model.XMin, model.ZMin, model.XMax, model.ZMax);
}

// ---- The other file commands

void TMainForm::Newmodel1Click() {
  ConfirmSaveChanges();
  SurveyDesign design;
  const SurveyDesignResult result =
      AskSurveyDesign ? AskSurveyDesign(*this, design) : SurveyDesignResult::Cancelled;
  const bool created = result != SurveyDesignResult::Cancelled;
  if (created) TModelSection2d1->TopoDecay = 0.0;
  CreateSyntheticSurvey(*this, *hosts_, result, design);
  if (!created) return;
  ClearSavedWork();
  // No observed data: the upper pane is empty and says so; the lower one scales itself.
  DrawData(true);
  PseudoSection2d1->Title.text = QString::fromStdString(LocalText("IDS_462", "No data to display"));
  PseudoSection2d1->update();
  PseudoSection2d2->LeftAxis().SetAutomatic(true);
}

void TMainForm::Editfile1Click() {
  std::error_code ec;
  if (!flags.HasData || !std::filesystem::is_regular_file(raw.DataFileName, ec)) return;
  const std::string path = std::filesystem::absolute(raw.DataFileName, ec).string();
  if (StartTextEditor && StartTextEditor(path)) return;
  platform::ShowMessage(LocalText("IDS_460", "File not found - text editor"));
}

void TMainForm::SpeedButton4Click() {
  QWidget* setup = ProgramWindow("TSetupForm");
  if (!setup) return;
  // The mesh and the borders would hide the grouped cells shown while the setup is open.
  TTModelSection2d& section = *TModelSection2d1;
  const bool mesh = section.MeshVisible;
  const bool borders = section.BordersVisible;
  section.MeshVisible = false;
  section.BordersVisible = false;
  if (auto* form = qobject_cast<TSetupForm*>(setup)) {
    // The automatic initial smoothing is offered only without the line search.
    form->CheckBox4->setVisible(!inversionMenus.optimdf);
    form->LoadSettings();
  }
  if (ShowModalWindow) ShowModalWindow(*setup);
  section.MeshVisible = mesh;
  section.BordersVisible = borders;
  if (section.LastColumn >= 0) section.RepaintImage();
  section.update();
}

void TMainForm::Programsetup1Click() {
  SpeedButton4Click();
}

void TMainForm::About1Click() {
  ShowSplashWindow(kSplashMilliseconds);
}

}  // namespace qv
