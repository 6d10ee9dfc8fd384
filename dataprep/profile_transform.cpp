/*
 * Applies one coordinate mapping T to every stored horizontal position, then puts the arrays it
 * disturbed back into ascending order. A mirrored line also has its model grids turned round, so
 * that each column still belongs to its node. The data set moves before the model section, and the
 * redraws come last, when both agree again.
 */
#include "dataprep/profile_transform.h"

#include <algorithm>
#include <cmath>

#include "dataprep/array_views.h"
#include "dataprep/data_edit_host.h"
#include "dataprep/geometry_rebuild.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_data.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

template <class Grid>
void ReverseColumns(Grid& grid) {
  // Only the outer index, the x column, is turned round; the cells within a column keep their
  // order.
  std::reverse(grid.begin(), grid.end());
}

void MoveDataSet(MainState& st, const auto& T) {
  for (elecrec& e : st.data.Electrodes) {
    e.xRead = T(e.xRead);
    e.x = T(e.x);
  }
  for (source& s : st.data.Sources) {
    // NoValue marks an absent position and must stay exact, since a transformed marker would pass
    // for a real coordinate.
    if (s.aX != NoValue) s.aX = T(s.aX);
    if (s.bX != NoValue) s.bX = T(s.bX);
    for (int r = 0; r < ReceiverCount(s); ++r) {
      if (r < s.mX.Length() && s.mX[r] != NoValue) s.mX[r] = T(s.mX[r]);
      if (r < s.nX.Length() && s.nX[r] != NoValue) s.nX[r] = T(s.nX[r]);
      grpar& g = s.receivers[r];
      g.pseudoX = T(g.pseudoX);
      g.secondX = T(g.secondX);
    }
  }
  for (double& x : st.raw.ExtraElectrodePositions) x = T(x);
  for (carotagedata& b : st.kept.Boreholes) b.position = T(b.position);
  for (complex& p : st.raw.TopoPoints) p.re = T(p.re);
}

// Neighbour exchanges until a pass exchanges nothing.
void SortByX(arofcomplexM& points) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < points.Length(); ++i)
      if (points[i].re > points[i + 1].re) {
        // Whole points are exchanged, so the other component travels with its x.
        std::swap(points[i], points[i + 1]);
        swapped = true;
      }
  }
}

}  // namespace

void Revshiftd(MainState& st, DataEditHost& host, bool reverse, double b, double a) {
  ModelSectionData* section = host.ModelSection();
  if (!section || section->XNodes.IsEmpty()) return;
  // A factor of 0 collapses the line and a negative one flips it without mirroring the
  // grids: neither leaves data and model together.
  if (!std::isfinite(b) || !std::isfinite(a) || a <= 0) {
    platform::ShowMessage("The X factor must be a positive number", platform::MessageKind::Warning);
    return;
  }
  ModelSectionData& m = *section;
  // Copies, because T is still in use while XNodes itself is being overwritten.
  const double x0 = m.XNodes[0], xN = m.XNodes[m.XNodes.High()];
  auto T = [&](double x) { return reverse ? b + (x0 + xN - x) : a * b + a * x; };

  MoveDataSet(st, T);
  for (double& x : m.XNodes) x = T(x);
  for (double& x : m.TopoX) x = T(x);
  // Mirroring leaves the nodes descending: 0, 10, 30 with b = 0 become 30, 20, 0 and are sorted to
  // 0, 20, 30.
  HeapSortDoubles(m.XNodes);
  HeapSortDoubles(m.TopoX);
  SortByX(st.raw.TopoPoints);

  if (reverse) {
    std::reverse(m.TopoZ.begin(), m.TopoZ.end());
    std::reverse(m.SurfaceDepth.begin(), m.SurfaceDepth.end());
    // The electrode nodes move with the nodes they mark.
    std::reverse(m.XNodeFixed.begin(), m.XNodeFixed.end());
    for (ararofdoubleM& layer : m.ValueLayers) ReverseColumns(layer);
    ReverseColumns(m.Bounds);
    ReverseColumns(m.Fixed);
    ReverseColumns(m.Selected);
    ReverseColumns(m.OtherValues);
    ReverseColumns(m.OtherBounds);
  }

  Fa(st, host);

  // A shift or a mirroring keeps the distances between electrodes; a factor such as 2 turns a
  // spacing of 5 into 10.
  if (a != 1) {
    RebuildGeometryOnly(st, host);
    UpdateDataXRange(st.data, st.lists);
  }

  // With b = 5 and a = 2, extents of 0 and 100 become 10 and 210, a range of 200.
  m.XMin = a * b + a * m.XMin;
  m.XMax = a * b + a * m.XMax;
  m.XRange = m.XMax - m.XMin;
  m.UpdateExtentSeries();
  m.ResizeImage();

  st.flags.ModelChanged = true;
  host.ClearElectrodeMarkers();
  UpdateDataXRange(st.data, st.lists);
  host.DrawData(true);
  host.DrawData(false);
  host.RefreshModelView();
  host.RepaintModelCells();
  host.RedrawBoreholes();
}

}  // namespace qv
