#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Data files of AGI SuperSting resistivity meters: ".stg" files (several may be read
// into one data set, each with its own position shift), with the water files ".uwt" or
// ".dep" of underwater surveys or the terrain file ".trn" beside the first of them.

namespace qv {

// Reads every file of the open dialog's list (the file named when the list is empty).
// The own-format reader's result on the converted data, or -1. What could not be read
// is shown in one message.
int ReadSuperStingFile(ImportSession& session, const std::string& fileName);

struct SuperStingConversion {
  std::string text;                 // the converted own-format file (a header at least)
  std::int32_t utmZone = 0;         // of the last converted water-file position
  bool secondaryPotential = false;  // a ".uwt" file of kind 4: electrodes at depths
};

// Converts the files, in order, into one own-format file, asking the host and the user
// what the files leave open (their layout, their position shifts).
SuperStingConversion ConvertSuperStingFiles(ImportContext& host,
                                            const std::vector<std::string>& fileNames,
                                            ReaderLog& log);

}  // namespace qv
