#include "platform/tests/test_paths.h"
#include "dataio/ui/zonge_settings_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>

namespace qv {
namespace {

TEST(ZongeSettingsWindow, ShowsTheFileAndKeepsTheTicks) {
  Tzngfrm window;
  EXPECT_EQ(window.windowTitle(), "Settings");
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(window.ComboBox1->itemText(2), "Frequency doamain IP");
  EXPECT_EQ(window.ComboBox2->currentText(), "Dipole-dipole");
  EXPECT_FALSE(window.ComboBox1->isEnabled());
  EXPECT_FALSE(window.ComboBox2->isEnabled());

  // A field file: its array is shown and cannot be changed.
  window.Prepare(1, 1);
  EXPECT_EQ(window.ComboBox1->currentText(), "Time domain IP");
  EXPECT_EQ(window.ComboBox2->currentText(), "Pole-dipole");
  EXPECT_FALSE(window.ComboBox2->isEnabled());
  window.CheckBox1->setChecked(true);
  window.CheckBox2->setChecked(true);
  ZongeSettings s = window.Finish();
  EXPECT_EQ(s.array, 1);
  EXPECT_TRUE(s.scaleCoordinates);
  EXPECT_TRUE(s.coordinatesInFeet);

  // An averaged file: the user chooses the array; the ticks stay from the last import.
  window.Prepare(0, std::nullopt);
  EXPECT_TRUE(window.ComboBox2->isEnabled());
  window.ComboBox2->setCurrentIndex(2);
  window.show();
  EXPECT_TRUE(window.grab().toImage().save(QString(QV_BINARY_DIR) + "/zonge_settings_window.png"));
  s = window.Finish();
  EXPECT_EQ(s.array, 2);
  EXPECT_TRUE(s.scaleCoordinates && s.coordinatesInFeet);
  EXPECT_FALSE(window.ComboBox2->isEnabled());

  // A Schlumberger field file names no entry of the list; no survey type shows none.
  window.Prepare(-1, 3);
  EXPECT_EQ(window.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(window.ComboBox2->currentIndex(), -1);
  EXPECT_EQ(window.Finish().array, 0);
}

}  // namespace
}  // namespace qv
