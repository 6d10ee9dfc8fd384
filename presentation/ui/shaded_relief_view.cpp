/*
 * Renders the model's grey relief at the pixel size of the chart on screen and lays it behind the
 * model section's cells. The request takes its size and value range from whichever chart is
 * visible, but the finished picture goes to the model section in either case. A separate function
 * embosses an existing picture by converting it to a raster and back.
 */
#include "presentation/ui/shaded_relief_view.h"

#include <cmath>

#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/shaded_relief.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "sections/ui/raster_qimage.h"
#include "state/main_state.h"

namespace qv {

bool ShowShadedRelief(const MainState& st, TTModelSection2d& section, TPseudoSection2d* contour,
                      platform::PointSeries*& corners, std::string& error) {
  // The contour view counts only while the model section is hidden; with both visible the model
  // section sets the size and range.
  const bool contourShown = contour && contour->isVisible() && !section.isVisible();
  platform::Chart& chart = contourShown ? static_cast<platform::Chart&>(*contour)
                                        : static_cast<platform::Chart&>(section);
  platform::ChartImageTool& cells = contourShown ? *contour->ImageTool : *section.ImageTool;
  // The layout is brought up to date before the image rectangle and the axis lengths are read from
  // it.
  chart.UpdateLayout();
  const QRectF rect = cells.ImageRect();

  ShadedReliefRequest request;
  request.resistivity = st.view.ParamMode == 0;
  request.smooth = st.display.Smoothcontours1 && (contourShown || section.SmoothMode);
  request.smoothness = st.view.SmoothnessDegree;
  request.low = section.ScaleMin;
  request.high = section.ScaleMax;
  // With levels present, the first and last replace the section's scale limits: levels 10, 20, 50
  // give the range 10 to 50.
  if (contourShown && contour->Levels.Length() > 0) {
    request.low = contour->Levels[0];
    request.high = contour->Levels[contour->Levels.High()];
  }
  request.xAxisPixels = std::abs(chart.BottomAxis().PixelLength());
  request.zAxisPixels = std::abs(chart.LeftAxis().PixelLength());
  request.width = static_cast<int>(std::lround(std::abs(rect.width())));
  request.height = static_cast<int>(std::lround(std::abs(rect.height())));
  const std::optional<RasterImage> relief = ShadedRelief(section, request, error);
  // Nothing on the section has been touched yet, so a failure leaves its picture and transparency
  // as they were.
  if (!relief) return false;

  // The caller's pointer is passed by reference, so the series is made once and reused by later
  // calls. It stays inactive and only supplies the two corner coordinates.
  if (!corners) {
    corners = new platform::PointSeries(&section);
    corners->Active = false;
    corners->Pointer.visible = false;
    corners->Pointer.inflateMargins = false;
    corners->ShowInLegend = false;
    corners->XOrder = platform::ValueOrder::None;
  }
  // Emptied first, so a repeated call leaves exactly two points, the model's minimum and maximum
  // corners.
  corners->Clear();
  corners->AddXY(section.XMin, section.ZMin);
  corners->AddXY(section.XMax, section.ZMax);
  section.PictureTool->SetSeries(corners);
  section.PictureTool->Active = true;
  // Only a transparency of 0 is replaced; a value such as 30 is kept.
  if (section.Transparency == 0) section.Transparency = 50;
  section.PictureTool->SetPicture(FromRaster(*relief));
  section.FitImageToTool();
  section.DrawCells();
  return true;
}

bool ReliefFilterPicture(QImage& picture) {
  const QImage::Format f = picture.format();
  const bool rgb24 = f == QImage::Format_RGB888;
  const bool rgb32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                     f == QImage::Format_ARGB32_Premultiplied;
  if (!rgb24 && !rgb32) return false;
  if (picture.width() < 5 || picture.height() < 5) return false;
  RasterImage raster = ToRaster(picture);
  ReliefFilter(raster);
  // Converted back so the caller's picture keeps the pixel format it came with.
  picture = FromRaster(raster).convertToFormat(f);
  return true;
}

}  // namespace qv
