/*
 * Prepares the mesh constructor's record in the main state and later turns that record into a new
 * mesh of the model section. Preparation takes either the kept settings line or defaults computed
 * from electrodes, pseudo-depths and the section's nodes. Application reads the nodes, edited
 * flags and start values then found in the record, so it has to follow preparation. A successful
 * application marks the settings as kept, which steers the next preparation away from the
 * defaults.
 */
#include "mainwindow/mesh_constructor_driver.h"

#include <cmath>

#include "modeltools/mesh_constructor_defaults.h"
#include "modeltools/mesh_settings_line.h"
#include "numeric/number_text.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The separate mesh list takes precedence; the electrode x positions serve only while it is empty.
// The result refers to a list inside the state and must not outlive it.
const arofdoubleM& MeshPositions(const MainState& st) {
  return st.lists.MeshElectrodePositions.IsEmpty() ? st.lists.ElectrodeXPositions
                                                   : st.lists.MeshElectrodePositions;
}

}  // namespace

// The kept list wins whole. Otherwise a single depth is returned, and only if it is neither
// NoValue nor infinite or NaN.
std::vector<double> MeshLevelDepths(const MainState& st) {
  if (!st.kept.PseudoLevelDepths.IsEmpty()) return st.kept.PseudoLevelDepths.ToVector();
  if (st.lists.PseudoDepthMax != NoValue && std::isfinite(st.lists.PseudoDepthMax))
    return {st.lists.PseudoDepthMax};
  return {};
}

bool PrepareMeshConstruction(MainState& st, const ModelSectionData& section, bool automatic) {
  MeshConstructorState& m = st.meshConstructor;
  m.HorizontalEdited = false;
  m.VerticalEdited = false;
  // Refreshed before the branch below, so a run from kept settings also sees the positions of the
  // present data.
  m.ElectrodeX = MeshPositions(st).ToVector();
  if (m.MeshSettingsKept) {
    ApplyMeshSettingsText(m.MeshSettingsText, m);
    return true;
  }
  // Settings that belong to the line the window last built for: its ends (which would
  // cut the new line's mesh to the old line's extent) and a step the user set for it.
  if (!m.ElectrodeX.empty()) {
    // First and last entry are taken as the line's ends, which relies on the positions being in
    // ascending order.
    m.MinimumText = FormatValue(m.ElectrodeX.front(), 1, true);
    m.MaximumText = FormatValue(m.ElectrodeX.back(), 1, true);
  } else {
    m.MinimumText.clear();
    m.MaximumText.clear();
  }
  m.XStep = NoValue;
  MeshDefaultsInput in;
  in.Auto = automatic;
  in.BoreholeSurvey = st.flags.BoreholeSurvey;
  in.ElectrodePositions = m.ElectrodeX;
  // Only electrodes below the surface contribute a depth; remote ones and those on the surface are
  // passed over.
  for (const elecrec& e : st.data.Electrodes)
    if (e.kind != RemoteElectrodeKind && !e.onSurface) in.FreeElectrodeDepths.push_back(e.depth);
  in.LevelDepths = MeshLevelDepths(st);
  in.LevelCount = st.lists.SpacingLevels.Length();
  in.MinPseudoDepth = st.lists.PseudoDepthMin;
  in.MaxPseudoDepth = st.lists.PseudoDepthMax;
  // The calculation object has no regular mesh by count: the option starts off.
  in.CalcRegularMesh = false;
  in.SectionXNodes = section.XNodes.ToVector();
  in.SectionZNodes = section.ZNodes.ToVector();
  // On refusal the edited flags, electrode positions, end texts and step have already been reset;
  // only the start values below are left as they were.
  if (!MeshConstructorDefaults(in, m)) return false;
  m.StartResistivity = st.startModel.StartResistivity;
  m.StartPolarizability = st.startModel.StartChargeability;
  return true;
}

bool ApplyMeshConstruction(MainState& st, ModelSectionData& section, bool automatic) {
  MeshConstructorState& m = st.meshConstructor;
  arofdoubleM x = arofdoubleM::FromVector(m.XNodes);
  arofdoubleM z = arofdoubleM::FromVector(m.ZNodes);
  arofboolM flags = arofboolM::FromVector(m.ElectrodeNodeFlags);
  // In a manual run an axis the user left alone keeps the section's nodes. With only the
  // horizontal nodes edited, x comes from the record and z from the section.
  if (!automatic && section.XNodes.Length() >= 2 && section.ZNodes.Length() >= 2) {
    if (!m.HorizontalEdited) {
      // Copies: the section's arrays share their elements, and the mesh is rebuilt.
      x = arofdoubleM::FromVector(section.XNodes.ToVector());
      // The flags are taken from the same source as x, because they are matched to the nodes by
      // index.
      flags = arofboolM::FromVector(section.XNodeFixed.ToVector());
    }
    if (!m.VerticalEdited) z = arofdoubleM::FromVector(section.ZNodes.ToVector());
  }
  // Two nodes are needed to bound one cell. The test precedes the first write, so a refusal leaves
  // state and section untouched.
  if (x.Length() < 2 || z.Length() < 2) return false;
  if (flags.Length() != x.Length()) flags = arofboolM(x.Length(), false);
  st.startModel.StartResistivity = m.StartResistivity;
  st.startModel.StartChargeability = m.StartPolarizability;
  const bool ip = st.view.ParamMode == 1;
  // SetMesh receives the start value of the active parameter and OtherDefault the remaining one.
  // With ParamMode 0, resistivity 100 and polarizability 2, the mesh starts at 100 and
  // OtherDefault is 2.
  const double active = ip ? m.StartPolarizability : m.StartResistivity;
  section.HasOtherParameter = st.raw.HasIP;
  section.OtherDefault = ip ? m.StartResistivity : m.StartPolarizability;
  section.ReferenceElevation = st.frame.TopographyShift;
  // Must be in place before SetMesh, which keeps the marks found in the section.
  section.XNodeFixed = flags;
  section.SetMesh(x, z, st.raw.TopoPoints, active);
  st.flags.ModelChanged = true;
  m.MeshSettingsKept = true;
  m.Exists = true;
  return true;
}

}  // namespace qv
