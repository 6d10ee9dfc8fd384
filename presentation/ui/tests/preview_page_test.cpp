/*
 * Tests a print preview: a panel that lays items on a drawn sheet of paper, lets their edges be
 * dragged, fills picture placeholders, saves the layout and prints. An item's place is kept as
 * margins in whole percent of the paper, and its pixel rectangle is worked out from them, so sizes
 * set by dragging or scaling are met only to a few pixels. The tests own the items and the panel
 * holds pointers to them. Pictures arrive through the shared request of PendingPicture, which
 * ApplyOverlayPicture reads.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "platform/settings_file.h"
#include "presentation/ui/preview_page.h"

namespace qv {
namespace {

// A page of the default size for an A4 page in portrait.
struct PreviewPageTest : ::testing::Test {
  PreviewPageTest() {
    page.PageSize = QSize(2100, 2970);
    chart.resize(400, 300);
    auto* line = new platform::LineSeries(&chart);
    for (int i = 0; i < 20; ++i) line->AddXY(i, (i - 10) * (i - 10));
    section.chart = &chart;
    section.PrintMargins = PageMargins{10, 10, 10, 10};
    section.PrintProportional = true;
  }

  TTeePreviewPanel page;
  platform::Chart chart;
  PreviewItem section;
};

TEST_F(PreviewPageTest, PaperAndItemFollowThePrinterPage) {
  page.Items = {&section};
  EXPECT_EQ(page.PaperRect(), (PageRect{108, 3, 324, 309}));
  // The paper is 216 by 306 pixels, so margins of 10 % are 21.6 and 30.6: left 108 + 21.6 gives
  // 130, right 324 - 21.6 gives 302, top 34 and bottom 278.
  EXPECT_EQ(page.ItemRect(&section), (PageRect{130, 34, 302, 278}));
}

TEST_F(PreviewPageTest, DraggingAnEdgeResizesAndUnticksProportional) {
  page.Items = {&section};
  page.show();
  page.repaint();
  // x = 302 is the item's right edge, and y = 150 lies between its corners, so the press takes
  // hold of that edge alone.
  QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(302, 150));
  QTest::mouseMove(&page, QPoint(250, 150));
  QTest::mouseRelease(&page, Qt::LeftButton, {}, QPoint(250, 150));
  EXPECT_FALSE(section.PrintProportional);
  const int right = page.ItemRect(&section).right;
  // One percent of the width is 2.16 pixels: (324 - 250) / 216 is 34.3 %, kept as 34 %, which puts
  // the edge near 250.6.
  EXPECT_NEAR(right, 250, 2);  // whole percent of the paper
  // Past the left edge: the right edge stays short of it.
  QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(250, 150));
  QTest::mouseMove(&page, QPoint(120, 150));
  QTest::mouseRelease(&page, Qt::LeftButton, {}, QPoint(120, 150));
  EXPECT_EQ(page.ItemRect(&section).right, right);
}

TEST_F(PreviewPageTest, OverlayPicturesKeepTheirSizeOrTheItemsWidth) {
  PreviewItem placeholder;
  placeholder.IsPicture = true;
  placeholder.ItemKind = kItemPlaceholder;
  page.Items = {&placeholder};
  // A reference to the shared request, so each assignment below is what the next
  // ApplyOverlayPicture sees. The test ends by clearing it, or the last request would be left for
  // later users.
  PendingPictureRequest& request = PendingPicture();

  placeholder.DrawnRect = PageRect{120, 20, 320, 120};
  request = PendingPictureRequest{CompassRose(1), 1, {}, 0};
  page.ApplyOverlayPicture();
  EXPECT_FALSE(placeholder.StretchPicture);
  EXPECT_EQ(placeholder.Picture.size(), QSize(37, 49));

  platform::ScriptedMessages script;
  platform::ScopedMessageHandler scope(script);
  // Queued before the call, since the large logo leads to a question that has to be answered while
  // ApplyOverlayPicture runs.
  script.AnswerNext(platform::Answer::No);
  placeholder.DrawnRect = PageRect{120, 20, 320, 120};
  QImage logo(2000, 1000, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  request = PendingPictureRequest{logo, 0, "logo.png", 0};
  page.ApplyOverlayPicture();
  EXPECT_TRUE(placeholder.StretchPicture);
  EXPECT_EQ(placeholder.PictureFileName, "logo.png");
  const PageRect r = qv::ItemRect(page.PaperRect(), placeholder.PrintMargins);
  // Margins are whole percent of the paper: about 2 and 3 pixels here.
  EXPECT_NEAR(r.Width(), 200, 3);
  // The logo takes the item's width of 200 pixels, and its 2000 by 1000 shape then asks for a
  // height of 100.
  EXPECT_NEAR(r.Height(), 100, 3);

  // No picture chosen: the item is left empty, nothing divides by its size.
  request = PendingPictureRequest{QImage(), 0, {}, 0};
  page.ApplyOverlayPicture();
  EXPECT_TRUE(placeholder.Picture.isNull());
  request = PendingPictureRequest{};
}

TEST_F(PreviewPageTest, LayoutIsSavedPerItemAndBadMarginsAreNotLoaded) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("Quarvelin.in").toStdString();
  PreviewItem items[3];
  // The gap shows that sections are named by ItemId and not by position: the second item is saved
  // as sectdata2.
  const int ids[3] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) {
    items[i].ItemId = ids[i];
    items[i].PrintMargins = PageMargins{5 + i, 6, 7, 8};
    page.Items.push_back(&items[i]);
  }
  platform::SettingsFile settings(file);
  page.SaveOverlays(settings, "sectdata");
  // The prefix has eight characters, so section[8] is the digit of the id, which leads back to the
  // item's index and its left margin of 5 + i.
  for (const char* section : {"sectdata0", "sectdata2", "sectdata3"})
    EXPECT_EQ(settings.ReadInteger(section, "left", -1), 5 + (section[8] == '0'   ? 0
                                                              : section[8] == '2' ? 1
                                                                                  : 2));
  settings.WriteInteger("sectdata2", "left", 150);
  settings.WriteInteger("sectdata3", "left", 60);
  // Each margin is in range alone, but 60 + 45 = 105 % would leave the item no width.
  settings.WriteInteger("sectdata3", "right", 45);
  settings.WriteInteger("sectdata0", "top", 40);
  for (PreviewItem& item : items) item.PrintMargins = PageMargins{1, 2, 3, 4};
  page.LoadOverlays(settings, "sectdata");
  EXPECT_EQ(items[0].PrintMargins, (PageMargins{5, 40, 7, 8}));
  // One bad margin rejects the whole set: the saved 6, 7 and 8 are not taken over either.
  EXPECT_EQ(items[1].PrintMargins, (PageMargins{1, 2, 3, 4}));  // 150: kept its own
  EXPECT_EQ(items[2].PrintMargins, (PageMargins{1, 2, 3, 4}));  // 60 + 45: kept its own
}

TEST_F(PreviewPageTest, PrintingToAPdfFileWritesAPdf) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("page.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  EXPECT_FALSE(page.Print(printer));  // no items
  page.Items = {&section};
  ASSERT_TRUE(page.Print(printer));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(4) == "%PDF");
}

TEST_F(PreviewPageTest, PageDrawsPaperSectionAndPlaceholders) {
  PreviewItem empty, compass;
  for (PreviewItem* p : {&empty, &compass}) {
    p->IsPicture = true;
    p->ItemKind = kItemPlaceholder;
  }
  empty.PrintMargins = PageMargins{10, 72, 60, 10};
  compass.PrintMargins = PageMargins{60, 72, 10, 10};
  compass.Picture = CompassRose(2);
  // The section ends at 68 % of the height and the two placeholders start at 72 %, so they do not
  // overlap.
  section.PrintMargins = PageMargins{10, 10, 10, 32};
  page.Items = {&section, &empty, &compass};
  // Painting also fills in DrawnRect, which the checks below read, so the grab has to come first.
  const QImage shot = page.grab().toImage();
  shot.save(QString(QV_BINARY_DIR) + "/preview-page.png", "PNG");
  // White paper inside, the grey shadow beyond its lower right corner.
  EXPECT_EQ(shot.pixelColor(115, 20), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(326, 305), QColor(Qt::gray));
  // The empty placeholder's frame is black.
  const PageRect e = empty.DrawnRect;
  EXPECT_EQ(shot.pixelColor(e.left, (e.top + e.bottom) / 2), QColor(Qt::black));
  // The item is 30 % of the paper wide, about 65 pixels, but an unstretched picture keeps its own
  // 37 by 49.
  EXPECT_EQ(compass.DrawnRect.Width(), 37);
  EXPECT_EQ(compass.DrawnRect.Height(), 49);
}

}  // namespace
}  // namespace qv
