/*
 * Turns widgets and section pictures into files. Each picture is first encoded completely in
 * memory and only then handed to the replacing file writer, so a failed encoding leaves an
 * existing file untouched. A section file is made of two files, the picture and a short text that
 * names it, and the text is written only after the picture has succeeded.
 */
#include "mainwindow/ui/section_pictures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "platform/picture_limits.h"
#include "platform/file_replace.h"
#include "sections/ui/picture_files.h"

namespace qv {

namespace {

bool EncodeBitmap(const QImage& picture, QByteArray& bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  // The conversion gives one fixed pixel format without transparency, whatever the source image
  // had.
  return writer.write(picture.convertToFormat(QImage::Format_RGB32));
}

bool WriteBytes(const std::string& fileName, const QByteArray& bytes) {
  return platform::WriteFileReplacing(fileName, std::string_view(bytes.constData(), bytes.size()));
}

void ReportNoPicture(const std::string& fileName) {
  platform::ShowMessage("The picture " + fileName + " could not be made.",
                        platform::MessageKind::Error);
}

}  // namespace

void ToGrayscale(QImage& bitmap) {
  // The loop below reads each line as 32-bit QRgb values, which holds only after this conversion.
  bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x) {
      const QRgb c = line[x];
      // The weights add up to 1, so the grey stays within 0 to 255. Red 100, green 200, blue 50
      // gives 30 + 120 + 5 = 155.
      const int grey =
          static_cast<int>(std::nearbyint(0.3 * qRed(c) + 0.6 * qGreen(c) + 0.1 * qBlue(c)));
      line[x] = qRgb(grey, grey, grey);
    }
  }
}

QImage StackedWidgetImage(const std::vector<QWidget*>& parts) {
  // Grabbing lays a pane out first, which may resize it: the sizes come from the
  // grabbed pictures, or a pane laid out late would be cut.
  std::vector<QImage> pictures;
  int width = 0;
  // The sum is kept wider than int so that many tall panes cannot overflow it before the size
  // check; the cast to int comes after that check.
  long long height = 0;
  for (QWidget* w : parts) {
    pictures.push_back(w->grab().toImage());
    width = std::max(width, pictures.back().width());
    height += pictures.back().height();
  }
  // A stack that is too large gives a null image, as does a failed allocation below, so the caller
  // has to test for it.
  if (!platform::PictureSizeAllowed(width, height)) return {};
  QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  int top = 0;
  for (const QImage& picture : pictures) {
    painter.drawImage(0, top, picture);
    top += picture.height();
  }
  return image;
}

bool SavePictureFile(const QImage& picture, const std::string& fileName) {
  QByteArray bytes;
  const bool png = Contains(LowerExtension(fileName), "png");
  if (!(png ? EncodeBitmapAsPng(picture, bytes) : EncodeBitmap(picture, bytes))) {
    ReportNoPicture(fileName);
    return false;
  }
  return WriteBytes(fileName, bytes);
}

std::string SectionFileText(const std::string& pictureName, double xMin, double zMin, double xMax,
                            double zMax) {
  return pictureName + "\n" + DefaultRealText(xMin) + " " + DefaultRealText(zMin) + " " +
         DefaultRealText(xMax) + " " + DefaultRealText(zMax) + "\n";
}

bool SaveSectionFile(const std::string& fileName, const SectionPicture& picture, double xMin,
                     double zMin, double xMax, double zMax) {
  // Both names come from the given one: "line.txt" gives "line.sec" beside "line.bmp" or
  // "line.svg". The picture's name is made absolute because it is written into the section file.
  const std::string secName = ChangeExtension(fileName, ".sec");
  const bool drawing = !picture.vector.isEmpty();
  std::error_code ec;
  const std::string pictureName =
      std::filesystem::absolute(ChangeExtension(secName, drawing ? ".svg" : ".bmp"), ec).string();
  QByteArray bytes;
  if (drawing) {
    bytes = picture.vector;
  } else {
    // A copy, so that turning it grey leaves the caller's picture in colour.
    QImage bitmap = picture.bitmap;
    if (platform::AskQuestion("Would you like create grayscale image?", false,
                              platform::Answer::No) == platform::Answer::Yes)
      ToGrayscale(bitmap);
    if (!EncodeBitmap(bitmap, bytes)) {
      ReportNoPicture(pictureName);
      return false;
    }
  }
  // The picture first: a section file never names a picture that is not there.
  return WriteBytes(pictureName, bytes) &&
         platform::WriteFileReplacing(secName,
                                      SectionFileText(pictureName, xMin, zMin, xMax, zMax));
}

}  // namespace qv
