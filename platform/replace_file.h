#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Saving a file without ever leaving a half-written one: the new contents go into a
// new file beside the target, which is then renamed over it. Until the rename the
// target is the old file; afterwards it is the complete new one. Every writer of the
// program's data and project files saves through here.
namespace qv::platform {

// Writes the bytes as the new contents of `target`. The replaced file's permissions
// are kept. Empty on success, otherwise the reason (the target then is unchanged and
// no file is left beside it).
std::string ReplaceFileContents(const std::string& target, const void* data, std::size_t size);
inline std::string ReplaceFileContents(const std::string& target, std::string_view bytes) {
  return ReplaceFileContents(target, bytes.data(), bytes.size());
}

// ReplaceFileContents with the message "The file <target> could not be written: <reason>."
// when it fails; false then.
bool WriteFileReplacing(const std::string& target, std::string_view bytes);

}  // namespace qv::platform
