#include "dataio/ui/unicode_pictures.h"

#include <QImage>
#include <QString>

#include "dataio/ansi_safe_files.h"
#include "platform/ui/png_reader.h"

namespace qv {
namespace {

QString Path(const std::string& name) {
  return QString::fromStdString(name);
}

bool Save(const std::string& name, const QImage& image, const char* format) {
  const std::string usable = GetAnsiSafeFileName(name);
  const bool saved = image.save(Path(usable), format);
  CommitAnsiSafeFile(name);
  return saved;
}

bool Load(const std::string& name, QImage& image, const char* format) {
  const std::string usable = GetAnsiSafeFileName(name);
  // PNG files through libpng, which reads the 16-bit files the program writes right.
  const QImage loaded = platform::ReadPictureFile(Path(usable), format);
  const bool ok = !loaded.isNull();
  CommitAnsiSafeFile(name);  // moves the alias copy back: the file stays as it was
  if (ok) image = loaded;    // a failed load keeps the caller's picture
  return ok;
}

}  // namespace

bool SaveBitmapW(const std::string& name, const QImage& bitmap) {
  return Save(name, bitmap, "BMP");
}
bool LoadBitmapW(const std::string& name, QImage& bitmap) {
  return Load(name, bitmap, "BMP");
}
bool SavePictureW(const std::string& name, const QImage& picture) {
  return Save(name, picture, nullptr);
}
bool LoadPictureW(const std::string& name, QImage& picture) {
  return Load(name, picture, nullptr);
}

}  // namespace qv
