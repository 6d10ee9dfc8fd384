#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// Small grids and a scripted host for the tests of the inversion parameters.
namespace qv::inversion_testing {

// A columns x rows grid [column][row] of one value.
inline ararofdoubleM Grid(int columns, int rows, double value) {
  ararofdoubleM g = MakeMatrix<arofdoubleM>(columns, rows);
  for (arofdoubleM& c : g) std::fill(c.begin(), c.end(), value);
  return g;
}

// A grid from rows written as they look ([row][column] in the literal), stored
// [column][row] as the engine holds it.
inline ararofdoubleM GridFromRows(const std::vector<std::vector<double>>& rows) {
  const int r = static_cast<int>(rows.size()), c = static_cast<int>(rows[0].size());
  ararofdoubleM g = MakeMatrix<arofdoubleM>(c, r);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) g[j][i] = rows[i][j];
  return g;
}

// The map as rows of ints, for comparisons with a literal.
inline std::vector<std::vector<int>> MapRows(const ararofintM& map) {
  std::vector<std::vector<int>> out;
  for (const arofintM& row : map) out.emplace_back(row.begin(), row.end());
  return out;
}

// A host with the window services the parameter mapping calls: a cut polygon, NodeZ
// from the depth lines, a polygon raster, a selection, a pseudo-log coefficient.
class InversionHost : public HeadlessCalcHost {
 public:
  arofcomplexM cutPolygon;
  arofdoubleM depths;  // NodeZ(column, row) = depths[row]
  ararofintM raster;
  ararofintM selection;
  arofdoubleM profile;
  double coefficient = 1.0;
  arofdoubleM coefficientValues;  // what PseudoLogCoefficient was given
  arofboolM hidden;               // GetArrayofHidden; empty: all data take part
  int partnerCount = 0;
  bool modelChanged = false;
  std::vector<std::string> statuses;  // every ShowStatus text in order

  double NodeZ(int column, int row) override { return row < depths.Length() ? depths[row] : 0.0; }
  arofcomplexM Getintpol(int) override { return cutPolygon; }
  ararofintM RasterizePolygonsToMesh() override { return raster; }
  ararofintM CellSelection() override { return selection; }
  arofdoubleM SeismicVelocityProfile() override { return profile; }
  double PseudoLogCoefficient(const arofdoubleM& values) override {
    coefficientValues = values;
    return coefficient;
  }
  arofboolM GetArrayofHidden(int count) override {
    return hidden.IsEmpty() ? HeadlessCalcHost::GetArrayofHidden(count) : hidden;
  }
  int JointPartnerDatumCount(int) override { return partnerCount; }
  void SetModelChanged() override { modelChanged = true; }
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
};

// A calculation object without workers, its host and the messages it shows.
struct InversionCalc {
  ResForwardInvers calc{1};
  InversionHost host;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope{messages};
  InversionCalc() { calc.SetHost(&host); }
  void Apply(const CalcSettings& s) { calc.ApplySettings(s); }
};

}  // namespace qv::inversion_testing
