// The full-waveform time-domain IP engine: `quarvelintd64 [exchange folder]`.

#include <iostream>
#include <string>
#include <vector>

#include "engines64/td_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return qv::engine64::td::EngineMainTD(args, std::cout);
}
