// The 3D sections viewer's save button and the slice picture on the plan of the lines.

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/file_replace.h"
#include "sections/grad_palette.h"
#include "viewer3d/scene_draw_lists.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/viewer_exports.h"

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The slice's triangles in their value colours over the slice rectangle, north up.
QImage SlicePicture(const ViewerScene& scene, PlanPoint p0, PlanPoint p1, int size) {
  // The colours come from the default preset, not from the palette edited in the window.
  TGradPalette palette;
  palette.ApplyDefaultPreset();
  const arofintM table = BuildPaletteTexture(palette);
  QImage image(size, size, QImage::Format_ARGB32);
  // Places no cell covers stay transparent, so the plan shows through them.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Both are divisors below, so p1 must lie east and north of p0; CopySliceToMap checks this
  // before it calls.
  const double w = p1.x - p0.x, h = p1.y - p0.y;
  // The slice is the scene's first row, so Rows must not be empty.
  const fdata& slice = scene.Rows[0];
  const int n = static_cast<int>(slice.Nodes.size());
  for (const std::vector<int>& cell : slice.Cells) {
    QPolygonF polygon;
    double value = 0.0;
    // A cell with fewer than three nodes, or with an index outside the node list, is skipped as a
    // whole rather than drawn in part.
    bool inside = cell.size() >= 3;
    for (int k : cell) {
      if (k < 0 || k >= n) {
        inside = false;
        break;
      }
      const ViewerNode& v = slice.Nodes[k];
      // Image rows grow downwards while northings grow upwards, so y is measured from p1.y. With
      // p0.x = 100, p1.x = 300 and size = 1000, a node at x = 150 lands at 50 / 200 * 1000 = 250.
      polygon << QPointF((v.NodeX - p0.x) / w * size, (p1.y - v.NodeY) / h * size);
      value += v.NodeValue;
    }
    if (!inside) continue;
    const std::int32_t c = ValueColor(scene, table, value / cell.size());
    const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    // An outline in the fill colour closes the hairline gaps between neighbouring cells.
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
  }
  painter.end();
  return image;
}

}  // namespace

// Rebuilds the slice first, so that the corners and the picture come from the same cells. Each
// failed check returns before the series and the image tool are touched, and a picture copied
// earlier stays on the plan.
bool Tsect3dfrm::CopySliceToMap() {
  if (!SpeedButton9->isChecked() || Scene.Rows.empty()) return false;
  RebuildSlice();
  PlanPoint p0, p1;
  if (Scene.Rows[0].Cells.size() < 2 || !SliceCornerPoints(Scene, p0, p1) || !(p1.x > p0.x) ||
      !(p1.y > p0.y))
    return false;
  // Made on the first copy and reused later. The series shows no points of its own; it holds the
  // two corners the image tool is tied to.
  if (SliceCornerSeries == nullptr) {
    SliceCornerSeries = new platform::PointSeries(Chart1);
    SliceCornerSeries->Pointer.visible = false;
    SliceCornerSeries->ShowInLegend = false;
    // Keeps the points in the order they were added: SaveFile reads point 0 as p0 and point 1 as
    // p1.
    SliceCornerSeries->XOrder = platform::ValueOrder::None;
    SliceImageTool = new platform::ChartImageTool(Chart1, SliceCornerSeries);
  }
  SliceCornerSeries->Clear();
  SliceCornerSeries->AddXY(p0.x, p0.y);
  SliceCornerSeries->AddXY(p1.x, p1.y);
  SliceImageTool->SetPicture(SlicePicture(Scene, p0, p1, 1000));
  SliceImageTool->Active = true;
  Chart1->Invalidate();
  return true;
}

// Only switches the tool off; the series and the tool are kept for the next copy. SaveFile tests
// Active, so after this the map export reports that there is no slice picture.
void Tsect3dfrm::RemoveSliceFromMap() {
  if (SliceImageTool == nullptr) return;
  SliceImageTool->Active = false;
  Chart1->Invalidate();
}

// The filter index, 1 to 4, is used directly as the ViewerSaveKind, so the order of the dialog's
// filters and the enum must agree. The table and map branches leave their error in message, where
// empty means success; a project returns its own result at once.
bool Tsect3dfrm::SaveFile(const std::string& chosen, int filterIndex) {
  if (filterIndex < 1 || filterIndex > 4) return false;
  const auto kind = static_cast<ViewerSaveKind>(filterIndex);
  const std::string fileName = ViewerSaveFileName(chosen, kind);
  std::string message;
  switch (kind) {
    case ViewerSaveKind::Project:
      return SaveProjectFile(fileName);
    case ViewerSaveKind::XYPlane:
      message = WriteXYPlaneTable(Scene, fileName);
      break;
    case ViewerSaveKind::Grid3D:
      message = WriteGrid3DTable(Scene, fileName);
      break;
    case ViewerSaveKind::KmlMap: {
      // The sign is dropped for the range check and the texts, while KmlOverlayText gets UtmZone
      // with its sign.
      const int zone = std::abs(UtmZone);
      // The corners are read back from the plan, not from the scene, so they belong to the picture
      // that was copied even if the slice has moved since.
      const bool onPlan = SliceImageTool != nullptr && SliceImageTool->Active &&
                          SliceCornerSeries != nullptr && SliceCornerSeries->Count() >= 2;
      PlanPoint p0, p1;
      if (onPlan) {
        p0 = PlanPoint{SliceCornerSeries->X(0), SliceCornerSeries->Y(0)};
        p1 = PlanPoint{SliceCornerSeries->X(1), SliceCornerSeries->Y(1)};
      }
      auto point = [](PlanPoint p) {
        return "(" + FormatValue(p.x, 0, true) + ", " + FormatValue(p.y, 0, true) + ")";
      };
      if (!onPlan) {
        message = "There is no slice picture on the plan: use \"Copy slice to map\" first. " +
                  fileName + " was not written.";
      } else if (zone < 1 || zone > 60) {
        message = "No UTM zone is set for the plan: " + fileName + " was not written.";
      } else if (!IsUtmPoint(p0) || !IsUtmPoint(p1)) {
        // A line in its own metres: the overlay would land near the zone's equator. The
        // user is told so and decides.
        const std::string question =
            "The slice has no map coordinates: its corners " + point(p0) + " and " + point(p1) +
            " are no UTM easting and northing of zone " + std::to_string(zone) +
            ", so on the map the picture lands near the zone's equator. Lines get their map "
            "coordinates from \"geocoord\" of the data or model file, or the table.\n\nWrite " +
            fileName + " all the same?";
        // Without an Ask handler the answer counts as no. A refusal returns false without a
        // message, as the user already knows.
        if (!Ask || !Ask(Q(question))) return false;
      }
      if (message.empty()) {
        const std::string png = ViewerSaveFileName(fileName, ViewerSaveKind::XYPlane);
        const std::string pngName = std::filesystem::path(png).replace_extension(".png").string();
        // The picture is written before the KML text, so a failure here leaves no new overlay
        // pointing to a missing picture. If the KML fails afterwards, the PNG stays on disk.
        const QImage picture = SliceImageTool->Picture().scaled(1000, 1000);
        if (!picture.save(Q(pngName), "PNG")) {
          message = "The file " + pngName + " could not be written.";
        } else {
          const std::string reason =
              platform::ReplaceFileContents(fileName, KmlOverlayText(pngName, UtmZone, p0, p1));
          if (!reason.empty())
            message = "The file " + fileName + " could not be written: " + reason + ".";
        }
      }
      break;
    }
  }
  // A failure returns false even when no Inform handler is set to show its message.
  if (message.empty()) return true;
  if (Inform) Inform(Q(message));
  return false;
}

}  // namespace qv
