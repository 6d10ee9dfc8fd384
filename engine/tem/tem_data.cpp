/*
 * Gives each observed value that takes part a running data number and marks the others with -1.
 */
#include "engine/tem/tem_data.h"

namespace qv::tem {

void BuildTEMStationIndex(TEMData& data) {
  int counter = -1;
  arStationData& sts = data.TEMProfile.TEMStations;
  // Going through all stations for k = 1 before k = 0 keeps each group in one unbroken block.
  for (int k : {1, 0})
    for (StationData& st : sts) {
      const ararofdoubleM& obs = st.ObservedValues[k];
      st.DataIndex[k] = ararofintM(obs.Length());
      for (int r = 0; r < obs.Length(); ++r) {
        st.DataIndex[k][r] = arofintM(obs[r].Length());
        for (int t = 0; t < obs[r].Length(); ++t) {
          bool used = obs[r][t] != NoValue && (k == 1 || !data.TEMTimeDomain);
          st.DataIndex[k][r][t] = used ? ++counter : -1;
        }
      }
    }
  data.TEMDataCount = counter + 1;
}

}  // namespace qv::tem
