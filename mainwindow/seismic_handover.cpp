#include "mainwindow/seismic_handover.h"

#include "engine/res_forward_invers.h"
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

void TakeSeismicResults(MainState& state, const ResForwardInvers& calc) {
  if (calc.JointPartner != 0) return;
  adatasurv& survey = state.methods.refraction.SeismicSurvey;
  const DynArray<SeismicShot>& shots = calc.jointRows.SRTSources;
  for (int i = 0; i < survey.Length() && i < shots.Length(); ++i)
    if (shots[i].calculated.Length() == survey[i].RecX.Length())
      survey[i].Calculated = shots[i].calculated.Clone();
  if (!calc.RayCuttingPolygon.IsEmpty())
    state.cut.RayCuttingPolygon = calc.RayCuttingPolygon.Clone();
}

}  // namespace qv
