#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <algorithm>
#include <fstream>
#include <map>
#include <vector>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/pseudo_section.h"

// The observed pseudosection of a uniform ground, written with rounded digits: one
// colour, and the colour bar names the value.
namespace qv {
namespace {

class ConstantDataWindow : public testing::MainFormTest {};

// The commonest strong colour of a pane's plot and the share of the plot's coloured
// pixels near it (the smoothed edges blend a little with the white around).
struct OneColour {
  QColor colour;
  double share = 0.0;
  size_t pixels = 0;
};
OneColour CommonestColour(const QImage& picture, const QRect& plot) {
  std::map<QRgb, int> colours;
  std::vector<QColor> pixels;
  for (int y = plot.top() + 2; y < plot.bottom() - 2; ++y)
    for (int x = plot.left() + 2; x < plot.right() - 2; ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.saturation() > 100 && c.value() > 100) {
        ++colours[c.rgb()];
        pixels.push_back(c);
      }
    }
  OneColour one;
  one.pixels = pixels.size();
  if (pixels.empty()) return one;
  one.colour = QColor(std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first);
  const auto near = [&one](const QColor& c) {
    return std::abs(c.red() - one.colour.red()) <= 16 &&
           std::abs(c.green() - one.colour.green()) <= 16 &&
           std::abs(c.blue() - one.colour.blue()) <= 16;
  };
  one.share = double(std::count_if(pixels.begin(), pixels.end(), near)) / pixels.size();
  return one;
}

// A 100 ohm m half-space's readings and the start model's response to them: the
// calculated pane takes the observed pane's scale, so its values of 100 have the colour
// the observed ones have, in one colour, and its bar names the value as well.
TEST_F(ConstantDataWindow, AHalfSpacesResponseShowsTheObservedColour) {
  const std::string file = std::string(QV_BINARY_DIR) + "/constant_data_half_space.qvd";
  {
    std::ofstream out(file, std::ios::trunc);
    out << "Half-space\nC1 C2 P1 P2 ro_a\n";
    for (int a = 5; a <= 25; a += 5)
      for (int x = 0; x + 3 * a <= 75; x += 5)
        out << x << " " << x + 3 * a << " " << x + a << " " << x + 2 * a << " 100\n";
  }
  Create({}, {file});
  form->resize(1100, 800);
  form->show();
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  ASSERT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  ASSERT_TRUE(form->flags.HasModel);
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  QApplication::processEvents();
  TPseudoSection2d& observed = *form->PseudoSection2d1;
  TPseudoSection2d& calculated = *form->PseudoSection2d2;
  ASSERT_TRUE(observed.ConstantValues);
  for (int p = 1; p < calculated.PointCount; ++p)
    ASSERT_NEAR(calculated.Vertices[p].Value, 100.0, 1.0);
  const QImage picture = form->grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/constant_data_both_panes.png", "PNG"));
  observed.UpdateLayout();
  calculated.UpdateLayout();
  const OneColour upper = CommonestColour(
      picture, observed.PlotRect().translated(observed.mapTo(form.get(), QPoint(0, 0))));
  const OneColour lower = CommonestColour(
      picture, calculated.PlotRect().translated(calculated.mapTo(form.get(), QPoint(0, 0))));
  ASSERT_GT(upper.pixels, 1000u);
  ASSERT_GT(lower.pixels, 1000u);
  EXPECT_GT(upper.share, 0.99);
  EXPECT_GT(lower.share, 0.99);
  EXPECT_EQ(lower.colour, upper.colour)
      << lower.colour.name().toStdString() << " " << upper.colour.name().toStdString();
  // No level of the shared scale splits the response's values.
  EXPECT_TRUE(calculated.ConstantValues);
  EXPECT_NEAR(calculated.ConstantValue, 100.0, 1.0);
  EXPECT_EQ(calculated.ColorOfValue(calculated.ConstantValue),
            observed.ColorOfValue(observed.ConstantValue));
  platform::SetChartTextDrawer(plain);
}

TEST_F(ConstantDataWindow, AHalfSpacesReadingsShowOneColour) {
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
  form->resize(1100, 800);
  form->show();
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  // 100 ohm m everywhere, as a file with seven digits gives it back.
  int k = 0;
  for (source& s : form->data.Sources)
    for (double& v : s.appObs) v = 100.0 - 0.00008 * ((k++ * 7) % 11) / 10.0;
  form->DrawData(true);
  QApplication::processEvents();
  TPseudoSection2d& observed = *form->PseudoSection2d1;
  EXPECT_TRUE(observed.ConstantValues);
  const QImage picture = observed.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/constant_data_observed.png", "PNG"));
  observed.UpdateLayout();
  const QRect plot = observed.PlotRect();
  // Every coloured pixel is the one colour, but for the smoothed edges of the section,
  // where it is blended a little with the white around it; a layer would be another
  // colour of the scale, far from it.
  const OneColour one = CommonestColour(picture, plot);
  ASSERT_GT(one.pixels, 1000u);
  EXPECT_GT(one.share, 0.99);
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
