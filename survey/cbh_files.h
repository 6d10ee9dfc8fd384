#pragma once

#include <string>

#include "dataio/raw_import.h"
#include "survey/cbh_sequencer.h"

// The files of the cross-borehole sequencer: the project ".swk" (8-byte little-endian
// doubles only), the measurement table ".qvd", and one MAE ".sem" and one IRIS ".swi"
// file per sequence; and the transfer of the design into the main window's raw table.

namespace qv {

inline constexpr int kSwkVersion = 136;

// The save dialog's file types, by filter index.
enum CbhSaveFormat : int {
  kCbhProject = 1,
  kCbhSurveyTable = 2,
  kCbhMae = 3,
  kCbhIris = 4,
};

// The project file's bytes.
std::string SequenceProjectBytes(const CbhDesign& design);

enum class ProjectLoad {
  Loaded,
  OtherVersion,  // not a version this program reads: ignored without a message
  Damaged,       // `message` names the file, the item and the reason
};

struct ProjectLoadResult {
  ProjectLoad status = ProjectLoad::Damaged;
  std::string message;
};

// Reads `bytes` (of the file `fileName`) into a new design and puts it in `design`
// only when every count and index checks; SecondCable then is -1.
ProjectLoadResult ReadSequenceProject(const std::string& fileName, const std::string& bytes,
                                      CbhDesign& design);

// The text files, lines ending with CR LF.
std::string SurveyTableText(const CbhDesign& design);
std::string MaeSequenceText(const CbhDesign& design, int32_t cableIndex, const sequence& seq);
std::string IrisSequenceText(const CbhDesign& design, int32_t cableIndex, const sequence& seq);

// The name of a per-sequence export: the chosen name without its extension, "_cbl",
// the cable number, "_", the sequence name with only letters, digits, "-", "_" and "+"
// kept (so that a name from a file cannot reach another folder), and `extension`.
std::string SequenceExportName(const std::string& chosen, int32_t cableIndex,
                               const std::string& sequenceName, const std::string& extension);

// The save command for a filter index. Every file is written beside its target and
// then put in its place; empty on success, otherwise the message for the user.
std::string SaveSequenceDesign(const CbhDesign& design, int filterIndex,
                               const std::string& fileName);
// Loads a project file; a damaged one changes nothing.
ProjectLoadResult LoadSequenceProject(const std::string& fileName, CbhDesign& design);

// Every record of every sequence as one row of 20 columns (x of C1, C2, P1, P2 in 0..3,
// depths in 12..15, everything else NoValue); clears HasYCoordinates, sets HasIP.
void ApplySurveyToRaw(const CbhDesign& design, RawImport& raw);

}  // namespace qv
