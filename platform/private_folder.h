#pragma once

#include <optional>
#include <string>
#include <string_view>

// The private folder of one program instance for its temporary and exchange files, so
// that two instances (or two users) never meet in a shared place and nobody else can
// plant a file or a link where the program writes.

namespace qv::platform {

// The folder with a trailing "/": made on first use with mkdtemp (mode 0700) under
// $TMPDIR, or /tmp when that is unset, and removed with its content when the program
// ends. It holds the pid file of the process that made it (kPidFileName), so that a
// folder left behind by a crash can be told from one in use. Empty when no folder can
// be made.
const std::string& PrivateFolder();

// The file in each private folder naming its owner: "<pid> <start time>" (the start
// time in clock ticks since boot, as /proc gives it; 0 when unknown).
inline constexpr const char* kPidFileName = "owner.pid";

// Removes the private folders under `base` (empty: $TMPDIR, or /tmp) that program
// instances left behind when they ended without removing them (they hold the survey's
// data). Only a folder named like a private folder, owned by this user, not a link,
// with a pid file of this user whose process no longer runs is removed; a folder
// without a readable pid file, or whose process runs or cannot be checked, is kept.
// Returns how many folders were removed.
int RemoveLeftoverPrivateFolders(const std::string& base = {});

// Makes `folder` (an existing folder the caller made private) the private folder, for
// a program that has to hand the same folder to a child process. A folder made by
// PrivateFolder before is removed. An empty text goes back to making one on demand.
void SetPrivateFolder(std::string folder);

// Writes the bytes into the file `name` of the private folder as WriteFileExclusive does
// (created exclusively, no link followed, mode 0600, replaced whole).
// The full path, or std::nullopt when the name is not a plain file name or the file
// cannot be written (`error` then receives the reason).
std::optional<std::string> WritePrivateFile(std::string_view name, std::string_view bytes,
                                            std::string* error = nullptr);

// Writes the bytes into the file at `path` the same way: the new file (mode 0600) is
// created exclusively beside it under a name of its own and renamed over whatever stood
// under the name (a link is replaced, not followed), so that a reader sees the old file
// or the whole new one, never a missing or half-written one. For the exchange files of a
// program that was handed its private folder. False, with the reason in `error`, when the
// file cannot be written; nothing is left behind then.
bool WriteFileExclusive(const std::string& path, std::string_view bytes,
                        std::string* error = nullptr);

}  // namespace qv::platform
