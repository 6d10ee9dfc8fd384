/*
 * Gives the electrodes new surface elevations and carries the change on to the topography line,
 * the model mesh and the rebuilt data. For each mode CollectRows turns a file, an editor or stored
 * elevations into rows, PlaceRows turns the rows into horizontal positions, and RunTopography then
 * updates electrodes, line and mesh in that order. Drawing by mouse comes in two halves, linked by
 * the flags in host.topoTools, and ends in the same editor path. The remaining functions bend a
 * background picture to the surface, or ask for one number and pass it to the section or to the
 * strike, shift and scale transforms.
 */
#include "dataprep/topography_operations.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dataprep/data_edit_host.h"
#include "dataprep/derived_geometry.h"
#include "dataprep/geometry_rebuild.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_data.h"
#include "dataprep/profile_transform.h"
#include "dataprep/strike_transform.h"
#include "dataprep/topography_smoothing.h"
#include "engine/complex_pairs.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "sections/triangle_raster.h"
#include "state/main_state.h"

namespace qv {

namespace {

// An import merges electrode positions with this tolerance and later matches electrodes to rows
// with it. The two uses have to agree, or an electrode could find no row and keep its old x.
constexpr double kSamePosition = 0.00001;
// More electrodes than this are smoothed by the robust smoother.
constexpr int kThreePointLimit = 11;
constexpr int kRobustIterations = 10;
constexpr int kThreePointPasses = 3;
constexpr const char* kIncorrectPoint = "Incorrect topography point - ";

// One elevation at one place along the ground. Only an import fills the key; in the other modes
// the rows stand in electrode order, one for each electrode.
struct Row {
  double elevation = NoValue;
  double position = NoValue;  // along the ground
  // The electrodes' along-ground position the row was made for; the Coordinates window
  // may give the row a new position.
  double key = NoValue;
};

double SurfaceAt(const arofcomplexM& topo, double x) {
  return InterpolatePairs(topo, x);
}

// Every electrode's surface elevation from the topography line, when the line and the
// first electrode's stored elevation disagree (the line was changed elsewhere).
void RefreshSurfaceElevations(MainState& st) {
  elecarray& el = st.data.Electrodes;
  const arofcomplexM& topo = st.raw.TopoPoints;
  const double first = SurfaceAt(topo, el[0].x);
  // A surface height of exactly 0 leaves the stored elevations alone. That is the state after
  // Remove, whose line is all zero while topoAtX still holds the heights that Restore reads.
  if (first == el[0].topoAtX || first == 0) return;
  for (elecrec& e : el) e.topoAtX = SurfaceAt(topo, e.x);
}

// The drawn line's height at x (the line is sorted by x).
double DrawnHeight(const DataEditHost& host, double x) {
  return InterpolatePairs(host.topoTools.DrawnLine, x);
}

std::vector<Row> RowsFromElectrodes(const elecarray& el, auto elevationOf) {
  std::vector<Row> rows;
  for (int i = 0; i < el.Length(); ++i) rows.push_back({elevationOf(i), el[i].xRead});
  return rows;
}

// The rows of one mode; false when a dialog was cancelled.
bool CollectRows(MainState& st, DataEditHost& host, int mode, std::vector<Row>& rows,
                 arofcomplexM& profile, TopographyTable* table) {
  elecarray& el = st.data.Electrodes;
  switch (mode) {
    case topomode::Import: {
      const std::optional<std::string> file = host.ChooseTopographyFile();
      if (!file) return false;
      arofdoubleM positions;
      for (const elecrec& e : el) AddDistinctValue(positions, kSamePosition, e.xRead);
      SortValues(positions);
      std::vector<TopographyImportRow> coordinates;
      for (double p : positions) coordinates.push_back({NoValue, p, NoValue});
      if (!host.ImportCoordinates(*file, coordinates, profile)) return false;
      // The window keeps its rows in the order they were handed to it.
      for (std::size_t r = 0; r < coordinates.size(); ++r)
        rows.push_back({coordinates[r].Elevation, coordinates[r].Position,
                        r < static_cast<std::size_t>(positions.Length())
                            ? positions[static_cast<int>(r)]
                            : NoValue});
      return true;
    }
    case topomode::Edit: {
      RefreshSurfaceElevations(st);
      TopographyTable local;
      // The caller's table is used when there is one, because EditTopography reads its last two
      // columns after the run.
      TopographyTable& t = table ? *table : local;
      t.Rows.clear();
      for (int i = 0; i < el.Length(); ++i) {
        const double shown =
            host.topoTools.EditorFromDrawing ? DrawnHeight(host, el[i].x) : el[i].topoAtX;
        t.Rows.push_back({std::to_string(i + 1), FormatValue(el[i].xRead, 1, true),
                          FormatValue(shown, 1, true), "", ""});
      }
      if (!host.EditTopographyTable(t)) return false;
      for (int i = 0; i < el.Length(); ++i) {
        // Only the elevation column is read back; the position comes from the electrode again, so
        // a changed position text has no effect. A row missing from the returned table gets
        // NoValue, which makes PlaceRows stop at its number.
        const double z = i < static_cast<int>(t.Rows.size()) ? StrToValue(t.Rows[i][2]) : NoValue;
        rows.push_back({z, el[i].xRead});
      }
      return true;
    }
    // The elevations become 0 in the line only. RunTopography leaves topoAtX untouched in this
    // mode, so that Restore can bring the old surface back.
    case topomode::Remove:
      rows = RowsFromElectrodes(el, [](int) { return 0.0; });
      return true;
    case topomode::Restore:
      rows = RowsFromElectrodes(el, [&](int i) { return el[i].topoAtX; });
      return true;
    case topomode::Smooth: {
      arofdoubleM x(el.Length()), z(el.Length());
      for (int i = 0; i < el.Length(); ++i) {
        x[i] = el[i].x;
        z[i] = el[i].topoAtX;
      }
      arofdoubleM smooth;
      if (el.Length() > kThreePointLimit) {
        smooth = SmoothProfileRobust(x, z, kRobustIterations, false);
      } else {
        smooth = z;
        for (int pass = 0; pass < kThreePointPasses; ++pass) smooth = SmoothThreePoint(smooth, 1);
      }
      rows = RowsFromElectrodes(el, [&](int i) { return smooth[i]; });
      return true;
    }
    case topomode::Graphic: {
      RefreshSurfaceElevations(st);
      arofcomplexM points(el.Length());
      for (int i = 0; i < el.Length(); ++i)
        points[i] =
            complex{el[i].xRead,
                    host.topoTools.EditorFromDrawing ? DrawnHeight(host, el[i].x) : el[i].topoAtX};
      if (!host.EditTopographyGraphically(points)) return false;
      // Only the heights are taken from the edited points. If fewer points come back than there
      // are electrodes, the rest get NoValue and PlaceRows refuses the first of them.
      rows = RowsFromElectrodes(
          el, [&](int i) { return i < points.Length() ? points[i].im : NoValue; });
      return true;
    }
    default:
      // An unknown mode is handled like a cancelled dialog: nothing is applied and the views are
      // redrawn.
      return false;
  }
}

// New positions of the rows: with "Fixed X" (or in the graphic editor) the rows' own,
// else each step along the ground shortened by the climb. The 1-based number of the
// first row that cannot be placed, or 0.
int PlaceRows(const std::vector<Row>& rows, bool keepPositions, std::vector<double>& placed) {
  placed.assign(rows.size(), 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row without an elevation would carry the no-value mark into the surface.
    if (rows[i].elevation == NoValue || !std::isfinite(rows[i].elevation))
      return static_cast<int>(i) + 1;
    if (i == 0 || keepPositions) {
      placed[i] = rows[i].position;
      continue;
    }
    // The distance along the ground is the hypotenuse and the climb one side. A step of 5 that
    // climbs 3 advances sqrt(25 - 9) = 4 horizontally. A climb of 6 over the same step gives 25 -
    // 36 = -11, which no horizontal step can satisfy, so the row's number is returned. A climb
    // equal to the step is accepted and advances by 0.
    const double dL = rows[i].position - rows[i - 1].position;
    const double dZ = rows[i].elevation - rows[i - 1].elevation;
    const double d2 = dL * dL - dZ * dZ;
    if (d2 < 0) return static_cast<int>(i) + 1;
    placed[i] = placed[i - 1] + std::sqrt(d2);
  }
  return 0;
}

// Pairs sorted by x for the interpolators.
arofXYPairM SortedCurve(std::vector<XYPair> pairs) {
  // Equal x values keep their input order, so the curve does not depend on how the sort breaks
  // ties.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const XYPair& a, const XYPair& b) { return a.x < b.x; });
  return arofXYPairM::FromVector(pairs);
}

void Redraw(DataEditHost& host) {
  host.DrawData(true);
  host.DrawData(false);
  host.RedrawBoreholes();
  host.RemoveAllPolygons();
}

// Runs one mode from its rows to the redraw. Electrode positions, topography line and mesh are
// written only after PlaceRows has accepted all rows, so a refused row leaves them as they were.
// The later steps depend on their order: the line is sampled at the new electrode positions, and
// the mesh and topoAtX are taken from the new line.
void RunTopography(MainState& st, DataEditHost& host, int mode, TopographyTable* table) {
  elecarray& el = st.data.Electrodes;
  if (el.IsEmpty()) return;

  std::vector<Row> rows;
  arofcomplexM profile;
  if (!CollectRows(st, host, mode, rows, profile, table) || rows.empty()) {
    Redraw(host);
    return;
  }

  // 4. Where every mesh column lies between the electrodes.
  ModelSectionData* section = host.ModelSection();
  // Each mesh column is expressed as a fractional electrode index, which survives the move. With
  // electrodes at 0, 10 and 20, a column at 15 has index 1.5; if they move to 0, 9 and 18, it goes
  // to 13.5. This has to be computed before step 6 overwrites the electrodes' x.
  std::vector<XYPair> byPosition;
  for (int i = 0; i < el.Length(); ++i) byPosition.push_back({el[i].x, static_cast<double>(i)});
  const arofXYPairM indexAtX = SortedCurve(byPosition);
  arofdoubleM fractional;
  if (section)
    for (double x : section->XNodes) fractional.Append(ExtrapolatePairs(indexAtX, x));

  // 5. New positions along the rows.
  const bool fixedX = host.topoTools.FixedX;
  const bool keepPositions = fixedX || mode == topomode::Graphic;
  std::vector<double> placed;
  if (const int bad = PlaceRows(rows, keepPositions, placed)) {
    platform::ShowMessage(kIncorrectPoint + std::to_string(bad), platform::MessageKind::Warning);
    return;
  }

  // 6. Electrode positions. An import has one row per distinct position: each electrode
  // takes the row made for its own position.
  if (mode == topomode::Import) {
    // This runs with "Fixed X" on as well, because the window may have given a row a new position.
    // The match uses the key and not that position, and an electrode without a matching row keeps
    // its x.
    for (elecrec& e : el)
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (std::abs(rows[r].key - e.xRead) < kSamePosition) {
          e.x = placed[r];
          break;
        }
  } else if (!keepPositions) {
    // Maps each old position along the ground to its new horizontal one. xRead itself stays
    // unchanged, so the same keys serve the next operation.
    std::vector<XYPair> moved;
    for (std::size_t r = 0; r < rows.size(); ++r) moved.push_back({rows[r].position, placed[r]});
    const arofXYPairM newAtOld = SortedCurve(moved);
    for (elecrec& e : el) e.x = InterpolatePairs(newAtOld, e.xRead);
  }

  // 7. The topography line from the electrodes.
  std::vector<XYPair> surface;
  for (std::size_t r = 0; r < rows.size(); ++r) surface.push_back({placed[r], rows[r].elevation});
  const arofXYPairM elevationAtX = SortedCurve(surface);
  std::vector<XYPair> line;
  for (const elecrec& e : el) {
    const XYPair p{e.x, InterpolatePairs(elevationAtX, e.x)};
    // Electrodes sharing a place add only one point to the line. Both x and height must agree for
    // a point to be dropped; the same x with another height is kept.
    const bool repeated = std::any_of(line.begin(), line.end(), [&](const XYPair& q) {
      return std::abs(q.x - p.x) < kSamePosition && std::abs(q.y - p.y) < kSamePosition;
    });
    if (!repeated) line.push_back(p);
  }
  const arofXYPairM sortedLine = SortedCurve(line);
  arofcomplexM topo(sortedLine.Length());
  for (int i = 0; i < topo.Length(); ++i) topo[i] = complex{sortedLine[i].x, sortedLine[i].y};
  // An imported profile replaces the line sampled at the electrodes, so detail between them is
  // kept. The elevations of the rows then matter only for the horizontal placement, and topoAtX is
  // later read from the profile.
  if (mode == topomode::Import && !profile.IsEmpty()) topo = profile.Clone();
  st.raw.TopoPoints = topo;
  BuildElectrodePositionList(st, true);

  // 8. The top of the model frame.
  double top = 0.0;
  if (!topo.IsEmpty()) {
    // The extra electrode positions count too, so the frame also reaches up to ground that carries
    // none of the electrodes in el.
    top = -NoValue;
    for (const elecrec& e : el) top = std::max(top, SurfaceAt(topo, e.x));
    for (double x : st.raw.ExtraElectrodePositions) top = std::max(top, SurfaceAt(topo, x));
    // Depth counts down from the top: with the top at 120 and the water level at 115, the water
    // surface lies at 5.
    st.frame.WaterSurfaceDepth = top - st.raw.WaterLevel;
  }
  st.frame.VerticalLabelShift = st.view.AbsoluteCoordinates ? -top : 0.0;

  // 9. The kept copy of the topography (SavedTopoPoints), which the project file and the
  // array change read back.
  st.kept.TopoAsLoaded = topo.Clone();

  // 10. The mesh follows the electrodes; the cells keep their values.
  if (section && section->XNodes.Length() >= 2) {
    // The reverse of indexAtX, built from the moved electrodes: it turns each stored index back
    // into an x, which keeps every column between the same two electrodes.
    std::vector<XYPair> byIndex;
    for (int i = 0; i < el.Length(); ++i) byIndex.push_back({static_cast<double>(i), el[i].x});
    const arofXYPairM xAtIndex = SortedCurve(byIndex);
    arofdoubleM xNodes(fractional.Length());
    for (int i = 0; i < xNodes.Length(); ++i) xNodes[i] = ExtrapolatePairs(xAtIndex, fractional[i]);
    // Values, fixed marks and bounds are taken before SetMesh lays out the new mesh and put back
    // afterwards, cell by cell in the same order.
    const ararofdoubleM values = CopyDoubleMatrix(
        section->ValueLayers.IsEmpty() ? ararofdoubleM() : section->ValueLayers[0]);
    const ararofdoubleM other = CopyDoubleMatrix(section->OtherValues);
    const ararofboolM fixedCells = section->Fixed;
    const ararofcomplexM bounds = section->Bounds, otherBounds = section->OtherBounds;
    const arofboolM fixedNodes = section->XNodeFixed.Clone();
    section->ReferenceElevation = top;
    section->SetMesh(xNodes, section->ZNodes.Clone(), topo, 0.0);
    // Grids are indexed by column, then row, and LastColumn and LastRow are the highest indices,
    // hence the + 1. A kept grid of another shape is not put back, and what SetMesh left there
    // stays.
    auto fits = [&](const auto& grid) {
      return grid.Length() == section->LastColumn + 1 &&
             std::all_of(grid.begin(), grid.end(),
                         [&](const auto& c) { return c.Length() == section->LastRow + 1; });
    };
    if (!section->ValueLayers.IsEmpty() && fits(values)) section->ValueLayers[0] = values;
    if (fits(other)) section->OtherValues = other;
    // The fixed cells and their ranges stay with their cells too.
    if (fits(fixedCells)) section->Fixed = fixedCells;
    if (fits(bounds)) section->Bounds = bounds;
    if (fits(otherBounds)) section->OtherBounds = otherBounds;
    // These marks belong to nodes and not to cells, so their count is compared with XNodes instead
    // of going through fits.
    if (fixedNodes.Length() == section->XNodes.Length()) section->XNodeFixed = fixedNodes;
  }

  // 11.
  if (mode != topomode::Remove)
    for (elecrec& e : el) e.topoAtX = SurfaceAt(topo, e.x);
  // Comes after the electrodes, the line and topoAtX have their final values, since the geometry
  // is rebuilt from the state.
  RebuildGeometryOnly(st, host);
  Fa(st, host);
  host.RefreshModelView();

  Redraw(host);
}

// The number typed into an input box; a cancelled box gives its default text.
double AskValue(std::string_view caption, std::string_view prompt, const std::string& text,
                double lower = 0, double upper = 0, bool inclusive = false) {
  const std::optional<std::string> answer = platform::InputBox(caption, prompt, text);
  // Callers cannot tell a cancelled box from a confirmed default. Cancelling in ShiftLine
  // therefore still runs the transform, with a shift of 0 and a factor of 1.
  return StrToValue(answer ? *answer : text, lower, upper, inclusive);
}

}  // namespace

void ApplyTopography(MainState& st, DataEditHost& host, int mode) {
  RunTopography(st, host, mode, nullptr);
}

void EditTopography(MainState& st, DataEditHost& host) {
  TopographyTable table;
  RunTopography(st, host, topomode::Edit, &table);
  // The table stays empty when there were no electrodes to edit; front() and back() below need at
  // least one row.
  if (!host.topoTools.GeoColumnsShown || table.Rows.empty()) return;
  auto geo = [](const std::array<std::string, 5>& r, double& x, double& y) {
    x = StrToValue(r[3]);
    y = StrToValue(r[4]);
    return x != NoValue && y != NoValue;
  };
  double x = 0, y = 0;
  // Only the result of geo matters here; x and y are scratch. Rows between the ends that lack a
  // coordinate are skipped below, so GeoCoords can have fewer points than there are electrodes.
  if (!geo(table.Rows.front(), x, y) || !geo(table.Rows.back(), x, y)) return;
  arofcomplexM coords;
  for (const auto& r : table.Rows)
    if (geo(r, x, y)) coords.Append(complex{x, y});
  st.raw.GeoCoords = coords;
}

void SetTopographyByMouse(MainState& st, DataEditHost& host) {
  if (st.data.Electrodes.IsEmpty()) return;
  // The line is drawn with the a-priori boundary tool; its closing click comes back here.
  host.topoTools.MouseTopographyMode = host.StartTopographyDrawing();
  if (!host.topoTools.MouseTopographyMode) Redraw(host);
}

void FinishTopographyByMouse(MainState& st, DataEditHost& host, const arofcomplexM& line) {
  TopographyTools& tools = host.topoTools;
  if (!tools.MouseTopographyMode) return;
  // The mode ends before the length is checked, so a line that is too short also finishes the
  // drawing.
  tools.MouseTopographyMode = false;
  st.flags.BoundaryMode = false;
  if (line.Length() < 3) return;

  arofcomplexM drawn = line.Clone();
  // DrawnHeight interpolates along x, and a line may be drawn in either direction.
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const complex& a, const complex& b) { return a.re < b.re; });
  double zmax = drawn[0].im;
  for (const complex& p : drawn) zmax = std::max(zmax, p.im);
  // Turns depths into heights above the lowest drawn point: depths 2, 5 and 3 become 3, 0 and 2.
  for (complex& p : drawn) p.im = zmax - p.im;
  tools.DrawnLine = drawn;

  // The drawn x values are horizontal already, so the climb must not shorten them. This flag and
  // GeoColumnsShown stay as set here; only EditorFromDrawing is taken back after the edit, since
  // otherwise the next one would show the drawn heights again.
  tools.FixedX = true;
  tools.GeoColumnsShown = false;
  tools.EditorFromDrawing = true;
  EditTopography(st, host);
  tools.EditorFromDrawing = false;
}

RasterImage inserttopography(const RasterImage& picture, const ModelSectionData& section, double x0,
                             double x1, double z0, double z1) {
  const arofdoubleM& nodes = section.XNodes;
  const arofdoubleM& drops = section.SurfaceDepth;
  if (nodes.IsEmpty() || drops.Length() < nodes.Length() || picture.Width <= 0 ||
      picture.Height <= 0)
    return picture;
  const auto [lo, hi] = std::minmax_element(drops.begin(), drops.begin() + nodes.Length());
  const double relief = *hi - *lo;
  // g is the picture's own height in section units, without the relief added to z1. With z0 = 0,
  // z1 = 60 and a relief of 10, g is 50; a picture of 100 rows then grows to 100 + 10 * 100 / 50 =
  // 120, and a column whose drop is 5 moves down by 10 rows.
  const double g = std::abs((z1 - relief) - z0);
  const int W = picture.Width, H = picture.Height;
  const double height = std::nearbyint(H + relief * H / g);
  // No picture height in section units, or a bent picture far taller than its own.
  constexpr double kMaxStretch = 16.0;
  // Written as !(g > 0) so that a NaN is caught along with zero. The height must be finite and
  // limited before it is converted to int below.
  if (!(g > 0) || !std::isfinite(height) || height > kMaxStretch * H) return picture;

  RasterImage result;
  result.Reset(W, static_cast<int>(height), 0xFFFFFF);
  for (int i = 0; i < W; ++i) {
    const double x = x0 + static_cast<double>(i) / W * std::abs(x1 - x0);
    const double s = InterpolateXY(nodes, drops, x);
    // A column never moves up, even where the drop is negative. Rows pushed past the lower edge
    // are cut off by the loop condition, and pixels left uncovered keep the white fill.
    const int shift = std::max(0, static_cast<int>(std::nearbyint(H * s / g)));
    for (int row = 0; row < H && shift + row < result.Height; ++row) {
      const std::size_t from = (static_cast<std::size_t>(row) * W + i) * 3;
      const std::size_t to = (static_cast<std::size_t>(shift + row) * W + i) * 3;
      std::copy_n(picture.Rgb.begin() + from, 3, result.Rgb.begin() + to);
    }
  }
  return result;
}

void SetTopoCoefficient(MainState& st, DataEditHost& host) {
  ModelSectionData* section = host.ModelSection();
  if (!section) return;
  const double v =
      AskValue("Set topo coefficient", "0..5", FormatValue(section->TopoDecay, 0, true));
  if (v == NoValue) return;
  section->TopoDecay = v;
  host.RefreshModelView();
  st.flags.ModelChanged = true;
}

void SetStrikeAngle(MainState& st, DataEditHost& host) {
  const double v = AskValue("Set stryke angle ", "-45..45", FormatValue(st.frame.Strike, 0, true),
                            -45, 45, true);
  if (v == NoValue) return;
  // SetStryke is handed no angle, so the new one has to be in the state before the call.
  st.frame.Strike = v;
  SetStryke(st, host);
}

void ShiftLine(MainState& st, DataEditHost& host) {
  const std::string caption = host.LocalText("IDS_492", "Pseudosection shift");
  const double v = AskValue(caption, caption, "0");
  if (v == NoValue) return;
  // The last two arguments are the shift and the factor. Each command leaves the other one
  // neutral: a factor of 1 here, a shift of 0 in ScaleLine.
  Revshiftd(st, host, false, v, 1.0);
}

void ScaleLine(MainState& st, DataEditHost& host) {
  const double v = AskValue("Set X factor for survey", "Set X factor for survey", "1");
  if (v == NoValue) return;
  Revshiftd(st, host, false, 0.0, v);
}

}  // namespace qv
