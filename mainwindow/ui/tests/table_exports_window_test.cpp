// The table exports of Options > "Import/Export" driven from the menu: each writes its
// file under the chosen name with the filter's extension forced, and the self-potential
// export writes the model beside its points.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/tests/dxf_read_back.h"
#include "presentation/ui/cad_output_form.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/model_section.h"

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
    TMainForm::ShowModalWindow = [](QWidget&) { ++modalShown; };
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

  Trigger("ExporttoGrenwick1");  // no self-potential points: nothing
  EXPECT_FALSE(fs::exists(dir_ / "line7.gwk"));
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

}  // namespace
}  // namespace qv
