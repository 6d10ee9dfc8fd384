#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numeric/polyline.h"

// What the plan of a survey line may show behind its points: a picture file, or a
// drawing read from an ASCII DXF file (lines, polylines, arcs, circles and texts), with
// the rectangle it covers in plan coordinates when the file says so.

namespace qv {

struct DrawingShape {
  enum class Kind { Polyline, Arc, Text };
  Kind kind = Kind::Polyline;
  std::vector<PlanPoint> points;  // polyline nodes; the centre of an arc; a text's place
  bool closed = false;
  double radius = 0.0;
  double startAngle = 0.0, endAngle = 360.0;  // degrees, counter-clockwise
  double height = 0.0;                        // of a text
  std::string text;
};

struct PlanPicture {
  std::string pictureFile;            // the picture to load; empty for a drawing
  std::vector<DrawingShape> drawing;  // the shapes of a drawing
  bool hasRectangle = false;          // the file gave the rectangle (".sec")
  // The rectangle in plan coordinates; for a drawing first its extents.
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// The background of `fileName` by its extension: ".bmp" a picture, ".sec" the picture and
// rectangle it names, ".dxf" an ASCII drawing. Anything else, a damaged file or a picture
// that is not there: std::nullopt and `error` naming the file (and line) and the reason.
std::optional<PlanPicture> ReadPlanPicture(const std::string& fileName, std::string& error);

// The shapes of an ASCII DXF text (its lines); std::nullopt and `error` (with the line
// number) for a file that is not one.
std::optional<std::vector<DrawingShape>> ReadDxfShapes(const std::vector<std::string>& lines,
                                                       std::string& error);

}  // namespace qv
