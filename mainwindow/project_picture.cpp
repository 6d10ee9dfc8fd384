/*
 * Resolves the stored picture name to a path and tests it step by step, returning at the first
 * failed test with an empty path and the reason. Both file lookups report through an error code,
 * so their failures become reasons and not exceptions.
 */
#include "mainwindow/project_picture.h"

#include <filesystem>
#include <system_error>

namespace qv {

PictureFileCheck FindBackgroundPicture(const std::string& projectFile,
                                       const std::string& storedName) {
  namespace fs = std::filesystem;
  if (storedName.empty()) return {{}, "has no file name"};
  fs::path path(storedName);
  if (path.is_relative()) path = fs::path(projectFile).parent_path() / path;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);  // behind a link: its target
  if (ec || !fs::exists(status)) return {{}, "was not found"};
  if (!fs::is_regular_file(status)) return {{}, "is not a file"};
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return {{}, "cannot be read"};
  // A file of exactly the limit still passes.
  if (size > kMaxPictureFileBytes) return {{}, "is larger than a picture can be"};
  return {path.string(), {}};
}

}  // namespace qv
