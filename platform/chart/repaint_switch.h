#pragma once

// A program-wide switch that holds back the repaints which changes to series and
// charts would request; used while many series are rebuilt at once. Painting that
// the window system asks for still happens.
namespace qv::platform {

bool ChartRepaintsSuppressed();
// Sets the switch and returns its previous state.
bool SetChartRepaintsSuppressed(bool suppressed);

// Raises the switch for its lifetime and then puts back the previous state.
class ScopedRepaintSuppression {
 public:
  ScopedRepaintSuppression() : previous_(SetChartRepaintsSuppressed(true)) {}
  ~ScopedRepaintSuppression() { SetChartRepaintsSuppressed(previous_); }
  ScopedRepaintSuppression(const ScopedRepaintSuppression&) = delete;
  ScopedRepaintSuppression& operator=(const ScopedRepaintSuppression&) = delete;

 private:
  bool previous_;
};

}  // namespace qv::platform
