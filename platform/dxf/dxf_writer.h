#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small writer of DXF drawings (AutoCAD 2004 text format): named layers in the order
// they are added, closed or open polylines, solid and line hatches, lines and single-line
// texts, each in a true colour. Coordinates are drawing units, y upward as DXF has it.
namespace qv::platform::dxf {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// A colour as 0xRRGGBB; kByLayer leaves the entity in its layer's colour.
inline constexpr std::int32_t kByLayer = -1;

class Drawing {
 public:
  // A layer is added once; entities go to the current layer (the first one added, or
  // "0" when none was).
  void AddLayer(const std::string& name);
  void SetCurrentLayer(const std::string& name);
  const std::vector<std::string>& Layers() const { return layers_; }

  void Polyline(const std::vector<Point>& points, bool closed, std::int32_t color = kByLayer);
  void SolidHatch(const std::vector<Point>& boundary, std::int32_t color);
  // A hatch of parallel lines `spacing` apart (drawing units) in the colour, in one of
  // the line styles of the brushes: horizontal, vertical, forward diagonal ("\"),
  // backward diagonal ("/"), cross, diagonal cross.
  enum class HatchLines {
    Horizontal,
    Vertical,
    ForwardDiagonal,
    BackwardDiagonal,
    Cross,
    DiagonalCross
  };
  void LineHatch(const std::vector<Point>& boundary, std::int32_t color, HatchLines lines,
                 double spacing);
  void Line(Point from, Point to, std::int32_t color = kByLayer);
  // Text with its baseline's left end at `at`; line breaks become blanks.
  void Text(Point at, double height, const std::string& text, std::int32_t color = kByLayer);

  // What was drawn, in order (for previews of the drawing).
  struct Entity {
    enum class Kind { Polyline, Hatch, Line, Text } kind;
    std::string layer;
    std::int32_t color;
    std::vector<Point> points;
    bool closed = false;
    double height = 0.0;
    std::string text;
    // Line hatches: the angles of their lines in degrees and the lines' spacing (none
    // for a solid hatch).
    std::vector<double> lineAngles;
    double spacing = 0.0;
  };
  const std::vector<Entity>& Entities() const { return entities_; }

  // The whole file.
  std::string DxfText() const;

 private:
  std::string Current() const;

  std::vector<std::string> layers_;
  std::string current_;
  std::vector<Entity> entities_;
};

// Writes the drawing, replacing the file; false after a message naming the file.
bool SaveDrawing(const std::string& fileName, const Drawing& drawing);

}  // namespace qv::platform::dxf
