#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/reader_table.h"

// The one way a measurement file or a project comes into the program: a reader is
// chosen, and when it succeeds the data set is built, rated, given its model and
// drawn. The caller puts the file into session.dialog first (the own-format reader
// reads that list).

namespace qv {

// Loads the file. The reader fills a fresh hand-off; only when it succeeds does the
// hand-off replace session.raw, so after "Error in data file!" the previous data and
// their channels, topography and flags are all still in place. The window forgets the
// previous data set's other state (ImportContext::ClearForNewLoad) after a successful
// read; a project's reader, which replaces all of it, does so itself once the file has
// proved readable.
// Returns the reader's result code (-1, 0, 1 or 5).
int OpenData(ImportSession& session, const ReaderRegistry& readers, const std::string& fileName);

// The recent-files menu: opens the name with the own-format filter as the only file.
int OpenRecentFile(ImportSession& session, const ReaderRegistry& readers,
                   const std::string& fileName);

// The data file named on the command line: the arguments joined with blanks, last to
// first, or first to last when no file has the former name; only an existing file
// whose lower-cased extension contains "qvd".
std::optional<std::string> CommandLineDataFile(const std::vector<std::string>& arguments);

// The status text of a data-quality score: "Data quality:good" below 0.06, ":medium"
// below 0.15, ":bad" otherwise; empty for a negative score (none computed). Readings
// the readers left out (a damaged electrode position, a negative value no geometry
// explains, an impossible value or electrode position) are counted after the rating
// (also when there is no score), so that none goes missing unnoticed, and so are the
// `coincident` readings the data set keeps but does not invert (A = B or M = N).
std::string DataQualityText(double score, const LeftOutReadings& leftOut = {}, int coincident = 0);

// The message of a file no reader took: `errorText` ("Error in data file!"), then the
// file, the filter it was opened with and, one per line, each reader tried with its
// reason. `errorText` alone when no reader gave one (it has told the user itself).
std::string RefusalMessage(std::string_view errorText, const std::string& fileName, int filterIndex,
                           const std::vector<std::string>& reasons);

// Cell groups for a model of `layerCount` layers: 1 cell in layer 0, 2 in layers 1 to
// 6, 4 in layers 7 to 14 and 8 from layer 15 on.
std::vector<LayerGroup> AutoLayerGroups(int layerCount);

// The warning about a model with many more parameters than data, or nothing when the
// model is small enough (at most 20000 cells or at most 10 per row of data).
std::optional<std::string> LargeModelWarning(int cellCount, int dataRows);

}  // namespace qv
