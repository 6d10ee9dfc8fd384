/*
 * Drives the chart preview dialog through its own widgets and checks what reaches the page, the
 * saved images, the picture placeholder and the printer list. The fixture tests share a dialog
 * that is already shown with one chart on its page; edits travel from the spin boxes or the mouse
 * to the item's margins and back. The printer tests build their own dialogs and swap the static
 * printer hooks of TChartPreview for fixed answers. Both groups touch PreviewSettings(), which
 * outlives a dialog, so state set there carries over to the next one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "presentation/ui/chart_preview.h"

namespace qv {
namespace {

// The page's Items holds plain pointers, so the order of the members matters: the dialog is
// declared last and destroyed first, while the item and the chart it points to still exist.
struct ChartPreviewTest : ::testing::Test {
  ChartPreviewTest() {
    chart.resize(400, 300);
    auto* line = new platform::LineSeries(&chart);
    for (int i = 0; i < 10; ++i) line->AddXY(i, i * i);
    item.chart = &chart;
    item.PrintMargins = PageMargins{10, 10, 10, 10};
    item.PrintProportional = false;
    preview.TeePreviewPanel1->Items = {&item};
    preview.PrepareShow();
    preview.show();
  }

  platform::Chart chart;
  PreviewItem item;
  TChartPreview preview;
};

TEST_F(ChartPreviewTest, MarginEditsThatMeetTheOppositeSideAreUndone) {
  preview.UDLeftMa->setValue(30);
  EXPECT_EQ(item.PrintMargins.left, 30);
  EXPECT_TRUE(preview.BReset->isEnabled());
  preview.UDRightMa->setValue(45);
  // With the right margin at 45 the left one may not reach 60, since 105 percent leaves no room
  // for the chart. The edit falls back to 30, the last accepted value, in the spin box and in the
  // item alike.
  preview.UDLeftMa->setValue(60);  // 60 + 45 passes the paper
  EXPECT_EQ(preview.UDLeftMa->value(), 30);
  EXPECT_EQ(item.PrintMargins.left, 30);
}

TEST_F(ChartPreviewTest, ADragOnThePageUnticksProportional) {
  // The fixture starts with proportional off, so both the item's flag and the check box are
  // switched on first; otherwise the two checks after the drag would hold without any drag.
  item.PrintProportional = true;
  preview.CBProp->setChecked(true);
  TTeePreviewPanel& page = *preview.TeePreviewPanel1;
  // repaint() paints at once instead of queueing, so the page has been painted before its item
  // rectangle is asked for.
  page.repaint();
  const PageRect r = page.ItemRect(&item);
  const QPoint inside((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  QTest::mousePress(&page, Qt::LeftButton, {}, inside);
  QTest::mouseMove(&page, inside + QPoint(-3, 4));
  QTest::mouseRelease(&page, Qt::LeftButton, {}, inside + QPoint(-3, 4));
  EXPECT_FALSE(preview.CBProp->isChecked());
  EXPECT_FALSE(item.PrintProportional);
  EXPECT_EQ(preview.UDLeftMa->value(), item.PrintMargins.left);
}

TEST_F(ChartPreviewTest, SavedPagesArePngOrBmpWithTheSaveResolution) {
  QTemporaryDir dir;
  const QString png = dir.filePath("page.png");
  const QString bmp = dir.filePath("page.bmp");
  ASSERT_TRUE(preview.SavePage(png));
  ASSERT_TRUE(preview.SavePage(bmp));
  EXPECT_EQ(QImageReader(png).format(), "png");
  QImageReader reader(bmp);
  EXPECT_EQ(reader.format(), "bmp");
  const QImage image = reader.read();
  // 300 dots per inch in dots per metre: 300 / 0.0254 = 11811.02, stored as the whole number
  // 11811.
  EXPECT_EQ(image.dotsPerMeterX(), 11811);
  // The printer's page at 300 dots per inch, far larger than the page on the screen.
  const QSizeF inches = preview.Printer().pageLayout().fullRect(QPageLayout::Inch).size();
  EXPECT_NEAR(image.width(), inches.width() * 300, 2);
  EXPECT_NEAR(image.height(), inches.height() * 300, 2);
  const PageRect paper = preview.TeePreviewPanel1->PaperRect();
  EXPECT_GT(image.width(), 4 * paper.Width());
  // The chart lies in its margins on the saved page as on the screen's.
  const QRect inside(image.width() * 15 / 100, image.height() * 15 / 100, image.width() * 7 / 10,
                     image.height() * 7 / 10);
  // The margins are 10 percent, so the rectangle from 15 to 85 percent lies wholly inside the
  // chart. Every fourth pixel in both directions is enough to find its dark lines.
  int ink = 0;
  for (int y = inside.top(); y < inside.bottom(); y += 4)
    for (int x = inside.left(); x < inside.right(); x += 4) ink += qGray(image.pixel(x, y)) < 128;
  EXPECT_GT(ink, 50);
  int outside = 0;
  // Row 5 lies in the top margin, where nothing may be drawn; a sample darker than 250 counts as
  // ink, so the paper must be practically white there.
  for (int x = 0; x < image.width(); x += 4) outside += qGray(image.pixel(x, 5)) < 250;
  EXPECT_EQ(outside, 0);
  // Only the finished file is there: no temporary under the final name or beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ChartPreviewTest, CompassFromTheMenuGoesIntoThePlaceholder) {
  PreviewItem placeholder;
  placeholder.IsPicture = true;
  placeholder.ItemKind = kItemPlaceholder;
  placeholder.DrawnRect = PageRect{150, 50, 350, 150};
  preview.TeePreviewPanel1->Items = {&placeholder, &item};
  // The pending picture is shared by all previews. Clearing it keeps a request left by another
  // test from being taken for this one's.
  PendingPicture() = PendingPictureRequest{};
  // Choosing a picture only files the request; this callback is what moves it into the placeholder
  // on the page.
  preview.PictureCallback = [this] { preview.TeePreviewPanel1->ApplyOverlayPicture(); };
  preview.ChoosePicture(3);
  // The picture keeps its own 37 x 49 pixels although the placeholder was drawn 200 x 100, because
  // stretching is off.
  EXPECT_EQ(placeholder.Picture.size(), QSize(37, 49));
  EXPECT_FALSE(placeholder.StretchPicture);
  // No map source: the map command does nothing.
  preview.ChoosePicture(9);
  // The kind is still 3 from the compass, which shows that command 9 returned without replacing
  // the pending request.
  EXPECT_EQ(PendingPicture().PendingPictureKind, 3);
}

TEST_F(ChartPreviewTest, ClosingRemovesTheMapSource) {
  // The provider sits in the shared settings, not in the dialog, so it would survive for the next
  // preview if closing did not empty it.
  PreviewSettings().MapPictureProvider = [](int w, int h) {
    return QImage(w, h, QImage::Format_RGB32);
  };
  preview.close();
  EXPECT_FALSE(PreviewSettings().MapPictureProvider);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

QStringList TwoPrinters() {
  return {"Office A", "Office B"};
}
QString FirstPrinter() {
  return "Office A";
}

// The printer chosen in one preview is the one the next preview starts with, while it
// is still there.
TEST(ChartPreviewPrinters, TheLastChosenPrinterIsSelectedAgain) {
  const auto names = TChartPreview::SystemPrinterNames;
  const auto fallback = TChartPreview::DefaultPrinterName;
  TChartPreview::SystemPrinterNames = &TwoPrinters;
  TChartPreview::DefaultPrinterName = &FirstPrinter;
  PreviewSettings().CurrentPrinter.clear();
  {
    TChartPreview first;
    first.PrepareShow();
    EXPECT_EQ(first.CBPrinters->currentText(), "Office A");
    const int pdf = first.CBPrinters->findText("PDF file");
    first.CBPrinters->setCurrentIndex(pdf);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it to have the choice remembered.
    emit first.CBPrinters->activated(pdf);
  }
  {
    TChartPreview second;
    second.PrepareShow();
    EXPECT_EQ(second.CBPrinters->currentText(), "PDF file");
  }
  // A remembered name that is no longer in the list is dropped in favour of the default printer,
  // here "Office A".
  PreviewSettings().CurrentPrinter = "Gone away";
  {
    TChartPreview third;
    third.PrepareShow();
    EXPECT_EQ(third.CBPrinters->currentText(), "Office A");
  }
  TChartPreview::SystemPrinterNames = names;
  TChartPreview::DefaultPrinterName = fallback;
  PreviewSettings().CurrentPrinter.clear();
}

// Kept at namespace scope so that PrintersNow() and the setup lambda, which captures nothing, work
// on the same list.
QStringList printersNow;
QStringList PrintersNow() {
  return printersNow;
}

// "Setup" lists the printers anew: one added meanwhile is offered, the current one stays
// chosen, and the orientation the setup chose is shown.
TEST(ChartPreviewPrinters, SetupRefillsThePrinterList) {
  const auto names = TChartPreview::SystemPrinterNames;
  const auto fallback = TChartPreview::DefaultPrinterName;
  const auto setup = TChartPreview::RunPrinterSetup;
  printersNow = {"Office A"};
  TChartPreview::SystemPrinterNames = &PrintersNow;
  TChartPreview::DefaultPrinterName = &FirstPrinter;
  // Stands in for the printer setup: while it runs, a printer appears and the page is turned to
  // portrait, so the dialog must read both again afterwards.
  TChartPreview::RunPrinterSetup = [](QPrinter& printer, QWidget*) {
    printersNow << "Plotter";
    printer.setPageOrientation(QPageLayout::Portrait);
  };
  PreviewSettings().CurrentPrinter.clear();
  {
    TChartPreview preview;
    preview.PrepareShow();
    ASSERT_EQ(preview.CBPrinters->count(), 2);  // "Office A" and "PDF file"
    EXPECT_EQ(preview.CBPrinters->currentText(), "Office A");
    preview.BSetupPrinter->click();
    // "Office A", "Plotter" and the "PDF file" entry, which is offered besides the system's
    // printers.
    EXPECT_EQ(preview.CBPrinters->count(), 3);
    EXPECT_NE(preview.CBPrinters->findText("Plotter"), -1);
    EXPECT_EQ(preview.CBPrinters->currentText(), "Office A");
    EXPECT_TRUE(preview.Portrait->isChecked());
  }
  TChartPreview::SystemPrinterNames = names;
  TChartPreview::DefaultPrinterName = fallback;
  TChartPreview::RunPrinterSetup = setup;
  PreviewSettings().CurrentPrinter.clear();
}

}  // namespace
}  // namespace qv
