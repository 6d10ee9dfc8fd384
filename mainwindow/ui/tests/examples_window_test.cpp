#include <QImage>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// The program started on a bundled example: the survey read, prepared and drawn as the
// pseudosection of the observed data; pictures of the window are kept in the build
// folder for a look.
class ExampleWindow : public testing::MainFormTest,
                      public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { plain_ = platform::SetChartTextDrawer(&markup_); }
  void TearDown() override {
    platform::SetChartTextDrawer(plain_);
    MainFormTest::TearDown();
  }

  std::string Name() const { return GetParam(); }
  std::string Stem() const { return Name().substr(0, Name().find('.')); }

  // The example opened from the command line, as ./run.sh does.
  void Open() {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + Name()});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(20000));
    EXPECT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
    EXPECT_TRUE(messages.Messages().empty());
  }

  // A picture of the window, kept as mainwindow_<example><suffix>.png.
  QImage Grab(const std::string& suffix) {
    QTest::qWait(50);
    const QImage picture = form->grab().toImage();
    const QString file =
        QString(QV_BINARY_DIR) + "/mainwindow_" + QString::fromStdString(Stem() + suffix) + ".png";
    EXPECT_TRUE(picture.save(file));
    return picture;
  }

  // How much of a widget's part of the picture is coloured (not grey), and in how many
  // colours.
  struct Colouring {
    double share = 0.0;
    size_t colours = 0;
  };
  Colouring ColouringOf(const QImage& picture, QWidget* widget) const {
    const QRect area(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
    int coloured = 0, total = 0;
    std::set<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 4)
      for (int x = area.left(); x < area.right(); x += 4) {
        const QColor c = picture.pixelColor(x, y);
        ++total;
        if (c.red() != c.green() || c.green() != c.blue()) {
          ++coloured;
          colours.insert(c.rgb());
        }
      }
    return {total > 0 ? double(coloured) / total : 0.0, colours.size()};
  }

  // The commonest colour of the window's picture around the point (x, z) of a chart's
  // axes (9 × 9 pixels, so that a mesh line or a marker does not decide).
  QColor ColourAt(const QImage& picture, platform::Chart& chart, double x, double z) const {
    const QPoint centre =
        chart.mapTo(form.get(), QPoint(static_cast<int>(chart.BottomAxis().ValueToPixel(x)),
                                       static_cast<int>(chart.LeftAxis().ValueToPixel(z))));
    std::map<QRgb, int> counts;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) ++counts[picture.pixel(centre + QPoint(dx, dy))];
    const auto commonest =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return QColor::fromRgb(commonest->first);
  }

  // A point of the model two metres under the middle electrode: inside the kept area of
  // any cut.
  void MiddleOfTheModel(double& x, double& z) const {
    const elecarray& electrodes = form->data.Electrodes;
    const elecrec& middle = electrodes[electrodes.Length() / 2];
    x = middle.x;
    z = middle.zModel + 2.0;
  }

  // The start model the program lays under the survey when it opens it (a column
  // between neighbouring electrodes, layers growing downward, the start resistivity
  // everywhere under the topography), and its response: the calculated resistances and
  // apparent resistivities of every record, calculated again here in the secondary
  // scheme, which is accurate to 1 % on this mesh.
  void MakeStartModelAndResponse() {
    ASSERT_TRUE(form->flags.HasModel);
    ASSERT_GE(form->TModelSection2d1->LastColumn, 1);
    form->inversion.SecondaryPotential = true;
    form->Forwardproblem1->trigger();
    ASSERT_TRUE(messages.Messages().empty());
  }

  MarkupTextDrawer markup_;  // the program's titles are mini-markup, drawn as it draws them
  const platform::ChartTextDrawer* plain_ = nullptr;
};

TEST_P(ExampleWindow, ShowsThePseudosectionOfEveryReading) {
  Open();
  const int records = DatumCount(form->data.Sources);
  EXPECT_GT(records, 30);
  EXPECT_EQ(form->ObservedPointCount(), records);
  EXPECT_EQ(form->PseudoSection2d1->PointSeries->Count(), records);
  EXPECT_GT(form->PseudoSection2d1->TriangleCount, records);
  EXPECT_NE(form->windowTitle().indexOf(QString::fromStdString(Name())), -1);

  const QImage picture = Grab("");
  // Not blank: the pseudosection's colours fill a good part of its pane.
  const Colouring observed = ColouringOf(picture, form->PseudoSection2d1);
  EXPECT_GT(observed.share, 0.2);
  EXPECT_GT(observed.colours, 20u);
}

// Once a start model and its response exist, the default views show all three: the
// observed and calculated pseudosections on one colour scale, and the block section.
TEST_P(ExampleWindow, ShowsTheStartModelAndItsResponse) {
  Open();
  MakeStartModelAndResponse();
  ASSERT_EQ(form->display.ModelType, 1);
  ASSERT_EQ(form->display.AddDataType, 0);
  EXPECT_EQ(form->PseudoSection2d2->PointCount, form->PseudoSection2d1->PointCount);
  EXPECT_EQ(form->PseudoSection2d2->Title.text, "Calculated apparent resistivity data");
  const double start = form->startModel.StartResistivity;
  if (form->raw.TopoPoints.IsEmpty()) {
    // On flat ground a homogeneous model answers with its own resistivity (the
    // half-space), within the engine's 1 % on this mesh.
    for (const source& s : form->data.Sources)
      for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appCalc[r] / start, 1.0, 0.01);
  }

  const QImage block = Grab("_start_model");
  const Colouring calculated = ColouringOf(block, form->PseudoSection2d2);
  EXPECT_GT(calculated.share, 0.2);
  EXPECT_GT(calculated.colours, 5u);
  EXPECT_GT(ColouringOf(block, form->PseudoSection2d1).share, 0.2);
  // The block section shows the start resistivity in its colour under the electrodes.
  double x = 0, z = 0;
  MiddleOfTheModel(x, z);
  TTModelSection2d& model = *form->TModelSection2d1;
  EXPECT_EQ(ColourAt(block, model, x, z), platform::ToQColor(model.ColorOfValue(start)));

  // The contour view of the same model is not empty either.
  form->Contoursection1Click();
  ASSERT_EQ(form->ModelPane->currentWidget(), form->PseudoSection2d3);
  const QImage contour = Grab("_start_model_contour");
  TPseudoSection2d& section = *form->PseudoSection2d3;
  const QColor colour = ColourAt(contour, section, x, z);
  EXPECT_FALSE(colour.red() == colour.green() && colour.green() == colour.blue()) << "grey";
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleWindow,
    ::testing::Values("wenner_ip_flat.qvd", "dipole_dipole_topography.qvd"), [](const auto& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
}  // namespace qv
