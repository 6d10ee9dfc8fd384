#pragma once

#include <string>

#include "engines64/engine_state.h"

// The result file "resp.bin" of the resistivity engine: the result grid (one array per
// model column), the number of records, then per record its calculated resistances and
// apparent values of the other and of the inverted parameter, one value per receiver.
namespace qv::engine64 {

// The file image of the current ResultGrid and data set.
std::string EncodeRespFile(const EngineState& st);

// Writes the file, replacing an existing one: the old file is removed and the new one
// created exclusively, so that the caller can announce it once this returns. False,
// with the reason in `error`, when it cannot be written.
bool WriteRespFile(const EngineState& st, const std::string& fileName, std::string* error);

}  // namespace qv::engine64
