#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// The time-lapse series over the channels of the active-channel list and the export of
// every channel's model ("Save timeshots"). No window: what the series presses is
// reached through TimeLapseHost.
namespace qv {

struct MainState;

class TimeLapseHost {
 public:
  virtual ~TimeLapseHost() = default;
  virtual int PositionCount() const = 0;  // items of the active-channel list
  virtual void StoreActiveChannel() = 0;
  // Selects list position i and loads its channel (with redraw).
  virtual void LoadPosition(int position) = 0;
  virtual ararofdoubleM CurrentModel() const = 0;
  virtual void SetModel(const ararofdoubleM& grid) = 0;  // and refreshes the model view
  virtual void ShowStartRms() = 0;
  virtual void PressInversion() = 0;
  virtual void StorePosition(int position) = 0;  // StoreChannel of that position's channel
  virtual bool SeriesStopRequested() const = 0;
};

// "Time lapse inversion" from list position `start`: the first channel with IterNumb,
// the others with MaxIterNext (from the previous result with "Next from previous");
// IterNumb restored afterwards; a stop ends it after the current channel. Records a
// step of kind 1 while a script is recorded. Returns the positions run.
int RunTimeLapseSeries(MainState& state, TimeLapseHost& host, int start);

// "Max iter numb for next": the answer as a number, rounded; no number keeps the value.
void SetMaxIterNext(MainState& state, const std::string& answer);

// The "Save timeshots" table: positions (and geographic X, Y), then one column per channel
// whose stored grid matches the model's size, one line per mesh node.
std::string TimeshotsText(const MainState& state);

// What the "Time lapse/domain" menu enables when it opens.
struct TimeLapseItemStates {
  bool timeLapseInversion = false;        // mesh mode only
  bool fullWaveform = false;              // channels whose first kind is 2 or more
  bool recalculateChargeability = false;  // a first kind of 2 or 3
  bool digitalFilter = false;             // polarizability mode
};
TimeLapseItemStates TimeLapseItems(const MainState& state, bool meshMode);

// "Recalculate chargeability" applies: the first channel is an IP window (kind 2 or 3).
bool ChargeabilityFromDecay(const MainState& state);

// "Clear all models": every channel of the active parameter (kinds 0 and 1 in
// resistivity mode, the others in polarizability mode) gets its stored model filled with
// that parameter's start value. Returns the channels cleared.
int ClearAllChannelModels(MainState& state);

// The check of "Full waveform inversion ": "Times are not assigned!" when a time-domain
// channel after the first has no time above 0, "Frequencies are not assigned!" when a
// frequency-domain channel has no frequency above 0; empty when the channels are ready.
std::string FullWaveformCheck(const MainState& state);

// The items of the active-channel list after the channel table: the names of every
// channel but the frequency amplitudes, in channel order.
std::vector<std::string> ChannelListNames(const MainState& state);

}  // namespace qv
