#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/array_helpers.h"
#include "numeric/arrays.h"
#include "sections/grad_palette.h"
#include "sections/model_edit_history.h"
#include "sections/model_section_types.h"
#include "sections/raster_shapes.h"
#include "sections/triangle_raster.h"

// The data behind a model section: a rectangular mesh of x nodes (columns) and z nodes
// (rows) draped under the surveyed topography, one value per cell in layer 0 and in
// overlay layers above it, cell flags, the colour-scale limits and the edit history.
// The model picture is drawn here too, in software (cell by cell, or smoothly); the
// chart component (sections/ui/model_section.h) derives from it and adds the chart that
// shows the picture, the colour bar and the mouse. Everything here runs headless.
//
// Coordinates: x in metres along the profile; z, the vertical chart coordinate, grows
// downward and is the depth below ReferenceElevation. Column c spans XNodes[c] ..
// XNodes[c + 1]; row r spans the node lines r and r + 1. Grids marked [column][row]
// have LastColumn + 1 rows of LastRow + 1 entries. Colours are R + 256·G + 65536·B.
namespace qv {

class ModelSectionData;

// White when R + G + B < 384, else black: a colour that shows on `color`.
std::int32_t ContrastColor(std::int32_t color);

// Appends `value` unless it is NoValue or lies within `tolerance` of a value present.
void AddDistinctValue(arofdoubleM& values, double tolerance, double value);
// Ascending order, by passes that swap neighbours.
void SortValues(arofdoubleM& values);

// Every value written into a cell of any model section is clamped to these limits.
// The main window sets them when the shown parameter changes.
extern double ParameterLowerLimit;  // 1e-6 at start
extern double ParameterUpperLimit;  // 1e9 at start
// A value clamped to [ParameterLowerLimit, ParameterUpperLimit].
double ClampParameter(double value);
// CursorZ of the last mouse move over any model section (unclamped).
extern double LastCursorZ;

// What a model section asks of the window that holds it. The main window answers every
// call; a section on its own (an import window, a dialog's copy, a test) takes
// HeadlessModelSectionHost below.
class ModelSectionHost {
 public:
  virtual ~ModelSectionHost() = default;
  // The main window's "smooth topography" switch: the surface between fixed nodes
  // follows a spline through them.
  virtual bool SplinedTopography() const = 0;
  // The data set whose observed values travel with the edit history; none by default.
  virtual Asource* HistoryDataSet() = 0;
  // The parameter shown: 0 resistivity, 1 polarisability.
  virtual int ParameterMode() const = 0;
  // After a history state was restored: the window redraws its data and shows the
  // misfit of the restored data.
  virtual void HistoryRestored(ModelSectionData& section) = 0;
  // The main window's "DOI as transparence" switch, and the depth-of-investigation
  // grid of its calculation object ([column][row], one value per model cell).
  virtual bool DoiTransparency() const = 0;
  virtual ararofdoubleM DepthOfInvestigation() const = 0;
  // The switches of the layered-model menu: "Transparent" (the cells show under the
  // layers, which keep only their boundary lines), "Draw labels", "Edit mode".
  virtual bool LayersTransparent() const = 0;
  virtual bool LayerLabelsDrawn() const = 0;
  virtual bool LayerEditMode() const = 0;
  // The parameter kind chosen in the layered-model window (labels, status, editing).
  virtual int LayeredParameterKind() const = 0;

  // The main window's water: whether this is its model section with a water level in
  // resistivity mode, and the water resistivity when (x, z) lies in the water.
  virtual bool WaterLevelShown() const = 0;
  virtual bool WaterAt(double x, double z, double& resistivity) const = 0;
  // The main window's new-boundary tool: whether it is drawing a boundary, the rubber
  // band to the cursor, and a point added (finish: the right button ends the line).
  virtual bool NewBoundaryActive() const = 0;
  virtual void NewBoundaryRubberBand(double x, double z) = 0;
  virtual void AddNewBoundaryPoint(double x, double z, bool finish) = 0;
  // The program's two-value and one-value query dialogs; true when confirmed with a
  // change. They ask through the message handler's input boxes, whose Qt boxes are the
  // window's answer too, so these keep their bodies.
  virtual bool AskMinMax(const std::string& caption, double upper, double lower, double& maximum,
                         double& minimum);
  virtual bool AskNumber(const std::string& caption, const std::string& label,
                         const std::string& unit, double upper, double lower, double& value);
};

// A section without a window: no spline, no data with the history, resistivity, no DOI,
// no layered switches, no water, no boundary tool.
class HeadlessModelSectionHost : public ModelSectionHost {
 public:
  bool SplinedTopography() const override { return false; }
  Asource* HistoryDataSet() override { return nullptr; }
  int ParameterMode() const override { return 0; }
  void HistoryRestored(ModelSectionData&) override {}
  bool DoiTransparency() const override { return false; }
  ararofdoubleM DepthOfInvestigation() const override { return {}; }
  bool LayersTransparent() const override { return false; }
  bool LayerLabelsDrawn() const override { return false; }
  bool LayerEditMode() const override { return false; }
  int LayeredParameterKind() const override { return 0; }
  bool WaterLevelShown() const override { return false; }
  bool WaterAt(double, double, double&) const override { return false; }
  bool NewBoundaryActive() const override { return false; }
  void NewBoundaryRubberBand(double, double) override {}
  void AddNewBoundaryPoint(double, double, bool) override {}
};

// Keys of the section; the chart maps its keyboard onto them.
enum class SectionKey { Left, Right, Up, Down, Insert, Delete, F, S, V, X, Z, Other };

// The mouse buttons and modifier keys of a mouse event; the tools test exact sets.
struct ShiftState {
  bool Shift = false, Ctrl = false, Alt = false;
  bool Left = false, Right = false;
  bool Only(bool shift, bool left, bool right) const {
    return Shift == shift && !Ctrl && !Alt && Left == left && Right == right;
  }
};

// Commands of the section's menus, in menu order.
enum class ColorBarCommand {
  Setup,
  SetRange,
  SetMaximum,
  SetIncrementalFactor,
  Automatic,
  LogScale,
  SetHalfspace,
  SetCursorValue,
  ColorsAsHistogram,
  SmoothMode
};
enum class MeshMenuCommand { SetMaximum, Redivide, ThickMesh, ThinMesh };

// The chart margins in pixels, which travel in the colour-scale line.
struct SectionMargins {
  int Left = 25;
  int Right = 70;
  int Top = 1;
  int Bottom = 20;
};

// The corners of a cell in pixels of the model picture: the x of its vertical sides
// and the rows of its four corners.
struct CellCorners {
  int XLeft = 0, XRight = 0;
  int TopLeft = 0, TopRight = 0;
  int BottomLeft = 0, BottomRight = 0;
};

// A value label of the layered model: the value of `Layer` at `Index` of its evenly
// spaced points, placed at (X, Z) in model coordinates.
enum class LabelAlign { Left, Centre, Right };  // where X lies on the label
struct LayerLabel {
  int Layer = 0;
  int Index = 0;
  double X = 0.0;
  double Z = 0.0;
  LabelAlign Align = LabelAlign::Centre;
  double Value = 0.0;
  bool Locked = false;
};

// The mouse regions of the section.
enum class SectionRegion : std::uint8_t {
  None = 0,
  Cells = 1,
  LeftOfPlot = 2,
  BelowPlot = 3,
  ColorBar = 4,
  AbovePlot = 5
};

class ModelSectionData {
 public:
  ModelSectionData();
  virtual ~ModelSectionData() = default;
  ModelSectionData(const ModelSectionData&) = delete;
  ModelSectionData& operator=(const ModelSectionData&) = delete;

  // ---- Events; the sender is the section. OnAfterChangingParameter: cell values
  // changed. OnChangingGrid: XNodes or ZNodes replaced or a node moved.
  // OnAfterChangeCB: the colour scale changed.
  std::function<void(ModelSectionData&)> OnAfterChangeCB;
  std::function<void(ModelSectionData&)> OnAfterChangingParameter;
  std::function<void(ModelSectionData&)> OnChangingGrid;
  // After every command of the colour-bar menu but "Setup".
  std::function<void(ModelSectionData&, ColorBarCommand)> OnColorBarCommand;
  // With the model coordinates of the cursor cell whenever its frame is drawn: x left,
  // x right, z top-left, top-right, bottom-left, bottom-right.
  std::function<void(double, double, double, double, double, double)> OnCursorCell;
  // The holding window's services (not owned); none: the defaults.
  ModelSectionHost* Host = nullptr;

  // ---- Mouse and edit state (the edit tools and the mouse handling use them)
  std::uint8_t PressedButton = 0;  // 0 left, 1 right
  bool Dragging = false;
  LiftedCellArray LiftedCells;
  pointarray EditPolygon;
  RasterImage SelectionBitmap;     // one pixel per cell (x column, y row) while selecting
  std::int32_t LayerHitKind = -1;  // -1 nothing, 0 boundary node, 1 parameter label
  std::int32_t LayerHitLayer = -1;
  std::int32_t LayerHitIndex = -1;
  double DisplayFactor = 1.0;  // applied to every value shown or typed
  bool HistogramColors = false;
  bool ExtendLastRow = false;  // the bottom row is painted down to the image bottom
  undo History;
  std::int32_t Transparency = 50;  // percent, while the picture tool is active

  // ---- Colour scale
  std::int32_t ColorTableHigh = 1023;
  double ScaleMin = 0.0;
  double ScaleMax = 0.0;
  double SignedLogZone = 1.0;

  // ---- Mesh and topography
  arofdoubleM TopoX, TopoZ;  // the topography points (x, elevation) as passed in
  double ZMin = 0.0;         // depth of the first z node
  double ZMax = 10.0;        // last z node + MaxSurfaceDepth
  double XMax = 10.0;
  double XMin = 0.0;
  double XRange = 0.0;
  double ZRange = 0.0;
  bool ColorBarVisible = true;
  std::int32_t LastColumn = -1;  // x-node count - 2; -1 without a mesh
  std::int32_t LastRow = -1;     // z-node count - 2; -1 without a mesh
  std::int32_t ColorBarOffset = 10;
  std::int32_t ColorBarWidth = 15;
  arofdoubleM XNodes;        // ascending
  arofdoubleM ZNodes;        // depth below the surface, ascending, first normally 0
  arofdoubleM SurfaceDepth;  // per x node: depth of the surface below ReferenceElevation
  arofboolM XNodeFixed;      // per x node: an electrode node kept by mesh editing
  double MaxSurfaceDepth = 0.0;
  bool HasTopography = false;

  // ---- Cells
  arararofdoubleM ValueLayers;  // layer 0 the model, further layers overlays
  ararofboolM Selected;         // [column][row]
  ararofboolM Fixed;            // [column][row]: locked for the inversion
  ararofcomplexM Bounds;        // admissible range of a fixed cell (re min, im max); 0, 0 none
  arofintM LayerOrder;          // indexes of the value layers, the newest first
  bool HasOtherParameter = false;
  ararofdoubleM OtherValues;  // the second parameter, kept in step with the mesh
  ararofcomplexM OtherBounds;
  double OtherDefault = 0.0;

  // ---- Look
  std::int32_t MeshColor = 128 + 256 * 128 + 65536 * 128;
  std::int32_t BorderColor = 0;
  TGradPalette Palette;  // ColorTable: ColorTableHigh + 1 colours
  std::int32_t FixedColor = 0;
  std::int32_t SelectionColor = 0xFFFFFF;  // white stands for the contrast colour
  bool SelectionInverted = true;
  bool MeshVisible = true;
  bool BordersVisible = false;

  // ---- Cursor and tools
  double CursorValue = 1.0;  // the value the edit tools write
  double CursorCellValue = 0.0;
  double CursorX = 0.0;  // model coordinates of the mouse, clamped to the mesh
  double CursorZ = 0.0;
  std::int32_t CursorColumn = -1;
  std::int32_t CursorRow = -1;
  SectionRegion Region = SectionRegion::None;
  std::int32_t MeshLineKind = 0;  // 0 vertical (x node), 1 horizontal (z node)
  std::int32_t MeshLineIndex = -1;
  std::int32_t CurrentLayer = 0;  // the value layer edits write
  IntPoint SelectStart;           // (column, row)
  IntPoint SelectEnd;
  std::int32_t BorderThreshold = 10;    // percent
  std::int32_t AlterationPercent = 10;  // percent
  std::int32_t WandTolerance = 10;      // percent
  double WandCurrent = -1.0;            // -1: not set
  std::uint8_t SavedMode = 1;
  // 1 edit, 2 free-form selection, 3 magic wand, 4 ellipse, 5 rectangle, 6 moving,
  // 7 add column/row, 8 remove column/row, 9 resize column/row.
  std::uint8_t EditMode = 1;
  bool RestoreMode = false;
  std::string PositionText, ValueText, ModeText;  // status texts for the owner

  double HalfspaceValue = 1.0;  // cells not given another value; empty mark of overlays
  std::int32_t CellCount = 0;   // (LastColumn + 1)·(LastRow + 1)
  bool ReadOnly = false;        // a display-only copy
  bool ImportedLayers = false;
  std::uint8_t ScaleMode = 1;  // 0 linear, 1 logarithmic, 2 signed logarithmic
  std::string ColorBarTitle = "<font name=symbol>r<font name=arial size=-3>m";
  std::string DefaultScaleLine;
  double TopoDecay = 1.0;  // how strongly the surface shape is carried down the mesh
  bool ShowCursorMarker = true;
  alayers Layers;
  bool SmoothMode = false;
  arofintM LookupColors;            // the colour table the smooth image's lookup was built from
  double ReferenceElevation = 0.0;  // elevation of depth 0; written by the owner
  bool LayeredMode = false;

  // ---- Life cycle (model_section_data.cpp)
  // Loads a new mesh; the owner then writes the cells into ValueLayers[0] and redraws.
  // An empty x-node array changes nothing. A halfspace of 0 keeps HalfspaceValue.
  // Topography points: x in re, elevation in im.
  void SetMesh(const arofdoubleM& xNodes, const arofdoubleM& zNodes, const arofcomplexM& topography,
               double halfspace);
  // New topography for the mesh in place; the cells are kept.
  void SetTopography(const arofcomplexM& topography);
  // Appends an overlay filled with HalfspaceValue and makes it current.
  void AddValueLayer();
  // Writes the values shown into layer 0 and drops the overlays.
  void MergeValueLayers();
  // Every cell of every layer holding the old halfspace value takes the new (clamped)
  // one; the scale widens to include it. Ignored on a read-only section.
  void SetHalfspaceValue(double value);
  // Mode 0: the scale HalfspaceValue / factor .. HalfspaceValue·factor; mode 1: min ..
  // max unless min >= max or a logarithmic scale gets min <= 0. Then both clamped.
  void SetScaleAroundHalfspace(int mode, double factor, double max, double min);
  // The value shown in a cell: that of CurrentLayer, or layer 0's where the current
  // layer holds HalfspaceValue. 0 without layers or for a cell outside the grid.
  double CellValue(int column, int row) const;
  // Stores the clamped value in CurrentLayer (a fixed cell's range widens to include
  // it); true when the stored value changed.
  bool SetCellValue(int column, int row, double value);
  // Deselects every cell and empties the free-form polygon, without redrawing.
  void ClearSelectionSilently();
  arofdoubleM GetTopography() const { return CopyDoubles(SurfaceDepth); }
  arofdoubleM GetDepthNodes() const { return CopyDoubles(ZNodes); }

  // ---- Mesh geometry (model_mesh_geometry.cpp)
  // With a source: XNodes := a copy of its first `count` nodes. Without: XNodes gets
  // `count` nodes (values kept, new ones 0) and the nodes between the anchors (node 0,
  // the fixed nodes, the last node of XNodeFixed) are spaced evenly.
  void SetXNodes(int count, const arofdoubleM* source = nullptr);
  // With a source: a copy. Without: `count` nodes evenly from ZMin down to ZMax -
  // MaxSurfaceDepth.
  void SetZNodes(int count, const arofdoubleM* source = nullptr);
  // SurfaceDepth, HasTopography and MaxSurfaceDepth from TopoX/TopoZ.
  void UpdateTopography();
  // The surface elevations at the x nodes with the spline through the fixed nodes.
  arofdoubleM SmoothTopography() const;
  // Vertical chart coordinate of a mesh node, and of any depth at any x.
  double NodeZ(int column, int row) const;
  double ZWithTopography(double depth, double x) const;
  // The depth whose node line passes z at the column (no lower clamp).
  double DepthFromZ(int column, double z) const;
  // The cell under (x, z) while the mouse is over the cells (Region Cells). False and
  // the outputs unchanged outside the cells region or with fewer than two columns;
  // true with column and row -1 when x lies beyond the mesh; false with row -1 when z
  // lies above or below it. A point on a shared line belongs to the left column and the
  // upper row.
  bool CellAt(double x, double z, int& column, int& row) const;

  // ---- Edit history (model_edit_history.cpp)
  void ClearHistory();
  // Stores the current state as the newest; the states ahead of the current are dropped.
  void SaveHistoryState();
  // Restore the state before or after the current one, when it is still held.
  void HistoryBack();
  void HistoryForward();
  void StoreHistorySlot(int slot);
  void RestoreHistorySlot(int slot);

  // ---- Colour scale (model_color_scale.cpp)
  // SignedLogZone from the limits: 10^(max(d(ScaleMax), d(ScaleMin)) - 3), d(v) =
  // ceil(log10 |v|), -100 for 0.
  void UpdateSignedLogZone();
  // The mode the scale is drawn in: a logarithmic scale whose low limit is not above 0
  // is drawn signed logarithmic, while ScaleMode keeps the user's choice.
  std::uint8_t ScaleModeInUse() const { return ScaleMode == 1 && ScaleMin <= 0 ? 2 : ScaleMode; }
  // Where a value lies between ScaleMin (0) and ScaleMax (1) in the scale's mode,
  // unclamped; 0 in an unknown mode; not finite where the scale cannot place it.
  double ScaleFraction(double value) const;
  // The value at fraction t of the scale (the inverse of ScaleFraction).
  double ScaleValueAt(double t) const;
  // The colour of the palette's table for a value, clamped to the scale.
  std::int32_t ColorOfValue(double value) const;
  // The texture coordinate of a value in the smooth image: its fraction clamped to
  // [0.01, 0.99] (0.01 where the scale cannot place it).
  double ScalePosition(double value) const;
  // The difference of two values (each clamped to the scale) in percent of the scale.
  double ValueDifference(double a, double b) const;

  // ---- Colour-scale line (model_scale_text.cpp)
  // "-999 " and the palette, margins, colours, percentages, switches, mode, zone and
  // palette steps; the limits are not part of it.
  std::string ColorScaleToString();
  // Reads such a line (or the older layout with four colours); a line of 20 fields or
  // fewer, or one whose palette runs beyond its end, changes nothing; one with a margin
  // above 100 changes only the palette.
  void ColorScaleFromString(std::string_view text);
  // The line under the key "params" of `section` of the program's settings file.
  void SaveColorScaleSettings(const std::string& section);
  void LoadColorScaleSettings(const std::string& section);
  // The chart's margins; headless they are kept here.
  virtual SectionMargins Margins() const { return margins_; }
  virtual void SetMargins(const SectionMargins& margins) { margins_ = margins; }

  // ---- The model picture (model_cell_image.cpp). ModelImage spans the model extent
  // (XMin, ZMin) .. (XMax, ZMax); the chart stretches it over the plot. Its colour
  // (255, 255, 254) is transparent.
  RasterImage ModelImage;
  // The linked-cell marker of a display-only copy: its rectangle in picture pixels and
  // the pixels saved under it.
  PixelRect MarkRect;
  RasterImage MarkBitmap;
  bool MarkShown = false;

  // Sizes the picture and fills it with the transparent colour.
  void SizeImage(int width, int height);
  // Model coordinates to pixels of the picture, unrounded and rounded (half to even),
  // and back; mutual inverses.
  double XToImage(double x) const;
  double ZToImage(double z) const;
  int XToPixel(double x) const;
  int ZToPixel(double z) const;
  double PixelToX(double pixel) const;
  double PixelToZ(double pixel) const;
  // The pixel corners of cell (column, row).
  CellCorners CornersOfCell(int column, int row) const;
  // Draws every cell into the picture (the smooth image in SmoothMode and LayeredMode),
  // then sets the cursor cell to (0, 0) and publishes the picture.
  virtual void DrawCells();
  // Redraw one cell with all four border tests: DrawCell not on a read-only copy,
  // RefreshCell on any section. Cells outside the grid are ignored.
  void DrawCell(int column, int row);
  void RefreshCell(int column, int row);
  // Redraw the columns (rows) on both sides of x node i (z node j), 0 < i <= LastColumn.
  void RedrawColumnsAround(int i);
  void RedrawRowsAround(int j);
  // One cell: fill in the colour of its value, hatch when selected or fixed, mesh or
  // pulled-in outline, object borders. Nothing in SmoothMode.
  void PaintCellPolygon(const CellCorners& corners, bool single, int row, int column);
  // The marker of a cell chosen in another section (x left, x right, z top-left,
  // top-right, bottom-left, bottom-right); read-only copies only.
  void MarkLinkedCell(double xl, double xr, double ztl, double ztr, double zbl, double zbr);

  // ---- The smooth image (model_smooth_image.cpp): every cell shaded from the values at
  // its corners through the colour table, rendered in software into ModelImage.
  arofintM ColorLookup;  // the colour table the smooth image draws with; empty: not built
  // LookupColors and ColorLookup from the palette's colour table.
  void BuildColorLookup();
  void FreeColorLookup() { ColorLookup = arofintM(); }
  // Lookup freed, renderer made anew, rendered.
  void ClearColorLookup();
  // Renderer made anew, lookup built, rendered.
  void RebuildColorLookup();
  // Renders the smooth cells (and in LayeredMode the layers) into the picture.
  void RenderImage();
  // The value at every mesh node [column node][row node] from the four cells around it
  // (layer 0): arithmetic mean on a linear scale, geometric on a logarithmic one, in
  // the signed logarithm on a signed-logarithmic one.
  ararofdoubleM NodeValues() const;

  // ---- Layered mode (model_layered_mode.cpp)
  // The value of the layered model at (x, z) in the chosen parameter kind: false (layer
  // -1) when the point lies in no layer.
  bool LayerValueAt(double x, double z, int& layer, double& value) const;
  // The node or value label of the layers nearest to chart pixel (px, py): a boundary
  // node within 4 pixels (kind 0), else a label within 5 (kind 1, index of the value).
  // toPixel converts model coordinates to chart pixels.
  using PixelOfPoint = std::function<void(double x, double z, double& px, double& py)>;
  bool HitTestLayers(double px, double py, const PixelOfPoint& toPixel, int& index, int& layer,
                     int& kind) const;
  // The value labels as drawn, the depths clamped to the vertical axis' maximum.
  std::vector<LayerLabel> LayerLabels(double axisMaximum) const;
  // Release of a grabbed boundary node (LayerHitKind 0) at depth z: the node, or with
  // wholeBoundary the boundary, moves when it stays between its neighbours (and the
  // first boundary under the surface); true when it moved. The hit is dropped.
  bool ReleaseLayerNode(double z, bool wholeBoundary);
  // Lock toggles and typed values of the chosen parameter kind; false for indexes
  // outside the model.
  bool ToggleLayerValueLock(int layer, int index);
  bool ToggleBoundaryNodeLock(int layer, int node);
  bool SetLayerValue(int layer, int index, double value);
  // The parameter kind the layers are drawn in: 0 for imported layers, else the
  // host's parameter mode.
  int DrawnLayerKind() const;
  // The depth of the surface at x.
  double SurfaceAt(double x) const;

  // ---- Cell editing and selection (model_cell_editing.cpp)
  // Kind 0 sets the cell to CursorValue, 1 raises and 2 lowers it by `percent`; a
  // changed cell is redrawn. True when the value changed.
  bool ChangeCell(int column, int row, int kind, double percent);
  // ChangeCell(kind, AlterationPercent) on every selected cell not holding skipValue.
  void ChangeSelection(int kind, double skipValue);
  // True when the point was appended (it differs from the last one).
  bool AddPolygonPoint(IntPoint point);
  void ClearPolygon() { EditPolygon = pointarray(); }
  // Deselects every cell and empties the polygon, redrawing the cells.
  void RemoveSelection();
  // Picks the selected cells up (cutting leaves the halfspace behind) and, with
  // addOverlay, floats them on a new value layer.
  void LiftSelection(bool cut, bool addOverlay);
  // The lifted cells shifted by to - from (columns, rows); those beyond the grid drop.
  void MoveSelection(IntPoint from, IntPoint to);
  // Four passes of the five-point mean over layer 0 (in logarithms on a logarithmic
  // scale) written into the selected cells.
  void SmoothSelection();
  // Marks the cursor cell by inverting its outline, pulled in by one pixel.
  void DrawCursorFrame(int column, int row);
  // The section's keys (arrows, Insert, Delete, F, S, V, X, Z).
  void HandleKeyDown(SectionKey key);
  // Marks a value on the colour bar; headless only the value is taken.
  virtual void ShowCursorValue(double value) {}

  // ---- Selection shapes (model_selection_shapes.cpp)
  // |kind| 0 or 6: the magic wand from (column, row) with `tolerance` percent; 3 the
  // polygon; 4 the rectangle start..end; 5 its inscribed ellipse. Positive kinds but 6
  // replace the selection, the others add to it.
  void SelectByShape(int column, int row, IntPoint start, IntPoint end, const pointarray& polygon,
                     double tolerance, int kind);

  // ---- The tools on the mouse (model_edit_tools.cpp). CursorX and CursorZ hold the
  // mouse in model coordinates and Region its region; the chart sets them first.
  // A press in the cells region (after the chart's own handling of menus).
  void ToolPress(const ShiftState& shift);
  // A move: the cursor cell follows the mouse, the active tool acts in the cells region.
  void ToolMove(const ShiftState& shift);
  // The release: one history state per stroke, the temporary mode ends.
  void ToolRelease();

  // ---- Mesh editing (model_mesh_editing.cpp)
  // The nearest node line and its distance in picture pixels (123456789 for none).
  int NearestXNode(double x, double& distance) const;
  int NearestZNode(double z, double& distance) const;
  // Kind 0 vertical, 1 horizontal; -1 (index -1) when none lies within 3 pixels.
  int NearestMeshLine(int& kind, double z, double x) const;
  bool MoveXNode(int index, double x);
  bool MoveZNode(int index, double z);
  // A new line strictly between two nodes splits that column (row) into two copies.
  void InsertXNode(bool redraw, double x);
  void InsertZNode(bool redraw, double depth);
  void InsertZNodeAtCursor(bool redraw, double z);
  // An inner line goes; the two cells beside it merge into their mean.
  void RemoveXNode(int index, bool redraw);
  void RemoveZNode(int index, bool redraw);
  void ThinColumns();
  void ThinRows();
  void ThickenColumns();
  void ThickenRows();
  void HandleDepthMeshMenu(MeshMenuCommand command);
  void HandleColumnMeshMenu(MeshMenuCommand command);

  // ---- Status texts (model_status_texts.cpp). The vertical axis shows (offset + z) ×
  // factor (the offset only on a linear axis).
  void UpdateStatusTexts(double axisOffset, double axisFactor, bool axisLogarithmic);

  // ---- Colour-bar commands (model_color_bar_menu.cpp)
  void HandleColorBarMenu(ColorBarCommand command);
  // The limits at the 2 % and 98 % quantiles of layer 0 (of the layers in LayeredMode).
  void AutomaticScale();
  // A linear scale widened, where layer 0's values leave it, to round limits that take
  // them all in (an inverted chargeability model would otherwise show as one saturated
  // band); a scale that holds them stays as it is. True when the limits changed.
  bool WidenLinearScaleToValues();
  // Palette ticks spread by the distribution of the layer-0 values.
  void ColorsAsHistogram();
  // Counts of the layer-0 values in `bins` equal bins of the scale.
  arofintM ValueHistogram(int bins) const;
  // "Display cell setup" and "Setup": the chart opens its dialogs.
  virtual void OpenModelSetup() {}
  virtual void OpenCellSetup() {}

  // ---- Drawing of the chart component; headless these do nothing.
  // Repaints the chart and redraws the image.
  virtual void RepaintImage() {}
  // Sizes the image to the plot and redraws it.
  virtual void ResizeImage() {}
  // The model extent changed (XMin, ZMin)..(XMax, ZMax): the axes follow it.
  virtual void UpdateExtentSeries() {}
  // The picture changed: the chart shows it anew.
  virtual void PublishImage() {}

 protected:
  ModelSectionHost& TheHost() const;
  void Fire(const std::function<void(ModelSectionData&)>& event) {
    if (event) event(*this);
  }

 private:
  // model_smooth_image.cpp
  void DrawCellsSmooth();
  // A cell as four triangles meeting at its centre.
  void DrawCellFan(const RasterCorner (&corners)[4], bool blended);
  // model_layered_mode.cpp
  void DrawLayersSmooth();
  // The cells whose pixels a single-cell redraw touches.
  void RedrawCell(int column, int row);

  SectionMargins margins_;

  // The part of SetMesh and SetTopography after the node arrays are in place.
  void PlaceMeshAndTopography(const arofdoubleM& xNodes, const arofdoubleM& zNodes);
  void UpdateCellCount();
};

// One smoothing pass for the model-operations dialog: layer 0 of `source` transformed
// by `mode` (0 as it is, 1 natural logarithm, 2 signed logarithm with `zone`), each cell
// of a row above `rowLimit` replaced by the mean of itself and its existing four
// neighbours, transformed back into `out` (any other mode gives zeros).
void SmoothGrid(int rowLimit, int mode, ararofdoubleM& out, const ModelSectionData& source,
                double zone);

}  // namespace qv
