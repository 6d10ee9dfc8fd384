#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Background pictures under the model section: the section file ".sec" that names a
// picture and its corners, and a SEG-Y file read as a grey picture.
namespace qv {

// A picture's rectangle in model coordinates: top-left at (left, top), bottom-right at
// (right, bottom); z grows downward.
struct PictureRect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// What a section file places.
struct SectionFilePlacement {
  std::string picturePath;  // the picture as found (beside the section file when moved)
  PictureRect rect;         // in metres ("km" on the corner line: multiplied by 1000)
};

// The corner line: exactly four numbers (blanks or tabs between, a comma as the decimal
// point, other fields skipped), in kilometres when the line holds "km".
std::optional<PictureRect> ParseSectionCorners(const std::string& line);

// Reads a section file: line 1 the picture path (looked for under its own name, then
// beside the section file), line 2 the corners. Nothing when the file cannot be read,
// the picture is missing or the corner line is not four numbers.
std::optional<SectionFilePlacement> ReadSectionFile(const std::string& sectionFile);

// The picture `path`, or the file of the same name in `folder` when the path does not
// exist; empty when neither exists.
std::string FindPictureFile(const std::string& path, const std::string& folder);

// The section file's text: the picture path and the corners in the 23-character real
// form, lines ending in CR LF.
std::string SectionFileText(const std::string& picturePath, const PictureRect& rect);

// A grey picture, row by row from the top.
struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;  // width * height grey levels
};

// A SEG-Y file as a grey picture: traces as columns, samples as rows, at most 200 traces
// and 400 samples (means over bins), spread over about 200 pixels each way with bilinear
// interpolation, grey from the 2 % to the 98 % value. Samples in IBM or IEEE 32-bit
// floating point, 32- or 16-bit integers; either byte order. Everything is bounded by
// the file size. Empty with `error` set for a file without one complete trace or of an
// unknown sample format.
std::optional<GreyPicture> LoadSegyPicture(const std::string& fileName, std::string& error);
std::optional<GreyPicture> SegyPictureFromBytes(const std::string& bytes,
                                                const std::string& fileName, std::string& error);

}  // namespace qv
