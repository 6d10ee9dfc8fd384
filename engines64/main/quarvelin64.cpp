// The resistivity and IP engine: `quarvelin64 [exchange folder]`.

#include <iostream>
#include <string>
#include <vector>

#include "engines64/engine_host.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return qv::engine64::EngineMain(args, std::cout);
}
