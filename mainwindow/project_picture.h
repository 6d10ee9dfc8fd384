#pragma once

#include <cstdint>
#include <string>

// The background picture a project names. The name comes from the file, so it is
// untrusted: a relative name is taken in the project's own folder (never in the
// program's working folder), and only a regular file of bounded size is handed to the
// picture reader, which reads it as untrusted picture input. A picture that cannot be
// used is reported and the project opens without it.

namespace qv {

// Largest picture file that is read.
inline constexpr std::uintmax_t kMaxPictureFileBytes = std::uintmax_t{256} << 20;

struct PictureFileCheck {
  std::string path;     // the file to read; empty when there is none to read
  std::string problem;  // why there is none ("was not found", ...); empty when usable
};

PictureFileCheck FindBackgroundPicture(const std::string& projectFile,
                                       const std::string& storedName);

}  // namespace qv
