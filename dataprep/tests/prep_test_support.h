#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dataprep/line_plan.h"
#include "dataprep/prepare_data.h"
#include "dataprep/prepare_host.h"
#include "state/main_state.h"

namespace qv::testing {

inline constexpr double kPi = std::numbers::pi;

// A raw row of `width` columns, NoValue everywhere but the four positions.
inline arofdoubleM RawRow(double c1, double c2, double p1, double p2, int width = 23) {
  arofdoubleM row(width, NoValue);
  row[rawcol::C1] = c1;
  row[rawcol::C2] = c2;
  row[rawcol::P1] = p1;
  row[rawcol::P2] = p2;
  return row;
}

// 2 pi / (1/AM - 1/AN - 1/BM + 1/BN) for electrodes on a flat line; NoValue positions
// are absent.
inline double FlatFactor(double a, double b, double m, double n) {
  auto term = [](double e, double f) {
    return e == NoValue || f == NoValue ? 0.0 : 1.0 / std::abs(e - f);
  };
  return 2 * kPi / (term(a, m) - term(a, n) - term(b, m) + term(b, n));
}

// Records what the data preparation asked of the window: the redraws in `calls`, the
// window parts of a rebuild in `windowCalls`.
class RecordingPrepareHost : public HeadlessPrepareHost {
 public:
  double engineWaterLevel = NoValue;
  int scriptRunMode = 0;
  LineSettingsWindow* lineSettings = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> windowCalls;

  double EngineWaterLevel() const override { return engineWaterLevel; }
  int ScriptRunMode() const override { return scriptRunMode; }
  LineSettingsWindow* LineSettings() override { return lineSettings; }
  void MarkDataPanesForRebuild() override { calls.push_back("MarkDataPanesForRebuild"); }
  void DrawData(bool observed) override {
    calls.push_back(observed ? "DrawData observed" : "DrawData calculated");
  }
  void ShowStatus(int panel, std::string_view text) override {
    windowCalls.push_back("ShowStatus " + std::to_string(panel) + " " + std::string(text));
  }
  void LeaveSpecialModes(bool clearPolygonModel) override {
    windowCalls.push_back(std::string("LeaveSpecialModes ") + (clearPolygonModel ? "1" : "0"));
  }
  void ResetCalculationState() override { windowCalls.push_back("ResetCalculationState"); }
  void ResetModelState(bool clearPolygonModel) override {
    windowCalls.push_back(std::string("ResetModelState ") + (clearPolygonModel ? "1" : "0"));
  }
  void ReapplyDataFilter() override { windowCalls.push_back("ReapplyDataFilter"); }
  void ShowSecondParameter(double startChargeability) override {
    windowCalls.push_back("ShowSecondParameter " + std::to_string(startChargeability));
  }
  void ArrangeWindow(bool boreholeSurvey) override {
    windowCalls.push_back(std::string("ArrangeWindow ") + (boreholeSurvey ? "1" : "0"));
  }
};

// A working state with data loaded, filled row by row.
class PrepTest : public ::testing::Test {
 protected:
  PrepTest() { st.flags.HasData = true; }

  // Appends a row and returns it for further cells.
  arofdoubleM& Add(double c1, double c2, double p1, double p2, double rho = NoValue,
                   double res = NoValue) {
    arofdoubleM row = RawRow(c1, c2, p1, p2);
    row[rawcol::ApparentResistivity] = rho;
    row[rawcol::Resistance] = res;
    st.raw.RawDataTable.Append(row);
    return st.raw.RawDataTable.back();
  }
  void Prepare() { PrepareData(st, host, true, true); }

  source& Src(int s) { return st.data.Sources[s]; }
  grpar& Rec(int s, int r) { return st.data.Sources[s].receivers[r]; }
  // The x of an electrode index; NoValue for -1.
  double X(int e) const { return e < 0 ? NoValue : st.data.Electrodes[e].x; }

  MainState st;
  RecordingPrepareHost host;
};

}  // namespace qv::testing
