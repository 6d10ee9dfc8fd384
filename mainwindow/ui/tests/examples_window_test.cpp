#include "platform/tests/test_paths.h"
#include <QImage>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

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

// The geometric mean of the model's cells whose centre satisfies `inside` (x, depth below
// the ground), 0 when no cell does.
template <typename Inside>
double MeanOverCells(const TTModelSection2d& model, Inside inside) {
  double sum = 0.0;
  int count = 0;
  for (int c = 0; c <= model.LastColumn; ++c) {
    const double x = 0.5 * (model.XNodes[c] + model.XNodes[c + 1]);
    const double surface = 0.5 * (model.NodeZ(c, 0) + model.NodeZ(c + 1, 0));
    for (int r = 0; r <= model.LastRow; ++r) {
      const double z = 0.25 * (model.NodeZ(c, r) + model.NodeZ(c + 1, r) + model.NodeZ(c, r + 1) +
                               model.NodeZ(c + 1, r + 1));
      if (!inside(x, z - surface)) continue;
      sum += std::log(model.CellValue(c, r));
      ++count;
    }
  }
  return count > 0 ? std::exp(sum / count) : 0.0;
}

// Each bundled example inverts to the ground its README describes (examples/README.md):
// the conductive body under the hilltop, the two layers of the flat IP line.
class ExampleInversion : public testing::MainFormTest {
 protected:
  void SetUp() override { plain_ = platform::SetChartTextDrawer(&markup_); }
  void TearDown() override {
    platform::SetChartTextDrawer(plain_);
    MainFormTest::TearDown();
  }
  void Open(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(20000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }
  void Invert(int iterations) {
    form->inversion.IterNumb = iterations;
    form->abcToolbarButton1->click();
    QTest::qWait(20);
  }
  void SavePicture(const char* name) {
    QTest::qWait(50);
    EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/" + name));
  }

  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

// A 20 ohm m block from x = 19 to 27 m, 1 to 4 m below the hilltop, in 120 ohm m ground.
TEST_F(ExampleInversion, TheHillLineShowsItsConductiveBodyUnderTheTop) {
  Open("dipole_dipole_topography.qvd");
  Invert(5);
  EXPECT_TRUE(messages.Messages().empty());
  const TTModelSection2d& model = *form->TModelSection2d1;
  const double body =
      MeanOverCells(model, [](double x, double d) { return x > 20 && x < 26 && d > 1.5 && d < 3.5; });
  const double beside = MeanOverCells(
      model, [](double x, double d) { return (x < 12 || x > 34) && d > 1.5 && d < 3.5; });
  ASSERT_GT(body, 0.0);
  ASSERT_GT(beside, 0.0);
  EXPECT_LT(body, 0.7 * beside) << "body " << body << " beside " << beside;
  EXPECT_NEAR(std::log(beside / 120.0), 0.0, std::log(1.5)) << beside;
  // And no resistor under the hill below the body.
  const double under =
      MeanOverCells(model, [](double x, double d) { return x > 18 && x < 28 && d > 5.5 && d < 8; });
  EXPECT_LT(under, 1.4 * beside) << "under " << under << " beside " << beside;
  SavePicture("example_inverted_dipole_dipole_topography.png");
}

// 50 ohm m and 5 % over 200 ohm m and 20 % from 4 m down.
TEST_F(ExampleInversion, TheFlatIPLineShowsItsTwoLayers) {
  Open("wenner_ip_flat.qvd");
  Invert(4);
  const TTModelSection2d& model = *form->TModelSection2d1;
  const auto top = [](double, double d) { return d < 2.5; };
  const auto bottom = [](double, double d) { return d > 7 && d < 12; };
  EXPECT_NEAR(std::log(MeanOverCells(model, top) / 50.0), 0.0, std::log(1.5));
  EXPECT_NEAR(std::log(MeanOverCells(model, bottom) / 200.0), 0.0, std::log(1.5));
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  Invert(4);
  EXPECT_LT(MeanOverCells(model, top), 0.6 * MeanOverCells(model, bottom));
  EXPECT_NEAR(MeanOverCells(model, bottom), 20.0, 8.0);
  SavePicture("example_inverted_wenner_ip_flat.png");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleWindow,
    ::testing::Values("wenner_ip_flat.qvd", "dipole_dipole_topography.qvd"), [](const auto& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
}  // namespace qv
