/*
 * Writes the model as a set of text files for a contouring program: a node table, an optional
 * blanking outline, electrode positions and one or two level files. Everything is first gathered
 * into a ModelGridExport, with grids and shift from ModelGridValuesOf and the cutting, electrode
 * and level data added by ModelGridExportOf; the text builders then read that structure alone.
 * Node and electrode depths are held growing downward and negated when a line is formatted, with
 * one VerticalShift for table, outline and electrodes to keep them in the same frame.
 */
#include "presentation/exports/model_grid_export.h"

#include <cmath>
#include <span>

#include "dataio/text_filters.h"
#include "engine/mesh_point_location.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "presentation/cutting_polygon.h"
#include "presentation/exports/blanking_files.h"
#include "presentation/node_grids.h"
#include "presentation/parameter_grids.h"
#include "sections/model_section_data.h"
#include "sections/pseudo_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

constexpr const char* kEnd = "\r\n";

// Coordinates and values: one decimal, more for small values.
std::string Number(double value) {
  return FormatValue(value, 1, true);
}

// The lowest byte is red, so 255 gives "R255 G0 B0"; the trailing space separates the next field.
std::string ColorText(std::int32_t color) {
  return "\"R" + std::to_string(color & 0xFF) + " G" + std::to_string((color >> 8) & 0xFF) + " B" +
         std::to_string((color >> 16) & 0xFF) + "\" ";
}

std::int32_t ColorAt(const arofintM& colors, int i) {
  return i < colors.Length() ? colors[i] : 0;
}

// The polygon as separate coordinate lists for the containment test.
struct PolygonLists {
  std::vector<double> xs, zs;
  explicit PolygonLists(const arofcomplexM& polygon) {
    for (const complex& p : polygon) {
      xs.push_back(p.re);
      zs.push_back(p.im);
    }
  }
  bool Contains(double x, double z) const {
    return PointInPolygon(x, z, std::span<const double>(xs), std::span<const double>(zs));
  }
};

bool WriteNamed(const std::string& name, const std::string& text) {
  return platform::WriteFileReplacing(name, text);
}

}  // namespace

ModelGridExport ModelGridValuesOf(const MainState& st, const ModelSectionData& section) {
  ModelGridExport m;
  m.X = CopyDoubles(section.XNodes);
  const int nx = section.XNodes.Length(), nz = section.ZNodes.Length();
  m.NodeDepth = ararofdoubleM(nx);
  for (int i = 0; i < nx; ++i) {
    m.NodeDepth[i] = arofdoubleM(nz);
    for (int j = 0; j < nz; ++j) m.NodeDepth[i][j] = section.NodeZ(i, j);
  }
  // Each column by its parameter, whichever one the window shows.
  const int mode = st.view.ParamMode;
  m.Resistivity = ParameterGrid(section, mode, kResistivity);
  m.HasIP = st.raw.HasIP;
  if (m.HasIP) m.Chargeability = ParameterGrid(section, mode, kPolarizability);
  m.IPUnitFactor = st.display.IPUnitFactor;
  m.ResistivityMode = mode == 0;
  // Without absolute coordinates the shift is 0 and the files show plain negated depths.
  m.VerticalShift = st.view.AbsoluteCoordinates ? st.frame.VerticalLabelShift : 0.0;
  return m;
}

ModelGridExport ModelGridExportOf(const MainState& st, const ModelSectionData& section,
                                  const PseudoSectionData& contour, CuttingHost& host) {
  ModelGridExport m = ModelGridValuesOf(st, section);
  for (const complex& p : st.raw.GeoCoords) m.GeoCoords.push_back({p.re, p.im});
  m.HasWater = st.raw.WaterLevel != NoValue;
  const bool cutting = !st.raw.TopoPoints.IsEmpty() || st.cut.Mode == CutMode::ByAngle ||
                       st.cut.Mode == CutMode::BySensitivity;
  // An empty KeptArea means no restriction, so with this tick set the table covers nodes outside
  // the cut as well, while the blanking outline is still written.
  if (cutting && !st.kept.display.ticks.writepointsoutofcut1)
    m.KeptArea = Getintpol(st, section, host, false);
  m.WriteBlanking = cutting;
  if (cutting) m.Blanking = GetCuttingPolygon(st, section, host);
  for (const elecrec& e : st.data.Electrodes) m.Electrodes.Append(complex{e.x, e.zModel});
  // The three lists grow together, so entry i of the colours belongs to level i; a missing colour
  // becomes 0.
  for (int i = 0; i < contour.Levels.Length(); ++i) {
    m.Levels.Append(contour.Levels[i] * contour.ValueFactor);
    m.FillColors.Append(ColorAt(contour.IntervalColors, i));
    m.IsolineColors.Append(ColorAt(contour.IsolineColors, i));
  }
  m.Isolines = contour.IsolinesVisible;
  return m;
}

std::string ModelGridTableText(const ModelGridExport& m) {
  const bool geo = m.GeoCoords.size() >= 2;
  std::string text = "#X\tZ\tlog_Rho\tRho";
  if (m.HasIP) text += "\tEtha";
  if (geo) text += "\tX,m\tY,m";
  if (m.HasWater) text += "\tZsb,m";
  text += kEnd;
  const int nx = m.X.Length();
  const int nz = nx > 0 && m.NodeDepth.Length() == nx ? m.NodeDepth[0].Length() : 0;
  // Cell grids have one entry fewer than the nodes in both directions; when that does not hold for
  // resistivity, the table ends after its header.
  if (nx < 2 || nz < 2 || !GridHasShape(m.Resistivity, nx - 1, nz - 1)) return text;
  const ararofdoubleM rho = CellsToNodesUnweighted(m.Resistivity, true);
  // A chargeability grid of another shape keeps its column, filled with NoValue, so rows still
  // match the header.
  const bool eta = m.HasIP && GridHasShape(m.Chargeability, nx - 1, nz - 1);
  const ararofdoubleM etha = eta ? CellsToNodesUnweighted(m.Chargeability, false) : ararofdoubleM();
  const PolygonLists kept(m.KeptArea);
  const double xFirst = m.X[0], xLast = m.X[nx - 1];
  for (int i = 0; i < nx; ++i) {
    const double x = m.X[i];
    PlanPoint plan;
    // The plan position goes by the share of the line covered: x = 50 on nodes from 0 to 200 gives
    // 0.25. A line of zero length uses 0, avoiding a division by zero.
    if (geo)
      plan = PolylinePointAt(m.GeoCoords, xLast != xFirst ? (x - xFirst) / (xLast - xFirst) : 0.0);
    for (int j = 0; j < nz; ++j) {
      const double depth = m.NodeDepth[i][j];
      // The polygon is tested against the depth before sign and shift are applied, so KeptArea
      // must hold depths growing downward.
      if (!m.KeptArea.IsEmpty() && !kept.Contains(x, depth)) continue;
      const double value = rho[i][j];
      const double logValue = value != NoValue && value > 0 ? std::log10(value) : NoValue;
      // Fields follow the order of the header above, so a new column has to be added in both
      // places. A depth of 5 with a shift of 10 is written as -15.
      text += Number(x) + "\t" + Number(-depth - m.VerticalShift) + "\t" + Number(logValue) + "\t" +
              Number(value) + "\t";
      if (m.HasIP) {
        const double v = eta ? etha[i][j] : NoValue;
        text += Number(v != NoValue ? v * m.IPUnitFactor : NoValue) + "\t";
      }
      if (geo) text += Number(plan.x) + "\t" + Number(plan.y) + "\t";
      // This is the depth below the column's first node, which does not depend on the vertical
      // shift.
      if (m.HasWater) text += FormatValue(std::fabs(depth - m.NodeDepth[i][0]), 1, false);
      text += kEnd;
    }
  }
  return text;
}

std::string ElectrodeFileText(const ModelGridExport& m) {
  std::string text;
  for (const complex& e : m.Electrodes)
    text += DefaultRealText(e.re) + " " + DefaultRealText(-m.VerticalShift - e.im) + kEnd;
  return text;
}

std::string ModelLevelFileText(const ModelGridExport& m, bool logarithmic) {
  std::string text = std::string("LVL2") + kEnd +
                     "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode" + kEnd;
  const std::string style = m.Isolines ? "\"Solid\" 0 " : "\"Invisible\" 0 ";
  for (int i = 0; i < m.Levels.Length(); ++i) {
    // Logarithmic levels match the log_Rho column, so 100 is written as 2; the levels must be
    // positive here.
    const double level = logarithmic ? std::log10(m.Levels[i]) : m.Levels[i];
    const std::string fill = ColorText(ColorAt(m.FillColors, i));
    text += DefaultRealText(level) + " 0 " + ColorText(ColorAt(m.IsolineColors, i)) + style + fill +
            fill + "\"Solid\" 2" + kEnd;
  }
  return text;
}

// For model.dat the companions are model.bln, model_elc.txt, modellin.lvl and modellog.lvl, so
// they sit beside the table.
std::string GridBlankingFileName(const std::string& fileName) {
  return ChangeExtension(fileName, ".bln");
}

std::string GridElectrodeFileName(const std::string& fileName) {
  return ChangeExtension(fileName, "") + "_elc.txt";
}

std::string GridLevelFileName(const std::string& fileName, bool logarithmic) {
  return ChangeExtension(fileName, "") + (logarithmic ? "log.lvl" : "lin.lvl");
}

bool ExportModelForSurfer(const std::string& fileName, const ModelGridExport& m) {
  bool written = WriteNamed(fileName, ModelGridTableText(m));
  // In these steps the write stands to the left of && so that it runs even after an earlier
  // failure; the result is true only when all the files were written.
  if (m.WriteBlanking)
    written = WriteNamed(GridBlankingFileName(fileName),
                         BlankingOutlineText(m.Blanking, m.VerticalShift)) &&
              written;
  written = WriteNamed(GridElectrodeFileName(fileName), ElectrodeFileText(m)) && written;
  written = WriteNamed(GridLevelFileName(fileName, false), ModelLevelFileText(m, false)) && written;
  if (m.ResistivityMode)
    written = WriteNamed(GridLevelFileName(fileName, true), ModelLevelFileText(m, true)) && written;
  return written;
}

}  // namespace qv
