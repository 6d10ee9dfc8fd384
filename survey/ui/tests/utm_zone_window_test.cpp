/*
 * Checks the country table, the chart's rounding and sign rule, and the dialog end to end, with
 * mouse events sent to a shown window.
 */
#include "platform/tests/test_paths.h"
#include "survey/ui/utm_zone_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "survey/utm_zones.h"

namespace qv {
namespace {

TEST(UtmZones, CountriesAndChartPoints) {
  ASSERT_EQ(CountryZones().size(), 170u);
  EXPECT_EQ(CountryZones().front().name, "Albania");
  EXPECT_EQ(CountryZones().back().name, "Zimbabwe");
  // Rounding alone would give 0 for 0.3 and 61 for 60.9; both are held to the range 1 to 60.
  EXPECT_EQ(ZoneAtChartPoint(0.3, 10), 1);
  EXPECT_EQ(ZoneAtChartPoint(60.9, 10), 60);
  EXPECT_EQ(ZoneAtChartPoint(33.4, -0.1), -33);
  EXPECT_EQ(ZoneAtChartPoint(33.5, 0), 34);
}

TEST(UtmZoneWindow, ZoneByCountryAndByRightClick) {
  Tutmfrm window;
  EXPECT_EQ(window.Zone(), 30);
  EXPECT_EQ(window.CoordinateFactor(), 1);
  window.CountryList->setCurrentIndex(window.CountryList->findText("Brazil"));
  EXPECT_EQ(window.Zone(), -23);
  window.CountryList->setCurrentIndex(0);  // "Not available"
  EXPECT_EQ(window.Zone(), -23);

  window.resize(700, 420);
  window.show();
  // PositionOf depends on the chart's current size, so the clicks are computed after the window is
  // laid out. At the minimum width of 600 a zone column is about 9 pixels wide, so rounding to
  // whole pixels stays in the column.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  UtmZoneChart& chart = *window.Chart;
  QTest::mouseClick(&chart, Qt::RightButton, {}, chart.PositionOf(37, 55).toPoint());
  EXPECT_EQ(window.Zone(), 37);
  QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.PositionOf(10, 55).toPoint());
  EXPECT_EQ(window.Zone(), 37);  // only the right button picks
  QTest::mouseClick(&chart, Qt::RightButton, {}, chart.PositionOf(19, -33).toPoint());
  EXPECT_EQ(window.Zone(), -19);
  const auto picture = std::filesystem::path(QV_BINARY_DIR) / "utm-zone.png";
  ASSERT_TRUE(window.grab().save(QString::fromStdString(picture.string())));
}

}  // namespace
}  // namespace qv
