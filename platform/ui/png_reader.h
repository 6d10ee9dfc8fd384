#pragma once

#include <QImage>
#include <QString>

// Pictures that the program reads back from its own files. PNG files are decoded by
// libpng: Qt's own reader (6.4) mis-decodes 16-bit RGB with a transparency chunk, the
// very files the picture helpers write (red and green come back white, blue magenta).
// Other formats go through Qt's readers.
namespace qv::platform {

// The picture of a PNG file, ARGB32 where the file has alpha or a transparency chunk
// and RGB32 otherwise; 16-bit samples are scaled to 8 bits. A null picture when the
// file cannot be read, is no PNG or is damaged, or is larger than the largest picture
// (platform/picture_limits.h).
QImage ReadPngFile(const QString& fileName);

// Whether the file begins with the PNG signature.
bool IsPngFile(const QString& fileName);

// A picture file of any format Qt reads, `format` as for QImage::load (nullptr: by the
// file's contents); PNG files (by their signature) go through ReadPngFile when `format`
// is nullptr or "PNG". A null picture when the file cannot be read.
QImage ReadPictureFile(const QString& fileName, const char* format = nullptr);

}  // namespace qv::platform
