#pragma once

#include <string>

// Files that outside loaders and writers (pictures, bitmaps) open by name. Where a
// name cannot be opened directly, they work on a copy named "tmpdata" + extension in
// the program folder, and the copy is moved back onto the name afterwards. Linux
// opens every name directly, so both calls pass the name through there; text files
// go through the file table's AssignTextFileW and AssignTempTextFile instead.

namespace qv {

// The name to open: the name itself when it can be opened directly; otherwise the
// alias, freshly copied from the named file when that exists.
std::string GetAnsiSafeFileName(const std::string& name);

// After working through the alias of a name that cannot be opened directly: the alias
// (when it exists) replaces the named file. Nothing for other names.
void CommitAnsiSafeFile(const std::string& name);

}  // namespace qv
