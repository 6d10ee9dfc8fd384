#include "dataprep/strike_transform.h"

#include "dataprep/prep_hooks.h"
#include "engine/distance_tables.h"
#include "state/main_state.h"

namespace qv {

void StrikeTransform(MainState& st, PrepareHost&) {
  const DistanceTables t =
      BuildDistanceTables(st.data.Sources, st.data.Electrodes, st.frame.Strike);
  st.crossline.CrosslineOffsets = t.StrikeOffsets;
  st.crossline.PairDistances = t.DistanceTable;
  st.crossline.PairOffsets = t.DistanceOffsets;
  // Electrodes off the line, or a strike that turns them off it.
  st.raw.HasYCoordinates = t.OffLineElectrodes;
}

void SetStryke(MainState& st, PrepareHost& host) {
  StrikeTransform(st, host);
  st.flags.GeometryChanged = true;
  st.flags.ModelChanged = true;
}

}  // namespace qv
