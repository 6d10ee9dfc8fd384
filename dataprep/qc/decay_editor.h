#pragma once

#include <vector>

#include "engine/survey_records.h"

// The data side of the multi-channel plot: the channel values of one receiver record
// addressed by (source, receiver, channel), stepping through the records, the undo
// buffer of the current record's curves, copying the active channel into the working
// values, and the bounds filter and smoothing of one curve. Every address that comes
// from a drawn point or a stored snapshot is checked against the data set before it is
// written, so a snapshot taken before the data set was rebuilt cannot write elsewhere.

namespace qv {

struct MainState;

struct DecayPoint {
  double x = 0.0;
  double y = 0.0;
  int source = -1;
  int receiver = -1;
  int channel = -1;
};
// The points of one series ("arofrec" of a snapshot).
using DecaySnapshot = std::vector<DecayPoint>;

struct DecayUndoBuffer {
  int source = -1;
  int receiver = -1;
  std::vector<DecaySnapshot> red;
  std::vector<DecaySnapshot> blue;
  // The data set the snapshots were taken of; another one empties the buffer.
  const void* records = nullptr;
  int datumCount = -1;
};

// The channel value (observed) of a record; nullptr when the address lies outside.
double* DecayChannelValue(MainState& state, int source, int receiver, int channel);

// Next / previous record in source and receiver order; false (record kept) at the ends
// of the data set and where the neighbouring source has no receivers.
bool NextDecayRecord(const Asource& sources, int& source, int& receiver);
bool PreviousDecayRecord(const Asource& sources, int& source, int& receiver);

void ResetDecayBuffer(DecayUndoBuffer& buffer, const MainState& state, int source, int receiver);
// Pushes the current red and blue points, unless the top snapshots hold the same points.
void SaveToBuffer(DecayUndoBuffer& buffer, const MainState& state, int source, int receiver,
                  const DecaySnapshot& red, const DecaySnapshot& blue);
// Undo: writes the top snapshots back and drops them (the first snapshot of a record
// stays); true when it wrote (the caller redraws without saving). Otherwise the buffer
// is restarted on the current record and false returned (the caller saves).
bool LoadFromBuffer(DecayUndoBuffer& buffer, MainState& state, int source, int receiver);

// Copies the channel of active-channel box position `boxPosition` into the record's
// working values (or the stored twins, by the first channel's kind and the parameter
// mode), then completes the value pair. Nothing without an active channel (-1) or where
// the record has no such channel value.
void copytomain(MainState& state, int source, int receiver, int boxPosition);

// Deletes the channel values of the points outside [minimum, maximum] (NoValue: no
// bound), then copytomain for the record of the points.
void ApplyBoundsFilter(MainState& state, const DecaySnapshot& points, double maximum,
                       double minimum, int boxPosition);

// The smoother of the time-domain module, which the window hands over.
class DecaySmoothHost {
 public:
  virtual ~DecaySmoothHost() = default;
  // The window's smoother of one decay curve (every point replaced).
  virtual void SmoothDecayCurve(const std::vector<double>& times, std::vector<double>& values,
                                int scaleMode, bool signedLog, double a, double weight) = 0;
};

// Smooths one curve of the current record: without bounds by the host's smoother (every
// point replaced), with a bound by FitDecayCurve (only the points beyond a bound
// replaced); curves of 4 points or fewer stay. Writes the values and runs copytomain.
void Smooth_Curve(MainState& state, const DecaySnapshot& points, double maximum, double minimum,
                  DecaySmoothHost& host, int boxPosition);

// "Processing " percentage of record `index` of `count` ("Smooth All"): 100 for a single
// record.
int SmoothAllPercent(int index, int count);

}  // namespace qv
