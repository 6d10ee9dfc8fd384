/*
 * Carries a table of horizontal layers from text through editable cells onto the mesh.
 * ReadLayerTable builds a LayerTable, LayerTableCells shows it as strings under a header row,
 * TakeLayerTableCells reads edits back, and PutLayerTableOnMesh spreads the layers over the
 * section's columns. The last layer has no lower end, so n layers go with n - 1 thicknesses
 * throughout. Both cell functions rely on the column order of kHeader through fixed positions and
 * must change together with it.
 */
#include "presentation/model_table_1d.h"

#include "numeric/number_text.h"
#include "presentation/layer_resampling.h"
#include "presentation/parameter_grids.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// A table without eta uses the first five entries only, so the eta columns have to stay at the
// end.
const char* const kHeader[] = {"N", "H", "rho", "rho.min", "rho.max", "eha", "eha.min", "eha.max"};

// A missing cell, one without a value and one outside low to high (both included) all give
// NoValue, which makes the caller keep its old number.
double Number(const std::vector<std::vector<std::string>>& cells, int row, int column, double low,
              double high) {
  if (row >= static_cast<int>(cells.size()) || column >= static_cast<int>(cells[row].size()))
    return NoValue;
  const double v = StrToValue(cells[row][column]);
  return v != NoValue && v >= low && v <= high ? v : NoValue;
}

}  // namespace

bool ReadLayerTable(const std::vector<std::string>& lines, const std::string& fileName,
                    LayerTable& out, std::string& error) {
  LayerTable t;
  bool layoutKnown = false;
  arofdoubleM depths;
  std::vector<int> lineOf;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Text from the first '/' on is cut off. Without one, find gives npos and substr keeps the
    // whole line.
    const arofdoubleM n = SplitToDoubles(lines[k].substr(0, lines[k].find('/')), 0);
    // The first line with two or more numbers settles the layout for the whole file; four or more
    // mean IP. After that, three numbers are enough for an IP line: "100 5 20" gives rho 100, eta
    // 5 and depth 20.
    if (!layoutKnown && n.Length() >= 2) {
      t.IPLayout = n.Length() >= 4;
      layoutKnown = true;
    }
    if (!layoutKnown || n.Length() < (t.IPLayout ? 3 : 2)) continue;
    if (t.Rho.Length() >= kMaxTableLayers) {
      error = "The model table " + fileName + " has more than " + std::to_string(kMaxTableLayers) +
              " layers.";
      return false;
    }
    t.Rho.Append(n[0]);
    t.Eta.Append(t.IPLayout ? n[1] : 0.0);
    depths.Append(n[n.High()]);
    // Skipped lines make layer and line numbers differ, so the line, counted from 1, is kept for
    // the message about depths.
    lineOf.push_back(static_cast<int>(k) + 1);
  }
  if (t.Rho.Length() < 2) {
    error = "The model table " + fileName + " holds fewer than two layers.";
    return false;
  }
  for (int i = 0; i + 1 < depths.Length(); ++i) {
    // Depths mark layer tops and only their differences are kept: 0, 5, 12 give the thicknesses 5
    // and 7. The negated test below also rejects NaN.
    const double h = depths[i + 1] - depths[i];
    if (!(h > 0)) {
      error = "The model table " + fileName + ", line " + std::to_string(lineOf[i + 1]) +
              ": the depth does not increase.";
      return false;
    }
    t.Thickness.Append(h);
  }
  t.RhoLimits = arofcomplexM(t.Rho.Length());
  t.EtaLimits = arofcomplexM(t.Rho.Length());
  for (int i = 0; i < t.Rho.Length(); ++i)
    t.RhoLimits[i] = t.EtaLimits[i] = complex{NoValue, NoValue};
  // `out` is assigned only after every check, so a failed read leaves the caller's table as it
  // was.
  out = std::move(t);
  return true;
}

std::vector<std::vector<std::string>> LayerTableCells(const LayerTable& t, bool withEta) {
  const int columns = withEta ? 8 : 5;
  std::vector<std::vector<std::string>> cells;
  cells.emplace_back(kHeader, kHeader + columns);
  for (int i = 0; i < t.Rho.Length(); ++i) {
    std::vector<std::string> row{
        std::to_string(i + 1), i < t.Thickness.Length() ? FormatValue(t.Thickness[i], 1, true) : "",
        FormatValue(t.Rho[i], 0, true), FormatValue(t.RhoLimits[i].re, 0, true),
        FormatValue(t.RhoLimits[i].im, 0, true)};
    if (withEta)
      for (double v : {t.Eta[i], t.EtaLimits[i].re, t.EtaLimits[i].im})
        row.push_back(FormatValue(v, 0, true));
    cells.push_back(std::move(row));
  }
  return cells;
}

void TakeLayerTableCells(LayerTable& t, const std::vector<std::vector<std::string>>& cells,
                         bool withEta) {
  for (int i = 0; i < t.Rho.Length(); ++i) {
    // Row 0 of the cells is the header, so layer i stands in row i + 1.
    const int row = i + 1;
    if (i < t.Thickness.Length())
      if (const double h = Number(cells, row, 1, 0.01, 10000); h != NoValue) t.Thickness[i] = h;
    if (const double v = Number(cells, row, 2, 0.01, 10000); v != NoValue) t.Rho[i] = v;
    // Limits are taken as a pair: if either cell gives no value, both old limits stay.
    const double lo = Number(cells, row, 3, 0.01, 10000), hi = Number(cells, row, 4, 0.01, 10000);
    if (lo != NoValue && hi != NoValue) t.RhoLimits[i] = complex{lo, hi};
    if (!withEta) continue;
    if (const double v = Number(cells, row, 5, 0, 80); v != NoValue) t.Eta[i] = v;
    const double elo = Number(cells, row, 6, 0, 90), ehi = Number(cells, row, 7, 0, 90);
    if (elo != NoValue && ehi != NoValue) t.EtaLimits[i] = complex{elo, ehi};
  }
}

void PutLayerTableOnMesh(const LayerTable& t, bool withEta, ModelSectionData& s, int paramMode) {
  if (s.LastColumn < 0) return;
  arofdoubleM tops(t.Rho.Length());
  // Thicknesses 5 and 7 put the tops at 0, 5 and 12, measured from the top of the first layer.
  for (int i = 1; i < tops.Length(); ++i) tops[i] = tops[i - 1] + t.Thickness[i - 1];
  ararofdoubleM rho = ParameterGrid(s, paramMode, kResistivity);
  ararofdoubleM eta = ParameterGrid(s, paramMode, kPolarizability);
  ararofcomplexM rhoLimits(s.LastColumn + 1), etaLimits(s.LastColumn + 1);
  for (int c = 0; c <= s.LastColumn; ++c) {
    arofdoubleM nodes(s.LastRow + 2);
    // The depth of a row boundary in a column is the mean of its two sides; LastRow + 1 rows have
    // LastRow + 2 boundaries.
    for (int r = 0; r < nodes.Length(); ++r) nodes[r] = (s.NodeZ(c, r) + s.NodeZ(c + 1, r)) / 2;
    // Depths are made relative to the column's own top, so the layers follow the surface: 3, 5, 8
    // become 0, 2, 5. The top is copied first because the loop sets nodes[0] itself to zero.
    const double top = nodes[0];
    for (double& n : nodes) n -= top;
    rho[c] = ResampleLayersToRows(t.Rho, tops, nodes);
    rhoLimits[c] = ResampleLimitsToRows(t.RhoLimits, tops, nodes);
    if (withEta) {
      eta[c] = ResampleLayersToRows(t.Eta, tops, nodes);
      etaLimits[c] = ResampleLimitsToRows(t.EtaLimits, tops, nodes);
    }
  }
  SetParameterGrid(s, paramMode, kResistivity, rho);
  SetParameterLimits(s, paramMode, kResistivity, rhoLimits);
  // Without eta, the section's polarizability values and limits are not written at all.
  if (withEta) {
    SetParameterGrid(s, paramMode, kPolarizability, eta);
    SetParameterLimits(s, paramMode, kPolarizability, etaLimits);
  }
}

}  // namespace qv
