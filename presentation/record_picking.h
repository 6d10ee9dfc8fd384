#pragma once

#include "engine/survey_records.h"

// The record arithmetic behind picking on the data panes: flat record numbers and
// back, the weight steps of mouse editing, and the apparent chargeability recomputed
// from a record's IP windows.

namespace qv {

struct MainState;

// The flat number of receiver r of source s (records counted over all sources and
// their receivers in order, from 0); -1 when there is no such record.
int RecordToFlatIndex(const Asource& sources, int s, int r);
// (source, receiver) of a flat number; false and (-1, -1) when out of range.
bool FlatIndexToRecord(const Asource& sources, int flat, int& s, int& r);

// Mouse editing of an observed weight: the left button divides it by 1.03 (not below
// 0), the right button multiplies it by 1.03 (not above 1).
inline constexpr double kWeightStep = 1.03;
double EditedWeight(double weight, bool leftButton);

// Recomputes the apparent chargeability of a record from its IP windows (channels 1 ..
// last of a time-domain channel list): the mean of the windows' values weighted by the
// windows' widths. The result goes into channel slot 0 and, when the first entry of
// the active-channel box is selected, into the record's apparent chargeability; the
// record's value pair is then completed. Nothing for an invalid record, without
// time-domain channels, or when the window times are all equal.
void CalcEtaAO(MainState& state, int s, int r, bool firstChannelSelected);

}  // namespace qv
