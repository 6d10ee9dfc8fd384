/*
 * Triggers the topography import through its menu item while two static hooks of the main form are
 * replaced: the file chooser returns a generated points file, and the modal show runs a scripted
 * user instead of waiting. The script presses the insert item twice, first with the roles as
 * offered and then with two roles picked. Both hooks are plain function pointers that cannot
 * capture, so the points path and the outcome of the first press travel through globals in the
 * namespace. The test body then checks the outcome, the message and the resulting surface.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/interpolation.h"
#include "survey/ui/coordinates_window.h"

// Topography > "Import topography" with the "Coordinates" window's columns as it offers
// them: "Insert topography" says which column roles it needs and keeps the window open
// until they are given.
namespace qv {
namespace {

namespace fs = std::filesystem;

// Has to be set before the menu item is triggered, since the chooser hook reads it at that moment.
std::string pointsFile;
std::vector<std::string> saidAtFirst;  // the messages of the first press
bool stayedOpen = false;

void PressInsertAsOfferedThenGiveRoles(QWidget& window) {
  auto* coordinates = qobject_cast<Tcrdfrm*>(&window);
  ASSERT_NE(coordinates, nullptr);
  coordinates->show();
  QTest::qWait(20);
  EXPECT_TRUE(
      coordinates->grab().save(QString(QV_BINARY_DIR) + "/coordinates_roles_as_offered.png"));
  // A failed ASSERT leaves only this function; stayedOpen then keeps false and the test body fails
  // on it as well.
  ASSERT_NE(coordinates->RoleBox(3), nullptr);
  ASSERT_EQ(coordinates->RoleBox(3)->currentText(), "None");
  ASSERT_EQ(coordinates->RoleBox(4)->currentText(), "None");
  coordinates->InsertButton->trigger();
  // Read between the two presses, because the second one is expected to succeed and would hide
  // whether the first was refused.
  stayedOpen = coordinates->isVisible() && coordinates->result() != Tcrdfrm::kInserted;
  coordinates->RoleBox(3)->setCurrentText("X");
  coordinates->RoleBox(4)->setCurrentText("Alt");
  coordinates->InsertButton->trigger();
  coordinates->hide();
}

class CoordinatesRolesWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previousFile_ = TMainForm::ChooseTopographyFile;
    previousModal_ = TMainForm::ShowModalWindow;
    TMainForm::ChooseTopographyFile = [](TMainForm&) { return pointsFile; };
    TMainForm::ShowModalWindow = &PressInsertAsOfferedThenGiveRoles;
    ClearWindowFactories();
    RegisterWindowFactory("Tcrdfrm", [] { return new Tcrdfrm; });
    CreateProgramWindows();
  }
  // The hooks are static and outlive the test, so the saved ones are put back for whatever runs
  // next in the process.
  void TearDown() override {
    TMainForm::ChooseTopographyFile = previousFile_;
    TMainForm::ShowModalWindow = previousModal_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  std::string (*previousFile_)(TMainForm&) = nullptr;
  void (*previousModal_)(QWidget&) = nullptr;
};

// Nine surveyed points (x, altitude) for the sixteen electrodes of the flat example.
TEST_F(CoordinatesRolesWindow, InsertTopographySaysWhichColumnRolesItNeeds) {
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
  form->resize(1100, 800);
  form->show();
  // The spy counts only signals emitted after it exists, so the open must finish in the event loop
  // that wait() runs.
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  ASSERT_TRUE(form->raw.TopoPoints.IsEmpty());
  const fs::path dir = fs::path(QV_BINARY_DIR) / "coordinates_roles_window";
  fs::create_directories(dir);
  pointsFile = (dir / "levelling.txt").string();
  {
    std::ofstream file(pointsFile);
    // Writes "0 120", "10 121", "20 120" and so on to "80 120": even k gives 120 and odd k gives
    // 121.
    for (int k = 0; k <= 8; ++k) file << 10 * k << " " << 120 + (k % 2) << "\n";
  }
  form->DataEditMenus1->Importtopography1->trigger();
  EXPECT_TRUE(stayedOpen);
  const std::vector<std::string> said = messages.Messages();
  // One message for two presses: the refused one speaks and the accepted one adds nothing.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("\"Alt\" for the column of the altitudes"), std::string::npos) << said[0];
  EXPECT_NE(said[0].find("\"Distance\" (along the line) or \"X\" (horizontal)"), std::string::npos)
      << said[0];
  // With the roles the points give the surface.
  ASSERT_FALSE(form->raw.TopoPoints.IsEmpty());
  EXPECT_NEAR(InterpolatePairs(form->raw.TopoPoints, form->data.Electrodes[0].x), 120.0, 1e-6);
}

}  // namespace
}  // namespace qv
