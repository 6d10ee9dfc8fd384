// Every form of the save command and every command of Options > "Import/Export", in each
// of the three modes of the main window (mesh, layered, polygon), on the bundled Wenner
// example opened from the command line: each writes files that a reader reads back
// (ours, or ezdxf and openpyxl for drawings and workbooks), opens its window, or says
// why it wrote nothing. None may do nothing silently.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/headless_import_context.h"
#include "dataio/reader_table.h"
#include "dataio/readers/profiler_file.h"
#include "dataio/readers/res2dinv_reader.h"
#include "dataio/readers/text_lines.h"
#include "dataio/ui/tollimar_export_window.h"
#include "dataprep/ui/noise_settings_dialog.h"
#include "engine/survey_records.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/project_file.h"
#include "mainwindow/save_data.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/raw_import_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/number_text.h"
#include "platform/tests/dxf_read_back.h"
#include "presentation/ui/cad_output_form.h"
#include "presentation/ui/min_max_form.h"
#include "presentation/ui/segy_form.h"
#include "sections/ui/model_section.h"
#include "sections/ui/picture_settings_dialog.h"
#include "state/main_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The mode is the test's parameter. Mesh is the state the window has after opening, so EnterMode
// clicks nothing for it; the other two are reached through a button.
enum class Mode { Mesh, Layered, Polygon };

// The text goes into the output folder, the picture's file name and the gtest instance name, so it
// must differ between modes and hold only characters gtest allows in a test name.
std::string ModeName(Mode m) {
  return m == Mode::Mesh ? "mesh" : m == Mode::Layered ? "layered" : "polygon";
}

// Binary mode keeps the bytes as written: the Tollimar check searches for "{\r\n" and the SEG-Y
// check works with byte offsets. A path that cannot be opened gives an empty string, so the
// failure shows up in the caller's size or content check.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Full paths are returned, subfolders included, so that Run can compare the folder before and
// after a command by name alone.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) names.insert(entry.path().string());
  return names;
}

// The output of a Python script on the file (python3 with ezdxf and openpyxl).
std::string RunPython(const fs::path& dir, const std::string& script, const std::string& file) {
  const fs::path program = dir / "read_back.py";
  // The temporary stream is closed at the end of this statement, so the script is completely on
  // disk before Python starts.
  std::ofstream(program) << script;
  // Standard error is joined to the output: a Python traceback then lands in the returned text and
  // is printed by the failing expectation. "no python" means only that the pipe could not be
  // opened.
  FILE* pipe =
      ::popen(("/usr/bin/python3 '" + program.string() + "' '" + file + "' 2>&1").c_str(), "r");
  if (!pipe) return "no python";
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  return out;
}

// What a command did.
struct Outcome {
  // Full paths in sorted order. A file that existed before the command and was overwritten is not
  // listed.
  std::vector<std::string> files;  // new files
  std::vector<std::string> messages;
  // Object names in the order of showing; those closed by the watchdog end in "(own)".
  std::vector<std::string> windows;  // modal windows shown
};

// The state of the test that the replaced dialogs read.
struct Scripted {
  fs::path dir;
  // Run sets this before it starts the command, because the replaced dialogs join it to dir at the
  // moment they are asked.
  std::string name;  // the file name the next dialog gives (without folder)
  std::vector<std::string> windows;
};
// The state is global because most hooks of the window classes are plain function pointers: the
// lambdas put there cannot capture the fixture.
Scripted scripted;

// SetUp replaces the dialog hooks, opens the example and enters the mode; Run then brackets one
// command and collects what it left behind; TearDown puts the hooks back. The hooks are static, so
// a replacement left in place would act on later tests of the same process.
class ExportsByMode : public testing::MainFormTest, public ::testing::WithParamInterface<Mode> {
 protected:
  void SetUp() override {
    scripted.dir = fs::path(QV_BINARY_DIR) / ("exports_by_mode_" + ModeName(GetParam()));
    // The folder is emptied first because Run reports only names that were not there before: files
    // of an earlier run would make a working command look as if it wrote nothing.
    fs::remove_all(scripted.dir);
    fs::create_directories(scripted.dir);
    // The hooks have to be saved before the first one is replaced; TearDown restores exactly these
    // values.
    previousModal_ = TMainForm::ShowModalWindow;
    previousFile_ = TMainForm::RunModelFileDialog;
    previousImport_ = TRawImportMenus::AskImportFileName;
    previousSegy_ = Tsgyfrm::AskFileName;
    previousTollimar_ = TForm5::RunSaveDialog;
    previousScripter_ = TModelExportMenus::AskScripterPath;
    previousScales_ = Tkmpvset::ShowScalesDialog;
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = (scripted.dir / scripted.name).string();
      return true;
    };
    TRawImportMenus::AskImportFileName = [](TMainForm&, const char*, const char*) {
      return (scripted.dir / scripted.name).string();
    };
    Tsgyfrm::AskFileName = [](QWidget*) { return (scripted.dir / scripted.name).string(); };
    TForm5::RunSaveDialog = [](TForm5&, std::string& name) {
      name = (scripted.dir / scripted.name).string();
      return true;
    };
    // No path is offered for the contouring program. In mesh mode DrawinSurfer1 has to answer this
    // with "Surfer not found !", which is checked at the end of the test.
    TModelExportMenus::AskScripterPath = [](TMainForm&) { return std::string(); };
    Tkmpvset::ShowScalesDialog = [](QDialog& d) {
      scripted.windows.push_back(d.objectName().toStdString());
      d.accept();
    };
    // Stands in for the modal loop: it notes the window's name, does the user's part for four
    // kinds of window and returns. Any other window is only noted, and that is enough to show that
    // its command did something.
    TMainForm::ShowModalWindow = [](QWidget& window) {
      scripted.windows.push_back(window.objectName().toStdString());
      if (auto* range = qobject_cast<Tmmfrm*>(&window)) {
        // The column at the middle of the section, as the range dialog offers it.
        range->setResult(QDialog::Accepted);
      } else if (auto* tollimar = qobject_cast<TForm5*>(&window)) {
        tollimar->SpinEdit1->setValue(2);
        tollimar->BitBtn1->click();
      } else if (auto* scales = dynamic_cast<Tcadoutp*>(&window)) {
        scales->accept();  // "Output scales": OK
      } else if (auto* segy = qobject_cast<Tsgyfrm*>(&window)) {
        segy->Edit1->setText("1");
        segy->Button1->click();
      }
    };
    // Factories left by another test are dropped before the ones needed here are registered. The
    // registration comes before CreateProgramWindows and the main form.
    ClearWindowFactories();
    RegisterWindowFactory("TForm5", [] { return new TForm5; });
    RegisterWindowFactory("Tgnfrm", [] { return new Tgnfrm; });
    RegisterWindowFactory("Tprntset", [] { return new Tprntset; });
    RegisterWindowFactory("Tnswin", [] { return new Tnswin; });
    RegisterWindowFactory("Tmmfrm", [] { return new Tmmfrm; });
    RegisterRawImportWindows();
    CreateProgramWindows();
    // The form is created with the hooks already in place, so dialogs of the opening go to the
    // replacements too. The model tools' hook is the exception and is replaced after the opening.
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    // The spy sees only signals sent after it is made, so this relies on the opening finishing
    // inside the event loop that wait() runs and not already inside show().
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
    // The model tools' dialogs of the commands (the opening built its mesh with them).
    previousTool_ = TMainForm::RunModelToolDialog;
    // Returning false stands for a dialog that was not accepted; the recorded name is then the
    // sign that the command responded.
    TMainForm::RunModelToolDialog = [](QDialog& d) {
      scripted.windows.push_back(d.objectName().toStdString());
      return false;
    };
    // A dialog that a command shows on its own is closed at once (and counted).
    watchdog_.setInterval(20);
    // The timer also fires inside the nested event loop of a dialog started with exec(), which
    // would otherwise block the test for good. A window still open at the next tick, 20 ms later,
    // is noted a second time.
    QObject::connect(&watchdog_, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        scripted.windows.push_back(modal->objectName().toStdString() + "(own)");
        if (auto* dialog = qobject_cast<QDialog*>(modal))
          dialog->reject();
        else
          modal->close();
      }
    });
    watchdog_.start();
    // The mode is entered last, since its buttons act on the opened survey and its model.
    EnterMode();
  }
  // The watchdog stops first so that it closes nothing during the teardown. The main form's own
  // teardown comes before the program windows are destroyed, and the factories are cleared last.
  void TearDown() override {
    watchdog_.stop();
    TMainForm::ShowModalWindow = previousModal_;
    TMainForm::RunModelFileDialog = previousFile_;
    TRawImportMenus::AskImportFileName = previousImport_;
    Tsgyfrm::AskFileName = previousSegy_;
    TForm5::RunSaveDialog = previousTollimar_;
    TModelExportMenus::AskScripterPath = previousScripter_;
    Tkmpvset::ShowScalesDialog = previousScales_;
    TMainForm::RunModelToolDialog = previousTool_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // A failing ASSERT leaves only this function, but as it is called from SetUp, gtest records a
  // fatal failure and does not run the test body.
  void EnterMode() {
    if (GetParam() == Mode::Layered) {
      form->LayeredMenus1->SpeedButton22->click();
      ASSERT_TRUE(form->TModelSection2d1->LayeredMode);
    } else if (GetParam() == Mode::Polygon) {
      form->PolygonModeMenus1->SpeedButton9->click();
      ASSERT_TRUE(form->PolygonChartVisible);
    }
    QApplication::processEvents();
  }
  // Runs one command and returns its traces. The new files are the difference between two listings
  // of the folder, so a command needs a name not used before: with "save3" only files absent until
  // then are counted. Messages and windows are emptied first, so they belong to this command
  // alone.
  template <class F>
  Outcome Run(const std::string& name, F command) {
    scripted.name = name;
    scripted.windows.clear();
    messages.Reset();
    const std::set<std::string> before = FilesIn(scripted.dir);
    command();
    // Lets work that the command queued in the event loop run before the folder is listed again.
    QApplication::processEvents();
    Outcome o;
    for (const std::string& f : FilesIn(scripted.dir))
      if (!before.count(f)) o.files.push_back(f);
    o.messages = messages.Messages();
    o.windows = scripted.windows;
    return o;
  }

  QTimer watchdog_;
  // The hooks as they were before SetUp. Their types follow the static members they are copied
  // from, hence one std::function among plain pointers.
  void (*previousModal_)(QWidget&) = nullptr;
  bool (*previousFile_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
  std::string (*previousImport_)(TMainForm&, const char*, const char*) = nullptr;
  std::string (*previousSegy_)(QWidget*) = nullptr;
  std::function<bool(TForm5&, std::string&)> previousTollimar_;
  std::string (*previousScripter_)(TMainForm&) = nullptr;
  void (*previousScales_)(QDialog&) = nullptr;
  bool (*previousTool_)(QDialog&) = nullptr;
};

// One line for the text of failed expectations, for example " file save1.qvd window TForm5". Files
// appear without their folder, and an empty outcome reads " nothing".
std::string Describe(const Outcome& o) {
  std::string line;
  for (const auto& f : o.files) line += " file " + fs::path(f).filename().string();
  for (const auto& m : o.messages) line += " message [" + m + "]";
  for (const auto& w : o.windows) line += " window " + w;
  return line.empty() ? " nothing" : line;
}

bool Wrote(const Outcome& o, const std::string& extension) {
  for (const std::string& f : o.files)
    if (fs::path(f).extension() == extension) return true;
  return false;
}

// The first new file, in path order, whose path ends in the given text. An ending may be more than
// an extension: "save12.dat" picks one table where ".dat" could match others. Without a match the
// result is empty, and the check of the contents then fails.
std::string FileWith(const Outcome& o, const std::string& ending) {
  for (const std::string& f : o.files)
    if (f.size() >= ending.size() &&
        f.compare(f.size() - ending.size(), ending.size(), ending) == 0)
      return f;
  return {};
}

// Several callers take at(0) of the result: on a file without lines this throws, which gtest
// reports as a failure of the test.
std::vector<std::string> Lines(const std::string& path) {
  return SplitTextLines(ReadAll(path));
}

// Goes down through the submenus and keeps only the commands at the ends, paired with the menu
// that directly holds them. The test needs that menu to signal the way up to the top before it
// asks whether the command is enabled.
void CollectActions(QMenu* menu, std::vector<std::pair<QAction*, QMenu*>>& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      CollectActions(a->menu(), out);
      continue;
    }
    out.push_back({a, menu});
  }
}

// The readers of the files the commands write.
class ReadBack {
 public:
  // The readings of a file in the own measurement format; -1 when it is refused.
  static int OwnFormat(const std::string& path) {
    // The reader fills raw through the session, and the count is taken from raw afterwards. The -1
    // for a refused file cannot pass as a match, since the test first asserts that the survey has
    // more than 0 records.
    RawImport raw;
    OpenFileList dialog;
    dialog.files = {path};
    dialog.fileName = path;
    HeadlessImportContext host;
    ImportSession session{raw, dialog, host};
    return ParseDataTable(session, path) == readresult::Failed ? -1 : raw.RawDataTable.Length();
  }
  // The readings of a project file; -1 when it is refused.
  static int Project(const std::string& path) {
    // A fresh state is read into, so the count comes from the file and not from the survey open in
    // the window.
    auto state = std::make_unique<MainState>();
    if (OpenProjectB(*state, path) != readresult::Project) return -1;
    return DatumCount(state->data.Sources);
  }
  // Takes any reader called with the session and the path, so one function serves both the
  // ProfileR and the Res2dInv format. Only the number of readings is compared, not their values.
  template <class Reader>
  static int Instrument(const std::string& path, Reader reader) {
    RawImport raw;
    OpenFileList dialog;
    dialog.files = {path};
    dialog.fileName = path;
    HeadlessImportContext host;
    ImportSession session{raw, dialog, host};
    return reader(session, path) == readresult::Failed ? -1 : raw.RawDataTable.Length();
  }
  // The cells of rows 1 to 4 of the workbook's first sheet, "|" between, and its row
  // count (openpyxl).
  static std::string Workbook(const fs::path& dir, const std::string& path) {
    // Only the first six columns are printed, and an empty cell becomes an empty text. A row with
    // an empty first cell and then "Dist" begins "|Dist", which is why the expectations below look
    // for headings with their bars.
    return RunPython(
        dir,
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print('rows', ws.max_row)\n"
        "for r in range(1, 5):\n"
        "    print('|'.join('' if c.value is None else str(c.value) for c in ws[r][:6]))\n",
        path);
  }
};

// Saves through the filters first, then triggers the menu commands in menu order and keeps their
// outcomes by object name. The checks after that loop look the outcomes up, so contents are
// examined only once the commands have run. The last check fixes which commands were disabled.
TEST_P(ExportsByMode, EverySaveFilterAndImportExportCommandWritesOrSaysWhy) {
  const Mode mode = GetParam();
  const int records = DatumCount(form->data.Sources);
  ASSERT_GT(records, 0);
  const TTModelSection2d& section = *form->TModelSection2d1;
  // A mesh with n node positions along an axis has n - 1 cells there: 41 x nodes and 11 z nodes
  // give 40 columns, 10 rows and 400 cells. These numbers are taken before any command runs, while
  // section refers to the live chart.
  const int columns = section.XNodes.Length() - 1, rows = section.ZNodes.Length() - 1;
  const int cells = columns * rows;
  ASSERT_GT(cells, 0);

  // ---- The save command, every filter
  for (int filter = 1; filter <= SaveFilterCount; ++filter) {
    SCOPED_TRACE("filter " + std::to_string(filter));
    const std::string stem = "save" + std::to_string(filter);
    const Outcome o = Run(stem, [&] {
      // The dialog state is filled as if the user had chosen the filter, counted from 1, and typed
      // a name without extension. The extensions looked for below are therefore added by the save
      // command.
      SaveDialogState dialog;
      dialog.filterIndex = filter;
      dialog.fileName = (scripted.dir / stem).string();
      messages.AnswerNext(platform::Answer::No);  // no grey section picture
      form->SaveWithFilter(dialog);
    });
    const std::string seen = Describe(o);
    // A save that works is silent: even with its file written, a message here is a failure.
    EXPECT_TRUE(o.messages.empty()) << seen;
    switch (filter) {
      case savefilter::Project:
      case savefilter::ModelWithCalculated:
        // Both forms must open as a project, with as many records as the survey on screen.
        EXPECT_EQ(ReadBack::Project(FileWith(o, ".qvd")), records) << seen;
        break;
      case savefilter::CalculatedData:
      case savefilter::ObservedData:
        // The readings come back through the reader of the own format, and a .cfg file has to be
        // written beside them.
        EXPECT_EQ(ReadBack::OwnFormat(FileWith(o, ".qvd")), records) << seen;
        EXPECT_EQ(Lines(FileWith(o, ".cfg")).at(0), "quarvelin1.01") << seen;
        break;
      case savefilter::ProfileRObserved:
      case savefilter::ProfileRCalculated:
        EXPECT_EQ(ReadBack::Instrument(FileWith(o, ".in"), ReadProfileRFile), records) << seen;
        break;
      case savefilter::Res2dInvObserved:
      case savefilter::Res2dInvCalculated:
        EXPECT_EQ(ReadBack::Instrument(FileWith(o, ".dat"), ReadRes2dInvFile), records) << seen;
        break;
      case savefilter::Worksheet:
      case savefilter::ModelPicture:
        // QImage is null for a missing file as well as for one it cannot decode, so this covers
        // both.
        EXPECT_FALSE(QImage(QString::fromStdString(FileWith(o, ".bmp"))).isNull()) << seen;
        break;
      case savefilter::Configuration:
        EXPECT_EQ(Lines(FileWith(o, ".cfg")).at(0), "quarvelin1.01") << seen;
        break;
      case savefilter::Grid: {
        // The names with 12 come from the stem "save" plus the filter number. If the grid filter
        // gets another number, the names in this case must follow.
        const std::vector<std::string> table = Lines(FileWith(o, "save12.dat"));
        ASSERT_GE(table.size(), 2u) << seen;
        if (mode == Mode::Mesh) {
          EXPECT_EQ(table[0], "#X\tZ\tlog_Rho\tRho\tEtha") << seen;
          // A node a line; those outside the cut are left out.
          EXPECT_LE(table.size(), 1u + static_cast<std::size_t>((columns + 1) * (rows + 1)));
          for (std::size_t k = 1; k < table.size(); ++k)
            ASSERT_EQ(SplitToDoubles(table[k], 0).Length(), 5) << table[k];
          // The contour view's levels, written from whichever view is shown.
          EXPECT_GT(Lines(FileWith(o, "save12lin.lvl")).size(), 4u) << seen;
          // This file has one line per electrode and no heading.
          EXPECT_EQ(Lines(FileWith(o, "save12_elc.txt")).size(),
                    static_cast<std::size_t>(form->data.Electrodes.Length()));
        } else if (mode == Mode::Layered) {
          EXPECT_EQ(table[0], "X   Z   log_Rho  Rho Eta ") << seen;
          for (std::size_t k = 1; k < table.size(); ++k)
            ASSERT_EQ(SplitToDoubles(table[k], 0).Length(), 5) << table[k];
          // Per layer its outline: the point count, then the points, closed.
          const std::vector<std::string> bln = Lines(FileWith(o, "save12.bln"));
          std::size_t at = 0;
          int layers = 0;
          while (at < bln.size()) {
            const int n = std::stoi(bln[at]);
            ASSERT_GE(n, 4);
            ASSERT_LE(at + n, bln.size() - 1);
            EXPECT_EQ(bln[at + 1], bln[at + n]) << "closed";
            at += n + 1;
            ++layers;
          }
          EXPECT_EQ(layers, section.Layers.Length());
        } else {
          EXPECT_EQ(table[0], "x z rho eta grav mag") << seen;
          // One heading and 25 lines per mesh cell: a mesh of 400 cells gives 10001 lines.
          EXPECT_EQ(table.size(), 1u + 25u * static_cast<std::size_t>(cells));
          for (std::size_t k = 1; k < table.size(); ++k)
            ASSERT_EQ(SplitToStrings(table[k], 0).Length(), 6) << table[k];
        }
        break;
      }
      case savefilter::SectionFile: {
        // The first of the two lines is the path of a picture, which must load exactly as written
        // there.
        const std::vector<std::string> sec = Lines(FileWith(o, ".sec"));
        ASSERT_EQ(sec.size(), 2u) << seen;
        const QImage picture(QString::fromStdString(sec[0]));
        EXPECT_FALSE(picture.isNull()) << sec[0];
        // The copy goes outside the test's own folder, with the mode in its name so that the three
        // runs do not overwrite each other's picture.
        picture.save(QString::fromStdString(std::string(QV_BINARY_DIR) + "/section_file_" +
                                            ModeName(mode) + ".png"));
        break;
      }
    }
  }

  // ---- Options > "Import/Export", every command the menus let the user reach
  QMenu* importExport = form->menuBar()->findChild<QMenu*>("ImportExport1");
  ASSERT_NE(importExport, nullptr);
  std::vector<std::pair<QAction*, QMenu*>> actions;
  CollectActions(importExport, actions);
  // Without a lower bound an empty menu would let the loop below pass without testing a command.
  ASSERT_GE(actions.size(), 20u);
  std::map<std::string, Outcome> done;
  std::vector<std::string> unreachable;
  for (const auto& [action, menu] : actions) {
    // Opened as the user opens it: the menus on the way tell what is enabled.
    for (QMenu* m = menu; m; m = qobject_cast<QMenu*>(m->parent())) emit m->aboutToShow();
    // The Options menu is signalled by name as well, because in Qt the parent object of a submenu
    // need not be the menu that shows it.
    if (QMenu* options = form->menuBar()->findChild<QMenu*>("Options1"))
      emit options->aboutToShow();
    const std::string name = action->objectName().toStdString();
    // Polygon modelling keeps its chart in front whatever the commands redraw.
    if (mode == Mode::Polygon) ASSERT_TRUE(form->PolygonChart1->isVisible()) << "before " << name;
    // Triggering a disabled action does nothing in Qt, so such a command is not run but noted for
    // the comparison at the end.
    if (!action->isEnabled()) {
      unreachable.push_back(name);
      continue;
    }
    // "Load 1d log" builds in the log "Extract 1d log" wrote.
    const std::string file = name == "Load1dlog1" ? "ie_Extract1d1.txt" : "ie_" + name;
    if (name == "ConverttoTollimar1") messages.InputNext(std::nullopt);
    // The action is copied into a capture of its own because a structured binding cannot be
    // captured directly before C++20.
    done[name] = Run(file, [trigger = action] { trigger->trigger(); });
    const Outcome& o = done[name];
    // The shaded map is a picture laid under the model section.
    const bool viewChanged =
        name == "Createshadedmap1" && form->TModelSection2d1->PictureTool->Active;
    // A changed view is accepted only for the shaded map. Any other command has to leave a file, a
    // message or a window.
    EXPECT_FALSE(o.files.empty() && o.messages.empty() && o.windows.empty() && !viewChanged)
        << name << " (" << action->text().toStdString() << ") did nothing";
  }
  // A command that was disabled in this mode yields an empty outcome, so its check fails with "
  // nothing" in the text. The empty outcome is static because a reference to it is returned.
  const auto outcome = [&](const char* name) -> const Outcome& {
    static const Outcome none;
    const auto it = done.find(name);
    return it == done.end() ? none : it->second;
  };

  // Exports that write files, read back.
  {
    const Outcome& o = outcome("ExportGRpseudosection1");
    const std::vector<std::string> xyz = Lines(FileWith(o, ".xyz"));
    // One heading line and one line per reading.
    ASSERT_EQ(xyz.size(), 1u + records) << Describe(o);
    EXPECT_EQ(xyz[0].rfind("#dist\tsp\tpsz\t", 0), 0u);
  }
  {
    const Outcome& o = outcome("Exportmodeltogeosoft1");
    const std::vector<std::string> table = Lines(FileWith(o, ".dat"));
    ASSERT_GT(table.size(), 1u) << Describe(o);
    EXPECT_EQ(table[0].rfind("profile\tX\tY\tPicket\tZ1\t", 0), 0u);
  }
  EXPECT_EQ(Lines(FileWith(outcome("Exportdatato3D1"), ".qtv")).at(0).rfind("c1x c1y", 0), 0u);
  {
    const Outcome& o = outcome("ConverttoTollimar1");
    const std::string qxm = FileWith(o, ".qxm");
    const std::vector<std::string> qxp = Lines(FileWith(o, ".qxp"));
    ASSERT_GE(qxp.size(), 2u) << Describe(o);
    const std::string soundings = ReadAll(qxm);
    int count = 0;
    // Each sounding opens with a brace at a line end. The search goes on one character after the
    // last hit, so no block is counted twice, and the total must equal the number in the second
    // line of the .qxp file.
    for (std::size_t at = soundings.find("{\r\n"); at != std::string::npos;
         at = soundings.find("{\r\n", at + 1))
      ++count;
    EXPECT_GT(count, 0);
    EXPECT_EQ(std::stoi(qxp[1]), count);
  }
  {
    const std::vector<std::string> log = Lines(FileWith(outcome("Extract1d1"), ".txt"));
    // One line per mesh row without a heading, each with four numbers.
    ASSERT_EQ(log.size(), static_cast<std::size_t>(rows)) << Describe(outcome("Extract1d1"));
    for (const std::string& line : log) EXPECT_EQ(SplitToDoubles(line, 0).Length(), 4) << line;
  }
  {
    // SEG-Y (little-endian): 3600 bytes of headers, then per trace 240 bytes and 4 per
    // sample; the traces are the x nodes and one more.
    const std::string segy = ReadAll(FileWith(outcome("ExportmodeltoSEGY1"), ".sgy"));
    ASSERT_GT(segy.size(), 3600u) << Describe(outcome("ExportmodeltoSEGY1"));
    // Joins two bytes, the low one first: 0x90 and 0x01 give 144 + 256 = 400. The casts to
    // unsigned char keep bytes from 128 up from turning negative.
    const auto word = [&segy](std::size_t at) {
      return static_cast<unsigned char>(segy[at]) | static_cast<unsigned char>(segy[at + 1]) << 8;
    };
    // The offsets count from 0 and lie in the 400-byte binary header that follows the 3200 bytes
    // of text.
    const int traces = word(3212), samples = word(3220);
    EXPECT_EQ(traces, section.XNodes.Length() + 1);
    // With 3 traces of 10 samples the size would be 3600 + 3 * (240 + 40) = 4440 bytes, so a
    // missing or surplus sample shows.
    EXPECT_EQ(segy.size(), 3600u + static_cast<std::size_t>(traces) * (240 + 4 * samples));
  }
  {
    // The drawing, read back by ezdxf: clean, on the layers of the model shown.
    const Outcome& o = outcome("ExportmodeltoCAD1");
    const std::string out = testing::ReadDxfBack(ReadAll(FileWith(o, ".dxf")));
    EXPECT_NE(out.find("errors 0\n"), std::string::npos) << Describe(o) << out;
    // For the mesh and layered modes the line end is part of the text, so the layer list must
    // match to its end. In polygon mode only the start of the line is required.
    const char* layers = mode == Mode::Mesh
                             ? "layers 0 mesh contours isolines cutting colorbar boreholes\n"
                         : mode == Mode::Layered ? "layers axises 0 labels\n"
                                                 : "layers ";
    EXPECT_NE(out.find(layers), std::string::npos) << out;
    EXPECT_GE(std::count(out.begin(), out.end(), '\n'), 4) << out;
  }
  {
    const std::string book =
        ReadBack::Workbook(scripted.dir, FileWith(outcome("Datalevels1"), ".xlsx"));
    EXPECT_NE(book.find("|Level (K, 1/m) |"), std::string::npos) << book;
  }
  {
    const std::string book = ReadBack::Workbook(scripted.dir, FileWith(outcome("Model2"), ".xlsx"));
    if (mode == Mode::Layered)
      EXPECT_NE(book.find("#|X|Z|lay|Resistivity|Polarizability"), std::string::npos) << book;
    else
      EXPECT_NE(book.find("|Dist|"), std::string::npos) << book;
  }

  // What writes nothing here says why.
  const auto said = [&](const char* name, const std::string& part) {
    // Exactly one message is required, which also makes the access to the first one valid. The
    // ASSERT leaves only this lambda, so the later commands are still checked.
    const Outcome& o = outcome(name);
    ASSERT_EQ(o.messages.size(), 1u) << name << Describe(o);
    EXPECT_NE(o.messages[0].find(part), std::string::npos) << name << Describe(o);
  };
  said("Saveselection1", "No cell of the model is selected");
  // The dialogs name a file after the command itself, here "ie_Loadselection1", which does not
  // exist in the freshly emptied folder.
  said("Loadselection1", "cannot be read");
  said("Sectionfile1", "could not be read");
  said("ELECTROTEST1", "no readable Excel workbook");
  // In the other two modes this command is disabled and belongs to the list below instead.
  if (mode == Mode::Mesh) said("DrawinSurfer1", "Surfer not found !");

  // Commands of a picture under the section wait for one; the drawing by the
  // contouring program and the shaded map are of the mesh model.
  // "Export to Grenwick" waits for self-potential points.
  std::vector<std::string> expected{"Remove1", "Changesizes1", "Savebackground1",
                                    "Applyrelieffilter1", "ExporttoGrenwick1"};
  // The position of the insertion has no effect, as both lists are sorted before they are
  // compared.
  if (mode != Mode::Mesh) expected.insert(expected.begin() + 3, "DrawinSurfer1");
  if (mode == Mode::Polygon) expected.push_back("Createshadedmap1");
  std::sort(expected.begin(), expected.end());
  std::sort(unreachable.begin(), unreachable.end());
  // The lists must be equal, so a command that becomes enabled fails here just as one that becomes
  // disabled. Five names are expected for the mesh, six for the layered and seven for the polygon
  // mode.
  EXPECT_EQ(unreachable, expected);
}

// Runs the whole test once per mode, each time with a new fixture and window.
INSTANTIATE_TEST_SUITE_P(Modes, ExportsByMode,
                         ::testing::Values(Mode::Mesh, Mode::Layered, Mode::Polygon),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return ModeName(info.param);
                         });

}  // namespace
}  // namespace qv
