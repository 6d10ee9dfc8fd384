#include "platform/tests/test_paths.h"
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;

// Runs a program without a shell, with `env` ("NAME=value") in place of the same names
// of this process's environment; returns its exit status.
int RunProgram(std::vector<std::string> argv, std::vector<std::string> env) {
  // posix_spawn wants writable char pointers, so both lists are taken by value and must not change
  // once their data() pointers are collected.
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  auto replaced = [&env](const char* entry) {
    // The compared prefix includes the equals sign, so "HOME=" replaces HOME but not a variable
    // whose name merely begins with HOME.
    for (const std::string& e : env)
      if (std::string_view(entry).starts_with(e.substr(0, e.find('=') + 1))) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) envp.push_back(*e);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  // The result is an error number, with 0 for success, and args[0] is used as a path without a
  // search through PATH. The -1 returned here, or after an end by signal, cannot be mistaken for
  // an exit status.
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program path as a desktop launcher reads it back from the Exec key: the string
// escapes first, then the quoting of the argument.
std::string ExecProgram(const std::string& entry) {
  const auto start = entry.find("\nExec=");
  if (start == std::string::npos) return {};
  // The 6 is the length of "\nExec=". In "A\nExec=x\n" start is 1 and the next newline is at 8, so
  // one character is taken from position 7.
  const std::string line = entry.substr(start + 6, entry.find('\n', start + 1) - start - 6);
  std::string value;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++i;
    value += line[i];
  }
  if (value.empty() || value[0] != '"') return {};
  std::string program;
  size_t i = 1;
  for (; i < value.size() && value[i] != '"'; ++i) {
    // In the quoted argument a backslash stands for the character after it. Together with the pass
    // above, one backslash in the path takes four in the file: four become two, then one.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    program += value[i];
  }
  // Exactly the closing quote and " %f" must follow the path; anything else gives an empty result,
  // which cannot equal the program's path.
  if (value.substr(i) != "\" %f") return {};
  std::string unpercent;
  for (size_t k = 0; k < program.size(); ++k) {
    // A literal percent sign is doubled in the entry, so "100%%" reads back as "100%".
    if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
    unpercent += program[k];
  }
  return unpercent;
}

TEST(InstallDesktop, EntryAndMimeTypeForTheProgram) {
  const fs::path base = fs::path(QV_BINARY_DIR) / "install_desktop_test";
  fs::remove_all(base);
  // A folder name a shell or a launcher could misread.
  const fs::path folder = base / "my \"bin\" $HOME `x` 100% \\ dir";
  fs::create_directories(folder);
  const fs::path program = folder / "Quarvelin";
  std::ofstream(program) << "#!/bin/sh\n";
  fs::permissions(program, fs::perms::owner_all);
  const fs::path data = base / "share";

  ASSERT_EQ(RunProgram({"/bin/bash", std::string(QV_SOURCE_DIR) + "/scripts/install-desktop.sh",
                        program.string()},
                       {"XDG_DATA_HOME=" + data.string(),
                        "XDG_CONFIG_HOME=" + (base / "config").string(), "HOME=" + base.string()}),
            0);
  const std::string entry = ReadFile(data / "applications" / "quarvelin.desktop");
  EXPECT_NE(entry.find("MimeType=application/x-quarvelin-data;"), std::string::npos);
  EXPECT_EQ(ExecProgram(entry), program.string()) << entry;
  const std::string mime = ReadFile(data / "mime" / "packages" / "quarvelin.xml");
  EXPECT_NE(mime.find("<glob pattern=\"*.qvd\"/>"), std::string::npos);
  EXPECT_NE(mime.find("Quarvelin data"), std::string::npos);

  // No program there: nothing is written.
  fs::remove_all(data);
  EXPECT_NE(RunProgram({"/bin/bash", std::string(QV_SOURCE_DIR) + "/scripts/install-desktop.sh",
                        (folder / "missing").string()},
                       {"XDG_DATA_HOME=" + data.string(),
                        "XDG_CONFIG_HOME=" + (base / "config").string(), "HOME=" + base.string()}),
            0);
  EXPECT_FALSE(fs::exists(data / "applications" / "quarvelin.desktop"));
}

}  // namespace
}  // namespace qv
