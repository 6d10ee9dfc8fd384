#include "sections/ui/picture_files.h"

#include <zlib.h>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <cstdlib>

#include "platform/picture_limits.h"
#include "platform/ui/png_reader.h"

namespace qv {
namespace {

// 16 bits per sample, no alpha channel: Qt writes this as PNG colour type 2.
constexpr QImage::Format kPngFormat = QImage::Format_RGBX64;

QByteArray Chunk(const char type[4], const QByteArray& data) {
  QByteArray chunk;
  const quint32 length = static_cast<quint32>(data.size());
  for (int shift : {24, 16, 8, 0}) chunk.append(static_cast<char>((length >> shift) & 0xFF));
  QByteArray body(type, 4);
  body.append(data);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.constData()),
                          static_cast<uInt>(body.size()));
  chunk.append(body);
  for (int shift : {24, 16, 8, 0}) chunk.append(static_cast<char>((crc >> shift) & 0xFF));
  return chunk;
}

// The PNG bytes of `image`, with black marked transparent when asked for.
bool EncodePng(const QImage& image, bool blackTransparent, QByteArray& png) {
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) return false;
  if (!blackTransparent) return true;
  // The signature (8 bytes) and the header chunk (25 bytes) come first; the
  // transparency chunk follows the header. For colour type 2 it holds one 16-bit
  // red, green and blue value: black.
  constexpr int kAfterHeader = 8 + 25;
  if (png.size() < kAfterHeader || png.mid(12, 4) != "IHDR") return false;
  png.insert(kAfterHeader, Chunk("tRNS", QByteArray(6, '\0')));
  return true;
}

bool WriteFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

bool EncodeBitmapAsPng(const QImage& bitmap, QByteArray& bytes) {
  if (bitmap.isNull()) return false;
  QImage png(bitmap.size(), kPngFormat);
  png.fill(Qt::black);
  {
    QPainter painter(&png);
    painter.drawImage(QPoint(0, 0), bitmap);
  }
  return EncodePng(png, false, bytes);
}

bool ConvertBitmapFileToPng(const QString& fileName) {
  QImageReader reader(fileName, "bmp");
  QByteArray bytes;
  return EncodeBitmapAsPng(reader.read(), bytes) && WriteFile(fileName, bytes);
}

bool SaveGraphicAsPng(const QImage& picture, int width, int height, const QString& fileName) {
  // In 64 bits: the most negative height has no absolute value as an int.
  const long long absHeight = std::llabs(static_cast<long long>(height));
  if (!platform::PictureSizeAllowed(width, absHeight) || picture.isNull()) return false;
  const int h = static_cast<int>(absHeight);
  QImage png(width, h, kPngFormat);
  if (png.isNull()) return false;
  png.fill(Qt::black);
  {
    QPainter painter(&png);
    painter.drawImage(QRect(0, 0, width, h), height > 0 ? picture : picture.mirrored(false, true));
  }
  QByteArray bytes;
  return EncodePng(png, true, bytes) && WriteFile(fileName, bytes);
}

bool LoadPngIntoBitmap(QImage& bitmap, const QString& fileName) {
  const QImage picture = platform::ReadPngFile(fileName);
  if (picture.isNull()) return false;
  QImage result(picture.size(), QImage::Format_RGB32);
  result.fill(Qt::white);
  QPainter painter(&result);
  // The bitmap keeps what it had where it overlaps its new size.
  if (!bitmap.isNull()) painter.drawImage(QPoint(0, 0), bitmap);
  painter.drawImage(QPoint(0, 0), picture);
  painter.end();
  bitmap = result;
  return true;
}

}  // namespace qv
