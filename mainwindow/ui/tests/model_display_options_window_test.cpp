// The model views' display options as a user meets them in the main window: "DOI as
// transparence" on the smooth block view, "High quality isolines" on the data panes,
// "Axis behind" on the model section and "Extra isolines color  settings " on the
// other parameter's isolines. Every picture goes to the build folder.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/graphics_option_menus.h"
#include "mainwindow/ui/model_view_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/chart_color.h"
#include "platform/chart/chart_export.h"
#include "presentation/ui/pseudo_setup_form.h"
#include "sections/pseudo_section_data.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

void Save(const QImage& picture, const char* name) {
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/" + name));
}

QColor Colour(std::int32_t c) {
  return platform::ToQColor(c);
}

class ModelDisplayOptions : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    form->resize(1100, 800);
    form->show();
  }
  void TearDown() override {
    TModelViewMenus::RunIsolineSetup = previousSetup_;
    PlainVectorImage = true;  // as the pseudosections start without a window
    MainFormTest::TearDown();
  }
  void OpenExample(const char* name) {
    ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/" + name), readresult::Data);
    QTest::qWait(20);
  }
  // The model section's picture at a model point (x, depth below the surface).
  QColor At(const QImage& picture, double x, double depth) const {
    const TTModelSection2d& s = *form->TModelSection2d1;
    const QPointF p = s.ImageTool->ValueToPixel(QPointF(x, s.ZWithTopography(depth, x)));
    return picture.pixelColor(p.toPoint());
  }

  TModelViewMenus& Menus() { return *form->findChild<TModelViewMenus*>(); }
  // The menus holding an item open, as a click on them does.
  void OpenMenusOf(QAction* item) {
    for (QMenu* menu : form->menuBar()->findChildren<QMenu*>())
      if (menu->actions().contains(item)) emit menu->aboutToShow();
  }

  void (*previousSetup_)(TPseudosetupForm&) = TModelViewMenus::RunIsolineSetup;
};

TEST_F(ModelDisplayOptions, DoiAsTransparenceFadesTheSmoothViewWhereTheDataDoNotReach) {
  OpenExample("dipole_dipole_topography.qvd");
  TTModelSection2d& s = *form->TModelSection2d1;
  QMenu* model = form->menuBar()->findChild<QMenu*>("Model1");
  ASSERT_NE(model, nullptr);
  QAction* item = Menus().DOIastransparence1;
  auto offered = [&] {
    emit model->aboutToShow();
    return item->isVisible();
  };
  // The index of the left half of the model is 0 (resolved), of the right half 1.
  const int half = (s.LastColumn + 1) / 2;
  ararofdoubleM doi(s.LastColumn + 1);
  for (int c = 0; c <= s.LastColumn; ++c) doi[c] = arofdoubleM(s.LastRow + 1, c < half ? 0.0 : 1.0);
  ararofdoubleM& kept = form->ForwardInvers->sensRecord.cellGrids[kDOIMode];

  form->Smoothsection1Click();
  ASSERT_TRUE(s.SmoothMode);
  EXPECT_FALSE(offered()) << "no DOI index yet";
  kept = CopyDoubleMatrix(doi);
  kept[0] = arofdoubleM(s.LastRow, 0.0);
  EXPECT_FALSE(offered()) << "a grid that does not fit the model";
  kept = CopyDoubleMatrix(doi);
  form->Blocksection1Click();
  EXPECT_FALSE(offered()) << "only the smooth block view";
  form->Smoothsection1Click();
  ASSERT_TRUE(offered());

  const QImage before = platform::RenderChartImage(s);
  item->trigger();
  EXPECT_TRUE(form->display.DOIastransparence1);
  emit model->aboutToShow();
  EXPECT_TRUE(item->isChecked());
  const QImage faded = platform::RenderChartImage(s);
  Save(faded, "main_window_doi_transparence.png");
  const double x0 = s.XNodes[0], x1 = s.XNodes[s.XNodes.High()];
  const double resolved = x0 + 0.2 * (x1 - x0), unresolved = x0 + 0.8 * (x1 - x0);
  const double depth = 0.3 * s.ZNodes[s.ZNodes.High()];
  // DOI 0: the model's colour as before; DOI 1: the background through the cells.
  const QColor kept0 = At(faded, resolved, depth), own = At(before, resolved, depth);
  EXPECT_LE(std::abs(kept0.red() - own.red()) + std::abs(kept0.green() - own.green()) +
                std::abs(kept0.blue() - own.blue()),
            3)
      << kept0.name().toStdString() << " " << own.name().toStdString();
  const QColor gone = At(faded, unresolved, depth);
  EXPECT_GE(std::min({gone.red(), gone.green(), gone.blue()}), 250) << gone.name().toStdString();
  EXPECT_NE(At(before, unresolved, depth), gone);

  // Switched off again, the model is whole.
  item->trigger();
  EXPECT_EQ(At(platform::RenderChartImage(s), unresolved, depth), At(before, unresolved, depth));
}

// The colours of a pseudosection's bands and isolines, and white.
std::set<QRgb> SectionColours(const TPseudoSection2d& p) {
  std::set<QRgb> colours{QColor(Qt::white).rgb()};
  for (std::int32_t c : p.IntervalColors) colours.insert(Colour(c).rgb());
  for (std::int32_t c : p.IsolineColors) colours.insert(Colour(c).rgb());
  return colours;
}

// Pixels of the image area in none of those colours: the smoothed edges.
int BlendedPixels(const QImage& picture, const TPseudoSection2d& p) {
  const std::set<QRgb> colours = SectionColours(p);
  const QRect area = p.ImageTool->ImageRect().toAlignedRect().adjusted(2, 2, -2, -2);
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += colours.count(picture.pixel(x, y) | 0xFF000000) ? 0 : 1;
  return n;
}

TEST_F(ModelDisplayOptions, HighQualityIsolinesAreAntiAliasedAndFastOnesPlain) {
  OpenExample("dipole_dipole_topography.qvd");
  TPseudoSection2d& data = *form->PseudoSection2d1;
  data.SmoothMode = false;  // the bands and isolines of the vector picture
  data.IsolinesVisible = true;
  data.PointSeries->Active = false;  // no grid points over them
  form->DrawData(true);
  TGraphicsOptionMenus& graphics = *form->GraphicsOptionMenus1;
  graphics.Graphics1Click();
  ASSERT_TRUE(graphics.Highqualityisolines1->isChecked()) << "high quality at start";
  ASSERT_TRUE(data.AntiAliasVector);
  const QImage fine = data.grab().toImage();
  Save(fine, "main_window_isolines_high_quality.png");

  graphics.Highqualityisolines1->trigger();
  EXPECT_TRUE(form->view.FastIsolines);
  EXPECT_FALSE(data.AntiAliasVector);
  const QImage fast = data.grab().toImage();
  Save(fast, "main_window_isolines_fast.png");
  const int area = data.ImageTool->ImageRect().toAlignedRect().width() *
                   data.ImageTool->ImageRect().toAlignedRect().height();
  EXPECT_GT(BlendedPixels(fine, data), area / 200);
  EXPECT_EQ(BlendedPixels(fast, data), 0);
  EXPECT_NE(fine, fast);

  graphics.Highqualityisolines1->trigger();
  EXPECT_TRUE(data.AntiAliasVector);
}

TEST_F(ModelDisplayOptions, AxisBehindPutsTheGridUnderTheModel) {
  OpenExample("dipole_dipole_topography.qvd");
  TTModelSection2d& s = *form->TModelSection2d1;
  // A grid of a colour the model has not.
  const platform::ChartColor magenta = platform::RgbColor(255, 0, 255);
  for (platform::ChartAxis* axis : {&s.BottomAxis(), &s.LeftAxis()}) {
    axis->Grid.visible = true;
    axis->Grid.color = magenta;
  }
  // Inside the model, below the surface and clear of the cut flanks and the bottom.
  const double x0 = s.XNodes[0], x1 = s.XNodes[s.XNodes.High()], mid = (x0 + x1) / 2;
  const double left = mid - 0.2 * (x1 - x0), right = mid + 0.2 * (x1 - x0);
  const double top = std::max(s.ZWithTopography(1.0, left), s.ZWithTopography(1.0, right));
  const double bottom = s.ZWithTopography(0.9 * s.ZNodes[s.ZNodes.High()], mid);
  ASSERT_LT(top, bottom);
  const QPointF a = s.ImageTool->ValueToPixel(QPointF(left, top));
  const QPointF b = s.ImageTool->ValueToPixel(QPointF(right, bottom));
  const QRect inside = QRectF(a, b).normalized().toAlignedRect();
  auto gridPixels = [&](const QImage& picture) {
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        n += picture.pixelColor(x, y) == QColor(255, 0, 255) ? 1 : 0;
    return n;
  };
  TGraphicsOptionMenus& graphics = *form->GraphicsOptionMenus1;
  graphics.Graphics1Click();
  ASSERT_FALSE(graphics.Axisbehind1->isChecked());
  const QImage over = platform::RenderChartImage(s);
  Save(over, "main_window_axis_over.png");
  EXPECT_GT(gridPixels(over), 10) << "the grid crosses the model";

  graphics.Axisbehind1->trigger();
  EXPECT_TRUE(form->kept.display.ticks.Axisbehind1);
  for (platform::Chart* chart :
       {static_cast<platform::Chart*>(&s), static_cast<platform::Chart*>(form->PseudoSection2d3),
        static_cast<platform::Chart*>(form->PolygonModeMenus1->PolygonChart1)})
    EXPECT_TRUE(chart->AxisBehind);
  const QImage behind = platform::RenderChartImage(s);
  Save(behind, "main_window_axis_behind.png");
  EXPECT_EQ(gridPixels(behind), 0) << "the model covers the grid";

  // The project file brings the tick back: the next redraw gives it to the charts.
  form->kept.display.ticks.Axisbehind1 = false;
  form->RefreshModelView();
  EXPECT_FALSE(s.AxisBehind);
  graphics.Graphics1Click();
  EXPECT_FALSE(graphics.Axisbehind1->isChecked());
}

// Pixels of (nearly) one colour in a picture.
int PixelsOf(const QImage& picture, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.alpha() > 128 && std::abs(c.red() - colour.red()) < 40 &&
          std::abs(c.green() - colour.green()) < 40 && std::abs(c.blue() - colour.blue()) < 40)
        ++n;
    }
  return n;
}

TEST_F(ModelDisplayOptions, ExtraIsolineSettingsColourTheOtherParametersIsolines) {
  OpenExample("wenner_ip_flat.qvd");
  ASSERT_TRUE(form->raw.HasIP);
  QAction* setupItem = Menus().Isolinesetup1;
  int menus = 0;  // beside "Display Rho&&IP together" in the model pane's menu
  for (QMenu* menu : form->menuBar()->findChildren<QMenu*>()) {
    const QList<QAction*> items = menu->actions();
    if (!items.contains(setupItem)) continue;
    ++menus;
    EXPECT_EQ(items.indexOf(setupItem), items.indexOf(form->Displaytwoparameters1) + 1);
  }
  EXPECT_EQ(menus, 1);
  OpenMenusOf(setupItem);
  EXPECT_FALSE(setupItem->isEnabled()) << "the block view has no overlay";
  // A chargeability that grows along the line: the overlay's isolines stand across it.
  TTModelSection2d& s = *form->TModelSection2d1;
  ASSERT_EQ(s.OtherValues.Length(), s.LastColumn + 1);
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) s.OtherValues[c][r] = 1.0 + 10.0 * c / s.LastColumn;
  form->Contoursection1Click();
  OpenMenusOf(setupItem);
  ASSERT_TRUE(setupItem->isEnabled());
  form->Displaytwoparameters1Click();
  ASSERT_TRUE(form->Overlay.Shown());
  const QColor magenta(255, 0, 255);
  ASSERT_EQ(PixelsOf(form->Overlay.Tool()->Picture(), magenta), 0);

  // The user gives every isoline of the overlay one colour in the level editor (which
  // fixes the levels and the limits) and applies.
  static int shown;
  shown = 0;
  TModelViewMenus::RunIsolineSetup = [](TPseudosetupForm& setup) {
    ++shown;
    TPseudoSection2d& r = *setup.EditedSection;
    ASSERT_GT(r.LevelCount, 2);
    for (std::int32_t& c : r.IsolineColors) c = platform::RgbColor(255, 0, 255);
    setup.PSuseExternal->setChecked(true);
    setup.PSExtMin->setText(QString::number(r.Levels[0] * r.ValueFactor));
    setup.PSExtMax->setText(QString::number(r.Levels[r.Levels.High()] * r.ValueFactor));
    setup.CheckBox1->setChecked(true);
    setup.abcPicBtn3Click();
  };
  setupItem->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(form->Overlay.UserScale(1).empty()) << "kept for the chargeability";
  const QImage coloured = form->Overlay.Tool()->Picture();
  Save(coloured, "main_window_extra_isolines.png");
  EXPECT_GT(PixelsOf(coloured, magenta), 100);
  // A later redraw keeps them.
  form->RefreshModelView();
  EXPECT_GT(PixelsOf(form->Overlay.Tool()->Picture(), magenta), 100);
  Save(platform::RenderChartImage(*form->PseudoSection2d3), "main_window_extra_isolines_view.png");

  // A setup closed without a change leaves the scale the user set.
  TModelViewMenus::RunIsolineSetup = [](TPseudosetupForm&) {};
  const std::string scale = form->Overlay.UserScale(1);
  setupItem->trigger();
  EXPECT_EQ(form->Overlay.UserScale(1), scale);
}

}  // namespace
}  // namespace qv
