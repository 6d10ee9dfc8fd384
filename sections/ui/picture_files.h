#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Picture files: bitmaps converted to PNG, pictures written as PNG of a given size with
// black transparent, PNG files loaded into bitmaps. PNG files written here are RGB with
// 16 bits per sample. Each helper gives false when a file cannot be read or written.
// (The print resolution of bitmap files: sections/bitmap_resolution.h.)
namespace qv {

// Replaces the bitmap file `fileName` by a PNG of the same picture under the same name.
[[nodiscard]] bool ConvertBitmapFileToPng(const QString& fileName);

// The PNG file's bytes of a bitmap, as ConvertBitmapFileToPng writes them.
[[nodiscard]] bool EncodeBitmapAsPng(const QImage& bitmap, QByteArray& png);

// Writes `picture` stretched to width × |height| as PNG, with black marked transparent
// (a transparency chunk). A height of 0 or below draws the picture upside down. False
// for an empty size or one beyond the largest picture (platform/picture_limits.h).
[[nodiscard]] bool SaveGraphicAsPng(const QImage& picture, int width, int height,
                                    const QString& fileName);

// Loads a PNG file into `bitmap` (decoded by libpng, platform/ui/png_reader.h): the
// bitmap takes the picture's size, and the picture is drawn over the bitmap's pixels
// (blended where it has alpha). `bitmap` is unchanged when the file cannot be read.
[[nodiscard]] bool LoadPngIntoBitmap(QImage& bitmap, const QString& fileName);

}  // namespace qv
