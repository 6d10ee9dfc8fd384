/*
 * Both calculated potentials and both apparent values of a record pass through one ExchangeWriter,
 * so the order of its calls is the file layout, and the image is complete before
 * WriteFileExclusive starts.
 */
#include "engines64/resp_file_writer.h"

#include "numeric/exchange_codec.h"
#include "platform/private_folder.h"

namespace qv::engine64 {

std::string EncodeRespFile(const EngineState& st) {
  ExchangeWriter w;
  w.RealGrid(st.ResultGrid);
  w.Int(st.SourceList.Length());
  for (const Source& s : st.SourceList) {
    w.Reals(s.CalcPotentialDC);
    w.Reals(s.CalcPotential);
    w.Reals(s.CalcApparentDC);
    w.Reals(s.CalcApparent);
  }
  return w.Bytes();
}

bool WriteRespFile(const EngineState& st, const std::string& fileName, std::string* error) {
  return platform::WriteFileExclusive(fileName, EncodeRespFile(st), error);
}

}  // namespace qv::engine64
