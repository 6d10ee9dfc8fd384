#pragma once

#include <string>
#include <string_view>

// Writing whole files safely: every byte written or a failure, and a file replaced so
// that a reader sees either the old file or the complete new one, never half a file.

namespace qv::platform {

// Writes every byte to the open descriptor (writes cut short or interrupted go on).
// False on a write error.
bool WriteAllBytes(int fd, std::string_view bytes);

// Replaces `target` with `bytes`: a new file is created exclusively beside it under a
// short name of its own (never through a planted link), written, flushed to disk and
// renamed over the target, and the folder is flushed so that the rename survives a
// power loss. A target that is a symbolic link keeps the link: the file it names is
// replaced. The new file keeps the permissions of the file it replaces; with
// `ownerOnly` it is made readable by its owner alone (mode 0600) whatever the old file
// was. Empty on success, otherwise the reason; on failure the target is left as it was.
std::string ReplaceFileContents(const std::string& target, std::string_view bytes,
                                bool ownerOnly = false);

// ReplaceFileContents with the message "The file <target> could not be written: <reason>."
// when it fails; false then. The writers of data files and pictures save through here.
bool WriteFileReplacing(const std::string& target, std::string_view bytes);

}  // namespace qv::platform
