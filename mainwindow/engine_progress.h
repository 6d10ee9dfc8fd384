#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The progress lines of the console engine and the gauge they move.
//
// The engine prints one line per event on its standard output (and its error messages
// on the same pipe): "[[status]" and a text, "[[step]", "[[mupdate]" or "[[mdupdate]",
// each ended by CR LF. The pipe delivers bytes in whatever pieces it likes, so the
// reader keeps a line buffer: a line is handled once its end has arrived, whatever the
// chunk sizes were, and the same byte stream always gives the same events.
namespace qv {

enum class EngineLineKind {
  Other,            // a line of no known kind (an error message of the engine, say)
  Status,           // "[[status]" text: shown in status panel 7
  Step,             // "[[step]": one progress step done
  ModelUpdate,      // "[[mupdate]": "resp.bin" holds an intermediate model
  ModelDataUpdate,  // "[[mdupdate]": "resp.bin" holds a model and its calculated data
};

struct EngineLine {
  EngineLineKind kind = EngineLineKind::Other;
  // Status: the text after "[[status]"; Other: the whole line. Without the line end.
  std::string text;
};

// One complete line (without its line end). The kind is decided by the exact token that
// starts at the line's first "[[": text before it (a stray byte) is ignored, and a
// keyword inside a status text ("[[status]step 3") does not count as that event.
EngineLine ParseEngineLine(std::string_view line);

// Splits the engine's byte stream into lines and hands each one, parsed, to the
// callback. Lines end at LF; a CR before it is dropped.
class EngineOutputReader {
 public:
  using LineHandler = std::function<void(const EngineLine&)>;

  // A line that grows beyond this many bytes without an end is not a progress line:
  // its bytes are dropped up to its end, so the buffer stays bounded.
  static constexpr std::size_t kMaxLineLength = 64 * 1024;

  void Feed(std::string_view chunk, const LineHandler& onLine);
  // The end of the stream: a last line without a line end is handled too.
  void Finish(const LineHandler& onLine);

 private:
  std::string pending_;
  bool discarding_ = false;
};

// The progress gauge of a running calculation: the accumulated percentage
// (`ProgressValue`) and the position shown.
struct ProgressGauge {
  double ProgressValue = 0.0;
  int Position = 0;

  // One step of stepCount: ProgressValue += 100 / stepCount, and the position becomes
  // min(max(round(ProgressValue), 0), 100) when that is further on (the gauge never goes
  // back). True when the position moved (the caller then processes window messages).
  // Nothing with a step count of 0.
  bool Advance(int stepCount);
  void Reset() {
    ProgressValue = 0.0;
    Position = 0;
  }
};

}  // namespace qv
