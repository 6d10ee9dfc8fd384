#pragma once

// The data filter: cuts readings out of the raw measurement table by limits on the
// electrode coordinates, the electrode spacing, the apparent resistivity, the error and
// the current, and blanks single chargeabilities and channel values outside limits. It
// runs on the raw table before the data set is built from it ("Show data filter").

namespace qv {

struct MainState;
class DataEditHost;

// Computes the ranges, shows the "Data filter" dialog and, on OK, deletes the failing
// rows of RawDataTable in place. An edit left as it was filled sets no limit. Rows
// shorter than a column read count as lacking that value; cancelling changes nothing.
void Applyfilter(MainState& state, DataEditHost& host);

}  // namespace qv
