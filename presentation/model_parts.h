#pragma once

#include <string>

#include "numeric/arrays.h"

// Parts of the mesh model moved in and out as small text files, on the working grid
// (layer 0) of a model section:
// - a selection file (".sel"): one line per selected cell, "column row value ", the
//   column and row counted from the top-left corner of the selection's bounding box;
// - a 1D log (".txt"): one line per model row, "mid-depth value top bottom", the
//   depths those of the model's depth nodes.

namespace qv {

class ModelSectionData;

// The selection file's text; empty when no cell is selected.
std::string SelectionText(const ModelSectionData& section);

// Puts the cells of a selection file's text back, anchored at the top-left corner of
// the current selection ((0, 0) without one). Lines with fewer than three numbers, an
// offset that lands outside the grid or a value that is no value are skipped. The
// number of cells written.
int LoadSelectionText(ModelSectionData& section, const std::string& text);

// The column of a distance: the first column i with x(i) <= d < x(i + 1); -1 outside
// the model.
int ColumnOfDistance(const arofdoubleM& xNodes, double distance);

// The 1D log of the columns between the two distances (in either order, both columns
// included): per row the mean of its cells. Empty when a distance lies outside.
std::string ExtractLogText(const ModelSectionData& section, double minimum, double maximum);

// Builds a 1D log file's text into the columns from the minimum's to the maximum's:
// each model row takes the thickness-weighted harmonic mean of the log layers it
// overlaps; rows no layer reaches keep their cells. Only lines of exactly four
// numbers with a positive value are layers; the last reaches down without end. False
// (nothing changed) when a distance lies outside, the maximum's column is left of the
// minimum's, or no row got a value.
bool LoadLogText(ModelSectionData& section, const std::string& text, double minimum,
                 double maximum);

// The four numbers of a log line and the value of a selection line: scientific
// notation that reads back to the same double.
std::string ExactScientific(double value);

}  // namespace qv
