/*
 * Copies first-arrival shots into the calculation object before a joint run and takes the computed
 * times back after it. Shots are matched by index alone in both directions, so the survey table
 * must keep its order between the two calls. The start velocities for that run come from a depth
 * profile of the picks or from a linear gradient.
 */
#include "mainwindow/seismic_handover.h"

#include <algorithm>

#include "engine/res_forward_invers.h"
#include "methods/srt_estimate.h"
#include "state/main_state.h"

namespace qv {

void HandOverSeismicShots(const MainState& state, ResForwardInvers& calc) {
  const adatasurv& survey = state.methods.refraction.SeismicSurvey;
  DynArray<SeismicShot> shots(survey.Length());
  for (int i = 0; i < survey.Length(); ++i) {
    const aasource& a = survey[i];
    SeismicShot& s = shots[i];
    s.x = a.X;
    s.z = a.Z;
    s.depth = a.Depth;
    s.receiverX = a.RecX.Clone();
    s.receiverDepth = a.RecDepth.Clone();
    s.observed = a.Observed.Clone();
  }
  calc.jointRows.SRTSources = shots;
}

arofdoubleM SeismicVelocityProfile(const MainState& state, const arofdoubleM& depthNodes) {
  arofdoubleM profile;
  if (!EstimateSRT1DModels(state.methods.refraction.SeismicSurvey, depthNodes, profile)) return {};
  return profile;
}

ararofdoubleM SeismicStartVelocities(const MainState& state, const arofdoubleM& depthNodes,
                                     int columns, int rows, double top, double bottom) {
  const arofdoubleM profile = state.methods.refraction.Gradientauto1
                                  ? SeismicVelocityProfile(state, depthNodes)
                                  : arofdoubleM();
  ararofdoubleM grid(std::max(columns, 0));
  for (arofdoubleM& column : grid) {
    column = arofdoubleM(std::max(rows, 0));
    for (int j = 0; j < rows; ++j) {
      // A single row takes `top`, which also avoids a division by zero. With 5 rows from 1 to 3,
      // row 2 has t = 0.5 and gets 2. Rows past the end of a profile repeat its last velocity.
      const double t = rows > 1 ? static_cast<double>(j) / (rows - 1) : 0.0;
      column[j] =
          profile.IsEmpty() ? top + (bottom - top) * t : profile[std::min(j, profile.High())];
    }
  }
  return grid;
}

void TakeSeismicResults(MainState& state, const ResForwardInvers& calc) {
  if (!calc.PartnerIs(PartnerKind::Seismic)) return;
  adatasurv& survey = state.methods.refraction.SeismicSurvey;
  const DynArray<SeismicShot>& shots = calc.jointRows.SRTSources;
  // A shot whose result length differs from its receiver count keeps its earlier times.
  for (int i = 0; i < survey.Length() && i < shots.Length(); ++i)
    if (shots[i].calculated.Length() == survey[i].RecX.Length())
      survey[i].Calculated = shots[i].calculated.Clone();
  if (!calc.RayCuttingPolygon.IsEmpty())
    state.cut.RayCuttingPolygon = calc.RayCuttingPolygon.Clone();
}

}  // namespace qv
