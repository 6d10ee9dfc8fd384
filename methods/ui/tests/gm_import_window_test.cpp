/*
 * Exercises the import window and LoadGMData with real files written to a temporary directory.
 * Host stands in for the user: it supplies the chosen path, acts on the window when it would be
 * shown, and collects the messages. The tests then look at the window's grid or at the points that
 * reached the store, including the cases where the store must stay as it was.
 */
#include "platform/tests/test_paths.h"
#include "methods/ui/gm_import_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each test gets a directory named after itself, emptied first so that files from an earlier run
// cannot affect it. It must be called from a running test, since there is no current test info
// outside one.
fs::path TestDir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / (std::string("qv_gm_import_") + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Write(const fs::path& dir, const std::string& name, const std::string& text) {
  const fs::path p = dir / name;
  // Binary mode writes the line ends exactly as given on every platform. The temporary stream
  // closes at the end of the statement, so the file is complete before its path is returned.
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

void Type(Texpdfrm1& w, int column, const char* type) {
  // Row 0 holds the types and column 0 the row labels, so data columns count from 1.
  w.AdvStringGrid1->item(0, column)->setText(type);  // the unit follows the type
}

// The callbacks made here capture this, so a Host must outlive the GMLoadHost it makes. An empty
// file means nothing was chosen, and a missing onShow answers like a cancelled window.
struct Host {
  std::string file;
  std::function<bool(Texpdfrm1&)> onShow;
  std::vector<std::string> messages;
  GMLoadHost Make() {
    GMLoadHost h;
    h.ChooseFile = [this] { return file; };
    h.ShowImportWindow = [this](Texpdfrm1& w) { return onShow && onShow(w); };
    h.ShowMessage = [this](const std::string& m) { messages.push_back(m); };
    return h;
  }
};

TEST(GMImportWindow, TypesUnitsAndMarkedRowsShowAndArePainted) {
  const fs::path dir = TestDir();
  Texpdfrm1 w;
  w.LoadText(Write(dir, "grav.txt", "x y grav\n1 2 15\n1.5 2.5 16\n2 3 17\n2.5 3.5 18\n"));
  // Two rows for type and unit plus the five lines of the file make 7, so the text fills rows 2 to
  // 6.
  ASSERT_EQ(w.AdvStringGrid1->rowCount(), 7);
  EXPECT_EQ(w.AdvStringGrid1->item(0, 0)->text(), "Type");
  EXPECT_EQ(w.StartRow, 2);
  EXPECT_EQ(w.EndRow, 6);
  Type(w, 1, "X");
  Type(w, 3, "Grav");
  EXPECT_EQ(w.AdvStringGrid1->item(1, 1)->text(), "m");
  EXPECT_EQ(w.AdvStringGrid1->item(1, 3)->text(), "mGal");
  EXPECT_TRUE(w.AdvStringGrid1->item(1, 3)->flags() & Qt::ItemIsEditable);
  // Column 2 was given no type, so its unit cell stays locked.
  EXPECT_FALSE(w.AdvStringGrid1->item(1, 2)->flags() & Qt::ItemIsEditable);  // "None"
  w.AdvStringGrid1->item(1, 3)->setText("uGal");

  // Start on row 0 or 1 is refused; the header line is left out by starting below it.
  w.AdvStringGrid1->setCurrentCell(1, 1);
  w.SpeedButton2->click();
  EXPECT_EQ(w.StartRow, 2);
  // Row 3 is the line "1 2 15", just below the file's header, and row 5 is "2 3 17", so the last
  // line is left out of the range.
  w.AdvStringGrid1->setCurrentCell(3, 1);
  w.SpeedButton2->click();
  w.AdvStringGrid1->setCurrentCell(5, 1);
  w.SpeedButton3->click();
  EXPECT_EQ(w.StartRow, 3);
  EXPECT_EQ(w.EndRow, 5);
  // The colours are read in column 2 although column 1 was clicked, which shows that the marking
  // reaches beyond the current cell.
  EXPECT_EQ(w.AdvStringGrid1->item(0, 2)->background().color(), QColor(255, 255, 0));
  EXPECT_EQ(w.AdvStringGrid1->item(1, 2)->background().color(), QColor(255, 255, 0));
  EXPECT_EQ(w.AdvStringGrid1->item(3, 2)->background().color(), QColor(0, 255, 0));
  EXPECT_EQ(w.AdvStringGrid1->item(5, 2)->background().color(), QColor(255, 0, 0));

  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().toImage().save(QString(QV_BINARY_DIR) + "/gm-import.png"));
}

TEST(GMImportWindow, LoadGMDataFromCoordinatesInKmAndMicroGal) {
  const fs::path dir = TestDir();
  Host host;
  // The third line has no gravity value and must be skipped, so four lines give three points.
  host.file = Write(dir, "survey.dat", "0 0 100\n0.3 0.4 200\n0.6 0.8\n0.9 1.2 300\n");
  host.onShow = [](Texpdfrm1& w) {
    Type(w, 1, "X");
    Type(w, 2, "Y");
    Type(w, 3, "Grav");
    w.AdvStringGrid1->item(1, 1)->setText("km");
    w.AdvStringGrid1->item(1, 2)->setText("km");
    w.AdvStringGrid1->item(1, 3)->setText("uGal");
    return true;
  };
  Texpdfrm1 w;
  w.ProjectPositions = [](const std::vector<GMGridPoint>& points) {
    std::vector<double> d;
    for (const GMGridPoint& p : points) d.push_back(std::hypot(p.x, p.y));
    return std::optional<std::vector<double>>(d);
  };
  survey store;
  ASSERT_TRUE(LoadGMData(false, store, w, host.Make()));
  ASSERT_EQ(store.GMPoints.Length(), 3);  // the row without gravity is not written
  EXPECT_EQ(store.GMPoints[1].Pos, 500.0);
  // 200 uGal is 0.2 mGal.
  EXPECT_DOUBLE_EQ(store.GMPoints[1].GravObs, 0.2);
  EXPECT_EQ(store.GMPoints[2].Pos, 1500.0);
  EXPECT_TRUE(store.GravitySurvey);
  EXPECT_FALSE(store.MagneticSurvey);
}

TEST(GMImportWindow, CancelledOrUnusableImportsLeaveTheStore) {
  const fs::path dir = TestDir();
  survey store;
  // One known point is put in the store first; every failed import below shares this store, and
  // the checks at the end expect the point unchanged.
  obs old;
  old.Pos = 7.0;
  store.GMPoints = DynArray<obs>{old};
  Texpdfrm1 w;

  Host cancel;
  cancel.file = Write(dir, "a.txt", "1 2\n3 4\n");
  cancel.onShow = [](Texpdfrm1&) { return false; };
  EXPECT_FALSE(LoadGMData(false, store, w, cancel.Make()));

  Host untyped;
  untyped.file = cancel.file;
  // The window is accepted but no column was given a type, so there is nothing to import and the
  // user must be told.
  untyped.onShow = [](Texpdfrm1&) { return true; };
  EXPECT_FALSE(LoadGMData(false, store, w, untyped.Make()));
  EXPECT_FALSE(untyped.messages.empty());

  Host damaged;
  // The last line has one value for two columns. The file must be refused as a whole, with a
  // single message that names it.
  damaged.file = Write(dir, "bad.gm", "pos grav\n1 2\n3\n");
  EXPECT_FALSE(LoadGMData(false, store, w, damaged.Make()));
  ASSERT_EQ(damaged.messages.size(), 1u);
  EXPECT_NE(damaged.messages[0].find("bad.gm"), std::string::npos);

  // No file name at all, as when the file dialog is cancelled.
  Host none;
  EXPECT_FALSE(LoadGMData(false, store, w, none.Make()));

  Host brokenSheet;
  // The text begins with the signature of a zip archive, which an xlsx file is, but no archive
  // follows.
  brokenSheet.file = Write(dir, "broken.xlsx", "PK\x03\x04 not really");
  brokenSheet.onShow = [](Texpdfrm1&) { return true; };
  EXPECT_FALSE(LoadGMData(false, store, w, brokenSheet.Make()));

  ASSERT_EQ(store.GMPoints.Length(), 1);
  EXPECT_EQ(store.GMPoints[0].Pos, 7.0);
}

TEST(GMImportWindow, GMFileIsReadDirectlyAndAppended) {
  const fs::path dir = TestDir();
  survey store;
  Texpdfrm1 w;
  Host first;
  // No onShow is set, so the import would fail if the window were asked for; success shows that
  // the file was read directly, with the extension in capitals too. The lines are in descending
  // position order on purpose.
  first.file = Write(dir, "one.GM", "pos grav\n2 1\n1 2\n");
  ASSERT_TRUE(LoadGMData(false, store, w, first.Make()));
  Host second;
  second.file = Write(dir, "two.gm", "pos mag\n0 40\n9 41\n");
  ASSERT_TRUE(LoadGMData(true, store, w, second.Make()));
  // The first file ends up as 1, 2 and the second is added behind it as 0, 9. Position 1 still
  // comes first, so the order is made within a file and not over the whole store.
  ASSERT_EQ(store.GMPoints.Length(), 4);
  EXPECT_EQ(store.GMPoints[0].Pos, 1.0);
  EXPECT_EQ(store.GMPoints[3].Pos, 9.0);
  EXPECT_TRUE(store.MagneticSurvey);
}

}  // namespace
}  // namespace qv
