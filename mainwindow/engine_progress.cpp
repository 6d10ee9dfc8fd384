/*
 * Turns the engine's raw output into typed events and keeps the percentage of a progress gauge.
 * Chunks go through Feed, which completes lines in a buffer, and ParseEngineLine classifies each
 * one for the callback; Finish must follow the last chunk to deliver an unterminated line. The
 * gauge is separate: the caller advances it.
 */
#include "mainwindow/engine_progress.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr std::string_view kStatus = "[[status]";
constexpr std::string_view kStep = "[[step]";
constexpr std::string_view kModelUpdate = "[[mupdate]";
constexpr std::string_view kModelDataUpdate = "[[mdupdate]";

}  // namespace

EngineLine ParseEngineLine(std::string_view line) {
  const std::size_t start = line.find("[[");
  if (start == std::string_view::npos) return {EngineLineKind::Other, std::string(line)};
  const std::string_view token = line.substr(start);
  if (token.starts_with(kStatus))
    return {EngineLineKind::Status, std::string(token.substr(kStatus.size()))};
  if (token.starts_with(kStep)) return {EngineLineKind::Step, {}};
  if (token.starts_with(kModelUpdate)) return {EngineLineKind::ModelUpdate, {}};
  if (token.starts_with(kModelDataUpdate)) return {EngineLineKind::ModelDataUpdate, {}};
  return {EngineLineKind::Other, std::string(line)};
}

void EngineOutputReader::Feed(std::string_view chunk, const LineHandler& onLine) {
  while (!chunk.empty()) {
    const std::size_t end = chunk.find('\n');
    const std::string_view segment = chunk.substr(0, end);
    if (!discarding_) {
      pending_.append(segment);
      // The text is dropped but the state remembered, so the rest of an overlong line is not taken
      // for a new one.
      if (pending_.size() > kMaxLineLength) {
        pending_.clear();
        discarding_ = true;
      }
    }
    if (end == std::string_view::npos) return;
    if (!discarding_) {
      if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
      onLine(ParseEngineLine(pending_));
    }
    // Runs for dropped lines as well, so reading resumes normally with the next line.
    pending_.clear();
    discarding_ = false;
    chunk.remove_prefix(end + 1);
  }
}

void EngineOutputReader::Finish(const LineHandler& onLine) {
  if (!discarding_ && !pending_.empty()) {
    if (pending_.back() == '\r') pending_.pop_back();
    onLine(ParseEngineLine(pending_));
  }
  pending_.clear();
  discarding_ = false;
}

bool ProgressGauge::Advance(int stepCount) {
  if (stepCount == 0) return false;
  ProgressValue += 100.0 / stepCount;
  // NaN is replaced first because clamp would pass it on to the integer cast. With 3 steps the
  // positions are 33, 67 and 100; with 300 the first step rounds to 0 and reports no move.
  const double rounded = std::isnan(ProgressValue) ? 0.0 : std::nearbyint(ProgressValue);
  const int position = static_cast<int>(std::clamp(rounded, 0.0, 100.0));
  if (position <= Position) return false;
  Position = position;
  return true;
}

}  // namespace qv
