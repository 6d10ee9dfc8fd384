#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// The program started on a bundled example: the survey read, prepared and drawn as the
// pseudosection of the observed data, and a picture of the window saved in the build
// folder for a look.
class ExampleWindow : public testing::MainFormTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleWindow, ShowsThePseudosectionOfEveryReading) {
  const std::string name = GetParam();
  // The program's titles are mini-markup, as the program draws them.
  static const MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
  form->resize(1100, 800);
  form->show();
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(20000));
  EXPECT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  EXPECT_TRUE(messages.Messages().empty());

  const int records = DatumCount(form->data.Sources);
  EXPECT_GT(records, 30);
  EXPECT_EQ(form->ObservedPointCount(), records);
  EXPECT_EQ(form->PseudoSection2d1->PointSeries->Count(), records);
  EXPECT_GT(form->PseudoSection2d1->TriangleCount, records);
  EXPECT_NE(form->windowTitle().indexOf(QString::fromStdString(name)), -1);

  QTest::qWait(50);
  const QImage picture = form->grab().toImage();
  const QString file = QString(QV_BINARY_DIR) + "/mainwindow_" +
                       QString::fromStdString(name.substr(0, name.find('.'))) + ".png";
  ASSERT_TRUE(picture.save(file));
  // Not blank: the pseudosection's colours fill a good part of its pane.
  const QRect pane(form->PseudoSection2d1->mapTo(form.get(), QPoint(0, 0)),
                   form->PseudoSection2d1->size());
  int coloured = 0, total = 0;
  std::set<QRgb> colours;
  for (int y = pane.top(); y < pane.bottom(); y += 4)
    for (int x = pane.left(); x < pane.right(); x += 4) {
      const QColor c = picture.pixelColor(x, y);
      ++total;
      if (c.red() != c.green() || c.green() != c.blue()) {
        ++coloured;
        colours.insert(c.rgb());
      }
    }
  EXPECT_GT(coloured, total / 5);
  EXPECT_GT(colours.size(), 20u);
  platform::SetChartTextDrawer(plain);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleWindow,
    ::testing::Values("wenner_ip_flat.qvd", "dipole_dipole_topography.qvd"), [](const auto& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
}  // namespace qv
