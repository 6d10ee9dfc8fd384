#pragma once

#include <string>

#include "dataio/import_context.h"
#include "engine/survey_records.h"

// Data files (".in") of the outside inversion program ProfileR: a title, a line of
// five numbers, numbered electrode nodes with their (x, z), for observed data the
// stopping RMS, and the readings by electrode numbers with their resistances.

namespace qv {

// What the writers read besides the data set (in the layout of resistivity mode).
struct ProfileRContent {
  const Asource& sources;
  const elecarray& electrodes;
  const arofcomplexM& topoPoints;  // (x, z) pairs
  double lastZNode = 0.0;          // depth of the model section's last z node
  double halfspaceValue = 0.0;     // the model section's HalfspaceValue
  double minRMS = 0.0;             // the RMS at which the inversion stops ("minRMS")
};

// The files' texts. Observed data list every electrode as a node and the readings with
// an observed resistance; calculated data list a reduced set of nodes (the ends, where
// the spacing changes, and the electrodes nearest to the topography points) and the
// calculated resistances. A reading is written when it is active for resistivity, its
// weight is not 0, it has the data set's number of electrodes and its resistance is
// set. Data with readings of different electrode counts are written with
// "Mixed electrodes array in data!" shown.
std::string ProfileRDataText(const ProfileRContent& content);
std::string ProfileRCalculatedText(const ProfileRContent& content);

// WriteProfileRData / WriteProfileRCalculated: the texts written as the file (beside it
// first, then renamed over it). False after a message; the file is then unchanged.
bool WriteProfileRData(const std::string& fileName, const ProfileRContent& content);
bool WriteProfileRCalculated(const std::string& fileName, const ProfileRContent& content);

// The largest electrode number the reader accepts.
inline constexpr int kMaxProfileRElectrode = 100000;

// ReadProfileRFile: the nodes become the topography and, interpolated by electrode
// number, the electrode positions; every further line of four to six numbers a
// reading (number, M, [N,] A, [B,] resistance) of weight 1. -1 when the file cannot be
// read, its structure lines never come, its nodes are not usable (not whole numbers
// from 1 to kMaxProfileRElectrode, twice the same number, a position that is no
// number) or no reading is left (the reason goes to the dispatcher). Readings that
// name an electrode no node covers, and those the acceptance rule leaves out
// (JudgeReading), are counted in LeftOut.
int ReadProfileRFile(ImportSession& session, const std::string& fileName);

}  // namespace qv
