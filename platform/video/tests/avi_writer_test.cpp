/*
 * Tests the recorder on real files in fresh folders below the test temp directory. Frame draws the
 * input pictures, and Read opens a finished movie with FFmpeg's demuxer, so the result is checked
 * independently of the writer. Counting the folder's entries shows whether a temporary file was
 * left behind. Tests that must encode depend on an available MPEG-4 encoder.
 */
#include "platform/video/avi_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

// Emptied first, because leftovers of an earlier run would upset the entry counts.
fs::path Folder(const char* name) {
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Frames of a moving bar, 4 bytes a pixel.
std::vector<std::uint8_t> Frame(int width, int height, int k) {
  // Filling with 255 makes the background white and every pixel opaque; the bar changes only the
  // three colour bytes.
  std::vector<std::uint8_t> p(static_cast<size_t>(width) * height * 4, 255);
  for (int y = 0; y < height; ++y)
    for (int x = (k * 3) % width; x < std::min(width, (k * 3) % width + 8); ++x) {
      std::uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 4];
      q[0] = 200, q[1] = 40, q[2] = 10;
    }
  return p;
}

struct ReadBack {
  bool opened = false;
  std::uint32_t tag = 0;
  AVRational rate{0, 1};
  int width = 0, height = 0;
  int packets = 0;
};

// On a failed open FFmpeg frees the context itself, so the early return leaks nothing. The result
// counts as opened only with exactly one stream.
ReadBack Read(const std::string& file) {
  ReadBack r;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return r;
  if (avformat_find_stream_info(format, nullptr) >= 0 && format->nb_streams == 1) {
    r.opened = true;
    const AVStream* s = format->streams[0];
    r.tag = s->codecpar->codec_tag;
    // An average rate with numerator 0 is unknown, so the estimated base rate stands in.
    r.rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
    r.width = s->codecpar->width;
    r.height = s->codecpar->height;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
      ++r.packets;
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
  }
  avformat_close_input(&format);
  return r;
}

TEST(AviWriter, XvidTaggedMovieAtTheFrameTime) {
  if (!AviWriter::EncoderAvailable()) GTEST_SKIP() << "no MPEG-4 encoder";
  const fs::path dir = Folder("avi_writer_movie");
  const std::string file = (dir / "Movie.avi").string();
  AviWriter writer;
  // The values are file, width, height, frame time, quality and encoder, in the order of
  // AviSettings.
  ASSERT_EQ(writer.Start({file, 64, 48, 67, 2000, {}}), "");
  for (int k = 0; k < 15; ++k) {
    const std::vector<std::uint8_t> f = Frame(64, 48, k);
    ASSERT_EQ(writer.AddFrame(f.data(), 64 * 4), "");
  }
  EXPECT_FALSE(fs::exists(file));  // only the temporary file until it is complete
  ASSERT_EQ(writer.Finish(), "");
  const ReadBack r = Read(file);
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.tag, MKTAG('X', 'V', 'I', 'D'));
  // Cross-multiplied, so that 1000/67 passes in whatever terms the container stores the fraction.
  EXPECT_EQ(r.rate.num * 67, r.rate.den * 1000) << r.rate.num << "/" << r.rate.den;
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.height, 48);
  // Equals the frames sent, including packets that came out only in the flush of Finish.
  EXPECT_EQ(r.packets, 15);
  // Nothing is left beside the movie.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(AviWriter, FailuresNameTheFileAndKeepTheEarlierMovie) {
  const fs::path dir = Folder("avi_writer_failures");
  const std::string file = (dir / "Movie.avi").string();
  std::ofstream(file) << "earlier movie";
  const struct {
    AviSettings settings;
  } cases[] = {
      {{file, 63, 48, 67, 2000, {}}},                                   // odd width
      {{file, 64, 48, 67, 2000, "no-such-encoder"}},                    // no encoder
      {{(dir / "gone" / "Movie.avi").string(), 64, 48, 67, 2000, {}}},  // no folder
  };
  // The first two cases fail before a temporary file exists. The last has a valid size but no
  // folder to create the file in. Each message must contain its own target path.
  for (const auto& c : cases) {
    AviWriter writer;
    const std::string error = writer.Start(c.settings);
    EXPECT_NE(error.find(c.settings.FileName), std::string::npos) << error;
    EXPECT_FALSE(writer.Recording());
  }
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "earlier movie");
  // Only the earlier movie is in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A recording abandoned half-way leaves the earlier movie as well.
  if (AviWriter::EncoderAvailable()) {
    AviWriter writer;
    ASSERT_EQ(writer.Start({file, 64, 48, 67, 2000, {}}), "");
    const std::vector<std::uint8_t> f = Frame(64, 48, 0);
    ASSERT_EQ(writer.AddFrame(f.data(), 64 * 4), "");
    // The stride of 10 is below the 256 bytes that 64 pixels need, so the writer drops the
    // recording at once. The count below is taken while the writer still lives, so its destructor
    // cannot be what removed the file.
    EXPECT_NE(writer.AddFrame(f.data(), 10), "");  // a frame of the wrong size
    EXPECT_FALSE(writer.Recording());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
}

TEST(AviWriter, QualityToQuantiser) {
  EXPECT_EQ(QuantiserOfQuality(10000), 2);
  EXPECT_EQ(QuantiserOfQuality(0), 31);
  // 31 - 2000 * 29 / 10000 = 25.2, rounded to 25.
  EXPECT_EQ(QuantiserOfQuality(2000), 25);
  EXPECT_EQ(QuantiserOfQuality(-5), 31);
}

}  // namespace
}  // namespace qv::platform
