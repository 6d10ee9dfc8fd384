/*
 * Walks the engine source tree, reads each .h and .cpp file line by line and collects includes
 * whose header name starts like a Qt one. Directories named ui are not entered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The engine is linked into the console engines, which carry no Qt: only engine/ui/ may
// include it.
TEST(EngineLayering, NoQtIncludeOutsideUi) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(QV_SOURCE_DIR) / "engine";
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt))");
  std::vector<std::string> offenders;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && it->path().filename() == "ui") {
      it.disable_recursion_pending();
      continue;
    }
    const auto ext = it->path().extension();
    if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    std::ifstream in(it->path());
    std::string line;
    while (std::getline(in, line))
      if (std::regex_search(line, qtInclude))
        offenders.push_back(it->path().string() + ": " + line);
  }
  // Without this, a tree holding no sources would pass with nothing checked.
  EXPECT_GT(files, 0);
  // The streamed message is evaluated only on failure, so front() never runs on an empty vector.
  EXPECT_TRUE(offenders.empty()) << offenders.front();
}

}  // namespace
