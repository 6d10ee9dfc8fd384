#pragma once

#include <string>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// AGI ".urf" files: a ":Geometry" section listing the electrodes (number, x, y, z) and a
// ":Measurements" section whose readings name their electrodes by number; an optional
// terrain file ".trn" beside the file gives the topography.

namespace qv {

struct UrfElectrode {
  int number = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// Reads the file; the own-format reader's result on the converted data, or -1 when a
// section is missing, the electrode table is empty or no reading is usable. What could
// not be read is shown in one message.
int ReadUrfFile(ImportSession& session, const std::string& fileName);

struct UrfConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// Converts the file into the own measurement format; what cannot be read goes into the
// log.
UrfConversion ConvertUrfFile(const std::string& fileName, ReaderLog& log);

// The electrode of that number; a negative number is no electrode (x, y and z NoValue).
// `found` is false for a number the table does not hold.
UrfElectrode FindUrfElectrode(const std::vector<UrfElectrode>& table, int number, bool& found);

}  // namespace qv
