#pragma once

// PrepareData: turns what a reader delivered (the raw measurement table with its
// channels, topography and flags) into the working data set that the displays, the
// quality tools and the calculation engine use: the electrode list, the source records
// with their receivers, the derived position lists and the record geometry. Every path
// that loads or changes measurement data ends in it; it runs on the main thread.

namespace qv {

struct MainState;
class PrepareHost;

// rebuildDataSet false runs only the tail (IP and phase values, window layout) and
// keeps the raw table, electrodes and data set. With the state's RefreshGeometryOnly
// raised only the derived geometry is recomputed. Otherwise the raw table is cleaned
// and compacted for good, and Electrodes and Sources are rebuilt from scratch: record
// numbers and selections taken before are stale afterwards. A raw table without any
// ordinary electrode (and no extra electrode position) leaves an empty data set.
// clearPolygonModel also clears the polygon model and re-applies the data filter.
void PrepareData(MainState& state, PrepareHost& host, bool clearPolygonModel, bool rebuildDataSet);

}  // namespace qv
