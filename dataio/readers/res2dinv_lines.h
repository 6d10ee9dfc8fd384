#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/readers/reader_log.h"
#include "numeric/arrays.h"

// Walking through the lines of a Res2dInv data file. Its numbers are separated by
// blanks or commas; a file written by hand or by another program may hold a caption
// where a number belongs, and every such place is named by file and line.

namespace qv {

// The numbers of a line: every comma read as a blank, fields that are no number
// skipped.
arofdoubleM Res2dInvNumbers(std::string_view line);

// The numbers of a data line, where a field that is no number would move every later
// value into another column: the numbers, or std::nullopt with the first such field in
// `bad`.
std::optional<arofdoubleM> StrictNumbers(std::string_view line, std::string* bad);

// A count or a kind from a number: rounded half to even; `fallback` for a value that
// is not finite or lies beyond +-1e9.
int RoundedInt(double value, int fallback = 0);

// A list of (x, z) points in the order added, without two points closer than the
// tolerance in both x and z (as AddUniqueXZPoint keeps it), in O(log n) per point: a
// general array names its electrodes on every data line.
class XZPointSet {
 public:
  explicit XZPointSet(double tolerance) : tolerance_(tolerance) {}
  void Add(double x, double z);
  const arofcomplexM& Points() const { return points_; }
  void Clear() {
    points_ = arofcomplexM();
    byX_.clear();
  }

 private:
  double tolerance_;
  arofcomplexM points_;
  std::map<double, std::set<double>> byX_;  // x -> the z of every point listed there
};

// A list of (x, z) points in the order added, without two points closer than the
// tolerance in x (as AddUniquePair keeps it), in O(log n) per point.
class XPointList {
 public:
  explicit XPointList(double tolerance) : tolerance_(tolerance) {}
  void Add(double x, double z);
  // Appends without the test (a list that the file gives as it is).
  void Append(double x, double z);
  const arofcomplexM& Points() const { return points_; }
  void Clear() {
    points_ = arofcomplexM();
    xs_.clear();
  }

 private:
  double tolerance_;
  arofcomplexM points_;
  std::multiset<double> xs_;
};

// The lines of one file with a read position.
class Res2dInvCursor {
 public:
  // `label` names the file in the reasons given (its name without the folder); empty
  // for the file the reader's log is named after.
  Res2dInvCursor(std::vector<std::string> lines, std::string label)
      : lines_(std::move(lines)), label_(std::move(label)) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  // The next line; false at the end of the file.
  bool Next(std::string& line);
  // The next line lower-cased; false at the end of the file.
  bool NextLower(std::string& line);
  // Steps back over the line last taken (it is read again next).
  void Back() {
    if (next_ > 0) --next_;
  }
  // The number of the line last taken, counted from 1 (0 before the first).
  int LineNumber() const { return static_cast<int>(next_); }
  const std::string& Label() const { return label_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  // The first number of the next line that is not blank. Without one (the line holds
  // a text instead, or the file ends) the reason, naming what was sought, goes into
  // `reason`.
  std::optional<double> ReadNumber(std::string_view what, std::string& reason);

  // "line 12: " (with the label before it) for the reasons given.
  std::string Where(int line) const;
  // "name: " before a reason about the whole file; empty without a label.
  std::string Lead() const { return label_.empty() ? std::string() : label_ + ": "; }

 private:
  std::vector<std::string> lines_;
  std::string label_;
  std::size_t next_ = 0;
};

}  // namespace qv
