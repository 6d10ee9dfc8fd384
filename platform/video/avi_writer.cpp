/*
 * Records frames into an AVI file through FFmpeg, reporting each failure as a text and success as
 * an empty string. Start creates a temporary file and sets up encoder, colour converter and
 * container; AddFrame converts a picture and passes it to Impl::Encode, which writes the packets
 * that come out; Finish drains the encoder, ends the file and renames it over the target. All
 * steps share one Impl, whose non-null format marks a running recording. A step that fails tears
 * everything down through Impl::Fail, so a new Start is needed afterwards.
 */
#include "platform/video/avi_writer.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace qv::platform {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// A given name must match exactly and has no fallback; null means that no encoder was found.
const AVCodec* FindEncoder(const std::string& name) {
  if (!name.empty()) return avcodec_find_encoder_by_name(name.c_str());
  if (const AVCodec* xvid = avcodec_find_encoder_by_name("libxvid")) return xvid;
  return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
}

}  // namespace

// Quality 2000 gives 31 - 5.8 = 25.2, so 25; 5000 gives 16.5, which lround takes up to 17. Values
// outside the scale count as its nearest end.
int QuantiserOfQuality(int quality) {
  const int q = std::clamp(quality, 0, 10000);
  return std::clamp(static_cast<int>(std::lround(31.0 - q * 29.0 / 10000.0)), 2, 31);
}

struct AviWriter::Impl {
  AviSettings settings;
  // Empty when there is no temporary file to remove.
  std::string temporary;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  // Number of the next frame, which is also its timestamp, as one tick of the codec's time base
  // lasts one frame.
  std::int64_t next = 0;
  bool headerWritten = false;

  // Closes the file before removing it and keeps the settings, because the message needs the file
  // name.
  std::string Fail(const std::string& what) {
    Close();
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
    return "Cannot write the video \"" + settings.FileName + "\": " + what;
  }

  // Sends `input` (none: flush) and writes every packet the encoder gives back.
  int Encode(AVFrame* input) {
    int rc = avcodec_send_frame(codec, input);
    if (rc < 0) return rc;
    // One frame may yield no packet yet, and a flush may yield several, so the encoder is read
    // until it has nothing more to give.
    while ((rc = avcodec_receive_packet(codec, packet)) >= 0) {
      // The muxer may replace the stream's time base when the header is written, so encoder ticks
      // are converted for each packet.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's data and leaves the packet blank for the next round, so
      // no unref is needed.
      rc = av_interleaved_write_frame(format, packet);
      if (rc < 0) return rc;
    }
    // EAGAIN asks for more input and EOF ends a flush; both are normal ends of the loop.
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF ? 0 : rc;
  }

  // Can be called in any state, even half set up, since each pointer is null or valid. The stream
  // belongs to the format context and is only forgotten here. The temporary file and the frame
  // count stay untouched.
  void Close() {
    if (scaler) sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    format = nullptr;
    stream = nullptr;
    headerWritten = false;
  }
};

AviWriter::AviWriter() : impl_(std::make_unique<Impl>()) {}

AviWriter::~AviWriter() {
  Abandon();
}

bool AviWriter::EncoderAvailable(const std::string& name) {
  return FindEncoder(name) != nullptr;
}

bool AviWriter::Recording() const {
  return impl_->format != nullptr;
}

// Only Start resets the count, so it can still be read after Finish.
int AviWriter::FramesWritten() const {
  return static_cast<int>(impl_->next);
}

std::string AviWriter::Start(const AviSettings& settings) {
  Abandon();
  Impl& m = *impl_;
  // Copied before the first check, because Fail takes the file name from here.
  m.settings = settings;
  m.next = 0;
  // 4:2:0 colour halves both directions, hence even sizes; the test against 2 also stops 0, which
  // is even.
  if (settings.Width < 2 || settings.Height < 2 || settings.Width % 2 || settings.Height % 2)
    return m.Fail("the picture size must be even");
  if (settings.FrameTimeMs < 1) return m.Fail("no frame time");
  const AVCodec* encoder = FindEncoder(settings.Encoder);
  if (!encoder) return m.Fail("no MPEG-4 video encoder");

  // A temporary file of our own beside the target, so that the rename stays on one disk.
  std::string pattern = settings.FileName + ".XXXXXX";
  // mkstemp replaces the X letters in place, so pattern holds the real name afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return m.Fail(std::strerror(errno));
  // mkstemp makes the file private; the finished video gets the usual file mode.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives the
  // file mode 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  m.temporary = pattern;

  if (avformat_alloc_output_context2(&m.format, nullptr, "avi", m.temporary.c_str()) < 0 ||
      !m.format)
    return m.Fail("the AVI writer is missing");
  m.codec = avcodec_alloc_context3(encoder);
  m.stream = avformat_new_stream(m.format, nullptr);
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  if (!m.codec || !m.stream || !m.frame || !m.packet) return m.Fail("out of memory");
  m.codec->width = settings.Width;
  m.codec->height = settings.Height;
  m.codec->time_base = AVRational{settings.FrameTimeMs, 1000};
  m.codec->framerate = AVRational{1000, settings.FrameTimeMs};
  m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  m.codec->gop_size = 12;
  m.codec->codec_tag = MKTAG('X', 'V', 'I', 'D');
  m.codec->flags |= AV_CODEC_FLAG_QSCALE;
  // FFmpeg expects the fixed quantiser in lambda units, and the QSCALE flag above makes it count.
  m.codec->global_quality = FF_QP2LAMBDA * QuantiserOfQuality(settings.Quality);
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(m.codec, encoder, nullptr);
  if (rc < 0) return m.Fail(AvError(rc));
  rc = avcodec_parameters_from_context(m.stream->codecpar, m.codec);
  if (rc < 0) return m.Fail(AvError(rc));
  m.stream->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
  m.stream->time_base = m.codec->time_base;
  m.stream->avg_frame_rate = m.codec->framerate;
  m.frame->format = m.codec->pix_fmt;
  m.frame->width = settings.Width;
  m.frame->height = settings.Height;
  // The buffer is sized from the format, width and height, which must be set before.
  rc = av_frame_get_buffer(m.frame, 0);
  if (rc < 0) return m.Fail(AvError(rc));
  m.scaler =
      sws_getContext(settings.Width, settings.Height, AV_PIX_FMT_BGRA, settings.Width,
                     settings.Height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m.scaler) return m.Fail("no colour conversion");
  rc = avio_open(&m.format->pb, m.temporary.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) return m.Fail(AvError(rc));
  rc = avformat_write_header(m.format, nullptr);
  if (rc < 0) return m.Fail(AvError(rc));
  m.headerWritten = true;
  return {};
}

std::string AviWriter::AddFrame(const std::uint8_t* pixels, int stride) {
  Impl& m = *impl_;
  if (!m.format) return {};
  // Rows may be padded but not short: a width of 64 needs a stride of at least 256. A refused
  // frame ends the whole recording.
  if (!pixels || stride < 4 * m.settings.Width) return m.Fail("a frame of the wrong size");
  // The encoder may still hold the previous picture's buffer; this gives the frame its own before
  // it is overwritten.
  int rc = av_frame_make_writable(m.frame);
  if (rc < 0) return m.Fail(AvError(rc));
  const std::uint8_t* source[1] = {pixels};
  const int strides[1] = {stride};
  sws_scale(m.scaler, source, strides, 0, m.settings.Height, m.frame->data, m.frame->linesize);
  m.frame->pts = m.next++;
  m.frame->quality = m.codec->global_quality;
  rc = m.Encode(m.frame);
  if (rc < 0) return m.Fail(AvError(rc));
  return {};
}

std::string AviWriter::Finish() {
  Impl& m = *impl_;
  if (!m.format) return {};
  int rc = m.Encode(nullptr);
  if (rc < 0) return m.Fail(AvError(rc));
  rc = av_write_trailer(m.format);
  if (rc < 0) return m.Fail(AvError(rc));
  // Closed here rather than in Close, which would ignore an error from writing out the last bytes.
  rc = avio_closep(&m.format->pb);
  if (rc < 0) return m.Fail(AvError(rc));
  m.Close();
  if (std::rename(m.temporary.c_str(), m.settings.FileName.c_str()) != 0) {
    // Saved first, since the clean-up in Fail may change errno.
    const std::string why = std::strerror(errno);
    return m.Fail(why);
  }
  m.temporary.clear();
  return {};
}

// Harmless when nothing is recording: the pointers are null and the temporary name is empty.
void AviWriter::Abandon() {
  Impl& m = *impl_;
  m.Close();
  if (!m.temporary.empty()) std::remove(m.temporary.c_str());
  m.temporary.clear();
}

}  // namespace qv::platform
