#pragma once

#include <string>
#include <vector>

#include "presentation/mod2d_model.h"

// Reading the MOD2D model file. Keys are found anywhere in the lower-cased lines, in
// any order; a node or value line follows its key line directly. What the file says
// is checked before it is used: the x and depth nodes ascending, one surface depth per
// x node, a parameter count of 1 to kMaxMod2dParameters and, per parameter, nx - 1
// lines of nz - 1 numbers. A file that fails gives a message naming the file, the line
// and the reason, and no model.

namespace qv {

inline constexpr int kMaxMod2dParameters = 16;

// The lines of a MOD2D file (without their ends); `fileName` names it in the message.
bool ReadMod2dLines(const std::vector<std::string>& lines, const std::string& fileName,
                    Mod2dModel& model, std::string& error);

// ReadMod2dFile: a file whose extension contains "inv" goes to ReadInvModelFile. On
// failure `model` is left as it was and `error` says why.
bool ReadMod2dFile(const std::string& fileName, Mod2dModel& model, std::string& error);

}  // namespace qv
