/*
 * Tests the switch between resistivity and polarizability, which exchanges the working data of the
 * survey and the section with their twins. The test fills both sides with different numbers, takes
 * a flat snapshot, switches to mode 1 and back to 0, and expects the snapshot to match exactly.
 * Checks between the two switches make sure that the first one really moved the data.
 */
#include "mainwindow/parameter_switch.h"

#include <vector>

#include "engine/testing/flat_line_survey.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every value of the data set and of the section that the switch may touch, flat.
std::vector<double> Snapshot(const MainState& st, const ModelSectionData& section) {
  // The values are always appended in the same order, so two snapshots can be compared place by
  // place as long as the array sizes stay the same. A new field that the switch exchanges has to
  // be added here, or its loss goes unnoticed.
  std::vector<double> v{
      st.inversion.es,     st.inversion.esOther,           section.HalfspaceValue,
      section.CursorValue, st.startModel.StartResistivity, st.startModel.StartChargeability};
  const ararofdoubleM* grids[] = {&section.ValueLayers[0], &section.OtherValues};
  for (const ararofdoubleM* grid : grids)
    for (const arofdoubleM& column : *grid) v.insert(v.end(), column.begin(), column.end());
  const ararofcomplexM* bounds[] = {&section.Bounds, &section.OtherBounds};
  for (const ararofcomplexM* grid : bounds)
    for (const arofcomplexM& column : *grid)
      for (const complex& b : column) v.insert(v.end(), {b.re, b.im});
  for (const source& s : st.data.Sources) {
    for (const arofdoubleM* a : {&s.resObs, &s.resObsAlt, &s.appObs, &s.appObsAlt, &s.dvCalc,
                                 &s.dvCalcAlt, &s.appCalc, &s.appCalcAlt, &s.weight})
      v.insert(v.end(), a->begin(), a->end());
    for (const grpar& g : s.receivers)
      v.insert(v.end(), {double(g.activeRes), double(g.activeIP), g.ipWeight});
  }
  return v;
}

TEST(ParameterSwitch, TwoSwitchesGiveEveryArrayBackExactly) {
  fixtures::FlatLineOptions options;
  options.electrodeCount = 8;
  options.withIP = true;
  const fixtures::FlatLineSurvey line = fixtures::BuildFlatLineSurvey(options);
  MainState st;
  st.raw.HasIP = true;
  st.data.Sources = line.data;
  st.data.Electrodes = line.electrodes;
  st.inversion.es = 0.02;
  st.inversion.esOther = 0.005;
  st.startModel.StartResistivity = 100.0;
  st.startModel.StartChargeability = 4.0;
  // Distinct values everywhere, so that a swap of the wrong slots shows.
  double next = 1.0;
  for (source& s : st.data.Sources) {
    // The calculated arrays need one entry per receiver first, because the numbering loop below
    // writes only to elements that exist.
    for (arofdoubleM* a : {&s.dvCalc, &s.dvCalcAlt, &s.appCalc, &s.appCalcAlt})
      *a = arofdoubleM(ReceiverCount(s));
    for (arofdoubleM* a : {&s.resObs, &s.resObsAlt, &s.appObs, &s.appObsAlt, &s.dvCalc,
                           &s.dvCalcAlt, &s.appCalc, &s.appCalcAlt, &s.weight})
      for (double& x : *a) x = next++;
    for (grpar& g : s.receivers) {
      // The two flags start out opposite, so their exchange is visible after one switch.
      g.activeRes = true;
      g.activeIP = false;
      g.ipWeight = next++;
    }
  }

  ModelSectionData section;
  section.HasOtherParameter = true;
  section.OtherDefault = 4.0;
  // The halfspace value of 100 equals the start resistivity set above, so it can match the
  // snapshot again once the second switch has returned to resistivity.
  section.SetMesh(arofdoubleM{0, 1, 2, 3}, arofdoubleM{0, 1, 2}, {}, 100.0);
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r) {
      section.ValueLayers[0][c][r] = 10.0 + c + 0.1 * r;
      section.OtherValues[c][r] = 1.0 + c + 0.1 * r;
      section.Bounds[c][r] = {1.0 * c, 100.0 + r};
      section.OtherBounds[c][r] = {0.5 * c, 50.0 + r};
    }
  section.CursorValue = 77.0;
  // One remembered cursor value per mode. Leaving mode 0 puts the 77 into the first place, over
  // the 1.0, and takes the 3.0 from the second; the way back fetches the 77 again.
  std::array<double, 2> editor{1.0, 3.0};

  const std::vector<double> before = Snapshot(st, section);
  const double firstObserved = st.data.Sources[0].appObs[0];
  const double firstTwin = st.data.Sources[0].appObsAlt[0];

  SwitchParameterData(st, section, editor, 1);
  EXPECT_EQ(st.view.ParamMode, 1);
  EXPECT_EQ(st.inversion.es, 0.005);
  EXPECT_EQ(section.HalfspaceValue, 4.0);  // the start polarizability
  EXPECT_EQ(section.CursorValue, 3.0);
  // This is the other grid's cell (2, 1), 1 + 2 + 0.1, now in the working grid.
  EXPECT_EQ(section.ValueLayers[0][2][1], 3.1);
  EXPECT_EQ(st.data.Sources[0].appObs[0], firstTwin);
  EXPECT_FALSE(st.data.Sources[0].receivers[0].activeRes);
  // Without this check a switch that did nothing at all would pass the comparison after the second
  // call.
  EXPECT_NE(Snapshot(st, section), before);

  SwitchParameterData(st, section, editor, 0);
  EXPECT_EQ(st.view.ParamMode, 0);
  EXPECT_EQ(st.data.Sources[0].appObs[0], firstObserved);
  // The doubles are compared without a tolerance, so a switch that recomputed values with rounding
  // instead of exchanging them would fail.
  EXPECT_EQ(Snapshot(st, section), before);
  EXPECT_EQ(editor[0], 77.0);

  // A mode other than 0 and 1 changes nothing.
  SwitchParameterData(st, section, editor, 2);
  EXPECT_EQ(Snapshot(st, section), before);
}

}  // namespace
}  // namespace qv
