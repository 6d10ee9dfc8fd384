#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <algorithm>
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
  ASSERT_GT(pixels.size(), 1000u);
  const QColor one(std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                     return a.second < b.second;
                   })->first);
  const auto near = [&one](const QColor& c) {
    return std::abs(c.red() - one.red()) <= 16 && std::abs(c.green() - one.green()) <= 16 &&
           std::abs(c.blue() - one.blue()) <= 16;
  };
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), near), 0.99 * pixels.size());
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
