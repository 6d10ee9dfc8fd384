/*
 * Replaces the section's mesh, topography and grids with those of a MOD2D model, then brings the
 * data set onto the new surface. Loadmod2d reads the file and scales its lengths before
 * TakeModelWithMesh writes anything, and PrepareData comes last because it needs the topography
 * just stored in the state.
 */
#include "presentation/model_with_mesh.h"

#include "dataio/text_filters.h"
#include "dataprep/prepare_data.h"
#include "platform/messages.h"
#include "presentation/mod2d_reader.h"
#include "presentation/model_interpolation.h"
#include "presentation/parameter_grids.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

bool TakeModelWithMesh(const Mod2dModel& m, MainState& state, ModelSectionData& section) {
  const int nx = m.XNodes.Length();
  if (nx < 2 || m.ZNodes.Length() < 2 || m.SurfaceDepths.Length() != nx) return false;
  // Depths count downward and elevations upward, hence the signs: with a TopoShift of -120 and a
  // surface depth of 5, the reference elevation is 120 and the node's elevation 120 - 5 = 115.
  state.frame.VerticalLabelShift = m.TopoShift;
  section.ReferenceElevation = -m.TopoShift;
  arofcomplexM topography(nx);
  for (int i = 0; i < nx; ++i)
    topography[i] = complex{m.XNodes[i], -m.TopoShift - m.SurfaceDepths[i]};
  state.raw.TopoPoints = CopyComplexes(topography);
  section.TopoDecay = m.TopoCoefficient;
  if (section.XNodeFixed.Length() != nx) section.XNodeFixed = arofboolM(nx, false);
  section.SetMesh(CopyDoubles(m.XNodes), CopyDoubles(m.ZNodes), topography, 0.0);
  state.flags.ModelChanged = true;
  const int mode = state.view.ParamMode;
  // This has to follow SetMesh: SetParameterGrid compares each grid with the section's current
  // column and row counts and refuses another shape.
  for (const Mod2dParameter& p : m.Parameters) {
    const std::string name = LowerCaseAscii(p.Name);
    if (Contains(name, "rho")) SetParameterGrid(section, mode, kResistivity, p.Values);
    if (Contains(name, "eta")) SetParameterGrid(section, mode, kPolarizability, p.Values);
  }
  section.Layers = alayers();
  return true;
}

bool Loadmod2d(const std::string& fileName, MainState& state, ModelSectionData& section,
               PrepareHost& host) {
  Mod2dModel model;
  std::string error;
  if (!ReadMod2dFile(fileName, model, error)) {
    platform::ShowMessage(error, platform::MessageKind::Warning);
    return false;
  }
  const bool km = Contains(LowerCaseAscii(ModelProgramName()), "ostr");
  ScaleModelLengths(model, ModelLengthFactor(model.Units, km), false);
  if (!TakeModelWithMesh(model, state, section)) return false;
  // Only the electrodes move onto the new surface; the readings stay.
  state.prep.RefreshGeometryOnly = true;
  state.prep.WholeTopographyShift = true;
  PrepareData(state, host, true, true);
  // Both flags are meant for the one call above; left set, they would carry over into the next
  // preparation.
  state.prep.RefreshGeometryOnly = false;
  state.prep.WholeTopographyShift = false;
  state.flags.GeometryChanged = true;
  state.flags.ModelChanged = true;
  return true;
}

}  // namespace qv
