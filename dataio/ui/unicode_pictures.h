#pragma once

#include <string>

class QImage;

// Pictures and bitmaps under names with any characters: each call goes through the
// ANSI-safe name of the file (an alias in the program folder where a name cannot be
// opened directly; on Linux every name can, so the name itself) and commits the alias
// back afterwards. They return false when the picture cannot be read or written.
namespace qv {

// A bitmap file (BMP), whatever the extension says.
bool SaveBitmapW(const std::string& name, const QImage& bitmap);
bool LoadBitmapW(const std::string& name, QImage& bitmap);
// A picture in the format its extension names (png, jpg, bmp, ...).
bool SavePictureW(const std::string& name, const QImage& picture);
bool LoadPictureW(const std::string& name, QImage& picture);

}  // namespace qv
