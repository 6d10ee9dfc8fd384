#pragma once

#include <array>
#include <string>
#include <vector>

// Instrument sequence files of the survey designer. Electrodes are cable indices from
// 0 with -1 for one the array does not use; every file has CR LF line ends.

namespace qv {

// The save dialog's file types, by filter index.
enum SequenceFormat : int {
  kSyscalSequence = 1,
  kAbemSequence = 2,
  kMaeSequence = 3,
  kMultimaxSequence = 4,
  kAgiSequence = 5,
  kMaeSequence1 = 6,
  kPasiSequence = 7,
};

using SequenceRecord = std::array<int, 4>;  // A, B, M, N

struct SequenceSource {
  std::vector<SequenceRecord> records;  // one cable position
  int arrayType = 1;
  int electrodeCount = 48;
  double spacing = 5.0;
  int cableShift = 24;
  int shiftCount = 0;
  int channels = 8;  // receiver channels of the ABEM protocol, 1..20
};

// The records a further cable position adds: those not equal to some record shifted
// back by the cable shift, in pattern order.
std::vector<SequenceRecord> RollAlongRecords(const std::vector<SequenceRecord>& records,
                                             int cableShift);

// The text of one file of each format (rollAlong: the variant of further positions).
std::string SyscalText(const std::vector<SequenceRecord>& records);
std::string MultimaxText(const std::vector<SequenceRecord>& records, bool rollAlong);
std::string MaeText(const std::vector<SequenceRecord>& records);
std::string MaeSecondLayoutText(const std::vector<SequenceRecord>& records);
std::string PasiText(const SequenceSource& source);
std::string AbemText(const SequenceSource& source, bool rollAlong);
std::string AgiText(const SequenceSource& source);

// The files a save under fileName with the given filter index writes, main file first.
std::vector<std::string> SequenceFileNames(int filterIndex, const std::string& fileName,
                                           int shiftCount);

// Writes the sequence files: each beside its target, then put in its place. Empty on
// success, otherwise a message naming the file that could not be written.
std::string SaveSequence(int filterIndex, const std::string& fileName,
                         const SequenceSource& source);

}  // namespace qv
