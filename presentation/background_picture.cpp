/*
 * Supplies background pictures for a section in two ways. A section file of two lines, picture
 * path and corners, is read by ReadSectionFile and written by SectionFileText. A SEG-Y file is
 * turned into a grey picture: its traces are decoded, averaged down to a limited grid, scaled to
 * grey levels between two percentiles and interpolated up to pixels. Failures come back as an
 * empty optional, for SEG-Y with a reason in the error text.
 */
#include "presentation/background_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"

namespace qv {

// Needs exactly four numbers. If "km" occurs anywhere in the line, all four are scaled, so a
// corner of 1.2 becomes 1200.
std::optional<PictureRect> ParseSectionCorners(const std::string& line) {
  const arofdoubleM v = SplitToDoubles(line, 0);
  if (v.Length() != 4) return std::nullopt;
  const double f = line.find("km") != std::string::npos ? 1000.0 : 1.0;
  return PictureRect{v[0] * f, v[1] * f, v[2] * f, v[3] * f};
}

// Tries the path as it stands, then its bare file name inside the folder: "C:\maps\site.png" is
// looked up as "site.png". Returns an empty string when neither is a regular file.
std::string FindPictureFile(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  // With an error code the file checks do not throw; an unreadable path simply counts as not
  // found.
  std::error_code ec;
  if (!path.empty() && fs::is_regular_file(fs::path(path), ec)) return path;
  // A path written on another system may use either separator.
  std::string name = path;
  const std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  if (name.empty()) return {};
  const fs::path beside = fs::path(folder) / fs::path(name);
  if (fs::is_regular_file(beside, ec)) return beside.string();
  return {};
}

std::optional<SectionFilePlacement> ReadSectionFile(const std::string& sectionFile) {
  const auto lines = ReadTextLines(sectionFile);
  if (!lines || lines->size() < 2) return std::nullopt;
  const auto rect = ParseSectionCorners((*lines)[1]);
  if (!rect) return std::nullopt;
  const std::string folder = std::filesystem::path(sectionFile).parent_path().string();
  // A section file given by bare name has no parent path, so the current directory is searched.
  std::string picture = FindPictureFile((*lines)[0], folder.empty() ? "." : folder);
  if (picture.empty()) return std::nullopt;
  return SectionFilePlacement{picture, *rect};
}

// Written without a unit, so ParseSectionCorners reads the numbers back with factor 1.
std::string SectionFileText(const std::string& picturePath, const PictureRect& r) {
  return picturePath + "\r\n" + DefaultRealText(r.left) + " " + DefaultRealText(r.top) + " " +
         DefaultRealText(r.right) + " " + DefaultRealText(r.bottom) + "\r\n";
}

namespace {

// A 3200-byte text header and a 400-byte binary header come before the first trace.
constexpr std::size_t kFirstTrace = 3600;
constexpr std::size_t kTraceHeader = 240;
constexpr int kMaxTraces = 32000;
constexpr int kMaxShownTraces = 200;
constexpr int kMaxShownSamples = 400;
constexpr int kPixelSpan = 200;

// Reads integers at byte offsets, big-endian when swap is set and little-endian otherwise,
// whatever the machine's own order. It keeps a reference, so the bytes must outlive it, and it
// checks no bounds: callers must do so.
class SegyBytes {
 public:
  SegyBytes(const std::string& b, bool swap) : b_(b), swap_(swap) {}
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      // The bytes 01 02 03 04 give 0x01020304 with swap and 0x04030201 without. The unsigned cast
      // keeps bytes from 0x80 up from extending their sign.
      const auto byte = static_cast<unsigned char>(b_[at + (swap_ ? k : 3 - k)]);
      v |= static_cast<std::uint32_t>(byte) << (8 * (3 - k));
    }
    return v;
  }
  std::uint16_t U16(std::size_t at) const {
    const auto lo = static_cast<unsigned char>(b_[at + (swap_ ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(b_[at + (swap_ ? 0 : 1)]);
    return static_cast<std::uint16_t>(lo | (hi << 8));
  }

 private:
  const std::string& b_;
  bool swap_;
};

// IBM floats hold a sign bit, a base-16 exponent offset by 64 and a 24-bit fraction: 0x41100000 is
// 1/16 * 16 = 1.
double IbmToDouble(std::uint32_t v) {
  const double sign = (v >> 31) ? -1.0 : 1.0;
  const int exponent = static_cast<int>((v >> 24) & 0x7f) - 64;
  const double fraction = static_cast<double>(v & 0x00ffffff) / 16777216.0;
  return sign * fraction * std::pow(16.0, exponent);
}

// The caller lets through only formats 1, 2, 3 and 5, so the default case is the 4-byte IEEE
// float.
double Sample(const SegyBytes& b, std::size_t at, int format) {
  switch (format) {
    case 1:
      return IbmToDouble(b.U32(at));
    case 2:
      // The signed cast comes before the widening, so that 0xFFFFFFFF reads as -1.
      return static_cast<double>(static_cast<std::int32_t>(b.U32(at)));
    case 3:
      return static_cast<double>(static_cast<std::int16_t>(b.U16(at)));
    default: {
      const std::uint32_t bits = b.U32(at);
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
  }
}

// The largest step e >= 1 with (n - 1) e + 1 <= span; one point gets the whole span.
int PixelStep(int n) {
  if (n <= 1) return kPixelSpan;
  // 51 points get step 3 and cover 151 pixels; from 201 points on the step is 1.
  return std::max(1, (kPixelSpan - 1) / (n - 1));
}

// Means over bins: target index floor(source * target count / source count).
std::vector<std::vector<double>> Reduce(const std::vector<std::vector<double>>& traces,
                                        int samples) {
  // Each trace must hold at least `samples` values, and neither count may be 0.
  const int t = static_cast<int>(traces.size());
  const int tt = std::min(t, kMaxShownTraces);
  const int ss = std::min(samples, kMaxShownSamples);
  std::vector<std::vector<double>> sum(tt, std::vector<double>(ss, 0.0));
  std::vector<std::vector<int>> count(tt, std::vector<int>(ss, 0));
  for (int i = 0; i < t; ++i) {
    // With 1000 traces reduced to 200, trace 7 falls into bin 1; up to 200 traces each keep a bin
    // of their own.
    const int ti = static_cast<int>(static_cast<long long>(i) * tt / t);
    for (int k = 0; k < samples; ++k) {
      const int sk = static_cast<int>(static_cast<long long>(k) * ss / samples);
      sum[ti][sk] += traces[i][k];
      ++count[ti][sk];
    }
  }
  for (int i = 0; i < tt; ++i)
    for (int k = 0; k < ss; ++k)
      if (count[i][k] > 0) sum[i][k] /= count[i][k];
  return sum;
}

}  // namespace

std::optional<GreyPicture> SegyPictureFromBytes(const std::string& bytes,
                                                const std::string& fileName, std::string& error) {
  const auto fail = [&](const std::string& reason) {
    error = "The SEG-Y file " + fileName + " cannot be shown: " + reason + ".";
    return std::nullopt;
  };
  // Guards the reads at 3220 and 3224 below, which are not checked themselves.
  if (bytes.size() < kFirstTrace) return fail("it is shorter than its file headers");
  const SegyBytes little(bytes, false);
  bool swap = false;
  int format = little.U16(3224);
  // The format code reveals the byte order: a big-endian 1 is stored as 00 01 and reads as 256 in
  // little-endian, so a code outside 1 to 8 switches the order.
  if (format < 1 || format > 8) {
    swap = true;
    format = SegyBytes(bytes, true).U16(3224);
  }
  const SegyBytes b(bytes, swap);
  if (format != 1 && format != 2 && format != 3 && format != 5)
    return fail("sample format " + std::to_string(format) + " is not read");
  // Stands in for traces whose own header gives a count of 0.
  const int headerSamples = b.U16(3220);
  const std::size_t width = format == 3 ? 2 : 4;

  // Traces of the first trace's length (the picture is a rectangle); a trace running
  // past the end of the file ends the reading.
  std::vector<std::vector<double>> traces;
  // -1 until the first complete trace sets the length for all.
  int samples = -1;
  std::size_t at = kFirstTrace;
  while (at + 300 < bytes.size() && static_cast<int>(traces.size()) < kMaxTraces) {
    int count = b.U16(at + 114);
    if (count == 0) count = headerSamples;
    // Even a trace without samples moves on by its header, so the loop always advances.
    const std::size_t end = at + kTraceHeader + static_cast<std::size_t>(count) * width;
    if (end > bytes.size()) break;
    if (samples < 0) samples = count;
    // Longer traces are cut to the common length and shorter ones are skipped, which keeps the
    // grid rectangular.
    if (count >= samples && samples > 0) {
      std::vector<double> trace(samples);
      for (int k = 0; k < samples; ++k) {
        const double v = Sample(b, at + kTraceHeader + k * width, format);
        // A NaN would spoil the bin means and break the ordering that the sort relies on.
        trace[k] = std::isfinite(v) ? v : 0.0;
      }
      traces.push_back(std::move(trace));
    }
    at = end;
  }
  if (traces.empty() || samples <= 0) return fail("it holds no complete trace");

  const auto grid = Reduce(traces, samples);
  const int t = static_cast<int>(grid.size());
  const int s = static_cast<int>(grid[0].size());
  std::vector<double> sorted;
  sorted.reserve(static_cast<std::size_t>(t) * s);
  for (const auto& trace : grid) sorted.insert(sorted.end(), trace.begin(), trace.end());
  std::sort(sorted.begin(), sorted.end());
  const long n = static_cast<long>(sorted.size());
  // About 2 percent of the values are passed over at either end, so a few extreme samples cannot
  // flatten the contrast: of 1000 sorted values, entries 20 and 979 set the range.
  const long p = std::lround(0.02 * n);
  const double lo = sorted[std::min(p, n - 1)];
  const double hi = sorted[std::max(0L, n - 1 - p)];
  const auto grey = [&](double v) -> std::uint8_t {
    if (!(hi > lo)) return 128;  // constant values: mid grey
    // Values beyond lo or hi fall outside 0 to 255 and are clamped to the end levels.
    const double level = std::round(255.0 * (v - lo) / (hi - lo));
    return static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
  };

  const int e = PixelStep(t);
  const int h = PixelStep(s);
  GreyPicture picture;
  // Grid points lie e pixels apart with the last one on the last column; a single trace gives a
  // width of 1.
  picture.width = t > 1 ? (t - 1) * e + 1 : 1;
  picture.height = s > 1 ? (s - 1) * h + 1 : 1;
  picture.levels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  for (int y = 0; y < picture.height; ++y) {
    const int k = std::min(y / h, s - 1);
    // In the last row there is no next sample, so the point is blended with itself instead of
    // reading past the grid.
    const int k1 = std::min(k + 1, s - 1);
    const double fz = static_cast<double>(y - k * h) / h;
    for (int x = 0; x < picture.width; ++x) {
      const int j = std::min(x / e, t - 1);
      const int j1 = std::min(j + 1, t - 1);
      // With e = 3, column 4 lies a third of the way from trace 1 to trace 2.
      const double fx = static_cast<double>(x - j * e) / e;
      // Bilinear blend: first down the two neighbouring traces, then across between them. Grey
      // levels are taken afterwards, row by row.
      const double v = (1 - fx) * ((1 - fz) * grid[j][k] + fz * grid[j][k1]) +
                       fx * ((1 - fz) * grid[j1][k] + fz * grid[j1][k1]);
      picture.levels[static_cast<std::size_t>(y) * picture.width + x] = grey(v);
    }
  }
  return picture;
}

std::optional<GreyPicture> LoadSegyPicture(const std::string& fileName, std::string& error) {
  // Binary mode keeps the bytes unchanged, as every offset in the decoder counts from the file
  // start.
  std::ifstream in(std::filesystem::path(fileName), std::ios::binary);
  if (!in) {
    error = "The SEG-Y file " + fileName + " could not be opened.";
    return std::nullopt;
  }
  std::ostringstream s;
  s << in.rdbuf();
  return SegyPictureFromBytes(s.str(), fileName, error);
}

}  // namespace qv
