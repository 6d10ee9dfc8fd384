#include <algorithm>
#include <cmath>

#include "dataprep/electrode_list.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_host.h"
#include "engine/complex_pairs.h"
#include "numeric/list_helpers.h"
#include "platform/messages.h"
#include "state/main_state.h"

// The vertical frame of the electrodes: the top of the model frame, the water surface
// in it, each electrode's model and mirror-image heights and whether it lies on the
// surface, the sign of the depths, the borehole question and the ground elevations.
//
// Heights: the topography gives elevations (up); z is an electrode's depth below the
// ground at its x (down; negative above the ground, as for electrodes floating on
// water); the model frame measures depth down from TopographyShift, the highest ground.

namespace qv {

namespace {

constexpr double kOnWaterSurface = 0.001;
constexpr double kBuriedDepth = 0.1;
// A survey whose electrodes stand at this many distinct depths (the surface counted)
// may be a borehole survey.
constexpr int kBoreholeDepths = 7;

double TopographyShift(const MainState& st) {
  const arofcomplexM& topo = st.raw.TopoPoints;
  const elecarray& el = st.data.Electrodes;
  if (topo.IsEmpty()) return 0.0;
  const arofXYPairM ground = ComplexPairsToCurve(topo);
  double highest = -NoValue;
  for (const elecrec& e : el) highest = std::max(highest, InterpolatePairs(ground, e.x));
  // The ground between the outer electrodes; all of it for the model-file loader (and
  // when there is no electrode to bound it).
  const bool whole = st.prep.WholeTopographyShift || el.IsEmpty();
  const double from = whole ? 0 : el[0].x, to = whole ? 0 : el[el.High()].x;
  for (const complex& p : topo)
    if (whole || (from <= p.re && p.re <= to)) highest = std::max(highest, p.im);
  return highest;
}

}  // namespace

void ComputeElectrodeElevations(MainState& st, PrepareHost&, ElevationPass pass) {
  const arofcomplexM& topo = st.raw.TopoPoints;
  const double waterLevel = st.raw.WaterLevel;
  const bool water = waterLevel != NoValue;
  LineFrame& frame = st.frame;

  const double top = TopographyShift(st);
  frame.TopographyShift = top;
  frame.VerticalLabelShift = topo.Length() >= 2 && st.view.AbsoluteCoordinates ? -top : 0.0;
  if (pass == ElevationPass::DataSetConstruction || (pass == ElevationPass::Refresh && water))
    frame.WaterSurfaceDepth = top - waterLevel;
  const double surface = frame.WaterSurfaceDepth;
  const arofXYPairM profile = ComplexPairsToCurve(topo);

  for (elecrec& e : st.data.Electrodes) {
    // A surface electrode over ground below the water floats on the water surface.
    if (pass != ElevationPass::DataSetConstruction && water && e.onSurface)
      e.depth = std::min(InterpolatePairs(profile, e.x) - waterLevel, 0.0);

    const double ground = InterpolatePairs(profile, e.x);
    const double z = e.depth;
    e.surfaceZ = z + ground;
    const double v = top - ground + z;
    e.zModel = v;
    if (water) {
      // The mirror image is taken in the water surface.
      const bool onSurface =
          surface < 0 ? std::abs(v - surface) < kOnWaterSurface || z > 0 : !(v > surface);
      e.onSurface = onSurface;
      if (!onSurface) e.zImage = surface - std::abs(v - surface);
    } else {
      // The mirror image is taken in the ground above the electrode.
      e.onSurface = z <= 0;
      e.zImage = v - 2 * z;
    }
  }
}

void MakeDepthsPositive(MainState& st, PrepareHost&) {
  if (st.raw.WaterLevel != NoValue) return;
  for (elecrec& e : st.data.Electrodes)
    if (std::abs(e.depth) > kBuriedDepth) e.depth = std::abs(e.depth);
}

void AskBoreholeSurvey(MainState& st, PrepareHost& host) {
  if (st.raw.WaterLevel != NoValue) return;
  arofdoubleM depths{0.0};
  for (const elecrec& e : st.data.Electrodes)
    if (!e.onSurface) AppendUniqueReal(depths, ElectrodeTolerance, e.depth);
  if (depths.Length() < kBoreholeDepths) {
    st.flags.BoreholeSurvey = false;
    return;
  }
  st.flags.BoreholeSurvey =
      host.ScriptRunMode() == 2 ||
      platform::AskYesNo(
          "Please confirm if it is borehole/cross-boreholes survey(z-negative for buried "
          "electrodes)",
          true);
}

void SetGroundElevations(MainState& st, PrepareHost&) {
  const arofcomplexM& topo = st.raw.TopoPoints;
  const arofXYPairM profile = ComplexPairsToCurve(topo);
  for (elecrec& e : st.data.Electrodes)
    e.topoAtX = topo.Length() >= 2 ? InterpolatePairs(profile, e.xRead) : 0.0;
}

}  // namespace qv
