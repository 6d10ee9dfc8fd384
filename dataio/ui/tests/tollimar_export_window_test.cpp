/*
 * Drives the export window without showing it: the fixture sets electrodes and readings, a test
 * picks a page and controls, and the options or the converted soundings are checked. The
 * conversion result stays in the window after a cancelled save, which is how it can be inspected
 * with no file written.
 */
#include "dataio/ui/tollimar_export_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace qv {
namespace {

elecarray ElectrodesAt(const std::vector<double>& xs) {
  elecarray el(static_cast<int>(xs.size()));
  for (int i = 0; i < el.Length(); ++i) el[i].x = xs[static_cast<std::size_t>(i)];
  return el;
}

SoundingRow Row(int a, int b, int m, int n, double rho) {
  return {0.0, double(a), double(b), double(m), double(n), rho, NoValue, NoValue};
}

// Dipole-dipole readings with 2 m and 4 m source dipoles.
class TForm5Test : public ::testing::Test {
 protected:
  void SetUp() override {
    window.Electrodes = ElectrodesAt({0, 2, 4, 6, 8, 10, 12, 14});
    window.Rows = {Row(0, 1, 2, 3, 10), Row(0, 1, 3, 4, 20), Row(0, 2, 4, 5, 30),
                   Row(0, 2, 5, 6, 40)};
    // The window starts with a minimum of 5 points; no sounding here has more than two readings.
    window.SpinEdit1->setValue(1);
  }
  TForm5 window;
};

TEST_F(TForm5Test, DipolePageListsTheABLengthsAndConvertsTheChosenOne) {
  EXPECT_EQ(window.windowTitle(), "Export to Tollimar");
  ASSERT_EQ(window.PageControl1->count(), 5);
  EXPECT_EQ(window.PageControl1->tabText(4), "Streamer");
  EXPECT_TRUE(window.CheckBox1->isChecked());
  EXPECT_EQ(window.ComboBox3->currentText(), "Underwater");
  EXPECT_EQ(window.Edit1->text(), "0");

  // Switching to this page is what fills the list of AB lengths.
  window.SetPage(SoundingPage::DipoleDipole);
  ASSERT_EQ(window.ComboBox2->count(), 3);
  EXPECT_EQ(window.ComboBox2->itemText(0), "2");
  EXPECT_EQ(window.ComboBox2->itemText(1), "4");
  EXPECT_EQ(window.ComboBox2->currentText(), "ALL");
  EXPECT_EQ(window.ComboBox1->currentText(), "AB-MN center");

  // "AB center" and one length: only the 4 m dipoles, at their centre 2 m.
  window.ComboBox1->setCurrentIndex(0);
  window.CheckBox4->setChecked(true);
  window.ComboBox2->setCurrentIndex(1);
  // The hook is static, so this replacement also answers the later conversion below.
  TForm5::RunSaveDialog = [](TForm5&, std::string&) { return false; };  // cancelled
  EXPECT_FALSE(window.ConvertToSoundings());
  ASSERT_EQ(window.Soundings.Soundings.size(), 1u);
  EXPECT_NEAR(window.Soundings.Soundings[0].Position, 2.0, 0.02);
  EXPECT_EQ(window.Soundings.Geometries.size(), 2u);

  // Back to "ALL": the sounding point and the direction switch go back with it.
  window.ComboBox2->setCurrentIndex(2);
  // Setting the index from code does not emit activated, so the handler is called by hand.
  window.ComboBox2Change();
  EXPECT_EQ(window.ComboBox1->currentIndex(), 1);
  EXPECT_FALSE(window.CheckBox4->isChecked());
  window.ConvertToSoundings();
  // The midpoints between the AB and MN centres are 3, 4, 5.5 and 6.5 m: four readings, four
  // places.
  EXPECT_EQ(window.Soundings.Soundings.size(), 4u);
}

TEST_F(TForm5Test, AnUnreadableWindowIsNoSmoothing) {
  window.SetPage(SoundingPage::SchlumbergerWenner);
  for (const char* text : {"abc", "", "-5"}) {
    window.Edit1->setText(text);
    EXPECT_LE(window.Options().Window, 0.0) << text;
  }
  // A decimal comma is accepted as well as a point.
  window.Edit1->setText("12,5");
  EXPECT_EQ(window.Options().Window, 12.5);
}

}  // namespace
}  // namespace qv
