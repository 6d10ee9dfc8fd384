#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The video file of the 3D view's recorder: an AVI file of MPEG-4 Part 2 video tagged
// "XVID" (the Xvid encoder where the system has it, else the built-in MPEG-4 one), one
// frame per frame time, at a fixed quantiser. The file is written under a temporary name
// beside the target and renamed over it only when complete, so a failed recording keeps
// the earlier file.

namespace qv::platform {

struct AviSettings {
  std::string FileName;  // the finished file
  int Width = 0;         // pixels, even
  int Height = 0;
  int FrameTimeMs = 67;  // the frame rate is 1000 / FrameTimeMs
  // Compression quality on the scale 0 (worst) .. 10000 (best), turned into the fixed
  // quantiser 31 .. 2.
  int Quality = 2000;
  // The encoder to use; empty: "libxvid" when present, else "mpeg4". Tests name one that
  // does not exist to see the failure path.
  std::string Encoder;
};

// The fixed quantiser of a quality (0 .. 10000): 31 down to 2.
int QuantiserOfQuality(int quality);

class AviWriter {
 public:
  AviWriter();
  ~AviWriter();  // an unfinished file is abandoned (the temporary file removed)
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Whether an MPEG-4 Part 2 encoder is there at all.
  static bool EncoderAvailable(const std::string& name = {});

  // Opens the temporary file and the encoder. Empty on success, else a message naming
  // the file.
  std::string Start(const AviSettings& settings);
  // Adds one frame of Width x Height pixels, 4 bytes each in memory order B, G, R, A
  // (a 32-bit QImage), `stride` bytes a row.
  std::string AddFrame(const std::uint8_t* pixels, int stride);
  // Flushes the encoder, ends the file and renames it over the target.
  std::string Finish();
  // Drops an unfinished file.
  void Abandon();

  bool Recording() const;
  int FramesWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::platform
