/*
 * Checks that the locations table and the caller's point list stay in step. Show ties the window
 * to the list, after which a coordinates file or pasted text changes the points and the cells
 * together. The list is read directly after each step, so it must outlive its use by the window.
 */
#include "platform/tests/test_paths.h"
#include "survey/ui/locations_window.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "platform/messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class Messages : public platform::MessageHandler {
 public:
  std::vector<std::string> texts;
  void Show(std::string_view text, platform::MessageKind) override { texts.emplace_back(text); }
  platform::Answer Ask(std::string_view, bool, platform::Answer a) override { return a; }
  std::optional<std::string> Input(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

ar3 Named(std::initializer_list<const char*> names) {
  ar3 points;
  for (const char* n : names) {
    p3 p;
    p.name = n;
    p.attached = true;
    points.push_back(p);
  }
  return points;
}

TEST(LocationsWindow, AFileOfNamedCoordinatesFillsThePoints) {
  ar3 points = Named({"a1", "B7"});
  Tcrdfrm1 window;
  window.Show(points);
  const fs::path file = fs::path(QV_BINARY_DIR) / "locations_window_test.txt";
  // The names decide which row goes to which point, not the order: "b7" fills "B7" despite its
  // case, and the row for "c" has no point to fill. The A12 row has no z, yet its x and y are
  // taken.
  std::ofstream(file) << "name x y z\nb7 2000.25 3000 12.5\nA12 1000 1500\nc 1 2 3\n";
  ASSERT_TRUE(window.ReadCoordinatesFile(file.string()));
  EXPECT_EQ(points[0].x, 1000);  // "a1" occurs in "A12"
  EXPECT_EQ(points[0].y, 1500);
  EXPECT_EQ(points[1].z, 12.5);
  EXPECT_EQ(window.Grid->item(1, 1)->text(), "2000.25");

  // The handler lives on the stack, so the previous one is put back as soon as the failing read is
  // done.
  Messages messages;
  platform::MessageHandler* previous = platform::InstallMessageHandler(&messages);
  EXPECT_FALSE(window.ReadCoordinatesFile((fs::path(QV_BINARY_DIR) / "none.txt").string()));
  platform::InstallMessageHandler(previous);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts[0].find("none.txt"), std::string::npos);
  EXPECT_EQ(points[0].x, 1000);
}

TEST(LocationsWindow, CopyAndPasteGoThroughTheCellsToThePoints) {
  ar3 points = Named({"a", "b", "c"});
  points[2].x = 9;
  Tcrdfrm1 window;
  window.Show(points);
  // Rows 1 to 2 and columns 0 to 1, which are the name and X. The copy separates cells by tabs and
  // rows by line breaks.
  window.Grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
  EXPECT_EQ(window.SelectionText(), "b\t0\nc\t9");

  // Pasted from X of the second row: more than the table holds is dropped.
  window.Grid->setCurrentCell(1, 1);
  // Three lines pasted at row 1 of a three-row table: the first two land in rows 1 and 2, the
  // third has no row left.
  window.Paste("10\t20\t30\n40\tno\t60\n70\t80\t90");
  EXPECT_EQ(points[1].x, 10);
  EXPECT_EQ(points[1].z, 30);
  EXPECT_EQ(points[2].x, 40);
  EXPECT_EQ(points[2].y, 0);  // no number: unchanged
  EXPECT_EQ(window.Grid->rowCount(), 3);
  EXPECT_EQ(window.Grid->columnCount(), 5);
  EXPECT_EQ(window.Grid->item(0, 4)->text(), "");
}

}  // namespace
}  // namespace qv
