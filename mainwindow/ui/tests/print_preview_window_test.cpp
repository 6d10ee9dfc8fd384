// "Print preview" as a user meets it, from the File menu and from a section's context
// menu: the page holds every chart at the size the page gives it, with its data, model
// and colour bar drawn; "Save" writes that page.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/information_form.h"
#include "platform/chart/chart_text.h"
#include "presentation/ui/chart_preview.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// What the preview showed: the saved page and where each chart lay on it.
struct SeenPage {
  QImage page;
  std::vector<QRect> charts;  // in the page's pixels
  std::vector<std::string> names;
  bool maximised = false;
  QSizeF pageInches;
};
SeenPage seen;
std::string pageName = "print_preview_page";

// The user looks at the page, presses "Save" and closes the window.
void LookAndSave(TChartPreview& preview) {
  preview.show();
  QTest::qWait(50);
  const QString file =
      QString(QV_BINARY_DIR) + "/" + QString::fromStdString(pageName) + ".png";
  ASSERT_TRUE(preview.SavePage(file));
  seen.page.load(file);
  seen.maximised = preview.windowState() & Qt::WindowMaximized;
  seen.pageInches = preview.Printer().pageLayout().fullRect(QPageLayout::Inch).size();
  // The items lie on the saved page by their margins, as on the screen's page.
  const PageRect paper{0, 0, seen.page.width(), seen.page.height()};
  for (const PreviewItem* item : preview.TeePreviewPanel1->Items) {
    if (!item->chart) continue;
    const PageRect r = ItemRect(paper, item->PrintMargins);
    seen.charts.push_back(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    seen.names.push_back(item->chart->objectName().toStdString());
  }
  preview.close();
}

// The share of the coloured (not grey) pixels of a rectangle of the page, and how
// many colours they take.
std::pair<double, size_t> Colouring(const QImage& page, const QRect& r) {
  int coloured = 0, total = 0;
  std::set<QRgb> colours;
  for (int y = r.top(); y <= r.bottom(); y += 2)
    for (int x = r.left(); x <= r.right(); x += 2) {
      if (!page.rect().contains(x, y)) continue;
      const QColor c = page.pixelColor(x, y);
      ++total;
      if (c.red() != c.green() || c.green() != c.blue()) {
        ++coloured;
        colours.insert(c.rgb());
      }
    }
  return {total ? double(coloured) / total : 0.0, colours.size()};
}

class PrintPreviewWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    ClearWindowFactories();
    RegisterWindowFactory("Tinfofrm", [] { return new Tinfofrm; });
    CreateProgramWindows();
    previous_ = Tinfofrm::RunPreview;
    Tinfofrm::RunPreview = &LookAndSave;
    previousSingle_ = TChartPreview::RunModal;
    TChartPreview::RunModal = &LookAndSave;
    seen = {};
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasModel);
  }
  void TearDown() override {
    Tinfofrm::RunPreview = previous_;
    TChartPreview::RunModal = previousSingle_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    platform::SetChartTextDrawer(plain_);
  }

  // Every chart of the page is as large as the page made it and holds coloured data.
  void ExpectChartsDrawn(size_t count) {
    ASSERT_FALSE(seen.page.isNull());
    // The page is saved at the save resolution (300 dots per inch), large enough to
    // print and to read its texts.
    EXPECT_NEAR(seen.page.width(), seen.pageInches.width() * 300, 2);
    EXPECT_NEAR(seen.page.height(), seen.pageInches.height() * 300, 2);
    ASSERT_EQ(seen.charts.size(), count);
    for (size_t i = 0; i < seen.charts.size(); ++i) {
      SCOPED_TRACE(seen.names[i]);
      const QRect& r = seen.charts[i];
      EXPECT_GT(r.height(), seen.page.height() / 8);
      EXPECT_GT(r.width(), seen.page.width() / 2);
      const auto [share, colours] = Colouring(seen.page, r);
      EXPECT_GT(share, 0.15);
      EXPECT_GT(colours, 10u);
    }
  }

  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
  void (*previous_)(TChartPreview&) = nullptr;
  void (*previousSingle_)(TChartPreview&) = nullptr;
};

TEST_F(PrintPreviewWindow, TheFileMenusPreviewDrawsTheThreeSectionsOnThePage) {
  pageName = "print_preview_file_menu";
  form->Printpreview1->trigger();
  EXPECT_TRUE(seen.maximised);
  ExpectChartsDrawn(3);
}

TEST_F(PrintPreviewWindow, ASectionsOwnPreviewDrawsItAtThePagesSize) {
  for (platform::Chart* chart : std::initializer_list<platform::Chart*>{
           form->PseudoSection2d1, form->TModelSection2d1}) {
    SCOPED_TRACE(chart->objectName().toStdString());
    seen = {};
    pageName = "print_preview_" + chart->objectName().toStdString();
    form->ShowSectionPreview(*chart);
    ExpectChartsDrawn(1);
  }
}

}  // namespace
}  // namespace qv
