#include "dataio/ansi_safe_files.h"

#include <filesystem>
#include <system_error>

#include "numeric/file_table.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string AliasOf(const std::string& name) {
  return ProgramFolder() + "tmpdata" + fs::path(name).extension().string();
}

}  // namespace

std::string GetAnsiSafeFileName(const std::string& name) {
  if (IsPlainFileName(name)) return name;
  const std::string alias = AliasOf(name);
  // Failures of the copy are not reported: the caller's own open or save reports them.
  std::error_code ec;
  fs::remove(alias, ec);
  if (fs::exists(name, ec)) fs::copy_file(name, alias, fs::copy_options::overwrite_existing, ec);
  return alias;
}

void CommitAnsiSafeFile(const std::string& name) {
  if (IsPlainFileName(name)) return;
  const std::string alias = AliasOf(name);
  std::error_code ec;
  if (!fs::exists(alias, ec)) return;
  fs::remove(name, ec);
  fs::rename(alias, name, ec);
}

}  // namespace qv
