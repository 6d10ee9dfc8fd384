// The table exports of Options > "Import/Export" driven from the menu: each writes its
// file under the chosen name with the filter's extension forced, and the self-potential
// export writes the model beside its points.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/table_export_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/tests/dxf_read_back.h"
#include "presentation/exports/model_dxf.h"
#include "presentation/ui/cad_output_form.h"
#include "presentation/ui/tests/dxf_picture.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class TableExportsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Tgnfrm", [] { return new Tgnfrm; });
    CreateProgramWindows();
    Create();
    testing::FillSurvey(*form);
    TTModelSection2d& s = *form->TModelSection2d1;
    s.SetMesh(arofdoubleM{0, 4, 8, 12, 16, 20}, arofdoubleM{0, 1, 2, 4, 6}, {}, 100.0);
    form->flags.HasModel = true;
    form->RefreshModelView();
    previousFile_ = TMainForm::RunModelFileDialog;
    previousModal_ = TMainForm::ShowModalWindow;
    // One folder per test: ctest runs the tests of this suite at the same time.
    dir_ = fs::path(QV_BINARY_DIR) /
           ("table_exports_window_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    chosen = (dir_ / "line7").string();
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen;
      return true;
    };
    // The user closes "Output scales" with OK; other windows just show.
    TMainForm::ShowModalWindow = [](QWidget& w) {
      ++modalShown;
      if (auto* scales = dynamic_cast<Tcadoutp*>(&w))
        scales->Buttons->button(QDialogButtonBox::Ok)->click();
    };
    modalShown = 0;
  }
  void TearDown() override {
    TMainForm::RunModelFileDialog = previousFile_;
    TMainForm::ShowModalWindow = previousModal_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    fs::remove_all(dir_);
  }
  void Trigger(const char* name) {
    QAction* item = form->menuBar()->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  }

  // Lines of the read-back that start with `head`.
  static int CountLines(const std::string& out, const std::string& head) {
    int n = 0;
    for (size_t at = 0; (at = out.find("\n" + head, at)) != std::string::npos; ++at) ++n;
    return n;
  }
  // The two cells of 10 and 1000 ohm m between x nodes 0, 12.3456, 20 and depths 0, 5.
  void TwoCellModel() {
    TTModelSection2d& s = *form->TModelSection2d1;
    s.SetMesh(arofdoubleM{0, 12.3456, 20}, arofdoubleM{0, 5}, {}, 100.0);
    s.ValueLayers[0][0][0] = 10;
    s.ValueLayers[0][1][0] = 1000;
    s.RebuildColorLookup();
    form->RefreshModelView();
  }

  static inline std::string chosen;
  static inline int modalShown = 0;
  fs::path dir_;
  bool (*previousFile_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
  void (*previousModal_)(QWidget&) = nullptr;
};

TEST_F(TableExportsWindow, EveryExportWritesItsFile) {
  Trigger("ExportGRpseudosection1");
  EXPECT_EQ(ReadAll(dir_ / "line7.xyz").rfind("#dist\tsp\tpsz\tapp.res\t\r\n", 0), 0u);

  messages.InputNext(std::string("North\t7"));
  Trigger("Exportmodeltogeosoft1");
  const std::string geosoft = ReadAll(dir_ / "line7.dat");
  EXPECT_EQ(geosoft.rfind("profile\tX\tY\tPicket\tZ1\t", 0), 0u);
  EXPECT_NE(geosoft.find("\r\nNorth 7\t0\t0\t"), std::string::npos);

  Trigger("Exportdatato3D1");
  EXPECT_EQ(modalShown, 1) << "the line geometry is shown";
  EXPECT_EQ(ReadAll(dir_ / "line7.qtv").rfind("c1x c1y x1z", 0), 0u);
  EXPECT_EQ(form->raw.GeoCoords.Length(), 2);

  Trigger("ExporttoGrenwick1");  // no self-potential points: nothing written, and said so
  EXPECT_FALSE(fs::exists(dir_ / "line7.gwk"));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("no self-potential points"), std::string::npos);
  messages.Reset();
  sppoint p;
  p.mX = 2;
  p.nX = 6;
  p.observed = 0.01;
  form->methods.SPPoints.Append(p);
  Trigger("ExporttoGrenwick1");
  EXPECT_EQ(ReadAll(dir_ / "line7.gwk").rfind("p1x p1z p2x p2z dV\r\ngeocoord ", 0), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "line7.mod2d"));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(TableExportsWindow, ModelToCadWritesTheDrawingAndRefusesBadScales) {
  const int modelType = form->display.ModelType;
  Trigger("ExportmodeltoCAD1");
  EXPECT_EQ(modalShown, 1) << "the output scales are shown";
  const std::string out = testing::ReadDxfBack(ReadAll(dir_ / "line7.dxf"));
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("layers 0 mesh contours isolines cutting colorbar boreholes\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("LWPOLYLINE mesh 000000 4.000 0.000 4 1\n"), std::string::npos) << out;
  EXPECT_EQ(form->display.ModelType, modelType);

  // A scale of 0: a message and no file.
  fs::remove(dir_ / "line7.dxf");
  auto* dialog = static_cast<Tcadoutp*>(form->findChild<QDialog*>("cadoutp"));
  ASSERT_NE(dialog, nullptr);
  dialog->Edit1->setText("0");
  Trigger("ExportmodeltoCAD1");
  EXPECT_FALSE(fs::exists(dir_ / "line7.dxf"));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("line7.dxf"), std::string::npos);
  dialog->Edit1->setText("1");

  // A folder that cannot be written: a message naming the file, the views as they were.
  chosen = "/proc/no_such_folder/line7";
  Trigger("ExportmodeltoCAD1");
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_NE(messages.Messages()[1].find("/proc/no_such_folder/line7.dxf"), std::string::npos);
  EXPECT_EQ(form->display.ModelType, modelType);
}

// "Output scales" is a dialog with OK and Cancel: OK and Enter go on with the export,
// Cancel and Esc leave it without a file and without a word.
TEST_F(TableExportsWindow, OutputScalesGoOnWithOkAndEnterAndStopWithCancelAndEsc) {
  struct Case {
    const char* how;
    bool written;
  };
  static const char* how = nullptr;
  TMainForm::ShowModalWindow = [](QWidget& w) {
    auto* scales = dynamic_cast<Tcadoutp*>(&w);
    if (!scales) return;
    // Run modally as the program does; the user answers once the dialog is up.
    QTimer::singleShot(0, scales, [scales] {
      const std::string h = how;
      if (h == "OK") scales->Buttons->button(QDialogButtonBox::Ok)->click();
      if (h == "Cancel") scales->Buttons->button(QDialogButtonBox::Cancel)->click();
      if (h == "Enter") QTest::keyClick(scales->Edit2, Qt::Key_Return);
      if (h == "Esc") QTest::keyClick(scales->Edit2, Qt::Key_Escape);
    });
    scales->exec();
  };
  for (const Case c :
       {Case{"OK", true}, Case{"Cancel", false}, Case{"Enter", true}, Case{"Esc", false}}) {
    how = c.how;
    fs::remove(dir_ / "line7.dxf");
    Trigger("ExportmodeltoCAD1");
    EXPECT_EQ(fs::exists(dir_ / "line7.dxf"), c.written) << c.how;
  }
  EXPECT_TRUE(messages.Messages().empty());
  auto* dialog = form->findChild<Tcadoutp*>();
  ASSERT_NE(dialog, nullptr);
  dialog->show();
  dialog->grab().save(QString(QV_BINARY_DIR) + "/output_scales_dialog.png");
  dialog->hide();
}

// The output-scales dialog belongs to its window: a second window (after a restart)
// shows its own, with the defaults.
TEST_F(TableExportsWindow, ASecondWindowHasItsOwnOutputScales) {
  Trigger("ExportmodeltoCAD1");
  auto* first = form->findChild<Tcadoutp*>();
  ASSERT_NE(first, nullptr);
  first->Edit1->setText("2");
  Open();
  testing::FillSurvey(*form);
  form->TModelSection2d1->SetMesh(arofdoubleM{0, 4, 8}, arofdoubleM{0, 1, 2}, {}, 100.0);
  form->flags.HasModel = true;
  form->RefreshModelView();
  fs::remove(dir_ / "line7.dxf");
  Trigger("ExportmodeltoCAD1");
  auto* second = form->findChild<Tcadoutp*>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Edit1->text(), "1");
  EXPECT_TRUE(fs::exists(dir_ / "line7.dxf"));
}

// From the block view the drawing still carries the contour view's areas and isolines,
// and the block view (smooth or not) is shown again afterwards.
TEST_F(TableExportsWindow, ModelToCadFromTheBlockViewHasContoursAndReturnsToIt) {
  TwoCellModel();
  form->Blocksection1Click();
  ASSERT_EQ(form->display.ModelType, 1);
  Trigger("ExportmodeltoCAD1");
  const std::string dxf = ReadAll(dir_ / "line7.dxf");
  const std::string out = testing::ReadDxfBack(dxf);
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("layers 0 mesh contours isolines cutting colorbar boreholes\n"),
            std::string::npos)
      << out;
  // The second cell: its corner at the rounded 12.346, its colour the section's.
  const TTModelSection2d& s = *form->TModelSection2d1;
  const std::int32_t bgr = s.ColorOfValue(1000);
  char rgb[8];
  std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  EXPECT_NE(out.find(std::string("\nHATCH 0 ") + rgb + " 12.346 0.000 1\n"), std::string::npos)
      << out;
  EXPECT_NE(dxf.find("\n20\n-5.0\n"), std::string::npos) << "the bottom at y = -5";
  EXPECT_GT(CountLines(out, "HATCH contours "), 2) << out;
  EXPECT_GT(CountLines(out, "LWPOLYLINE isolines "), 2) << out;
  EXPECT_EQ(CountLines(out, "LWPOLYLINE contours "), 0) << "areas alone";
  EXPECT_EQ(CountLines(out, "HATCH isolines "), 0) << "isolines alone";
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_FALSE(form->TModelSection2d1->SmoothMode);
  EXPECT_TRUE(FillVectorBands);

  form->Smoothsection1Click();
  ASSERT_TRUE(form->TModelSection2d1->SmoothMode);
  fs::remove(dir_ / "line7.dxf");
  Trigger("ExportmodeltoCAD1");
  EXPECT_GT(CountLines(testing::ReadDxfBack(ReadAll(dir_ / "line7.dxf")), "HATCH contours "), 2);
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_TRUE(form->TModelSection2d1->SmoothMode);
  EXPECT_TRUE(messages.Messages().empty());
}

// The contour view's smooth image gives way to its vector picture for the drawing and
// comes back afterwards, with the isolines switched as they were.
TEST_F(TableExportsWindow, ModelToCadFromTheSmoothContourImage) {
  TwoCellModel();
  form->Contoursection1Click();
  ASSERT_EQ(form->display.ModelType, 0);
  TPseudoSection2d& contour = *form->PseudoSection2d3;
  contour.SmoothMode = true;
  contour.IsolinesVisible = false;
  contour.ResetImage();
  contour.RefreshPoints();
  Trigger("ExportmodeltoCAD1");
  const std::string out = testing::ReadDxfBack(ReadAll(dir_ / "line7.dxf"));
  EXPECT_GT(CountLines(out, "HATCH contours "), 2) << out;
  EXPECT_GT(CountLines(out, "LWPOLYLINE isolines "), 2) << out;
  EXPECT_TRUE(contour.SmoothMode);
  EXPECT_FALSE(contour.IsolinesVisible);
  EXPECT_FALSE(contour.ImageTool->Picture().isNull()) << "the smooth image is back";
}

// A target that cannot be written: the block view is back before the message names it.
TEST_F(TableExportsWindow, ModelToCadWriteErrorRestoresTheBlockView) {
  TwoCellModel();
  form->Blocksection1Click();
  chosen = "/proc/no_such_folder/line7";
  // Notes the view shown when the message comes.
  struct ViewAtMessage : platform::ScriptedMessages {
    TMainForm* form = nullptr;
    int modelType = -1;
    void Show(std::string_view text, platform::MessageKind kind) override {
      modelType = form->display.ModelType;
      ScriptedMessages::Show(text, kind);
    }
  } noted;
  noted.form = form.get();
  {
    platform::ScopedMessageHandler scoped(noted);
    Trigger("ExportmodeltoCAD1");
  }
  ASSERT_EQ(noted.Messages().size(), 1u);
  EXPECT_NE(noted.Messages()[0].find("/proc/no_such_folder/line7.dxf"), std::string::npos);
  EXPECT_EQ(noted.modelType, 1);
  EXPECT_EQ(form->display.ModelType, 1);
}

// With polarisability shown, the model beside the self-potential points starts with the
// resistivity grid; polarisability is shown again afterwards.
TEST_F(TableExportsWindow, GrenwickModelStartsWithResistivityWhenIpIsShown) {
  TTModelSection2d& s = *form->TModelSection2d1;
  s.SetMesh(arofdoubleM{0, 4, 8}, arofdoubleM{0, 2}, {}, 3.5);  // chargeabilities shown
  s.OtherValues = CopyDoubleMatrix(s.ValueLayers[0]);
  for (auto& column : s.OtherValues)
    for (double& v : column) v = 250;  // the stored resistivities
  form->raw.HasIP = true;
  form->view.ParamMode = 1;
  sppoint p;
  p.mX = 2;
  p.nX = 6;
  form->methods.SPPoints.Append(p);
  Trigger("ExporttoGrenwick1");
  const std::string model = ReadAll(dir_ / "line7.mod2d");
  const size_t first = model.find("paramvalues 1 : \r\n");
  ASSERT_NE(first, std::string::npos) << model;
  EXPECT_EQ(model.substr(first + 18, 23), DefaultRealText(250));
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_DOUBLE_EQ(s.ValueLayers[0][0][0], 3.5);
}

// "Export to Excel" > "Data levels" writes the readings by their coefficient level as a
// workbook (read back by openpyxl): each level's value heads its block.
// Options > Import/Export holds one "Export to Excel" with "Model" and "Data levels".
TEST_F(TableExportsWindow, OneExportToExcelHoldsModelAndDataLevels) {
  QMenu* options = BarMenu(form->menuBar(), "Options1", "Options");
  QMenu* importExport = options->findChild<QMenu*>("ImportExport1", Qt::FindDirectChildrenOnly);
  ASSERT_NE(importExport, nullptr);
  QMenu* excel = nullptr;
  int count = 0;
  for (QAction* a : importExport->actions())
    if (a->menu() && a->text() == "Export to Excel") {
      excel = a->menu();
      ++count;
    }
  ASSERT_EQ(count, 1);
  QStringList items;
  for (QAction* a : excel->actions()) items << a->text();
  EXPECT_EQ(items, QStringList({"Model", "Data levels"}));
}

TEST_F(TableExportsWindow, DataLevelsWritesTheWorkbook) {
  form->lists.SpacingLevels = arofdoubleM{1, 2, 3};
  form->lists.CoefficientLevels = arofdoubleM{7.5, 40, 300};
  Trigger("Datalevels1");
  const fs::path book = dir_ / "line7.xlsx";
  ASSERT_TRUE(fs::exists(book));
  const fs::path script = dir_ / "read.py";
  std::ofstream(script) << "import sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                           "print(ws['B3'].value, ws['C3'].value, ws['B5'].value, "
                           "ws['C6'].value, ws['C9'].value)\n";
  FILE* pipe = ::popen(
      ("/usr/bin/python3 '" + script.string() + "' '" + book.string() + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  EXPECT_EQ(out, "Level (K, 1/m)  7.5 app.res 40 300\n");
}

// The drawing the window makes of a resistive body in a conductive ground, seen from
// the block view, painted into model-dxf.png for a look.
TEST_F(TableExportsWindow, ModelCadDrawingPicture) {
  TTModelSection2d& s = *form->TModelSection2d1;
  arofdoubleM x, z;
  for (int i = 0; i <= 16; ++i) x.Append(2.5 * i);
  for (double d : {0.0, 1.0, 2.2, 3.6, 5.2, 7.0, 9.0, 11.2}) z.Append(d);
  s.SetMesh(x, z, {}, 100.0);
  for (int c = 0; c + 1 < x.Length(); ++c)
    for (int r = 0; r + 1 < z.Length(); ++r) {
      const double xc = 0.5 * (x[c] + x[c + 1]), zc = 0.5 * (z[r] + z[r + 1]);
      s.ValueLayers[0][c][r] =
          30 * std::pow(30.0, std::exp(-((xc - 22) * (xc - 22) / 40 + (zc - 4) * (zc - 4) / 8)));
    }
  s.RebuildColorLookup();
  form->RefreshModelView();
  form->Blocksection1Click();
  const platform::dxf::Drawing drawing = form->TableExportMenus1->ModelCadDrawing(DxfScales{});
  int areas = 0, isolines = 0;
  for (const auto& e : drawing.Entities()) {
    areas += e.layer == "contours" ? 1 : 0;
    isolines += e.layer == "isolines" ? 1 : 0;
  }
  EXPECT_GT(areas, 10);
  EXPECT_GT(isolines, 3);
  EXPECT_EQ(form->display.ModelType, 1);
  // Above: the cells, the mesh, the isolines, the cut, the bar and the axes; below: the
  // contour areas under the isolines.
  const QImage cells = testing::PaintDxfDrawing(drawing, 1000, {"contours"});
  const QImage contours = testing::PaintDxfDrawing(drawing, 1000, {"0", "mesh"});
  ASSERT_FALSE(cells.isNull());
  QImage picture(cells.width(), 2 * cells.height(), QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.drawImage(0, 0, cells);
  painter.drawImage(0, cells.height(), contours);
  painter.end();
  EXPECT_TRUE(picture.save(QString::fromStdString(std::string(QV_BINARY_DIR) + "/model-dxf.png")));
}

}  // namespace
}  // namespace qv
