#include "mainwindow/engine_progress.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(EngineProgress, LinesAreKnownByTheExactTokenAtTheirFirstDoubleBracket) {
  struct Case {
    const char* line;
    EngineLineKind kind;
    const char* text;
  };
  const Case cases[] = {
      {"[[step]", EngineLineKind::Step, ""},
      // A stray byte before the token (the first byte of a read) does not matter.
      {"x[[step]", EngineLineKind::Step, ""},
      {"[[mupdate]", EngineLineKind::ModelUpdate, ""},
      {"[[mdupdate]", EngineLineKind::ModelDataUpdate, ""},
      {"[[status]Done... Iter 3 RMS 12.5", EngineLineKind::Status, "Done... Iter 3 RMS 12.5"},
      {"[[status]Construct system ", EngineLineKind::Status, "Construct system "},
      // Keywords inside a status text are text, not events.
      {"[[status]step 3: mdupdate]", EngineLineKind::Status, "step 3: mdupdate]"},
      {"[[stepping]", EngineLineKind::Other, "[[stepping]"},
      {"Error: step size", EngineLineKind::Other, "Error: step size"},
      {"", EngineLineKind::Other, ""},
  };
  for (const Case& c : cases) {
    const EngineLine line = ParseEngineLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    if (c.kind == EngineLineKind::Status || c.kind == EngineLineKind::Other) {
      EXPECT_EQ(line.text, c.text) << c.line;
    }
  }
}

std::vector<std::string> Events(const std::string& stream, std::size_t chunk) {
  std::vector<std::string> events;
  EngineOutputReader reader;
  auto onLine = [&](const EngineLine& line) {
    events.push_back(std::to_string(static_cast<int>(line.kind)) + ":" + line.text);
  };
  for (std::size_t i = 0; i < stream.size(); i += chunk)
    reader.Feed(std::string_view(stream).substr(i, chunk), onLine);
  reader.Finish(onLine);
  return events;
}

TEST(EngineProgress, TheSameBytesGiveTheSameEventsWhateverTheChunks) {
  std::string stream;
  for (int i = 0; i < 200; ++i) {
    stream += "[[status]Sensitivity matrix calculation Iter " + std::to_string(i) + " RMS 4.2\r\n";
    stream += "[[step]\r\n";
    if (i % 7 == 0) stream += "[[mupdate]\r\n";
    if (i % 13 == 0) stream += "An engine message\n";
  }
  stream += "[[mdupdate]";  // the last line may come without its end
  const std::vector<std::string> whole = Events(stream, stream.size());
  ASSERT_EQ(whole.size(), 200u * 2 + 29 + 16 + 1);
  EXPECT_EQ(whole.front(), "1:Sensitivity matrix calculation Iter 0 RMS 4.2");
  EXPECT_EQ(whole.back(), "4:");
  for (std::size_t chunk : {1, 3, 1023, 4096}) EXPECT_EQ(Events(stream, chunk), whole) << chunk;
}

TEST(EngineProgress, AnOverlongLineIsDroppedAndTheNextOneRead) {
  const std::string stream =
      std::string(EngineOutputReader::kMaxLineLength + 10, 'a') + "\r\n[[step]\r\n";
  for (std::size_t chunk : {std::size_t{7}, std::size_t{4096}, stream.size()})
    EXPECT_EQ(Events(stream, chunk), std::vector<std::string>{"2:"}) << chunk;
}

TEST(EngineProgress, TheGaugeAdvancesByItsShareAndStaysWithin0To100) {
  ProgressGauge gauge;
  EXPECT_TRUE(gauge.Advance(3));
  EXPECT_EQ(gauge.Position, 33);
  EXPECT_TRUE(gauge.Advance(3));
  EXPECT_EQ(gauge.Position, 67);
  EXPECT_TRUE(gauge.Advance(3));
  EXPECT_EQ(gauge.Position, 100);
  // More steps than announced: the gauge stays full and reports no movement.
  EXPECT_FALSE(gauge.Advance(3));
  EXPECT_EQ(gauge.Position, 100);

  gauge.Reset();
  EXPECT_FALSE(gauge.Advance(0));  // no step count: nothing
  EXPECT_EQ(gauge.ProgressValue, 0.0);
  // Small steps move the gauge (and let messages through) only when it moves.
  int moved = 0;
  for (int i = 0; i < 1000; ++i) moved += gauge.Advance(1000) ? 1 : 0;
  EXPECT_EQ(gauge.Position, 100);
  EXPECT_EQ(moved, 100);
  // A negative count never moves it back.
  EXPECT_FALSE(gauge.Advance(-1));
  EXPECT_EQ(gauge.Position, 100);
}

}  // namespace
}  // namespace qv
