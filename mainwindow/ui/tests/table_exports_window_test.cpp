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
    dir_ = fs::path(QV_BINARY_DIR) / "table_exports_window";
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

}  // namespace
}  // namespace qv
