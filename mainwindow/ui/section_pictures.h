#pragma once

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

class QWidget;

// Pictures of the main window's sections as the save command writes them: the
// worksheet (the panes one above the other), bitmaps or PNG files by the name, and
// section files (".sec"), which place a section's picture between model coordinates for
// use as a background. Every file is written beside its name and renamed over it.

namespace qv {

// Every pixel replaced by the grey of value round(0.3·R + 0.6·G + 0.1·B).
void ToGrayscale(QImage& bitmap);

// The widgets as they are on screen, one under the other from the top, each at its
// screen size, on white.
QImage StackedWidgetImage(const std::vector<QWidget*>& parts);

// The picture as a PNG file when the lower-cased extension of the name contains "png",
// otherwise as a bitmap. False after a message when it cannot be written.
bool SavePictureFile(const QImage& picture, const std::string& fileName);

// The section file's two lines: the picture's full name (UTF-8), then XMin, ZMin, XMax
// and ZMax in the default 23-character notation, separated by blanks.
std::string SectionFileText(const std::string& pictureName, double xMin, double zMin, double xMax,
                            double zMax);

// The picture of a section file: a bitmap or a vector drawing.
struct SectionPicture {
  QImage bitmap;      // used unless `vector` holds a drawing
  QByteArray vector;  // an SVG drawing (in place of a metafile)
};

// SaveToMF: the name gets ".sec"; the picture goes beside it (".bmp", or ".svg" for a
// drawing), a bitmap in grey when the user answers yes to "Would you like create
// grayscale image?". False after a message when a file cannot be written.
bool SaveSectionFile(const std::string& fileName, const SectionPicture& picture, double xMin,
                     double zMin, double xMax, double zMax);

}  // namespace qv
