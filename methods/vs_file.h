#pragma once

#include <string>
#include <vector>

// First arrivals picked per shot ("vs" files): two lines of header, then per shot a
// line "sx n sz" followed by n receiver lines "rx t". They are turned into the
// first-arrival table "sx sz rx ft" that the refraction reader takes.
namespace qv {

// The table text for the lines of a vs file. Shot lines with fewer than three numbers
// are passed over (the lines after them are then read as shot lines); receiver lines
// with fewer than two numbers are passed over but count among the shot's n. A shot
// depth of NoValue reads as 0; every depth is written as -|sz|.
std::string VsFileToFirstArrivalText(const std::vector<std::string>& lines);

// Converts `vsFile` into "tmp.st" in `folder` (replacing it). The table's path, or
// empty after a message naming the file that could not be read or written.
std::string ImportVsFile(const std::string& vsFile, const std::string& folder);

}  // namespace qv
