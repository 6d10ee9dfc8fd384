/*
 * Runs the data filter, topography and remote electrode dialogs in their modal loops and checks
 * what comes back to the caller's tables. A test queues its user actions with WhenShown first and
 * then calls Run, which blocks until those actions have ended the dialog.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "dataprep/ui/data_filter_dialog.h"
#include "dataprep/ui/remote_electrodes_dialog.h"
#include "dataprep/ui/topography_editor.h"

namespace qv {
namespace {

// Closes the modal dialog once it runs, after `act` has typed into it.
template <class Act>
void WhenShown(QDialog& dialog, Act act) {
  // The zero timer fires in the next event loop, which is the dialog's own, so this has to be
  // called before Run. The action must end the dialog itself, or Run would not return.
  QTimer::singleShot(0, &dialog, [&dialog, act] { act(); });
}

TEST(DataFilterDialog, ApplyReturnsTheTypedLimitsAndCloseCancels) {
  Tfiltf dialog;
  EXPECT_EQ(dialog.windowTitle(), "Data filter");
  FilterEdits edits;
  edits[7] = {"300", true};
  edits[2] = {"*", false};
  WhenShown(dialog, [&] {
    EXPECT_FALSE(dialog.Edits[2]->isEnabled());
    dialog.Edits[7]->setText("200");
    dialog.Button1->click();
  });
  ASSERT_TRUE(dialog.Run(edits));
  EXPECT_EQ(edits[7].Text, "200");

  WhenShown(dialog, [&] {
    dialog.Edits[7]->setText("5");
    dialog.reject();
  });
  EXPECT_FALSE(dialog.Run(edits));
  // The rejected text 5 is dropped and the 200 from the accepted run stays.
  EXPECT_EQ(edits[7].Text, "200");
}

TEST(TopographyEditor, KeepsFixedXAndReadsTheGridBackWhateverTheResult) {
  Ttmedfrm editor;
  TopographyTable table;
  table.Rows = {{"1", "0", "5", "", ""}, {"2", "10", "6", "", ""}};
  TopographyTools tools;
  WhenShown(editor, [&] {
    EXPECT_EQ(editor.AdvStringGrid1->columnCount(), 3);
    editor.AdvStringGrid1->item(1, 2)->setText("7.5");
    editor.CheckBox1->setChecked(true);
    editor.abcToolbarButton1->setChecked(true);
    editor.reject();
  });
  // Run reports the rejection, yet the grid and the tools have been written back, as the next
  // lines check.
  EXPECT_FALSE(editor.Run(table, tools));
  EXPECT_EQ(table.Rows[1][2], "7.5");
  EXPECT_TRUE(tools.FixedX);
  EXPECT_TRUE(tools.GeoColumnsShown);
  EXPECT_EQ(editor.AdvStringGrid1->columnCount(), 5);

  WhenShown(editor, [&] { editor.Button1->click(); });
  EXPECT_TRUE(editor.Run(table, tools));
  // The tick from the first, rejected run is still there in the second.
  EXPECT_TRUE(editor.CheckBox1->isChecked());
}

TEST(RemoteElectrodesDialog, TheRoleColumnIsReadOnly) {
  Trmtfrm dialog;
  EXPECT_EQ(dialog.windowTitle(), "Remote electrodes");
  EXPECT_EQ(dialog.AdvStringGrid1->horizontalHeaderItem(3)->text(), "type");
  RemoteElectrodeTable table;
  table.Rows = {{"1", "1000", "0", "B"}};
  WhenShown(dialog, [&] {
    EXPECT_FALSE(dialog.AdvStringGrid1->item(0, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(dialog.AdvStringGrid1->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Text set by code bypasses the edit flags, so the flags are checked separately above.
    dialog.AdvStringGrid1->item(0, 1)->setText("1500");
    dialog.close();
  });
  dialog.Run(table);
  EXPECT_EQ(table.Rows[0][1], "1500");
}

}  // namespace
}  // namespace qv
