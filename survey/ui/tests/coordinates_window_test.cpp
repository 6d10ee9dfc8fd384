/*
 * Runs the coordinates window against small text files written to a scratch folder. Each test
 * seeds the electrode rows with positions only and reads a file beside them. The first then gives
 * the file's columns roles in the header boxes and triggers the insert button, which fills in the
 * elevations. Messages go to a scripted handler, so the tests can check their text.
 */
#include "platform/tests/test_paths.h"
#include "survey/ui/coordinates_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "platform/messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(CoordinatesWindow, RolesChosenInTheHeaderGiveTheElevations) {
  const fs::path folder = fs::path(QV_BINARY_DIR) / "survey_ui_tests" / "coordinates";
  fs::remove_all(folder);
  fs::create_directories(folder);
  { std::ofstream(folder / "line.txt") << "x alt\n0 100\n10 100\n20 110\n"; }
  { std::ofstream(folder / "two.txt") << "0 100\n10 100\n"; }

  Tcrdfrm window;
  for (double p : {0.0, 5.0, 10.0, 15.0})
    AddUniqueCoordinateRow(window.Rows, {NoValue, p, NoValue}, 0.00001);
  ASSERT_TRUE(window.readlnf((folder / "line.txt").string()));
  EXPECT_TRUE(window.RowCountDiffers);
  // One header row, which holds the role boxes, plus four electrodes. The file's three number
  // lines start at row 1, so its 110 is in row 3, and its columns follow the electrodes' three as
  // 3 and 4.
  EXPECT_EQ(window.Grid->rowCount(), 5);
  EXPECT_EQ(window.Grid->columnCount(), 5);
  EXPECT_EQ(window.Grid->item(4, 1)->text(), "15");
  EXPECT_EQ(window.Grid->item(3, 4)->text(), "110");
  ASSERT_NE(window.RoleBox(3), nullptr);
  EXPECT_EQ(window.RoleBox(3)->currentText(), "None");

  // Without an altitude column the button says which roles it needs and stays open;
  // with the altitudes alone it still needs their positions (three points for four
  // electrodes).
  platform::ScriptedMessages messages;
  // Must be in place before the first trigger, as the refusals below are read back from it.
  platform::ScopedMessageHandler scoped{messages};
  window.open();
  window.InsertButton->trigger();
  EXPECT_TRUE(window.isVisible());
  window.RoleBox(4)->setCurrentText("Alt");
  window.InsertButton->trigger();
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_NE(messages.Messages()[0].find("\"Alt\" for the column of the altitudes and"),
            std::string::npos)
      << messages.Messages()[0];
  // The altitude role is now set, so only the position role may still be asked for.
  EXPECT_EQ(messages.Messages()[1].find("\"Alt\""), std::string::npos) << messages.Messages()[1];
  EXPECT_NE(messages.Messages()[1].find("\"Distance\" (along the line) or \"X\""),
            std::string::npos);
  window.RoleBox(3)->setCurrentText("X");
  window.InsertButton->trigger();
  EXPECT_EQ(messages.Messages().size(), 2u);
  EXPECT_EQ(window.result(), Tcrdfrm::kInserted);
  EXPECT_EQ(window.Rows[2].elevation, 100);
  // Electrode positions run along the ground, while the file's X is horizontal. From x = 10 the
  // ground rises at 45 degrees, so the 5 left to position 15 lift it by 5 / sqrt(2) = 3.54;
  // interpolating on X alone would give 105.
  EXPECT_NEAR(window.Rows[3].elevation, 103.54, 0.005);
  // Counts the file's points, not the four electrodes.
  EXPECT_EQ(window.TopographyLine.Length(), 3);

  // A file of two lines is not shown.
  ASSERT_TRUE(window.readlnf((folder / "two.txt").string()));
  EXPECT_EQ(window.RoleBox(3), nullptr);
  // The header and the four electrodes remain; the earlier file's role boxes are gone.
  EXPECT_EQ(window.Grid->rowCount(), 5);
}

// Files without a line of numbers (words only, or empty): refused with a message naming
// the file; the targets stay as they were.
TEST(CoordinatesWindow, AFileWithoutNumbersIsRefusedNamingIt) {
  const fs::path folder = fs::path(QV_BINARY_DIR) / "survey_ui_tests" / "coordinates_empty";
  fs::remove_all(folder);
  fs::create_directories(folder);
  { std::ofstream(folder / "words.txt") << "levelling\nsee the field book, page two\n"; }
  { std::ofstream(folder / "empty.txt"); }
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  Tcrdfrm window;
  for (double p : {0.0, 5.0, 10.0})
    AddUniqueCoordinateRow(window.Rows, {NoValue, p, NoValue}, 0.00001);
  for (const char* name : {"words.txt", "empty.txt"}) {
    const std::string file = (folder / name).string();
    EXPECT_FALSE(window.readlnf(file)) << name;
    ASSERT_FALSE(messages.Messages().empty());
    // The latest message must name the current file, so a silent refusal of the second file would
    // fail here on the first one's name.
    EXPECT_NE(messages.Messages().back().find(file), std::string::npos)
        << messages.Messages().back();
    EXPECT_EQ(window.RoleBox(3), nullptr);
    ASSERT_EQ(window.Rows.size(), 3u);
    EXPECT_EQ(window.Rows[2].position, 10.0);
    EXPECT_EQ(window.Rows[2].elevation, NoValue);
  }
}

}  // namespace
}  // namespace qv
