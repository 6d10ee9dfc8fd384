#pragma once

#include <string>

#include "dataio/import_context.h"

// The reader of the program's own measurement text format: an optional preamble
// (channel times on a "#chan_time" line), a header line of column keywords, one line
// per reading, and optional "geocoord", "***", "topo"/"topow" and "model" blocks.

namespace qv {

// Reader result codes.
namespace readresult {
inline constexpr int Failed = -1;       // the file could not be read
inline constexpr int Data = 0;          // measurements, no model
inline constexpr int DataAndModel = 1;  // measurements and a model block
inline constexpr int Project = 5;       // a complete project
}  // namespace readresult

// The name under which the own-format reader gives its reasons.
inline constexpr const char* OwnFormatReaderName = "own text format reader";

// Reads the files of session.dialog.files, in order, into session.raw; `fileName`
// only names the data set (DataFileName, unless it names a temporary file). Several
// files are a time-lapse set or a concatenation, as the user answers. Returns -1, 0
// or 1. Nothing of session.raw changes when the result is -1; the reason then goes to
// the open dispatcher's collection (ReportRefusal).
int ParseDataTable(ImportSession& session, const std::string& fileName);

// As above, but the reason for -1 goes into `reason` and what the acceptance rule left
// out into `leftOut` (each when given) and nowhere else: the instrument readers that
// hand their converted data over tell their own reasons.
int ParseDataTable(ImportSession& session, const std::string& fileName, std::string* reason,
                   LeftOutReadings* leftOut = nullptr);

// The acceptance rule of a reading (JudgeReading without signed resistances), applied
// to a filled row: true when it is kept.
bool AcceptReading(arofdoubleM& row);

// The user's answer to "First electrode position shift": a number, or 0 when the
// answer is no number (so a typing slip never moves the electrodes).
double PositionShiftFromAnswer(const std::string& answer);

}  // namespace qv
