// The pictures of the user guide, drawn from a bundled example along the guide's main
// road (open, the readings as graphs, inversion, contour view) into the program folder's
// manual/, where the guide built from docs/manual.md shows them.

#include "platform/tests/test_paths.h"
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const fs::path kManualFolder = fs::path(QV_BINARY_DIR) / "bin" / "manual";

class ManualPictures : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    fs::create_directories(kManualFolder);
  }
  void TearDown() override {
    platform::SetChartTextDrawer(plain_);
    MainFormTest::TearDown();
  }

  // The window as it is now, kept as manual/<name>; how many colours the widget shows.
  size_t Picture(const char* name, QWidget* widget) {
    QTest::qWait(50);
    const QImage picture = form->grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString((kManualFolder / name).string())));
    const QRect area(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
    std::set<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 3)
      for (int x = area.left(); x < area.right(); x += 3) colours.insert(picture.pixel(x, y));
    return colours.size();
  }

  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

TEST_F(ManualPictures, TheGuidesPicturesShowTheMainRoad) {
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
  form->resize(1100, 760);
  form->show();
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  EXPECT_GT(Picture("manual_open.png", form->PseudoSection2d1), 20u);

  form->Graphicsplot1->trigger();
  EXPECT_GT(Picture("manual_graphs.png", form->centralWidget()), 5u);
  form->Pseudosection1->trigger();

  form->inversion.IterNumb = 3;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  ASSERT_TRUE(messages.Messages().empty());
  EXPECT_GT(Picture("manual_inverted.png", form->TModelSection2d1), 20u);

  form->Contoursection1Click();
  EXPECT_GT(Picture("manual_contour.png", form->PseudoSection2d3), 20u);

  // Every picture the guide names is there now.
  std::ifstream page(kManualFolder / "index.html");
  ASSERT_TRUE(page) << "the build writes the guide (cmark, scripts/install-deps.sh)";
  std::stringstream text;
  text << page.rdbuf();
  const std::string html = text.str();
  const std::regex image("<img src=\"([^\"]+)\"");
  int named = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), image);
       it != std::sregex_iterator(); ++it, ++named)
    EXPECT_TRUE(fs::exists(kManualFolder / (*it)[1].str())) << (*it)[1].str();
  EXPECT_EQ(named, 4);
}

}  // namespace
}  // namespace qv
