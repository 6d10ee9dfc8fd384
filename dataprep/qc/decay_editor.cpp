/*
 * Edits the channel values of single records through the points of their drawn curves. Filter,
 * smoothing and undo address a channel by the indices stored in the point and write only where
 * DecayChannelValue finds it. Filter and smoothing then run copytomain, which carries the active
 * channel into the record's working values; undo leaves that step out. The undo buffer serves one
 * record of one data set at a time.
 */
#include "dataprep/qc/decay_editor.h"

#include <cmath>

#include "dataprep/qc/decay_fit.h"
#include "dataprep/value_completion.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The stored address is only compared, never followed, so it may outlive the records it was taken
// from.
bool SameData(const DecayUndoBuffer& buffer, const MainState& state) {
  return buffer.records == static_cast<const void*>(state.data.Sources.data()) &&
         buffer.datumCount == DatumCount(state.data.Sources);
}

// The x values are not compared, since undo writes back y alone.
bool SameSnapshot(const DecaySnapshot& a, const DecaySnapshot& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].source != b[i].source || a[i].receiver != b[i].receiver ||
        a[i].channel != b[i].channel || a[i].y != b[i].y)
      return false;
  return true;
}

void Put(arofdoubleM& values, int k, double v) {
  if (k >= 0 && k < values.Length()) values[k] = v;
}

}  // namespace

// The pointer leads into the channel list itself, so use it at once and don't keep it across a
// rebuild.
double* DecayChannelValue(MainState& state, int source, int receiver, int channel) {
  if (source < 0 || source >= state.data.Sources.Length()) return nullptr;
  qv::source& s = state.data.Sources[source];
  if (receiver < 0 || receiver >= s.receivers.Length()) return nullptr;
  arofdoubleM& c = s.receivers[receiver].channels;
  return channel >= 0 && channel < c.Length() ? &c[channel] : nullptr;
}

bool NextDecayRecord(const Asource& sources, int& source, int& receiver) {
  if (source < 0 || source >= sources.Length()) return false;
  if (receiver + 1 < ReceiverCount(sources[source])) {
    ++receiver;
    return true;
  }
  // A neighbouring source without receivers stops the stepping; it is not skipped.
  if (source + 1 >= sources.Length() || ReceiverCount(sources[source + 1]) == 0) return false;
  ++source;
  receiver = 0;
  return true;
}

bool PreviousDecayRecord(const Asource& sources, int& source, int& receiver) {
  if (source < 0 || source >= sources.Length()) return false;
  if (receiver > 0 && receiver - 1 < ReceiverCount(sources[source])) {
    --receiver;
    return true;
  }
  if (source == 0 || ReceiverCount(sources[source - 1]) == 0) return false;
  --source;
  receiver = ReceiverCount(sources[source]) - 1;
  return true;
}

void ResetDecayBuffer(DecayUndoBuffer& buffer, const MainState& state, int source, int receiver) {
  buffer.red.clear();
  buffer.blue.clear();
  buffer.source = source;
  buffer.receiver = receiver;
  buffer.records = state.data.Sources.data();
  buffer.datumCount = DatumCount(state.data.Sources);
}

void SaveToBuffer(DecayUndoBuffer& buffer, const MainState& state, int source, int receiver,
                  const DecaySnapshot& red, const DecaySnapshot& blue) {
  // Moving to another record or data set drops the old history, so undo cannot reach back across
  // records.
  if (buffer.source != source || buffer.receiver != receiver || !SameData(buffer, state))
    ResetDecayBuffer(buffer, state, source, receiver);
  if (!buffer.red.empty() && !buffer.blue.empty() && SameSnapshot(buffer.red.back(), red) &&
      SameSnapshot(buffer.blue.back(), blue))
    return;
  // Both stacks grow together, so equal heights always belong to the same saved state.
  buffer.red.push_back(red);
  buffer.blue.push_back(blue);
}

// With three saved states, successive calls write the third, the second and the first, and further
// calls write the first again.
bool LoadFromBuffer(DecayUndoBuffer& buffer, MainState& state, int source, int receiver) {
  const bool owned = buffer.source == source && buffer.receiver == receiver &&
                     SameData(buffer, state) && !buffer.red.empty() && !buffer.blue.empty();
  if (!owned) {
    ResetDecayBuffer(buffer, state, source, receiver);
    return false;
  }
  // Blue is written after red, so a channel held by both ends with the blue value.
  for (const DecaySnapshot* snapshot : {&buffer.red.back(), &buffer.blue.back()})
    for (const DecayPoint& p : *snapshot) {
      // A snapshot only ever holds the points of its own record.
      if (p.source != buffer.source || p.receiver != buffer.receiver) continue;
      if (double* value = DecayChannelValue(state, p.source, p.receiver, p.channel)) *value = p.y;
    }
  if (buffer.red.size() > 1 && buffer.blue.size() > 1) {
    buffer.red.pop_back();
    buffer.blue.pop_back();
  }
  return true;
}

// The first channel's kind selects the target for the whole record. Kinds 0 and 1 fill resObs, or
// resObsAlt in IP mode; 2 and 3 fill appObsAlt, or appObs in IP mode; 4 and 5 fill resObsAlt, or
// appObs in IP mode.
void copytomain(MainState& state, int source, int receiver, int boxPosition) {
  const int k = boxPosition;
  if (k < 0 || state.raw.ChannelList.Length() == 0) return;
  if (source < 0 || source >= state.data.Sources.Length()) return;
  qv::source& s = state.data.Sources[source];
  if (receiver < 0 || receiver >= s.receivers.Length()) return;
  const arofdoubleM& c = s.receivers[receiver].channels;
  auto value = [&](int i, double& v) {
    if (i < 0 || i >= c.Length()) return false;
    v = c[i];
    return true;
  };
  const int kind = state.raw.ChannelList[0].Kind;
  const bool ipMode = state.view.ParamMode == 1;
  double v = 0.0;
  if (kind == 0 || kind == 1) {
    if (value(k, v)) Put(ipMode ? s.resObsAlt : s.resObs, receiver, v);
  } else if (kind == 2 || kind == 3) {
    if (ipMode) {
      // In this branch the box position is one ahead of the channel index: position 3 reads
      // channel 2, and position 0 copies nothing.
      if (value(k, v)) Put(s.appObs, receiver, v);
    } else if (k > 0 && value(k - 1, v)) {
      Put(s.appObsAlt, receiver, v);
    }
  } else if (kind == 4 || kind == 5) {
    if (value(k, v)) Put(ipMode ? s.appObs : s.resObsAlt, receiver, v);
  }
  // Runs whether or not a value was copied; only the checks at the top return earlier.
  reprocessp(state, source, receiver);
}

void ApplyBoundsFilter(MainState& state, const DecaySnapshot& points, double maximum,
                       double minimum, int boxPosition) {
  for (const DecayPoint& p : points) {
    double* value = DecayChannelValue(state, p.source, p.receiver, p.channel);
    if (!value) continue;
    // Values on a bound stay: with 2 and 50 as bounds, 2 and 50 are kept while 1.9 and 51 become
    // NoValue.
    if ((minimum != NoValue && *value < minimum) || (maximum != NoValue && *value > maximum))
      *value = NoValue;
  }
  // The first point supplies the address, so all points must come from one record.
  if (!points.empty()) copytomain(state, points[0].source, points[0].receiver, boxPosition);
}

void Smooth_Curve(MainState& state, const DecaySnapshot& points, double maximum, double minimum,
                  DecaySmoothHost& host, int boxPosition) {
  if (points.size() <= 4) return;
  std::vector<double> smoothed(points.size());
  // The fit needs both bounds. With only one, the host's smoother supplies the curve, though just
  // the points beyond that bound take its values.
  if (maximum == NoValue || minimum == NoValue) {
    std::vector<double> times(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      times[i] = points[i].x;
      smoothed[i] = points[i].y;
    }
    host.SmoothDecayCurve(times, smoothed, 1, false, 1.0, 10.0);
  } else {
    decay::Curve curve(points.size());
    for (size_t i = 0; i < points.size(); ++i) curve[i] = {points[i].x, points[i].y};
    const decay::Curve fitted = decay::FitDecayCurve(curve, true, 5, maximum, minimum);
    for (size_t i = 0; i < points.size(); ++i) smoothed[i] = fitted[i].second;
  }
  const bool unbounded = maximum == NoValue && minimum == NoValue;
  for (size_t i = 0; i < points.size(); ++i) {
    const DecayPoint& p = points[i];
    double y = p.y;
    // The test uses the drawn y, not the stored channel value; a point within the bounds writes
    // its drawn y back.
    if (unbounded || (minimum != NoValue && p.y < minimum) || (maximum != NoValue && p.y > maximum))
      y = smoothed[i];
    if (double* value = DecayChannelValue(state, p.source, p.receiver, p.channel)) *value = y;
  }
  copytomain(state, points[0].source, points[0].receiver, boxPosition);
}

// For five records the indices 0, 1 and 4 give 0, 25 and 100. The early return also avoids
// dividing by zero.
int SmoothAllPercent(int index, int count) {
  if (count <= 1) return 100;
  return static_cast<int>(std::nearbyint(static_cast<double>(index) / (count - 1) * 100.0));
}

}  // namespace qv
