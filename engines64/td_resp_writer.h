#pragma once

#include <string>

#include "engines64/td_state.h"

// The result file "resp.bin" of the time-domain engine: the four Cole-Cole grids
// (cropped for the window), then per record its calculated DC values and one array per
// receiver of calculated window or channel values. No record or row counts: the window
// takes them from its own copy of the data set.
namespace qv::engine64::td {

std::string EncodeRespFileTD(const StateTD& st);

// Writes the file beside itself and renames it over the old one, so that the window
// never reads a half-written file. False, with the reason in `error`, on failure.
bool WriteRespFileTD(const StateTD& st, const std::string& fileName, std::string* error);

}  // namespace qv::engine64::td
