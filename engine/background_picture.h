#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/complex.h"

// A picture handed to the calculation as plain pixels: the engine reads pictures
// without a window library. Rows from the top, three bytes (red, green, blue) a pixel.
namespace qv {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes

  // The picture has pixels and exactly the bytes they need.
  bool Valid() const {
    return width > 0 && height > 0 &&
           rgb.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  }
};

// The background picture over the model section for the image-guided inversion: the
// pixels and the section coordinates of two opposite corners of its placement. The
// window hands it over only while the picture is shown on an active picture tool.
struct BackgroundPlacement {
  std::shared_ptr<const RgbPicture> picture;
  complex minCorner{0.0, 0.0};  // (smallest x, smallest vertical value)
  complex maxCorner{0.0, 0.0};  // (largest x, largest vertical value)
};

}  // namespace qv
