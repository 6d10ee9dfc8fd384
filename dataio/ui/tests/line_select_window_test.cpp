/*
 * Checks the line chooser: a second fill replaces the first, the first entry ends up chosen, and
 * the reported index follows the combo box; a picture of the window goes to the build folder.
 */
#include "platform/tests/test_paths.h"
#include "dataio/ui/line_select_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>

namespace qv {
namespace {

TEST(LineSelectWindow, ListsTheLinesWithAllDataFirst) {
  Tlnsel window;
  EXPECT_EQ(window.windowTitle(), "Select line");
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
  EXPECT_FALSE(window.ComboBox1->isEditable());
  window.Fill({"old"});
  window.Fill({"all data", "100", "200"});
  // Three entries, not four: "old" from the first fill must be gone.
  ASSERT_EQ(window.ComboBox1->count(), 3);
  EXPECT_EQ(window.ComboBox1->itemText(2), "200");
  EXPECT_EQ(window.SelectedIndex(), 0);
  window.ComboBox1->setCurrentIndex(2);
  EXPECT_EQ(window.SelectedIndex(), 2);

  QWidget owner;
  owner.setGeometry(100, 100, 800, 600);
  window.PlaceAtCentreOf(owner);
  // Whole-pixel rectangles round their centres, hence the tolerance.
  EXPECT_NEAR(window.geometry().center().x(), owner.geometry().center().x(), 2);
  window.show();
  const QImage picture = window.grab().toImage();
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/select_line_window.png"));
}

}  // namespace
}  // namespace qv
