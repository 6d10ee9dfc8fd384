#pragma once

#include <cstdint>
#include <string>

// The print resolution stored in a Windows bitmap file: the horizontal and vertical
// pixels per metre of its plain 40-byte info header (offsets 38 and 42). Files with
// any other info header are left as they are.
namespace qv {

// round(dpi × 39.37007874), halves to even.
std::int32_t PixelsPerMetre(double dpi);

// Writes `pixelsPerMetre` into both resolution fields. False when the file cannot be
// opened, is too short for its header, or cannot be written; true also when the
// header is not the plain one and nothing was changed.
bool StampBitmapPixelsPerMetre(const std::string& fileName, std::int32_t pixelsPerMetre);

// StampBitmapPixelsPerMetre with PixelsPerMetre(dpi).
bool SetBitmapFileResolution(const std::string& fileName, int dpi);

}  // namespace qv
