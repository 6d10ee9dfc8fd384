// zlib streams of the compressed project form, in memory.

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "mainwindow/project_file.h"

namespace qv {

namespace {
// Output grows by 65536 bytes for each zlib call, a step that fits the unsigned int in avail_out.
constexpr std::size_t kChunk = 1 << 16;
// zlib counts in unsigned int; larger inputs go in slices.
constexpr std::size_t kMaxSlice = std::numeric_limits<unsigned int>::max() / 2;
}  // namespace

// Even an empty input gives a stream with a header and a checksum, so an empty result can only
// mean failure.
std::vector<unsigned char> DeflateBytes(const std::vector<unsigned char>& plain) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) return {};
  std::vector<unsigned char> out;
  std::size_t consumed = 0;
  int flush = Z_NO_FLUSH;
  int status = Z_OK;
  do {
    const std::size_t slice = std::min(plain.size() - consumed, kMaxSlice);
    z.next_in = const_cast<unsigned char*>(plain.data()) + consumed;
    z.avail_in = static_cast<unsigned int>(slice);
    consumed += slice;
    // The last slice is sent with Z_FINISH. With an empty input 0 == 0 holds on the first pass, so
    // the stream is still finished properly.
    flush = consumed == plain.size() ? Z_FINISH : Z_NO_FLUSH;
    // A full output chunk may mean that deflate holds more, so it is called again until room is
    // left. Only then is the slice used up and next_in free to move on.
    do {
      const std::size_t at = out.size();
      out.resize(at + kChunk);
      z.next_out = out.data() + at;
      z.avail_out = static_cast<unsigned int>(kChunk);
      status = deflate(&z, flush);
      // avail_out is the unused tail of the chunk: with 5536 left, 60000 of the 65536 new bytes
      // stay.
      out.resize(at + kChunk - z.avail_out);
    } while (z.avail_out == 0 && status != Z_STREAM_ERROR);
  } while (flush != Z_FINISH && status != Z_STREAM_ERROR);
  deflateEnd(&z);
  if (status != Z_STREAM_END) return {};
  return out;
}

// Returns false with a reason on failure and leaves plain untouched then, since the output is
// collected in a local vector first.
bool InflateBytes(const unsigned char* data, std::size_t size, std::size_t limit,
                  std::vector<unsigned char>& plain, std::string& reason) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    reason = "the decompression could not start";
    return false;
  }
  std::vector<unsigned char> out;
  std::size_t consumed = 0;
  int status = Z_OK;
  for (;;) {
    // A new slice is set only when inflate has used up the former one; otherwise next_in already
    // stands at the unread bytes.
    if (z.avail_in == 0 && consumed < size) {
      const std::size_t slice = std::min(size - consumed, kMaxSlice);
      z.next_in = const_cast<unsigned char*>(data) + consumed;
      z.avail_in = static_cast<unsigned int>(slice);
      consumed += slice;
    }
    if (out.size() >= limit) {
      inflateEnd(&z);
      reason = "it inflates to more than " + std::to_string(limit) +
               " bytes, more than a project of its size can hold";
      return false;
    }
    const std::size_t at = out.size();
    // The room is capped so that out never grows past limit: with a limit of 100000, a full first
    // chunk of 65536 leaves 34464 for the next.
    const std::size_t room = std::min(kChunk, limit - at);
    out.resize(at + room);
    z.next_out = out.data() + at;
    z.avail_out = static_cast<unsigned int>(room);
    status = inflate(&z, Z_NO_FLUSH);
    out.resize(at + room - z.avail_out);
    // Z_BUF_ERROR: no progress was possible, so the input ended inside the stream.
    if (status != Z_OK) break;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    reason = "its compressed data are damaged or incomplete";
    return false;
  }
  plain = std::move(out);
  return true;
}

}  // namespace qv
