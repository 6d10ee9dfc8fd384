#pragma once

#include <string>
#include <string_view>

#include "dataio/readers/reader_log.h"

// The values of one reading of a column file, read with a note for every field the
// reader cannot use: a value it can do without is read as missing, one it needs (the
// voltage, the current) leaves the reading out. So each line tells the user what
// became of it.

namespace qv {

class ReadingValues {
 public:
  explicit ReadingValues(ReaderLog& log) : log_(log) {}

  // Names the file in the notes (empty: the log's own file).
  void SetFile(std::string label) { label_ = std::move(label); }
  void Note(int line, std::string reason) { log_.Note(line, std::move(reason), label_); }

  // A line with `count` fields is a reading when it has at least `minimum` and one for
  // every column read (`largest`, counted from 0); otherwise it is noted (a blank line
  // silently) and left out.
  bool UsableRow(int count, std::string_view line, int lineNo, int minimum, int largest);

  // The field's number; a field that is no number is noted ("*" silently) and read as
  // missing.
  double Optional(std::string_view field, int lineNo, const char* what);
  // The same, "-" (the instruments' mark of a value not measured) also read silently as
  // missing.
  double Measured(std::string_view field, int lineNo, const char* what);
  // The field's number; false (noted: the reading is left out) for one that is none.
  bool Required(std::string_view field, int lineNo, const char* what, double& value);
  // voltage / current / scale, with its sign (the own-format reader leaves out what no
  // geometry explains); false (noted: the reading is left out) when either is no
  // number or the current is 0.
  bool Resistance(std::string_view voltage, std::string_view current, double scale, int lineNo,
                  double& resistance, double& currentValue);

 private:
  ReaderLog& log_;
  std::string label_;
};

}  // namespace qv
