#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/arrays.h"
#include "sections/grad_palette.h"
#include "sections/pseudo_vector_image.h"

// The data behind a pseudosection display: scattered points (or a regular grid of
// values) in an x-depth plane, their triangulation, and the colour scale with its
// contour levels. The chart component (sections/ui/pseudo_section.h) derives from it
// and adds the drawing; everything here runs headless.
//
// Conventions: depth grows downward; point 0 and triangle 0 are never used, so index 0
// means "none" in the neighbour links. Colours are R + 256·G + 65536·B.
namespace qv {

struct RasterImage;

// One plotted point.
struct dVertex3d {
  double X = 0.0;  // plotted x: RawX, or log10 RawX on a logarithmic bottom axis
  double Z = 0.0;  // plotted depth: RawZ, or log10 RawZ on a logarithmic left axis
  double Value = 0.0;
  bool Flag = false;  // border node of a grid-mode section
  double RawX = 0.0;
  double RawZ = 0.0;
  std::string Label;  // Value as the point label shows it
};

// One triangle of the triangulation. Edge e joins corners e and (e + 1) mod 3.
struct TriangleRec {
  std::int32_t Vertex[3] = {0, 0, 0};               // indices into Vertices
  std::int32_t Neighbour[3] = {0, 0, 0};            // triangle across edge e; 0 = none
  std::uint8_t NeighbourEdge[3] = {255, 255, 255};  // that edge inside the neighbour
  std::int32_t Border[3] = {0, 0, 0};               // 1 when edge e has no neighbour
  std::uint8_t Visited[3] = {0, 0, 0};              // set while isolines are traced
  std::uint8_t Hidden = 0;                          // 1: trimmed away, neither drawn nor traced
};

// Unit-level switches shared by every pseudosection.
// true: triangulate in metres; false (the default): in a plane where the depth range
// is stretched onto the x range, so long shallow sections triangulate sensibly.
extern bool RawTriangulation;
// The outline polygons of the covered area ((x, z) as (re, im), raw coordinates),
// filled by BuildBoundaryOutline.
extern ararofcomplexM BoundaryOutline;
// How the picture device maps logical units; 1 for the picture formats used here.
extern double MetafileScale;
// Whether the vector image fills the colour bands between the levels (true at
// start); false leaves the isolines alone.
extern bool FillVectorBands;
// Whether the vector image is shown as it is drawn (true at start); false shows it
// anti-aliased where isolines are drawn over the bands ("High quality isolines").
extern bool PlainVectorImage;

// Grid-mode sections with more nodes are cut (SetGridData).
inline constexpr int GridNodeLimit = 40000;

// The margins of the plot (pixels) and whether the data points are shown: chart
// settings that travel in the colour-scale line.
struct SectionFrame {
  int Left = 25;
  int Right = 70;
  int Top = 1;
  int Bottom = 20;
  bool PointsVisible = true;
};

class PseudoSectionData {
 public:
  PseudoSectionData();
  virtual ~PseudoSectionData() = default;
  PseudoSectionData(const PseudoSectionData&) = delete;
  PseudoSectionData& operator=(const PseudoSectionData&) = delete;

  // ---- Points: entries 1 .. PointCount - 1. Callers empty the list by setting
  // PointCount to 1. At least three spare entries are kept beyond the points.
  DynArray<dVertex3d> Vertices;
  int PointCount = 1;

  // ---- Triangulation: entries 1 .. TriangleCount.
  DynArray<TriangleRec> Triangles;
  int TriangleCount = 0;
  // -1 none; 0, 1, 2: trim slivers along the border with the depth taken linearly, as
  // its square root or as its logarithm (see TrimBorder).
  int BorderTrimMode = -1;

  // ---- Grid mode: values on x nodes × depth nodes under a top line.
  bool GridMode = false;
  arofdoubleM GridX;
  arofdoubleM GridZ;
  arofdoubleM GridTop;       // top offset per x node (zeros when it does not fit)
  ararofdoubleM GridValues;  // [x][z]
  double GridFlattening = 0.0;
  bool GridFlatBottom = false;

  // ---- Extent of the plotted coordinates.
  double XMin = 0.0, XMax = 0.0, ZMin = 0.0, ZMax = 0.0;
  double XRange = 0.0, ZRange = 0.0;
  double MetaScaleX = 1.0, MetaScaleZ = 1.0;

  // ---- Colour scale.
  TGradPalette ImagePalette;    // colours of the image and the level intervals
  TGradPalette IsolinePalette;  // colours of the isolines
  int LevelCount = 15;
  arofdoubleM Levels;       // ascending, LevelCount entries
  arofintM IntervalColors;  // LevelCount + 1: below the first level .. above the last
  arofintM IsolineColors;   // LevelCount
  arofboolM LevelVisible;   // LevelCount
  double ScaleMin = 0.0;    // the limits in force
  double ScaleMax = 0.0;
  double UserMin = NoValue;  // the user's limits; NoValue when unset
  double UserMax = NoValue;
  double AutoMin = 0.0;  // the data limits
  double AutoMax = 0.0;
  bool UserLimits = false;
  // The data limits are one value to the data's precision (a relative spread of at most
  // kConstantSpread): the scale is spread around ConstantValue, the section shows one
  // colour and its bar says so.
  bool ConstantValues = false;
  double ConstantValue = 0.0;
  static constexpr double kConstantSpread = 1e-4;
  // This pane draws on another pane's colour scale (ShareColorScaleOf): values of its own
  // that are one value show as such. When the other pane shows one value, the levels
  // keep half an interval off it as that pane's do.
  bool SharesColorScale = false;
  bool SharedScaleIsConstant = false;
  bool FixedLevels = false;  // only while Levels has exactly LevelCount entries
  bool LogScale = false;
  double ValueFactor = 1.0;  // multiplies values wherever they are shown as text
  std::string DefaultScaleLine;

  // ---- Display switches.
  bool IsolinesVisible = true;
  bool LabelsVisible = false;
  bool LabelsDisabled = false;
  bool ColorBarVisible = true;
  bool SmoothMode = false;
  bool AntiAliasVector = false;
  std::string ColorBarTitle;  // mini-markup

  // ---- Vector image: colour bands and isolines in picture units (BuildVectorImage).
  VectorPicture VectorImage;

  // ---- Isoline labels: the placed labels, and the image rectangle (width, height,
  // left, top) they were placed for; -1 forces a new placement.
  std::vector<tmet> IsolineLabels;
  int LabelCacheRect[4] = {-1, -1, -1, -1};

  // ---- Smooth image: the 1024 colours of the image palette's table; empty until
  // built (BuildTexture), and freed whenever the palette may have changed.
  arofintM TextureBuffer;

  // ---- Points and geometry
  // Appends one point; its label is the value with no decimals (relative).
  void AddPoint(double x, double z, double value, bool flag);
  // The geometry part of a rebuild: the grid cells in grid mode; otherwise, with at
  // least three points, a new triangulation with its neighbour links (full) or only
  // new colour-scale limits (not full).
  void RebuildGeometry(bool full);
  // Smallest and largest plotted (X, Z) or raw (RawX, RawZ) coordinates of the points;
  // false without points.
  bool PlottedExtent(double& xmin, double& xmax, double& zmin, double& zmax) const;
  bool RawExtent(double& xmin, double& xmax, double& zmin, double& zmax) const;
  // Stores the plotted extent, its ranges and the picture scales (two points needed).
  void UpdateExtent();

  // ---- Triangulation and grid cells
  // Delaunay triangulation (Bowyer-Watson) of points 1..n into Triangles; returns the
  // triangle count. Sets the colour-scale limits first; not full: only that (0).
  int Triangulate(int n, bool full);
  // Neighbour links and border flags of triangles 1..count; shows every triangle and
  // then trims the border (BorderTrimMode).
  void BuildAdjacency(int count);
  // Hides badly shaped triangles along the border: mode -1 nothing, otherwise as
  // described at BorderTrimMode.
  void TrimBorder(int mode);
  // Grid mode: the nodes of x × z under `top` become the points, each cell two
  // triangles (full). More than GridNodeLimit nodes: depth nodes are dropped from the
  // end (z and the value rows are shortened) and "Very large nodes number!" is shown.
  void SetGridData(arofdoubleM& x, arofdoubleM& z, bool full, ararofdoubleM& values,
                   arofdoubleM& top);
  // The outlines of the shown triangles into BoundaryOutline.
  void BuildBoundaryOutline();

  // ---- Colour scale and levels
  // AutoMin and AutoMax from the values (2 % trimmed at each end for points).
  void DataLimits();
  // Levels, interval and isoline colours from the limits in force; nudges point values
  // that lie on a level. Needs LevelCount > 0, three triangles and two points.
  void UpdateColorScaleLimits();
  // This pane on the colour scale `lead` has in force (its range as the user's limits, a
  // copy of its levels), so that equal values take equal colours in the two (the
  // calculated pane beside the observed one).
  void ShareColorScaleOf(const PseudoSectionData& lead);
  // The colour of the level interval holding the value (a value on a level takes the
  // interval below it); 0 without levels.
  std::int32_t ColorOfValue(double value) const;
  // The colour-scale settings as one line beginning "-999", and back. A line too short
  // or not readable changes nothing.
  std::string ColorScaleToString();
  void ColorScaleFromString(std::string_view text);
  // The line in the settings file, section name + "_colorbar", key "params".
  void SaveColorScaleSettings(const std::string& name);
  void LoadColorScaleSettings(const std::string& name);
  // Colour bar on, linear scale, blue-green-yellow-red image and blue-red isolines,
  // margins 25/70/1/20, 15 levels.
  void SetDefaultScale();

  // ---- Smooth image
  // Where a value falls in the colour table: 0..1 over the limits in force (in the
  // logarithm on a logarithmic scale), clamped to [0.01, 0.99].
  double TexCoordOfValue(double value) const;
  // The image palette's table of 1024 colours, kept as ImagePalette.ColorTable and
  // TextureBuffer.
  void BuildTexture();
  void FreeTexture() { TextureBuffer = arofintM(); }
  // Clears `image` to SectionImageClearColor and draws every shown triangle with its
  // corner values interpolated per pixel. pixelX/pixelY give each vertex's position in
  // the image (pixels, y downward), indexed like Vertices.
  void RenderTriangles(RasterImage& image, const arofdoubleM& pixelX, const arofdoubleM& pixelY);

  // ---- Vector image
  // Rebuilds VectorImage: the colour bands (unless smooth mode shows the colours, or
  // FillVectorBands is off) and the isolines of the visible levels. Sets
  // AntiAliasVector. Without levels or with fewer than three triangles the image is
  // empty.
  void BuildVectorImage();
  // The bands of every shown triangle.
  void FillTriangles();
  // The bands of one triangle: one polygon per level interval that meets it, bounded
  // by smooth curves that join those of the neighbouring triangles.
  void FillTriangleBands(int triangle);
  // The isolines of the visible levels, traced through the triangles: open lines from
  // border to border first, then the closed ones.
  void DrawIsolines();
  // Draws one traced isoline of (x, z) points (re, im) as a smooth curve in the
  // current isoline colour; a closed line ends with its start point.
  void DrawSmoothPolyline(const arofcomplexM& points, bool closed);
  // Picture units of plotted coordinates.
  int MetaX(double x) const;
  int MetaZ(double z) const;

  // ---- Isoline labels
  // The labelled levels among `levels` (the visible ones; every third or so where more
  // than ten are visible) with their texts and isoline colours, in ascending order.
  std::vector<LabelledLevel> ChooseLabelledLevels(const arofdoubleM& levels,
                                                  const arofboolM& levelVisible,
                                                  bool logScale) const;

  // ---- The isoline through a point
  // The value at (x, z) (axis units), interpolated in the triangle holding the point,
  // and the isoline of that value passing nearest to the point, smoothed (coarse:
  // three samples per arc instead of eleven), in axis units. Outside the triangles the
  // polyline is empty and `value` stays.
  void TraceIsolineAtPoint(double& value, arofcomplexM& polyline, double z, double x,
                           bool coarse = false);
  // One step along an isoline from the triangle entered through `entryEdge`: the
  // crossing on the exit edge, and the triangle and edge beyond it. False at the border
  // (the crossing is computed) or where no unvisited crossed edge is left (it is not).
  bool StepIsoline(int& triangle, int& entryEdge, complex& crossing, double level);
  // The value at plotted (x, z), interpolated in the first shown triangle holding the
  // point; false when none does.
  bool ValueAtPlottedPoint(double x, double z, double& value) const;
  // Whether the chart shows x (bottom axis) or depth (left axis) logarithmically;
  // plotted coordinates are then log10 of the raw ones.
  virtual bool LogarithmicAxis(bool depth) const { return false; }

  // The chart settings kept in the colour-scale line: the chart's margins and its point
  // series. Headless they are stored here.
  virtual SectionFrame Frame() const { return frame_; }
  virtual void SetFrame(const SectionFrame& frame) { frame_ = frame; }

 protected:
  // The plot size in pixels that shapes the test space of the border trimming; the
  // chart gives its plot rectangle. Headless: a square.
  virtual void PlotSizeForTrimming(double& width, double& height) const;

 private:
  // Keeps at least four spare entries beyond PointCount (the triangulation appends
  // three), growing by 1000.
  void ReserveVertices();
  // The limits in force from the data limits and the user's; equal limits are spread
  // by the factor `spread` on a logarithmic scale and by half their value on a linear
  // one.
  void ApplyLimitsInForce(double spread);
  // Links neighbours and border flags of triangles 1..count.
  void LinkNeighbours(int count);

  // Traces one isoline of `level` from edge `edge` of `triangle` into `points`,
  // marking the edges it crosses.
  void TraceLevelLine(int triangle, int edge, double level, arofcomplexM& points);

  SectionFrame frame_;
  // The colour and level of the isolines being drawn.
  std::int32_t isolineColor_ = 0;
  int isolineLevel_ = -1;
};

// Rounds each level to the coarsest power of ten that moves it by less than
// tolerance × its spacing to the neighbour (in the logarithm when logarithmic); a level
// next to a sign change that is close to zero becomes exactly 0.
void RoundLevels(arofdoubleM& levels, bool logarithmic, double tolerance);

}  // namespace qv
