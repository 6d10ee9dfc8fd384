#include "platform/ui/png_reader.h"

#include <png.h>
#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <iterator>
#include <vector>

#include "platform/picture_limits.h"

namespace qv::platform {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void ReadData(png_structp png, png_bytep out, size_t length) {
  auto* file = static_cast<QFile*>(png_get_io_ptr(png));
  size_t done = 0;
  while (done < length) {
    const qint64 n =
        file->read(reinterpret_cast<char*>(out) + done, static_cast<qint64>(length - done));
    if (n <= 0) png_error(png, "file ends early");
    done += static_cast<size_t>(n);
  }
}

// libpng reports an error by a long jump back to the reading step that called setjmp.
[[noreturn]] void OnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// The two reading steps hold only plain values: the long jump of an error returns
// into them, past libpng's frames only.

// Reads the header and sets the transformations to 8-bit RGBA rows. False on a damaged
// header or a picture beyond the largest sides.
bool ReadHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height,
                bool& alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kLargestPictureSide, kLargestPictureSide);
  png_read_info(png, info);
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // The transparent colour is compared with the samples as stored, before the scaling.
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);  // rounded, so 257·v gives v back
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(width) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

class PngReadStruct {
 public:
  PngReadStruct() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReadStruct() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;
  bool Valid() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

bool HasPngSignature(QFile& file) {
  unsigned char head[8] = {};
  return file.read(reinterpret_cast<char*>(head), 8) == 8 &&
         std::equal(std::begin(head), std::end(head), std::begin(kSignature));
}

}  // namespace

bool IsPngFile(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) && HasPngSignature(file);
}

QImage ReadPngFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || !HasPngSignature(file)) return {};
  PngReadStruct read;
  if (!read.Valid()) return {};
  png_set_read_fn(read.png(), &file, ReadData);
  png_set_sig_bytes(read.png(), 8);
  png_uint_32 width = 0, height = 0;
  bool alpha = false;
  if (!ReadHeader(read.png(), read.info(), width, height, alpha)) return {};
  if (!PictureSizeAllowed(width, height)) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
  if (image.isNull()) return {};
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.scanLine(static_cast<int>(y));
  if (!ReadRows(read.png(), rows.data())) return {};
  // The formats Qt's own reader gives, which the drawing code is used to.
  image.convertTo(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  return image;
}

QImage ReadPictureFile(const QString& fileName, const char* format) {
  const bool mayBePng = !format || QByteArray(format).compare("png", Qt::CaseInsensitive) == 0;
  if (mayBePng && IsPngFile(fileName)) return ReadPngFile(fileName);
  QImage picture;
  if (!picture.load(fileName, format)) return {};
  return picture;
}

}  // namespace qv::platform
