#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// Surveyed coordinates turned into elevations for the electrode positions of a line: a
// text file of columns (distance along the line, horizontal coordinate, altitude) read
// beside the target positions; the user gives each file column a role and the
// elevations follow, by rows when the file has one row per target, otherwise by
// interpolation along a topography line made from the file.

namespace qv {

// A target: the elevation to compute, its position along the line (the key) and a file
// value kept during the computation.
struct CoordinateTarget {
  double elevation = NoValue;
  double position = 0.0;
  double auxiliary = NoValue;
};

// Appends `row` unless its position is NoValue or a listed position lies within
// `tolerance` of it.
void AddUniqueCoordinateRow(std::vector<CoordinateTarget>& rows, const CoordinateTarget& row,
                            double tolerance);
// By position, ascending; equal positions keep their order.
void SortCoordinateRows(std::vector<CoordinateTarget>& rows);

// The roles of the file columns, in the order of the header's list.
enum class CoordinateRole { None = 0, Distance = 1, X = 2, Alt = 3 };
inline constexpr const char* kCoordinateRoleNames[] = {"None", "Distance", "X", "Alt"};

// The data lines of a coordinates file as text fields: a line counts when it holds a
// number, either as it stands or with its commas read as blanks (comma-separated files).
struct CoordinateFile {
  std::vector<std::vector<std::string>> rows;
  int fieldCount = 0;  // the most fields of a row
};
// False (and `message` naming the file) when the file cannot be opened.
bool ReadCoordinateFile(const std::string& fileName, CoordinateFile& file, std::string& message);

// Whether a file of that many rows is shown (and so can be given roles): three or more.
inline bool CoordinateFileShown(const CoordinateFile& file) {
  return file.rows.size() > 2;
}

// The elevations of the targets from the file's columns of the given roles (one role per
// field; missing roles are None). With one file row per target, row r belongs to target
// r: its altitude becomes the elevation and its distance the position, or, with a
// horizontal column, the positions are measured along the ground from the first row's
// x. Otherwise the rows whose key (distance, or else x) and altitude are numbers make
// the topography line `line` (position in re, elevation in im; along the ground for x),
// and every target takes its elevation from it. False when the counts differ and no
// column holds the altitude: nothing changes then.
bool InsertTopography(std::vector<CoordinateTarget>& targets, const CoordinateFile& file,
                      const std::vector<CoordinateRole>& roles, arofcomplexM& line);

}  // namespace qv
