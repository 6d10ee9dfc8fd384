/*
 * Turns the section on screen into MOD2D text. Mod2dFrameOfState gathers what lies outside the
 * section, Mod2dModelOfSection joins it with the section's grids into a Mod2dModel, and
 * Savemodeltextformat renders that through Mod2dText and passes the finished string on to be
 * written. The functions share no state, so a model can be built or rendered without touching a
 * file. Grids are held column first, and that order carries through to the file, where one text
 * line is one column of cells.
 */
#include "presentation/mod2d_writer.h"

#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "presentation/cutting_polygon.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr const char* kEnd = "\r\n";
// GetCuttingPolygon closes the kept area with the five corners of the frame and the
// area's first point again.
constexpr int kMaskFramePoints = 6;

void Line(std::string& out, const std::string& text) {
  out += text;
  out += kEnd;
}

// An empty list still gives an empty line, so the key written before it keeps its node line
// directly behind it.
std::string LongList(const arofdoubleM& values) {
  std::string text;
  for (double v : values) text += DefaultRealText(v) + " ";
  return text;
}

// `cell` turns a stored cell into text, so one loop serves plain values, either half of a limit
// pair and flags. The column lines follow the key without a gap because they carry no key of their
// own.
template <typename Grid, typename Cell>
void Block(std::string& out, const std::string& key, const Grid& grid, Cell cell) {
  Line(out, key);
  for (const auto& column : grid) {
    std::string text;
    for (const auto& value : column) text += cell(value) + " ";
    Line(out, text);
  }
}

// The fixed flags belong to the model, not to the parameter, so each parameter's paramfix block
// repeats the same grid.
void Parameter(std::string& out, int n, const Mod2dParameter& p, const ararofboolM& fixed) {
  const std::string N = std::to_string(n);
  Line(out, "paramname " + N + " : " + p.Name);
  Line(out, "islog " + N + " : " + (p.IsLog ? "yes" : "no"));
  Line(out,
       "minmaxCS " + N + " : " + DefaultRealText(p.ScaleMin) + " " + DefaultRealText(p.ScaleMax));
  Block(out, "paramvalues " + N + " : ", p.Values, [](double v) { return DefaultRealText(v); });
  // A limit cell packs two numbers into one complex: re is the lower limit, im the upper. The same
  // grid therefore feeds both blocks.
  Block(out, "parammin " + N + " : ", p.Bounds,
        [](const complex& b) { return DefaultRealText(b.re); });
  Block(out, "parammax " + N + " : ", p.Bounds,
        [](const complex& b) { return DefaultRealText(b.im); });
  Block(out, "paramfix " + N + " : ", fixed, [](bool f) { return std::string(f ? "1" : "0"); });
}

// A [column][row] grid of the section's shape, `value` of each cell.
template <typename T, typename F>
DynArray<DynArray<T>> SectionGrid(const ModelSectionData& s, F value) {
  // LastColumn and LastRow are highest indices, not counts: 9 and 4 give 10 columns of 5 cells.
  DynArray<DynArray<T>> grid(s.LastColumn + 1);
  for (int c = 0; c <= s.LastColumn; ++c) {
    grid[c].SetLength(s.LastRow + 1);
    for (int r = 0; r <= s.LastRow; ++r) grid[c][r] = value(c, r);
  }
  return grid;
}

// Tests the upper ends only, so c and r must not be negative. The column comes first, since
// grid[c] may be looked at only once it is known to exist.
template <typename T>
bool HasCell(const DynArray<DynArray<T>>& grid, int c, int r) {
  return c < grid.Length() && r < grid[c].Length();
}

}  // namespace

std::string Mod2dText(const Mod2dModel& m) {
  std::string out;
  Line(out, "software: Quarvelin");
  Line(out, "units: m");
  if (m.GeoCoords.Length() >= 2) Line(out, ComplexesToText(m.GeoCoords, "geocoord: ", 1, true));
  Line(out, "topoc: " + DefaultRealText(m.TopoCoefficient));
  Line(out, "x_grid: ");
  Line(out, LongList(m.XNodes));
  Line(out, "z_grid: ");
  Line(out, LongList(m.ZNodes));
  Line(out, "topo_grid: ");
  Line(out, LongList(m.SurfaceDepths));
  Line(out, "topo_shift: " + DefaultRealText(m.TopoShift));
  if (m.Cutting.Length() >= 3) Line(out, ComplexesToText(m.Cutting, "cutting: ", 0, true));
  Line(out, "paramnumb: " + std::to_string(m.Parameters.size()));
  // The keys number the parameters from 1, so the last number equals the count in the paramnumb
  // line.
  for (std::size_t k = 0; k < m.Parameters.size(); ++k)
    Parameter(out, static_cast<int>(k) + 1, m.Parameters[k], m.Fixed);
  return out;
}

std::string Mod2dFileName(const std::string& fileName) {
  return ChangeExtension(fileName, ".mod2d");
}

// The given name supplies only the stem: "line1.inv" is saved as "line1.mod2d".
bool Savemodeltextformat(const std::string& fileName, const Mod2dModel& model) {
  return platform::WriteFileReplacing(Mod2dFileName(fileName), Mod2dText(model));
}

arofcomplexM CuttingLineOfMask(const arofcomplexM& mask, double topoShift) {
  // A mask of 10 points keeps 4. One of 8 leaves 2, which bound no area, and an empty one gives
  // -6; both return an empty line.
  const int kept = mask.Length() - kMaskFramePoints;
  arofcomplexM line;
  if (kept < 3) return line;
  for (int k = 0; k < kept; ++k) line.Append(complex{mask[k].re, mask[k].im - topoShift});
  return line;
}

Mod2dModel Mod2dModelOfSection(const ModelSectionData& s, const Mod2dFrame& frame) {
  Mod2dModel m;
  m.GeoCoords = CopyComplexes(frame.GeoCoords);
  m.TopoCoefficient = s.TopoDecay;
  m.TopoShift = frame.TopoShift;
  m.Cutting = CuttingLineOfMask(frame.CuttingMask, frame.TopoShift);
  m.XNodes = CopyDoubles(s.XNodes);
  m.ZNodes = CopyDoubles(s.ZNodes);
  m.SurfaceDepths = CopyDoubles(s.SurfaceDepth);
  // A cell without a stored flag counts as not fixed, so the grid has the section's full shape
  // whatever the length of s.Fixed.
  m.Fixed =
      SectionGrid<bool>(s, [&](int c, int r) { return HasCell(s.Fixed, c, r) && s.Fixed[c][r]; });

  // Cells the stored limits lack get a default complex, which keeps the limit blocks as long as
  // the value block.
  auto bounds = [&](const ararofcomplexM& b) {
    return SectionGrid<complex>(
        s, [&](int c, int r) { return HasCell(b, c, r) ? b[c][r] : complex{}; });
  };
  Mod2dParameter rho;
  rho.Name = "rho";
  rho.IsLog = true;
  rho.ScaleMin = frame.RhoScaleMin;
  rho.ScaleMax = frame.RhoScaleMax;
  rho.Values = SectionGrid<double>(s, [&](int c, int r) { return s.CellValue(c, r); });
  rho.Bounds = bounds(s.Bounds);
  m.Parameters.push_back(std::move(rho));
  if (frame.HasIP) {
    Mod2dParameter eta;
    eta.Name = "eta";
    eta.ScaleMin = frame.EtaScaleMin;
    eta.ScaleMax = frame.EtaScaleMax;
    // OtherDefault fills the cells that OtherValues lacks, so the eta grid is complete even when
    // nothing is stored.
    eta.Values = SectionGrid<double>(s, [&](int c, int r) {
      return HasCell(s.OtherValues, c, r) ? s.OtherValues[c][r] : s.OtherDefault;
    });
    eta.Bounds = bounds(s.OtherBounds);
    m.Parameters.push_back(std::move(eta));
  }
  return m;
}

Mod2dFrame Mod2dFrameOfState(const MainState& state, const ModelSectionData& section,
                             CuttingHost& cutting) {
  Mod2dFrame f;
  f.GeoCoords = CopyComplexes(state.raw.GeoCoords);
  f.HasIP = state.raw.HasIP;
  // The section holds the colour range of the shown parameter only; the other range comes from the
  // start model. With ParamMode 1, eta takes the section's range and rho the start model's. A
  // section without columns shows neither, so both come from the start model.
  const bool shown = section.LastColumn >= 0;
  const bool rhoShown = shown && state.view.ParamMode == 0;
  const bool etaShown = shown && state.view.ParamMode == 1;
  f.RhoScaleMin = rhoShown ? section.ScaleMin : state.startModel.ResistivityScaleMin;
  f.RhoScaleMax = rhoShown ? section.ScaleMax : state.startModel.ResistivityScaleMax;
  f.EtaScaleMin = etaShown ? section.ScaleMin : state.startModel.ChargeabilityScaleMin;
  f.EtaScaleMax = etaShown ? section.ScaleMax : state.startModel.ChargeabilityScaleMax;
  f.TopoShift = state.frame.VerticalLabelShift;
  f.CuttingMask = GetCuttingPolygon(state, section, cutting);
  return f;
}

}  // namespace qv
