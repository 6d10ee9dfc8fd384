#include <zlib.h>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <climits>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "platform/ui/png_reader.h"
#include "sections/ui/picture_files.h"
#include "sections/ui/picture_settings_dialog.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

quint32 Le32(const QByteArray& b, int at) {
  return quint8(b[at]) | quint8(b[at + 1]) << 8 | quint8(b[at + 2]) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}

QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct PictureFixture : ::testing::Test {
  PictureFixture() {
    chart.resize(600, 400);
    chart.Legend.visible = false;
    chart.BottomAxis().SetMinMax(0, 500);  // metres
    chart.LeftAxis().SetMinMax(0, 100);
    chart.BottomAxis().Title.text = "Distance, m";
    chart.LeftAxis().Title.text = "Depth, m";
    auto* line = new platform::LineSeries(&chart);
    line->AddXY(0, 10);
    line->AddXY(500, 90);
    chart.OnAfterDraw = [this](QPainter& painter) {
      if (painter.device()->devType() == QInternal::Image)
        drawnPlotWidth = chart.BottomAxis().PixelLength();
    };
  }
  QTemporaryDir dir;
  platform::Chart chart;
  double drawnPlotWidth = 0;
};

TEST_F(PictureFixture, BitmapToScaleHasAPlotAreaOfTheScaledRange) {
  Tprntset settings;
  settings.Edit2->setText("50");   // 50 m per cm
  settings.Edit3->setText("254");  // 100 dots per cm
  settings.SpinEdit1->setValue(3);
  chart.UpdateLayout();
  const double screenPlot = chart.BottomAxis().PixelLength();
  const int labelSize = chart.BottomAxis().Labels.font.size;

  const QString name = dir.filePath("section.png");  // saved as .bmp
  ASSERT_TRUE(settings.SavePictureBmp(name, chart));
  const QString bmp = dir.filePath("section.bmp");
  // 500 m at 50 m/cm is 10 cm, at 100 dots per cm 1000 pixels.
  EXPECT_DOUBLE_EQ(drawnPlotWidth, 1000.0);
  const QImage image(bmp);
  ASSERT_FALSE(image.isNull());
  // The part outside the plot keeps its pixels (measured with the raised fonts).
  EXPECT_NEAR(image.width(), 1000 + 600 - screenPlot, 20);
  // Fonts and layout are back as they were; the resolution is stamped.
  EXPECT_EQ(chart.BottomAxis().Labels.font.size, labelSize);
  EXPECT_DOUBLE_EQ(chart.BottomAxis().PixelLength(), screenPlot);
  const QByteArray bytes = ReadAll(bmp);
  ASSERT_EQ(Le32(bytes, 14), 40u);
  EXPECT_EQ(Le32(bytes, 38), 10000u);
  EXPECT_EQ(Le32(bytes, 42), 10000u);
}

TEST_F(PictureFixture, AutomaticKeepsTheScreenSize) {
  Tprntset settings;
  settings.CheckBox1->setChecked(true);
  ASSERT_TRUE(settings.SavePictureBmp(dir.filePath("auto"), chart));
  EXPECT_EQ(QImage(dir.filePath("auto.bmp")).size(), QSize(600, 400));
}

TEST_F(PictureFixture, NonsenseSettingsFallBackToTheDefaults) {
  Tprntset settings;
  settings.Edit1->setText("abc");
  settings.Edit2->setText("-5");
  settings.Edit3->setText("0");
  EXPECT_EQ(settings.VerticalScale(), 20.0);
  EXPECT_EQ(settings.HorizontalScale(), 50.0);
  EXPECT_EQ(settings.Resolution(), 300.0);
  settings.Edit2->setText("0,001");  // a scale that would make a picture kilometres wide
  EXPECT_FALSE(settings.SavePictureBmp(dir.filePath("huge"), chart));
}

TEST(PictureFiles, GraphicAsPngIsSixteenBitRgbWithBlackTransparent) {
  QTemporaryDir dir;
  QImage picture(4, 2, QImage::Format_RGB32);
  picture.fill(Qt::black);
  picture.setPixel(0, 0, qRgb(255, 0, 0));  // top left red
  for (int height : {2, -2}) {
    const QString name = dir.filePath(QString("g%1.png").arg(height));
    ASSERT_TRUE(SaveGraphicAsPng(picture, 8, height, name));
    QByteArray bytes = ReadAll(name);
    EXPECT_EQ(bytes.mid(12, 4), "IHDR");
    EXPECT_EQ(quint8(bytes[24]), 16);  // bits per sample
    EXPECT_EQ(quint8(bytes[25]), 2);   // RGB
    // Right after the header: a transparency chunk naming black, with a valid CRC.
    ASSERT_EQ(bytes.mid(33, 8), QByteArray("\0\0\0\x06tRNS", 8));
    EXPECT_EQ(bytes.mid(41, 6), QByteArray(6, '\0'));
    const QByteArray body = bytes.mid(37, 10);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), 10);
    EXPECT_EQ(bytes.mid(47, 4).toHex(),
              QByteArray::number(quint32(crc), 16).rightJustified(8, '0'));
    // The pixels, read without the chunk: upside down for a negative height.
    bytes.remove(33, 18);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "png"));
    ASSERT_EQ(back.size(), QSize(8, 2));
    const int redRow = height > 0 ? 0 : 1;
    EXPECT_EQ(back.pixelColor(0, redRow), QColor(255, 0, 0));
    EXPECT_EQ(back.pixelColor(0, 1 - redRow), QColor(0, 0, 0));
  }
  EXPECT_FALSE(SaveGraphicAsPng(picture, 8, 0, dir.filePath("empty.png")));
}

TEST(PictureFiles, BitmapBecomesPngAndPngLoadsIntoABitmap) {
  QTemporaryDir dir;
  const QString name = dir.filePath("shot.png");
  QImage bitmap(5, 3, QImage::Format_RGB32);
  bitmap.fill(qRgb(10, 200, 30));
  ASSERT_TRUE(bitmap.save(name, "BMP"));  // a bitmap under a PNG name, as callers do
  ASSERT_TRUE(ConvertBitmapFileToPng(name));
  EXPECT_EQ(QImageReader(name).format(), "png");
  const QByteArray bytes = ReadAll(name);
  EXPECT_EQ(quint8(bytes[24]), 16);
  EXPECT_EQ(quint8(bytes[25]), 2);

  QImage target(2, 2, QImage::Format_RGB32);
  target.fill(Qt::white);
  ASSERT_TRUE(LoadPngIntoBitmap(target, name));
  EXPECT_EQ(target.size(), QSize(5, 3));
  EXPECT_EQ(target.pixelColor(4, 2), QColor(10, 200, 30));
  EXPECT_FALSE(LoadPngIntoBitmap(target, dir.filePath("missing.png")));
  EXPECT_EQ(target.size(), QSize(5, 3));
  EXPECT_FALSE(ConvertBitmapFileToPng(dir.filePath("missing.png")));
}

// The colours of the report: red and green came back white, blue magenta, when Qt read
// the 16-bit PNG with its transparency chunk.
TEST(PictureFiles, PngColoursAndTransparentBlackReadBackTheSame) {
  QTemporaryDir dir;
  const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0),
                          qRgb(0, 0, 0)};
  QImage picture(5, 2, QImage::Format_RGB32);
  for (int x = 0; x < 5; ++x) {
    picture.setPixel(x, 0, colours[x]);
    picture.setPixel(4 - x, 1, colours[x]);  // the lower row reversed
  }
  for (int height : {2, -2}) {
    const QString name = dir.filePath(QString("colours%1.png").arg(height));
    ASSERT_TRUE(SaveGraphicAsPng(picture, 5, height, name));
    const QImage read = platform::ReadPngFile(name);
    ASSERT_EQ(read.size(), QSize(5, 2));
    QImage bitmap(5, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 255));  // shows through where the picture is transparent
    ASSERT_TRUE(LoadPngIntoBitmap(bitmap, name));
    for (int y = 0; y < 2; ++y) {
      const int row = height > 0 ? y : 1 - y;
      for (int x = 0; x < 5; ++x) {
        const QRgb expected = picture.pixel(x, row);
        const bool black = qRed(expected) + qGreen(expected) + qBlue(expected) == 0;
        EXPECT_EQ(read.pixel(x, y), black ? qRgba(0, 0, 0, 0) : expected) << x << "," << y;
        EXPECT_EQ(bitmap.pixel(x, y), black ? qRgb(255, 0, 255) : expected) << x << "," << y;
      }
    }
  }
  // Sizes beyond the largest picture are refused, the most negative height too.
  EXPECT_FALSE(SaveGraphicAsPng(picture, 5, INT_MIN, dir.filePath("low.png")));
  EXPECT_FALSE(SaveGraphicAsPng(picture, 30001, 2, dir.filePath("wide.png")));
  EXPECT_FALSE(SaveGraphicAsPng(picture, 20000, -20000, dir.filePath("large.png")));
}

// The PNG kinds Qt writes, read back through libpng: grey, palette, RGB and RGBA, 8 and
// 16 bits a sample.
TEST(PictureFiles, PngReaderReadsEveryKind) {
  QTemporaryDir dir;
  QImage rgba(6, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      rgba.setPixel(x, y, qRgba(40 * x, 80 * y, 255 - 40 * x, 50 + 40 * x));
  QImage grey(6, 3, QImage::Format_Grayscale8);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) grey.setPixel(x, y, qRgb(30 * x + y, 30 * x + y, 30 * x + y));
  QImage palette(6, 3, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255), qRgba(0, 255, 0, 0)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) palette.setPixel(x, y, (x + y) % 3);
  QImage mono(6, 3, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) mono.setPixel(x, y, (x * y) % 2);
  // 16-bit samples that are 257 times an 8-bit value scale back to it exactly.
  QImage deep(6, 3, QImage::Format_RGBA64);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      deep.setPixelColor(
          x, y, QColor::fromRgba64(257 * (40 * x), 257 * (80 * y), 257 * 7, 257 * (50 + 40 * x)));
  const QImage cases[] = {rgba.convertToFormat(QImage::Format_RGB32),
                          rgba,
                          grey,
                          grey.convertToFormat(QImage::Format_Grayscale16),
                          palette,
                          mono,
                          deep,
                          deep.convertToFormat(QImage::Format_RGBX64)};
  int k = 0;
  for (const QImage& original : cases) {
    const QString name = dir.filePath(QString("kind%1.png").arg(k++));
    ASSERT_TRUE(original.save(name, "PNG"));
    const QImage read = platform::ReadPngFile(name);
    ASSERT_EQ(read.size(), original.size()) << original.format();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(QColor::fromRgba(read.pixel(x, y)), original.pixelColor(x, y).toRgb())
            << "format " << original.format() << " at " << x << "," << y;
  }
}

// A PNG file whose header gives sides: the CRC of the header chunk made right.
QByteArray WithSides(QByteArray png, quint32 width, quint32 height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

TEST(PictureFiles, DamagedOrHugePngFilesAreRefused) {
  QTemporaryDir dir;
  QImage small(4, 4, QImage::Format_RGB32);
  small.fill(Qt::red);
  const QString good = dir.filePath("good.png");
  ASSERT_TRUE(small.save(good, "PNG"));
  const QByteArray bytes = ReadAll(good);
  const struct {
    const char* name;
    QByteArray data;
  } cases[] = {
      {"empty.png", QByteArray()},
      {"signature.png", bytes.left(8)},
      {"half.png", bytes.left(bytes.size() / 2)},
      {"noise.png", bytes.left(8) + QByteArray(200, '\x5a')},
      {"wide.png", WithSides(bytes, 40000, 4)},       // a side beyond the largest
      {"large.png", WithSides(bytes, 20000, 20000)},  // 1.6 GB of pixels
      {"zero.png", WithSides(bytes, 0, 4)},
      {"rows.png", WithSides(bytes, 4, 400)},  // fewer rows than the header says
  };
  for (const auto& c : cases) {
    const QString name = dir.filePath(c.name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.data);
    file.close();
    EXPECT_TRUE(platform::ReadPngFile(name).isNull()) << c.name;
    QImage kept(3, 3, QImage::Format_RGB32);
    kept.fill(Qt::green);
    EXPECT_FALSE(LoadPngIntoBitmap(kept, name)) << c.name;
    EXPECT_EQ(kept.pixel(1, 1), qRgb(0, 255, 0)) << c.name;
  }
  EXPECT_EQ(platform::ReadPngFile(good).pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_TRUE(platform::ReadPngFile(dir.filePath("missing.png")).isNull());
}

}  // namespace
}  // namespace qv
