/*
 * Takes files of several foreign formats through the import menu and checks the raw data table,
 * the overlay curve or the model windows they end in. Two hooks stand in for the user: one returns
 * the file name in g_chosenFile, the other hands the import window to g_user, which fills it in
 * and returns whether it was accepted. Questions asked through input boxes are answered
 * beforehand, in order, with messages.InputNext. Hooks, globals and the window registry outlive a
 * single test, so the fixture sets them up and clears them around each one.
 */
#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "dataio/ui/switch_import_window.h"
#include "dataio/ui/text_import_window.h"
#include "mainwindow/ui/raw_import_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/imported_model_form.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "presentation/model_interpolation.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// Globals because the hooks are plain function pointers: the lambdas assigned to them cannot
// capture the fixture or a test's locals.
std::string g_chosenFile;
std::function<bool(QDialog&)> g_user;

class RawImports : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    // The factories must be in place before CreateProgramWindows, which builds the windows from
    // them. A name without a factory can get a placeholder window instead, and the cast in
    // TextDialog would then give null.
    RegisterRawImportWindows();
    RegisterModelToolWindows();
    CreateProgramWindows();
    previousRun_ = TMainForm::RunModelToolDialog;
    previousAsk_ = TRawImportMenus::AskImportFileName;
    // The user answers the import windows; the mesh constructor lays its mesh as usual.
    TMainForm::RunModelToolDialog = [](QDialog& d) {
      if (!qobject_cast<Texpdfrm*>(&d) && !qobject_cast<Tcomfrm*>(&d))
        return TMainForm::ApplyAtOnce(d);
      // Without a g_user the window counts as cancelled.
      return g_user ? g_user(d) : false;
    };
    TRawImportMenus::AskImportFileName = [](TMainForm&, const char*, const char*) {
      return g_chosenFile;
    };
    // Process number and test name keep tests that run side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_rawimports_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    Create();
  }
  void TearDown() override {
    // A test's g_user may hold references to its locals, which are gone by now.
    g_user = nullptr;
    TMainForm::RunModelToolDialog = previousRun_;
    TRawImportMenus::AskImportFileName = previousAsk_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    std::filesystem::remove_all(dir_);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode keeps line ends and the bytes above 127 exactly as the test wrote them.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static Texpdfrm& TextDialog() { return *qobject_cast<Texpdfrm*>(ProgramWindow("Texpdfrm")); }
  // Row 0 of the grid holds the role of each column; the lines of the table start at row 1.
  static void SetRole(Texpdfrm& d, int column, const char* role) {
    d.AdvStringGrid1->item(0, column)->setText(role);
  }

  std::filesystem::path dir_;

 private:
  bool (*previousRun_)(QDialog&) = nullptr;
  std::string (*previousAsk_)(TMainForm&, const char*, const char*) = nullptr;
};

TEST_F(RawImports, TextTableOpensThroughTheColumnRoles) {
  g_chosenFile = Write("survey.txt", "a,m\n0,10\n5,15\n10,20\n");
  g_user = [](QDialog& d) {
    auto& dialog = static_cast<Texpdfrm&>(d);
    EXPECT_EQ(dialog.AdvStringGrid1->columnCount(), 3);  // "10,100" lines: two fields
    // Three columns after the split: the third is the resistance.
    return true;
  };
  // Without the required roles nothing is opened and the missing ones are named.
  form->RawImportMenus1->Importdatafromtext1Click();
  // The dialog was accepted, so the refusal comes from the import itself, after the window closed.
  EXPECT_EQ(form->raw.RawDataTable.Length(), 0);
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find("P1x or P2x, ro_a or res"), std::string::npos);

  g_chosenFile = Write("survey.txt", "a m rho\n0 10 100\n5 15 110\n10 20 120\n");
  g_user = [](QDialog& d) {
    auto& dialog = static_cast<Texpdfrm&>(d);
    SetRole(dialog, 1, "C1x");
    SetRole(dialog, 2, "P1x");
    SetRole(dialog, 3, "ro_a");
    // The heading line "a m rho" is on row 1, so row 2 is the first line with numbers. Three
    // records come out, and the last has P1 = 20 from the line "10 20 120".
    dialog.AdvStringGrid1->setCurrentCell(2, 1);
    dialog.SpeedButton2Click();
    return true;
  };
  form->RawImportMenus1->Importdatafromtext1Click();
  EXPECT_EQ(form->raw.RawDataTable.Length(), 3);
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[2][rawcol::P1], 20);
}

TEST_F(RawImports, DoubleClicksToggleARemoteElectrode) {
  Texpdfrm& d = TextDialog();
  d.SetGrid(LayOutImportGrid({{"0", "5", "10", "1"}}));
  SetRole(d, 2, "C2x");
  d.AdvStringGrid1DblClickCell(0, 2);
  // Grid column 0 is not a data column, so column 2 of the grid is entry 1 of Remote.
  EXPECT_TRUE(d.Remote[1]);
  EXPECT_EQ(d.AdvStringGrid1->item(0, 2)->background().color(), QColor(0, 0, 255));
  d.AdvStringGrid1DblClickCell(0, 2);
  EXPECT_FALSE(d.Remote[1]);
  // Two double clicks, one message: taking the mark away again does not announce an assignment.
  EXPECT_EQ(messages.Count("Remote electrode assigned"), 1);
}

TEST_F(RawImports, SpreadsheetsFillTheGridAndDamagedOnesLeaveItEmpty) {
  const std::string sheets = std::string(QV_SOURCE_DIR) + "/dataio/ui/tests/sheets/";
  Texpdfrm& d = TextDialog();
  d.LoadSpreadsheet(sheets + "table.xlsx");
  EXPECT_EQ(d.AdvStringGrid1->item(2, 4)->text(), "105.5");
  EXPECT_EQ(d.AdvStringGrid1->item(0, 4)->text(), "None");
  d.LoadSpreadsheet(sheets + "claims1gb.xlsx");
  // The cells of table.xlsx, loaded just before, must not be left standing when the next file
  // fails.
  EXPECT_TRUE(d.AdvStringGrid1->item(1, 1)->text().isEmpty());
  EXPECT_NE(messages.Messages().back().find("claims1gb.xlsx: "), std::string::npos);
}

TEST_F(RawImports, ElectrotestSheetOpensWithTheSpacingAsked) {
  messages.InputNext("wide");  // no number: asked again
  messages.InputNext("5");
  form->RawImportMenus1->readdatafromxls(std::string(QV_SOURCE_DIR) +
                                         "/dataio/ui/tests/sheets/electrotest.xls");
  ASSERT_EQ(form->raw.RawDataTable.Length(), 3)
      << (messages.Messages().empty() ? "" : messages.Messages().back());
  // With the accepted spacing of 5 the electrodes lie at multiples of it: C2 at 5 and P2 at 15.
  // The refused answer "wide" leaves no trace.
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[0][rawcol::C2], 5);
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[0][rawcol::P2], 15);
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[1][rawcol::Weight], 0.9);
  // A cancelled question opens nothing.
  const int before = form->raw.RawDataTable.Length();
  messages.InputNext(std::nullopt);
  form->RawImportMenus1->readdatafromxls(std::string(QV_SOURCE_DIR) +
                                         "/dataio/ui/tests/sheets/electrotest.xls");
  EXPECT_EQ(form->raw.RawDataTable.Length(), before);
}

TEST_F(RawImports, SwitchProtocolAndReadingsOpenAfterOk) {
  // Four electrodes at x = 0, 2, 4 and 6, then two quadrupoles given by electrode numbers; the
  // second has 0 for B instead of an electrode.
  const std::string protocol = Write("p.txt",
                                     "# N X Y Z\n1 0 0 0\n2 2 0 0\n3 4 0 0\n4 6 0 0\n"
                                     "# N A B M N\n5 1 4 2 3\n6 1 0 2 3\n");
  const std::string data = Write("m.txt",
                                 "x64\n1;0;5;0;0;0;0;2;2;0;0;\xC2\xCA\xCB\n"
                                 "1;0;6;0;0;0;0;1;1;0;0;\xC2\xCA\xCB\n");
  g_user = [&](QDialog& d) {
    auto& w = static_cast<Tcomfrm&>(d);
    // The group is locked at first and opens once both the protocol and the data file are chosen.
    EXPECT_FALSE(w.Group->isEnabled());
    w.ChooseProtocolFile(protocol);
    w.ChooseDataFile(data, false);
    EXPECT_TRUE(w.Group->isEnabled());
    // This table has no heading row among its items, so row 3 is electrode 4, whose x is 6.
    EXPECT_EQ(w.Electrodes->item(3, 1)->text(), "6");
    w.OkClick();
    // Accepts the window only if OkClick left something in Written, so a failed conversion counts
    // as a cancel.
    return !w.Written.empty();
  };
  form->RawImportMenus1->COMx64ERAMULTIMAX1Click();
  ASSERT_EQ(form->raw.RawDataTable.Length(), 2);
  // The first quadrupole is "1 4 2 3": B is electrode 4, which stands at x = 6.
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[0][rawcol::C2], 6);
}

TEST_F(RawImports, EraMultimaxFileOpensUnderItsOwnName) {
  const std::string era =
      Write("era.txt",
            "Frequency\n1 method 2 10 250mA ok 1 2 3 4\n2 method 2 5 0mA ok 1 2 3 4\n"
            "3 method 2 20 250mA ok 2 3 4 5\n");
  messages.InputNext("2");
  form->RawImportMenus1->openERAMULTIMAX1(era);
  // Three readings are in the file, but the one with 0mA is left out.
  EXPECT_EQ(form->raw.RawDataTable.Length(), 2);
  EXPECT_EQ(form->raw.DataFileName, era);
  // The position is the electrode number times the spacing: number 4 with the answer 2 gives 8.
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[0][rawcol::P2], 8);
}

// A spacing of 0 would put every electrode at one place and open an empty data set:
// the import says why and the loaded data stay.
TEST_F(RawImports, EraMultimaxWithoutSpacingSaysWhyAndKeepsTheData) {
  const std::string era = Write("era0.txt", "Frequency\n1 method 2 10 250mA ok 1 2 3 4\n");
  messages.InputNext("2");
  form->RawImportMenus1->openERAMULTIMAX1(era);
  // One record is loaded first, so that the refused import has data it could spoil.
  ASSERT_EQ(form->raw.RawDataTable.Length(), 1);
  messages.InputNext("0");
  form->RawImportMenus1->openERAMULTIMAX1(era);
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find("era0.txt: the electrode spacing 0 puts every "
                                            "electrode at one place"),
            std::string::npos)
      << messages.Messages().back();
  EXPECT_EQ(form->raw.RawDataTable.Length(), 1);
  EXPECT_DOUBLE_EQ(form->raw.RawDataTable[0][rawcol::P2], 8);
}

// What the user reads after an open: the rating and the readings the data set keeps
// but does not invert; the status bar as a picture.
TEST_F(RawImports, TheStatusBarRatesTheDataAndCountsCoincidentElectrodes) {
  // Of the seven readings only "1 4 2 2 120" has both potential electrodes at one place, hence the
  // count of 1 in the status text.
  const std::string file = Write("coincident.qvd",
                                 "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n1 4 2 3 100\n2 5 3 4 100\n"
                                 "3 6 4 5 100\n1 4 2 2 120\n0 6 2 4 100\n1 7 3 5 100\n");
  form->OpenDialog1.filterIndex = 1;
  ASSERT_GE(form->OpenData(file), 0);
  const std::string quality = form->StatusText(3).toStdString();
  EXPECT_EQ(quality.rfind("Data quality:", 0), 0u) << quality;
  EXPECT_NE(quality.find("1 reading with coincident electrodes kept but not inverted"),
            std::string::npos)
      << quality;
  // The window is shown and its events handled first so that the status bar is laid out at this
  // size. The picture is for looking at; nothing compares it.
  form->resize(1200, 800);
  form->show();
  QApplication::processEvents();
  form->statusBar()->grab().save(QString(QV_BINARY_DIR) + "/status-coincident.png");
}

TEST_F(RawImports, CurveOverlayIsDrawnOverTheLowerPaneAndReplaced) {
  form->OpenDialog1.filterIndex = 1;
  ASSERT_GE(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"),
            0);
  form->view.DataPlotType = 1;
  g_chosenFile = Write("curve.dat", "x y\n8 50\n24 120\n38 80\n");
  form->RawImportMenus1->Importdata1Click();
  auto* series = dynamic_cast<platform::LineSeries*>(form->RawImportMenus1->ImportSeries.data());
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->ParentChart(), form->PseudoSection2d2);
  EXPECT_EQ(series->Count(), 3);
  EXPECT_EQ(series->VertAxis, platform::AxisPosition::Right);
  EXPECT_EQ(series->Pointer.style, platform::PointerStyle::Circle);
  // Only the last point carries the file name, so the curve is named once: point 2 of three here,
  // point 1 of the two in second.dat.
  EXPECT_EQ(series->Label(2), "curve.dat");
  EXPECT_TRUE(series->Label(0).isEmpty());
  form->resize(1200, 800);
  form->show();
  QApplication::processEvents();
  platform::Chart& pane = *form->PseudoSection2d2;
  pane.resize(900, 300);
  const QImage picture = platform::RenderChartImage(pane, pane.size());
  picture.save(QString(QV_BINARY_DIR) + "/import-overlay.png", "PNG");

  // This count already includes the first curve. An equal count after the second import means that
  // the old curve left the chart when the new one came.
  const int before = pane.SeriesCount();
  g_chosenFile = Write("second.dat", "0 1\n100 2\n");
  form->RawImportMenus1->Importdata1Click();
  EXPECT_EQ(pane.SeriesCount(), before);
  EXPECT_EQ(
      dynamic_cast<platform::LineSeries*>(form->RawImportMenus1->ImportSeries.data())->Count(), 2);
  // A file without two points changes nothing.
  g_chosenFile = Write("one.dat", "5 5\nword\n");
  form->RawImportMenus1->Importdata1Click();
  EXPECT_EQ(
      dynamic_cast<platform::LineSeries*>(form->RawImportMenus1->ImportSeries.data())->Label(1),
      "second.dat");

  // "Remove model/data" frees the curve and hides its axis; the style comes back with
  // the next import.
  dynamic_cast<platform::LineSeries*>(form->RawImportMenus1->ImportSeries.data())->Color =
      platform::RgbColor(0, 128, 0);
  // The colour was set on the series that is freed here, so the next import can show it only if it
  // was kept elsewhere before that.
  form->RawImportMenus1->Removeimport1->trigger();
  EXPECT_TRUE(form->RawImportMenus1->ImportSeries.isNull());
  EXPECT_EQ(pane.SeriesCount(), before - 1);
  EXPECT_FALSE(pane.RightAxis().Visible);
  g_chosenFile = Write("third.dat", "0 1\n100 2\n");
  form->RawImportMenus1->Importdata1Click();
  ASSERT_FALSE(form->RawImportMenus1->ImportSeries.isNull());
  EXPECT_EQ(dynamic_cast<platform::LineSeries*>(form->RawImportMenus1->ImportSeries.data())->Color,
            platform::RgbColor(0, 128, 0));
}

TEST_F(RawImports, ModelParametersOpenOneWindowEachAndFollowTheCursor) {
  // Nodes at 0, 10, 20 and 0, 5, 10 give two by two cells, with one block of values for each of
  // the two parameters.
  g_chosenFile =
      Write("two.mod2d",
            "units: m\nx_grid:\n0 10 20\nz_grid:\n0 5 10\ntopo_grid:\n0 0 0\nparamnumb: 2\n"
            "paramname 1 : rho\nparamvalues 1 :\n10 20\n30 40\n"
            "paramname 2 : eta\nparamvalues 2 :\n1 2\n3 4\n");
  form->RawImportMenus1->Importdata1Click();
  std::vector<TImpform*> windows;
  // The list holds guarded pointers, which turn null when a window is deleted; the cast skips
  // those.
  for (const QPointer<QWidget>& w : form->ImportedModelWindows)
    if (auto* f = qobject_cast<TImpform*>(w.data())) windows.push_back(f);
  ASSERT_EQ(windows.size(), 2u) << (messages.Messages().empty() ? "" : messages.Messages().back());
  EXPECT_EQ(windows[0]->windowTitle(), "two.mod2d");
  // In the symbol font the letter r shows as rho and h as eta, so each title follows its
  // parameter's name.
  EXPECT_EQ(windows[0]->TModelSection2d1->ColorBarTitle,
            "<font name=symbol>r<font name=arial size=-3>m");
  EXPECT_EQ(windows[1]->TModelSection2d1->ColorBarTitle,
            "<font name=symbol>h<font name=arial size=-3>m");
  EXPECT_DOUBLE_EQ(windows[1]->TModelSection2d1->ValueLayers[0][1][1], 4);
  EXPECT_TRUE(windows[0]->TModelSection2d1->ReadOnly);
  ASSERT_TRUE(form->TModelSection2d1->OnCursorCell);
  // Calls the main section's cursor handler by hand, as a mouse move over it would, and every
  // imported window must show its mark.
  form->TModelSection2d1->OnCursorCell(0, 10, 0, 0, 5, 5);
  for (TImpform* w : windows) EXPECT_TRUE(w->TModelSection2d1->MarkShown);

  // Without a model "Remove model/data" does nothing; with one it closes the windows.
  form->flags.HasModel = false;
  form->RawImportMenus1->Removeimport1Click();
  EXPECT_EQ(form->ImportedModelWindows.size(), 2u);
  form->flags.HasModel = true;
  form->RawImportMenus1->Removeimport1Click();
  EXPECT_TRUE(form->ImportedModelWindows.empty());
}

TEST_F(RawImports, AModelInMetresIsScaledForAProgramInKilometres) {
  const std::string kept = ModelProgramName();
  ModelProgramName() = "QuarvelinMT";
  g_chosenFile = Write("metres.mod2d",
                       "units: m\nx_grid:\n0 1000 2000\nz_grid:\n0 500 1000\ntopo_grid:\n0 0 0\n"
                       "paramnumb: 1\nparamname 1 : vel\nparamvalues 1 :\n1 2\n3 4\n");
  form->RawImportMenus1->Importdata1Click();
  // Restored before the first ASSERT, which may leave the test early and would pass the changed
  // name on to later tests.
  ModelProgramName() = kept;
  ASSERT_EQ(form->ImportedModelWindows.size(), 1u);
  auto* window = qobject_cast<TImpform*>(form->ImportedModelWindows[0].data());
  ASSERT_NE(window, nullptr);
  // The file is in metres and the section in kilometres: node 2000 becomes 2.0 and depth 500
  // becomes 0.5.
  EXPECT_DOUBLE_EQ(window->TModelSection2d1->XNodes[2], 2.0);
  EXPECT_DOUBLE_EQ(window->TModelSection2d1->ZNodes[1], 0.5);
  EXPECT_EQ(window->TModelSection2d1->ColorBarTitle,
            "<font name=arial>V<font name=arial size=-3>m");
  // A ".lay" file that is no layers file is passed over: nothing opens, nothing is said.
  const std::size_t said = messages.Messages().size();
  g_chosenFile = Write("model.lay", "1 2\n");
  form->RawImportMenus1->Importdata1Click();
  EXPECT_EQ(form->ImportedModelWindows.size(), 1u);
  EXPECT_EQ(messages.Messages().size(), said);
}

TEST_F(RawImports, DamagedElectrotestSheetsOpenNothing) {
  const std::string sheets = std::string(QV_SOURCE_DIR) + "/dataio/ui/tests/sheets/";
  form->RawImportMenus1->readdatafromxls(sheets + "truncated.xls");
  EXPECT_EQ(form->raw.RawDataTable.Length(), 0);
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find("truncated.xls: "), std::string::npos);
  // A sheet without an ELECTROTEST header: named, nothing asked.
  form->RawImportMenus1->readdatafromxls(sheets + "table.xls");
  // The file name tells this message from the one about truncated.xls, which would otherwise still
  // be the last.
  EXPECT_NE(messages.Messages().back().find("table.xls: "), std::string::npos);
  EXPECT_EQ(form->raw.RawDataTable.Length(), 0);
}

TEST_F(RawImports, HeadingCellsOfferTheRolesAndTableEditsAreChecked) {
  Texpdfrm& d = TextDialog();
  d.SetGrid(LayOutImportGrid({{"0", "5"}}));
  QStyleOptionViewItem option;
  const QModelIndex heading = d.AdvStringGrid1->model()->index(0, 1);
  // The editor is made directly through the delegate, without opening it on screen. The unique_ptr
  // deletes it before the grid, its parent, could.
  std::unique_ptr<QWidget> editor(
      d.AdvStringGrid1->itemDelegate()->createEditor(d.AdvStringGrid1, option, heading));
  auto* roles = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(roles, nullptr);
  EXPECT_EQ(roles->count(), 19);
  EXPECT_EQ(roles->itemText(18), "IPN");
  // Only the heading takes input; the cells with the file's values cannot be edited.
  EXPECT_FALSE(d.AdvStringGrid1->item(1, 1)->flags().testFlag(Qt::ItemIsEditable));

  auto& w = *qobject_cast<Tcomfrm*>(ProgramWindow("Tcomfrm"));
  w.ChooseProtocolFile(Write("p.txt", "# N X Y Z\n1 0 0 0\n2 2 0 0\n# N A B M N\n5 1 2 1 2\n"));
  // setText sends the table's change signal at once, so the edit has been checked by the next
  // line. A refused value reaches neither the import nor the cell, which shows 0 again.
  w.Electrodes->item(0, 1)->setText("200000");  // out of range: refused
  EXPECT_DOUBLE_EQ(w.Import.SwitchElectrodes[0].x, 0);
  EXPECT_EQ(w.Electrodes->item(0, 1)->text(), "0");
  w.Electrodes->item(1, 1)->setText("inf");  // remote
  // A remote electrode is stored as NoValue, not as an infinite number, and the cell shows a star.
  EXPECT_EQ(w.Import.SwitchElectrodes[1].x, NoValue);
  EXPECT_EQ(w.Electrodes->item(1, 1)->text(), "*");
  w.Currents->item(0, 3)->setText("20000");
  // 20000 is refused in the same way, and the current stays 1.
  EXPECT_DOUBLE_EQ(w.Import.CurrentPairs[0].current, 1);
}

}  // namespace
}  // namespace qv
