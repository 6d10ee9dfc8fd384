#include "platform/chart/repaint_switch.h"

namespace qv::platform {
namespace {

// Charts live on the main thread only, so a plain flag is enough.
bool suppressed = false;

}  // namespace

bool ChartRepaintsSuppressed() {
  return suppressed;
}

bool SetChartRepaintsSuppressed(bool value) {
  const bool previous = suppressed;
  suppressed = value;
  return previous;
}

}  // namespace qv::platform
