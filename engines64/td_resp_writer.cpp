/*
 * Packs the four parameter grids and then each record's calculated values into one byte string and
 * hands it to the file writer.
 */
#include "engines64/td_resp_writer.h"

#include "engines64/td_mesh.h"
#include "numeric/exchange_codec.h"
#include "platform/private_folder.h"

namespace qv::engine64::td {

std::string EncodeRespFileTD(const StateTD& st) {
  ExchangeWriter w;
  for (const ararofdoubleM* grid :
       {&st.RhoGrid, &st.ChargeabilityGrid, &st.TauGrid, &st.ExponentGrid}) {
    ararofdoubleM g = *grid;
    // Top rows go only when a water level is set; the crops return copies, so the state's grids
    // keep their size.
    if (st.WaterLevel != kNoValue) g = CropTopRowsTD(st, g);
    g = CropGridTD(st, g);
    w.RealGrid(g);
  }
  for (const Source& s : st.SourceList) {
    w.Reals(s.CalcDC);
    for (const arofdoubleM& row : s.CalcWindows) w.Reals(row);
  }
  return w.Bytes();
}

bool WriteRespFileTD(const StateTD& st, const std::string& fileName, std::string* error) {
  return platform::WriteFileExclusive(fileName, EncodeRespFileTD(st), error);
}

}  // namespace qv::engine64::td
