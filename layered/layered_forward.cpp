// The responses of the layered model: resistivity and IP through the main window's
// engine on the mesh the layers are written into, refraction through the ray tracer,
// the TEM and MT soundings through their 1D stations, gravity and magnetics over the
// layers' pieces (layered_gravmag.cpp).

#include <utility>

#include "layered/layered_inversion.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// Compares the number of columns and the length of each one, so that a grid kept from another mesh
// is not put into this section.
bool FitsGrid(const ararofdoubleM& kept, const ararofdoubleM& like) {
  if (kept.Length() != like.Length()) return false;
  for (int i = 0; i < kept.Length(); ++i)
    if (kept[i].Length() != like[i].Length()) return false;
  return true;
}

}  // namespace

LayeredMethods LayeredMethodFlags(const LayeredMethodInputs& in) {
  LayeredMethods f;
  f.Resistivity = in.ParamMode == 0;
  f.IP = in.ParamMode == 1;
  // Resistivity and IP normally exclude each other through ParamMode; this option selects both
  // whichever of them is active.
  if (in.InvertRhoIP && in.HasIP) f.Resistivity = f.IP = true;
  f.Refraction = in.HasSRT && in.InvertSRTdata;
  f.TDEM = in.HasTDEM && in.InvertTDEMdata;
  f.Gravity = in.GravitySurvey && in.InvertGravity;
  f.Magnetic = in.MagneticSurvey && in.InvertMagnetic;
  f.MT = in.HasMTStations && in.InvertMTdata;
  return f;
}

bool LayeredForwardButton(LayeredInversion& inversion, const LayeredMethodInputs& in) {
  return inversion.CalcLayeredForward(LayeredMethodFlags(in), true);
}

bool LayeredInversionButton(LayeredInversion& inversion, const LayeredMethodInputs& in) {
  return inversion.InvertLayered(LayeredMethodFlags(in));
}

// Uses the section's grids as work space: SaveToMesh writes the layers into them, the engine runs,
// and the grids are replaced at the end. The parameter mode is switched where needed and is back
// at its first value before that replacement.
bool LayeredInversion::CalcLayeredForward(const LayeredMethods& flags, bool rebuild) {
  ModelSectionData* section = Form.Section;
  if (!section || section->ValueLayers.IsEmpty()) return false;
  const int m = Form.Context.ParamMode;
  const ararofdoubleM values = CopyDoubleMatrix(section->ValueLayers[0]);
  const ararofdoubleM other = CopyDoubleMatrix(section->OtherValues);
  bool ok = true;

  if (flags.Resistivity) {
    if (m == 1) Host->SwitchParameter(0);
    Form.SaveToMesh();
    // The call stands before ok, here and below, so that one failed method does not keep the
    // others from running.
    ok = Host->RunForward() && ok;
    if (m == 1) Host->SwitchParameter(1);
  }
  if (flags.IP) {
    // In IP mode the other grid is the resistivity, which must come from the layers too before the
    // IP run.
    if (m == 1)
      section->OtherValues = Form.LayersToGrid(0);
    else
      Host->SwitchParameter(1);
    Form.SaveToMesh();
    ok = Host->RunForward() && ok;
    if (m == 0) Host->SwitchParameter(0);
  }
  if (flags.Refraction) ok = CalcLayeredTraveltimes(false, rebuild) && ok;
  if (flags.TDEM) ok = CalcLayeredTEM() && ok;
  if (flags.Gravity || flags.Magnetic) CalcLayeredGravMag(-1, -1);
  if (flags.MT) ok = CalcLayeredMT() && ok;

  // The mesh model kept while the section shows the layers, else the grids found.
  const ararofdoubleM& rho = Form.Context.PolygonRho;
  const ararofdoubleM& eta = Form.Context.PolygonEta;
  // The kept grids are named by parameter and the section's by role, so they swap places in IP
  // mode.
  const ararofdoubleM& keptActive = m == 1 ? eta : rho;
  const ararofdoubleM& keptOther = m == 1 ? rho : eta;
  section->ValueLayers[0] = FitsGrid(keptActive, values) ? CopyDoubleMatrix(keptActive) : values;
  section->OtherValues = FitsGrid(keptOther, values) ? CopyDoubleMatrix(keptOther) : other;
  return ok;
}

// Passes the layers to the ray tracer and runs it. Without a rebuild only boundaries and
// slownesses are renewed, so a caller that has changed the surface, the mesh nodes or the survey
// must ask for one. A changed number of layers forces it. At least two layers are needed.
bool LayeredInversion::CalcLayeredTraveltimes(bool withDerivatives, bool rebuild) {
  const ModelSectionData* section = Form.Section;
  const alayers& layers = Form.Layers;
  if (!SeismicSurvey || !section || layers.Length() < 2) return false;
  auto& refraction = Refraction.RefractionLayers;
  if (refraction.size() != static_cast<std::size_t>(layers.Length())) rebuild = true;
  if (rebuild) {
    refraction.assign(layers.Length(), RefractionLayer{});
    Refraction.Topography.clear();
    for (const double x : section->XNodes) Refraction.Topography.push_back({x, Form.SurfaceAt(x)});
  }
  for (int i = 0; i < layers.Length(); ++i) {
    RefractionLayer& r = refraction[i];
    // Layer 0 gets no boundary, as the topography is its top.
    if (i >= 1) {
      r.Boundary.clear();
      for (const complex& p : layers[i].Boundary) r.Boundary.push_back({p.re, p.im});
    }
    r.Slowness.clear();
    for (const double v : layers[i].Values[2]) {
      // Written this way the test also rejects NaN. A velocity of 2000 becomes a slowness of
      // 0.0005.
      if (!(v > 0)) return false;  // no velocity: no times
      r.Slowness.push_back(1.0 / v);
    }
  }
  Refraction.ThicknessMode = Form.ThicknessMode;
  if (rebuild) {
    Refraction.CollectShotReceiverPositions(*SeismicSurvey);
    return Refraction.CalcRefractionTraveltimes(*SeismicSurvey, true, withDerivatives);
  }
  // The positions collected by the last rebuild still hold; only the depths of the nodes may have
  // moved.
  Refraction.RefreshNodeDepths();
  return Refraction.CalcRefractionTraveltimes(*SeismicSurvey, false, withDerivatives);
}

}  // namespace qv
