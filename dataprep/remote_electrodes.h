#pragma once

#include <cstdint>

// Remote electrodes of pole arrays: guessing which electrodes are remote when a file did
// not say so, editing their positions (or giving one to electrodes at infinity), and
// sending every remote electrode to infinity with an optional correction of the
// resistances. A remote electrode has kind 911; a slot holding -1 has its electrode at
// infinity.

namespace qv {

struct MainState;
struct SurveyData;
class DataEditHost;

// 3D distance between the current electrode in `currentRole` (0 A, 1 B) of the source
// and the potential electrode in `potentialRole` (2 M, 3 N) of its receiver: horizontal
// positions, model heights and the slots' y (an absent y counts 0). 1e30 when either
// index is -1 or outside the list.
double ElectrodePairDistance(const SurveyData& data, std::int32_t current, std::int32_t potential,
                             int source, int receiver, int currentRole, int potentialRole);

// Unless some electrode is remote already, asks and marks as remote the current
// electrodes (used by at least 3 sources) and potential electrodes (used by more than
// 5 receivers) that lie far from the electrodes they are measured with; reports the
// count.
void FindRemoteElectrodes(MainState& state, DataEditHost& host);

// The "Remote electrodes" dialog over the remote electrodes and the sources' current
// electrodes at infinity, and its edits applied; the data set geometry is rebuilt.
void editremote(MainState& state, DataEditHost& host);

// Every slot of a remote electrode goes to infinity; on request the resistances are
// corrected by the ratio of the old to the new geometric factor (a record whose factor
// is unknown keeps its values).
void Remotetoinfinite1Click(MainState& state, DataEditHost& host);

}  // namespace qv
