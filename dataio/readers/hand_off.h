#pragma once

#include <string>
#include <string_view>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// The converted file through which the instrument readers hand their data to the
// own-format reader.

namespace qv {

// Name of the converted file in the program instance's private folder.
inline constexpr const char* HandOffFileName = "tmp.tmp";

// True for a file the program handed to itself: one in the instance's private folder, or
// one named "tmp" with any extension ("tmp.qvd", "tmp.tmp"). Only the file's own name and
// folder count: a user's project under /tmp, "~/tmp" or "tmpwork" is the user's.
bool IsHandOffFile(std::string_view path);

// Writes the own-format text as the converted file `name`, makes that file the open
// dialog's only entry and reads it with ParseDataTable; the file is removed afterwards
// (for a file of a series, session.seriesHandOffs, it is kept and listed there once it
// held readings).
// Returns ParseDataTable's result, or -1 with the reason in the log when the file cannot
// be written. When no converted reading was usable, the readings the acceptance rule
// left out are noted in the log (the reader gives the failure). After -1 the open
// dialog's list is as it was, so that the next reader the dispatcher tries still finds
// the user's files there.
int ReadHandOff(ImportSession& session, const std::string& text, ReaderLog& log,
                const char* name = HandOffFileName);

// The end of a converting reader: when the file was converted, its text through
// ReadHandOff; the data set is then named after `fileName` (not after the file loaded
// before), or the log says no line held a usable reading. The log is reported under
// `readerName` either way. Returns ReadHandOff's result, -1 when nothing was converted.
int LoadConvertedText(ImportSession& session, const std::string& fileName, bool converted,
                      const std::string& text, ReaderLog& log, std::string_view readerName);

}  // namespace qv
