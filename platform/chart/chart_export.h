#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QPrinter;

// A chart drawn for a file or a printer. The chart is laid out for the size asked for
// (its own widget size when the size is empty) and afterwards laid out again for its
// widget, so the widget's pixel conversions stay valid.
namespace qv::platform {

class Chart;

// A picture of the chart on a white background.
QImage RenderChartImage(Chart& chart, QSize size = {});

// PNG, BMP or JPEG by the extension of the file name (or `format` when given, such as
// "PNG"). False when the file cannot be written.
bool SaveChartImage(Chart& chart, const QString& fileName, QSize size = {},
                    const char* format = nullptr);

// A one-page PDF of the chart's size in chart pixels (1/96 inch).
bool SaveChartPdf(Chart& chart, const QString& fileName, QSize size = {});

// An SVG drawing: the program's vector picture format on Linux, in place of enhanced
// metafiles; RenderSvgPicture shows such files again.
bool SaveChartSvg(Chart& chart, const QString& fileName, QSize size = {},
                  const QString& title = {});

// The file-dialog filter wherever the program offers a vector picture: SVG stands in
// for enhanced metafiles, and the filter says so.
inline constexpr char kVectorPictureFilter[] = "SVG vector picture, in place of a metafile (*.svg)";

// A vector picture file drawn into a picture of `size` on a transparent background.
// Without a size it takes the size of its view box, made smaller with its proportions
// kept where that exceeds the largest picture (platform/picture_limits.h). A null
// picture when the file is no SVG drawing or `size` exceeds the largest picture.
QImage RenderSvgPicture(const QString& fileName, QSize size = {});

// Prints the chart on one page, scaled to fit the printable area with its proportions.
bool PrintChart(Chart& chart, QPrinter& printer, QSize size = {});

}  // namespace qv::platform
