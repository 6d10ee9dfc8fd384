/*
 * Copies the section's model into the plain record of the working state and rebuilds a section
 * from such a record. Taking is a straight copy. Applying first rebuilds the mesh from the kept
 * nodes and then lays the kept fields over the result, so a field that is left out falls back to
 * what the rebuild made. The limits of the parameter values travel with the model although they
 * are not fields of the section.
 */
#include "mainwindow/model_section_transfer.h"

#include <cmath>

#include "layered/layered_model.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// A [column][row] grid of `columns` × `rows` cells.
template <class Grid>
bool Fits(const Grid& grid, int columns, int rows) {
  // Each grid is compared with the cell counts: 5 x nodes and 4 z nodes call for 4 columns of 3
  // rows. An empty grid fails here, so a model kept without that grid is handled like one of the
  // wrong shape.
  if (grid.Length() != columns) return false;
  for (const auto& column : grid)
    if (column.Length() != rows) return false;
  return true;
}

}  // namespace

// Arrays go through the copy helpers so that later edits of the section do not reach the kept
// model through shared elements.
void TakeModelSection(const ModelSectionData& section, MainState& state) {
  ModelSectionState& m = state.modelSection;
  m.Layers = CopyLayers(section.Layers);
  m.XNodes = CopyDoubles(section.XNodes);
  m.ZNodes = CopyDoubles(section.ZNodes);
  m.SurfaceDepth = section.GetTopography();
  m.HalfspaceValue = section.HalfspaceValue;
  m.HasTopography = section.HasTopography;
  m.TopoX = CopyDoubles(section.TopoX);
  m.TopoZ = CopyDoubles(section.TopoZ);
  m.TopoDecay = section.TopoDecay;
  // Only the first value layer, the working grid, is kept. A section without layers gives an empty
  // grid, which is skipped when the model is applied.
  m.Values =
      section.ValueLayers.IsEmpty() ? ararofdoubleM() : CopyDoubleMatrix(section.ValueLayers[0]);
  m.OtherValues = CopyDoubleMatrix(section.OtherValues);
  m.Fixed = CopyBoolMatrix(section.Fixed);
  m.XNodeFixed = CopyBools(section.XNodeFixed);
  m.Bounds = CopyComplexMatrix(section.Bounds);
  m.OtherBounds = CopyComplexMatrix(section.OtherBounds);
  m.ScaleLimits = complex{section.ScaleMin, section.ScaleMax};
  // These two limits are shared variables outside the section, so applying a model changes them
  // for all code that reads them.
  m.AllowedRange = complex{ParameterLowerLimit, ParameterUpperLimit};
  m.MaxSurfaceDepth = section.MaxSurfaceDepth;
}

void ApplyModelSection(const MainState& state, ModelSectionData& section) {
  const ModelSectionState& m = state.modelSection;
  const int xCount = m.XNodes.Length();
  // Returning before the first write leaves the section, the shared limits and the layered model
  // as they were.
  if (xCount < 2 || m.ZNodes.Length() < 2) return;
  const int columns = xCount - 1;
  const int rows = m.ZNodes.Length() - 1;

  // The electrode nodes are marked before the rebuild, which keeps them, and the surface
  // is measured from the line's reference elevation (the section's extent depends on it).
  section.XNodeFixed =
      m.XNodeFixed.Length() == xCount ? CopyBools(m.XNodeFixed) : arofboolM(xCount, false);
  section.ReferenceElevation = state.frame.TopographyShift;
  // The assignments of kept fields have to stay below this call, since the rebuild would otherwise
  // replace them.
  section.SetMesh(CopyDoubles(m.XNodes), CopyDoubles(m.ZNodes), state.raw.TopoPoints,
                  m.HalfspaceValue);

  section.HasTopography = m.HasTopography;
  // The two lists describe the same points, so they are replaced together or not at all. Two empty
  // lists also match and clear the section's points.
  if (m.TopoX.Length() == m.TopoZ.Length()) {
    section.TopoX = CopyDoubles(m.TopoX);
    section.TopoZ = CopyDoubles(m.TopoZ);
  }
  // The surface has one value per x node, not per column, hence the comparison with xCount.
  if (m.SurfaceDepth.Length() == xCount) section.SurfaceDepth = CopyDoubles(m.SurfaceDepth);
  section.TopoDecay = m.TopoDecay;
  // Besides the right shape there must be a first layer to receive the grid.
  if (Fits(m.Values, columns, rows) && !section.ValueLayers.IsEmpty())
    section.ValueLayers[0] = CopyDoubleMatrix(m.Values);
  if (Fits(m.OtherValues, columns, rows)) section.OtherValues = CopyDoubleMatrix(m.OtherValues);
  if (Fits(m.Fixed, columns, rows)) section.Fixed = CopyBoolMatrix(m.Fixed);
  if (Fits(m.Bounds, columns, rows)) section.Bounds = CopyComplexMatrix(m.Bounds);
  if (Fits(m.OtherBounds, columns, rows)) section.OtherBounds = CopyComplexMatrix(m.OtherBounds);
  section.ScaleMin = m.ScaleLimits.re;
  section.ScaleMax = m.ScaleLimits.im;
  // Every cell value is clamped to this range: only a range is taken.
  if (std::isfinite(m.AllowedRange.re) && std::isfinite(m.AllowedRange.im) &&
      m.AllowedRange.re < m.AllowedRange.im) {
    // Reached only with two finite limits in ascending order; a pair such as 1 and 1, or one
    // containing NaN, leaves the present limits in force.
    ParameterLowerLimit = m.AllowedRange.re;
    ParameterUpperLimit = m.AllowedRange.im;
  }
  section.MaxSurfaceDepth = m.MaxSurfaceDepth;
  // A damaged layered model is not shown: layered mode builds a new one.
  const std::string fault = m.Layers.IsEmpty() ? std::string() : LayeredModelFault(m.Layers);
  if (fault.empty()) {
    // An empty kept list has no fault, so it comes here too and clears the section's layers
    // without a message.
    section.Layers = CopyLayers(m.Layers);
  } else {
    section.Layers = alayers();
    platform::ShowMessage("The layered model of the project is not used (" + fault +
                              "); layered mode builds a new one.",
                          platform::MessageKind::Warning);
  }
}

}  // namespace qv
