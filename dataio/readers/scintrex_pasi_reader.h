#pragma once

#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Two receivers' text files:
// - Scintrex resistivity/IP receivers: a header of column names over several lines
//   ("station", "c1", "c2", "curr.", "p1" ... "p16", then "d:" and the receiver values
//   "vp", "sp", "mx"), then blocks separated by "*" lines, each a transmitter record
//   (the stations of every electrode and the current) and one receiver record per
//   dipole ("1: ...", possibly over several lines).
// - PASI ".gpd" project files: tab-separated, a version line, the electrode table
//   (logical id, multiplexer id, electrode id, x, y, z), "Measures_list" and the
//   measurements naming their electrodes by logical id.

namespace qv {

// -1 when the file is not read, else the own-format reader's result on the converted
// file. Each sets its instrument ("Scintrex", "PASI") after a successful read.
int ReadScintrexFile(ImportSession& session, const std::string& fileName);
int ReadPasiGpdFile(ImportSession& session, const std::string& fileName);

struct ReceiverConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversions alone; what cannot be read goes into the log.
ReceiverConversion ConvertScintrexFile(const std::string& fileName, ReaderLog& log);
ReceiverConversion ConvertPasiFile(const std::string& fileName, ReaderLog& log);

// A Scintrex station text as a position along the line: the first number once the
// letters e, w, n and s are blanks ("100e" is 100); NoValue without a number.
double ScintrexStationPosition(const std::string& text);

}  // namespace qv
