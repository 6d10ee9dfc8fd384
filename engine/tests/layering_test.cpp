#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

// How the source tree is layered, checked on every file (tests and fixtures included):
// - code outside a ui/ folder (and platform's chart layer) never includes Qt, so the
//   console engines and the headless tests build without it;
// - no folder includes a folder above its own. Data flow one way: platform, numeric,
//   engine, then dataio and sections side by side, state, dataprep, presentation, the
//   later subsystems side by side, mainwindow. The console engines use platform,
//   numeric and engine only.
namespace {

namespace fs = std::filesystem;

// The rank of each top folder; a file may include its own folder and folders of a
// lower rank. Folders of one rank do not include each other.
const std::map<std::string, int>& FolderRanks() {
  static const std::map<std::string, int> ranks = {
      {"platform", 0},     {"numeric", 1},    {"engine", 2},   {"dataio", 3},
      {"sections", 3},     {"engines64", 3},  {"state", 4},    {"dataprep", 5},
      {"presentation", 6}, {"modeltools", 7}, {"layered", 7},  {"tdip", 7},
      {"methods", 7},      {"survey", 7},     {"viewer3d", 7}, {"mainwindow", 8},
  };
  return ranks;
}

// The one kind of file allowed to reach up: a test of a lower program against the
// window's own writer (the console engine reading the task the window writes).
const std::set<std::string>& ReachUpExceptions() {
  static const std::set<std::string> files = {
      "engines64/tests/forward_fixture.h",
      "engines64/tests/result_file_test.cpp",
      "engines64/tests/task_fixture.h",
  };
  return files;
}

// Every C++ file under the ranked folders of `root`, as a path relative to it.
std::vector<std::string> SourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& [folder, rank] : FolderRanks()) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
        files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  return files;
}

// "file: line" for every include of a folder above the file's own.
std::vector<std::string> IncludesAboveTheirFolder(const fs::path& root) {
  const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
  std::vector<std::string> offenders;
  for (const std::string& file : SourceFiles(root)) {
    if (ReachUpExceptions().count(file)) continue;
    const std::string own = file.substr(0, file.find('/'));
    const int ownRank = FolderRanks().at(own);
    std::ifstream in(root / file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      const auto target = FolderRanks().find(m[1].str());
      if (target == FolderRanks().end() || target->first == own) continue;
      if (target->second >= ownRank) offenders.push_back(file + ": " + line);
    }
  }
  return offenders;
}

// "file: line" for every Qt include outside a ui/ folder and platform/chart/.
std::vector<std::string> QtIncludesOutsideUi(const fs::path& root) {
  const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt))");
  std::vector<std::string> offenders;
  for (const std::string& file : SourceFiles(root)) {
    const std::string folder = "/" + file;
    if (folder.find("/ui/") != std::string::npos || file.rfind("platform/chart/", 0) == 0) continue;
    std::ifstream in(root / file);
    std::string line;
    while (std::getline(in, line))
      if (std::regex_search(line, qtInclude)) offenders.push_back(file + ": " + line);
  }
  return offenders;
}

std::string Listed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// "file: line" of every line outside `allowed` and the tests that matches `pattern`.
std::vector<std::string> LinesMatching(const fs::path& root, const std::regex& pattern,
                                       const std::set<std::string>& allowed) {
  std::vector<std::string> found;
  for (const std::string& file : SourceFiles(root)) {
    if (allowed.count(file) || file.find("/tests/") != std::string::npos) continue;
    std::ifstream in(root / file);
    std::string line;
    while (std::getline(in, line))
      if (std::regex_search(line, pattern)) found.push_back(file + ": " + line);
  }
  return found;
}

TEST(Layering, NoQtIncludeOutsideUi) {
  const fs::path root(QV_SOURCE_DIR);
  EXPECT_GT(SourceFiles(root).size(), 100u);
  const std::vector<std::string> offenders = QtIncludesOutsideUi(root);
  EXPECT_TRUE(offenders.empty()) << Listed(offenders);
}

TEST(Layering, NoFolderIncludesAFolderAboveIt) {
  const std::vector<std::string> offenders = IncludesAboveTheirFolder(QV_SOURCE_DIR);
  EXPECT_TRUE(offenders.empty()) << Listed(offenders);
}

// The cross-gradient partner is chosen in one place, the window's hand-over of a run; the
// engine asks its term list which partner it is. No file keeps a partner number of its
// own (the tests choose the partner of the runs they set up).
TEST(Layering, OnlyTheHandOverChoosesTheCrossGradientPartner) {
  const fs::path root(QV_SOURCE_DIR);
  const std::vector<std::string> codes =
      LinesMatching(root, std::regex(R"(\bJointPartner\b)"), {"mainwindow/calc_handover.cpp"});
  EXPECT_TRUE(codes.empty()) << Listed(codes);
  const std::vector<std::string> choices =
      LinesMatching(root, std::regex(R"(\bChoosePartner\s*\()"),
                    {"mainwindow/calc_handover.cpp", "engine/joint/joint_term.h"});
  EXPECT_TRUE(choices.empty()) << Listed(choices);
}

// The check itself, on a small tree: an include upwards, one between the two folders of
// one rank, and the engines reaching past the engine are found; includes downwards, of
// the own folder, of the standard library and of unknown folders pass.
TEST(Layering, TheCheckFindsIncludesUpwardsAndSideways) {
  const fs::path root = fs::path(QV_BINARY_DIR) / "layering_check_tree";
  fs::remove_all(root);
  const std::map<std::string, std::string> files = {
      {"dataprep/good.cpp",
       "#include \"state/main_state.h\"\n#include \"engine/a.h\"\n#include <vector>\n"
       "#include \"dataprep/b.h\"\n#include \"gtest/gtest.h\"\n"},
      {"dataprep/tests/up_test.cpp", "#include \"presentation/pseudo_points.h\"\n"},
      {"sections/side.h", "  #  include \"dataio/raw_import.h\"\n"},
      {"engines64/reach.cpp", "#include \"state/main_state.h\"\n"},
      {"state/qt.h", "#include <QString>\n"},
      {"state/ui/fine.h", "#include <QString>\n"},
  };
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << text;
  }
  const std::vector<std::string> up = IncludesAboveTheirFolder(root);
  const std::vector<std::string> expected = {
      "dataprep/tests/up_test.cpp: #include \"presentation/pseudo_points.h\"",
      "engines64/reach.cpp: #include \"state/main_state.h\"",
      "sections/side.h:   #  include \"dataio/raw_import.h\"",
  };
  EXPECT_EQ(std::set<std::string>(up.begin(), up.end()),
            std::set<std::string>(expected.begin(), expected.end()))
      << Listed(up);
  EXPECT_EQ(QtIncludesOutsideUi(root), std::vector<std::string>{"state/qt.h: #include <QString>"});
  fs::remove_all(root);
}

}  // namespace
