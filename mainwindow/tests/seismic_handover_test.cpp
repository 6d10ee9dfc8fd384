/*
 * Follows seismic shots from the survey table into an inversion run and back. The handover copies
 * positions and observed times into the run's joint rows; the return path writes calculated times
 * and the ray cutting polygon into the state, but only when the run's partner is seismic.
 */
#include "mainwindow/seismic_handover.h"

#include <gtest/gtest.h>

#include "engine/res_forward_invers.h"
#include "state/main_state.h"

namespace qv {
namespace {

TEST(SeismicHandover, PicksGoToTheRunAndTheirTimesComeBack) {
  MainState st;
  aasource shot;
  shot.X = 4.0;
  shot.Z = 1.5;
  shot.Depth = 0.5;
  shot.RecX = {0.0, 8.0};
  shot.RecDepth = {0.0, 0.0};
  shot.Observed = {3.0, NoValue};
  // The same shot twice, so the results handed back can differ only by the calculated times set
  // below: two for the first shot, one for the second.
  st.methods.refraction.SeismicSurvey = adatasurv{shot, shot};
  ResForwardInvers calc(1);
  HandOverSeismicShots(st, calc);
  const DynArray<SeismicShot>& shots = calc.jointRows.SRTSources;
  ASSERT_EQ(shots.Length(), 2);
  EXPECT_EQ(shots[0].x, 4.0);
  EXPECT_EQ(shots[0].z, 1.5);
  EXPECT_EQ(shots[0].depth, 0.5);
  EXPECT_EQ(shots[0].observed.ToVector(), (std::vector<double>{3.0, NoValue}));
  // The run works on its own copy of the table.
  EXPECT_FALSE(shots[0].observed.SharesWith(st.methods.refraction.SeismicSurvey[0].Observed));

  // A run of another partner brings nothing back.
  calc.jointRows.SRTSources[0].calculated = {2.5, 7.0};
  calc.jointRows.SRTSources[1].calculated = {2.5};  // no longer the table's receivers
  calc.RayCuttingPolygon = {{0.0, 1.0}, {8.0, 1.0}};
  calc.jointTerms.ChoosePartner(PartnerKind::Gravity);
  TakeSeismicResults(st, calc);
  EXPECT_TRUE(st.methods.refraction.SeismicSurvey[0].Calculated.IsEmpty());
  EXPECT_TRUE(st.cut.RayCuttingPolygon.IsEmpty());
  // Only the partner changes between the two calls. The first shot then gets its two times, while
  // the second, with one time for two receivers, stays empty.
  calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
  TakeSeismicResults(st, calc);
  EXPECT_EQ(st.methods.refraction.SeismicSurvey[0].Calculated.ToVector(),
            (std::vector<double>{2.5, 7.0}));
  EXPECT_TRUE(st.methods.refraction.SeismicSurvey[1].Calculated.IsEmpty());
  EXPECT_EQ(st.cut.RayCuttingPolygon.Length(), 2);
}

}  // namespace
}  // namespace qv
