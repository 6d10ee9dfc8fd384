#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engines64/td_state.h"

// The time-domain engine `quarvelintd64 [exchange folder]` on the host rules of the
// resistivity engine: the same folder argument, exit statuses and progress lines. It
// tests "stop.tmp" and never deletes it.
namespace qv::engine64::td {

inline constexpr const char* kEngineNameTD = "quarvelintd64";

// The run over a read task (td_driver.cpp): set-up, the Gauss-Newton iterations of the
// four Cole-Cole parameters with their progress lines, "resp.bin" and "[[mdupdate]"
// after every iteration and at the end. Returns ExitDone, also after a stop request;
// a failing phase throws.
int RunEngineInversionTD(StateTD& st, std::ostream& out);

// One task in `folder`; returns the exit status.
int RunEngineTD(const std::string& folder, std::ostream& out);

// The program: the exchange folder from the arguments, then RunEngineTD.
int EngineMainTD(const std::vector<std::string>& args, std::ostream& out);

}  // namespace qv::engine64::td
