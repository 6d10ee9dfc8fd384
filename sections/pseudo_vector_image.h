#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/arrays.h"

// The vector image of a pseudosection, headless: colour bands between the contour
// levels and the isolines, as filled polygons and polylines in picture units. The chart
// component replays it through QPainter, so screens, pictures and prints draw the same
// shapes at their own resolution.
namespace qv {

// The picture spans VectorImageSize units in both directions: (0, 0) is the smallest
// plotted x and depth, (VectorImageSize, VectorImageSize) the largest.
inline constexpr int VectorImageSize = 1000000;

// One shape of the vector image, in picture units.
struct VectorShape {
  // A band polygon, drawn with brush and pen both in Color (so that neighbouring
  // polygons leave no hairline gaps); otherwise an isoline drawn with a pen in Color.
  bool Filled = false;
  bool Closed = false;  // an isoline that closes on itself
  int Level = -1;       // the level of an isoline
  std::int32_t Color = 0;
  std::vector<IntPoint> Points;
};

struct VectorPicture {
  std::vector<VectorShape> Shapes;
  // Changes with every rebuild, so that drawings made from the picture know when they
  // are stale.
  std::uint64_t Revision = 0;

  void Clear() {
    Shapes.clear();
    ++Revision;
  }
};

// One candidate place of an isoline label, or one placed label (pixels of the label
// bitmap).
struct tmet {
  int First = 0;   // candidate: row; placed label: column (x)
  int Second = 0;  // candidate: column; placed label: row (y)
  int Score = 0;   // candidate: 1, 2 or 3, the largest box that passed
  bool Done = false;
  std::int32_t Color = 0;  // placed label: the isoline colour of its level
  std::string Text;        // placed label
  bool Vertical = false;   // runs along a vertical stretch of the isoline (text turned)
  bool Chosen = false;     // candidate: taken as a label
};

// Which labelled level each pixel of a picture of the isolines shows: the index in
// the list of labelled levels, or -1 for every other pixel.
struct LevelIndexMap {
  int Width = 0;
  int Height = 0;
  std::vector<int> Cells;  // row by row

  void Reset(int width, int height) {
    Width = width > 0 ? width : 0;
    Height = height > 0 ? height : 0;
    Cells.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), -1);
  }
  bool Inside(int row, int column) const {
    return row >= 0 && row < Height && column >= 0 && column < Width;
  }
  // -1 outside the picture.
  int At(int row, int column) const {
    return Inside(row, column)
               ? Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) +
                       static_cast<std::size_t>(column)]
               : -1;
  }
  void Set(int row, int column, int value) {
    if (Inside(row, column))
      Cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) +
            static_cast<std::size_t>(column)] = value;
  }
};

// A labelled level: its text and isoline colour, and the label's box size in pixels
// (1.5 times the text's size).
struct LabelledLevel {
  int Index = 0;  // in Levels
  std::string Text;
  std::int32_t Color = 0;
  int BoxWidth = 0;
  int BoxHeight = 0;
};

// Places the labels of every labelled level k (the k-th entry; the map holds k on its
// isoline's pixels): up to four places per level where the isoline runs straight and
// unobstructed through a box of the label's size, each placed label blocking its box
// for the later levels. Returns the placed labels (x = column, y = row).
std::vector<tmet> PlaceIsolineLabels(LevelIndexMap& map, const std::vector<LabelledLevel>& levels);

// The colour moved by `step` in each of red, green and blue, each kept within
// 0..255; `movable` is cleared when the colour stays as it was.
std::int32_t NudgeColor(std::int32_t color, int step, bool& movable);

// Makes the isoline colour of every drawn level differ from every interval colour and
// from the isoline colours of the drawn levels below it, moving each colour by as
// little as it can. A level is drawn when `levelVisible` says so, or always when
// `levelVisible` does not have one entry per isoline colour.
void MakeLineColorsDistinct(const arofintM& intervalColors, arofintM& isolineColors,
                            const arofboolM& levelVisible);

// Smooths a traced isoline by quadratic arcs between the midpoints of its segments,
// each sampled at 11 (fine) or 3 (coarse) points. Open: the end points stay. Closed
// (the trace ends with its start point twice): the curve closes smoothly.
void SmoothPolylineFine(const arofcomplexM& points, bool closed, arofcomplexM& result);
void SmoothPolylineCoarse(const arofcomplexM& points, bool closed, arofcomplexM& result);

// v strictly between a and b (in either order).
bool StrictlyBetween(double v, double a, double b);
// The coordinate where the value `level` falls on the segment from A to B.
double InterpolateCrossing(double level, double valueB, double coordB, double valueA,
                           double coordA);
// Whether the point lies inside the polygon (a ray test); a point on a corner (within
// 1e-10 in both coordinates) does not.
bool PointInTriangle(const complex& point, const arofcomplexM& corners);

}  // namespace qv
