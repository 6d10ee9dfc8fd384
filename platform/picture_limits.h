#pragma once

// The largest pictures the program makes or reads. Sizes come from files (a view box,
// a PNG header, a markup tag, a scale), so they are bounded before any pixel is
// allocated: a side of at most 30000 pixels, and at most 2^26 pixels in all (256 MB at
// four bytes a pixel, the most a picture may take).
namespace qv::platform {

inline constexpr int kLargestPictureSide = 30000;
inline constexpr long long kLargestPicturePixels = 1LL << 26;

// Whether a picture of width × height pixels may be made.
constexpr bool PictureSizeAllowed(long long width, long long height) {
  return width > 0 && height > 0 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
         width * height <= kLargestPicturePixels;
}

}  // namespace qv::platform
