#pragma once

#include "engine/tem/tem_records.h"
#include "engine/tem/tem_tables.h"

// The per-channel frequency weights of the time-domain mode. The kernel computes the
// field at the 100 angular frequencies of TEMFrequencies; a time channel is
// Σ_j Im F(ω_j) W_j. W follows from the item's transmitter waveform (turned into a list
// of current steps, "impulses"), the channel's gate and the frequency-to-time filters.
// Weight vectors are shared by every channel of equal time, derivative flag and impulses.
namespace qv::tem {

// TEMFrequencies of the time-domain mode: the 100 angular frequencies of the run's time
// filters, 1e-9 .. 1e9 rad/s.
void EnsureTimeDomainFrequencies(TEMTables& tables);

// A trapezoid of unset times, one pulse, no ramps.
void DefaultTimerecord(timerecord& record);
// The waveform fields and a copy of the current points; target's impulses are kept.
void CopyTimerecord(const timerecord& source, timerecord& target);

// The most pulses a waveform is built with: a file's count beyond it would only add
// pulses too far back to matter.
inline constexpr int kTEMMaxPulses = 1000;

// Builds the item's impulse lists (when its channel list changed or the configuration is
// not prepared yet), its gates when it has none, and the pulse filter of every channel.
// Does nothing in frequency-domain mode. A waveform without usable times (no pulse
// length, one longer than 10000 s, a table of fewer than two points) is a unit step; an
// item without waveforms gets one.
void TEMPrepareWaveforms(TEMTables& tables, multireceiver& config, int item, bool timeDomain);

}  // namespace qv::tem
