/*
 * Runs PrepareData with RefreshGeometryOnly raised for that one call and lowered right after, so
 * that later preparations do not inherit it.
 */
#include "dataprep/geometry_rebuild.h"

#include "dataprep/data_edit_host.h"
#include "dataprep/prepare_data.h"
#include "state/main_state.h"

namespace qv {

void RebuildGeometryOnly(MainState& st, DataEditHost& host) {
  st.prep.RefreshGeometryOnly = true;
  PrepareData(st, host, true, true);
  st.prep.RefreshGeometryOnly = false;
  st.flags.GeometryChanged = true;
  st.flags.ModelChanged = true;
  host.ClearElectrodeMarkers();
}

}  // namespace qv
