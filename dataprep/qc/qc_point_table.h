#pragma once

#include "dataprep/qc/qc_state.h"

// Building the quality-control module's point table from the data set and handing the
// result back: "Appl&&exit" writes edited values, weights and active flags, "Del&&exit"
// blanks the marked readings (records are never deleted). The module works in
// resistivity mode: the window switches a polarisability view over before it opens.

namespace qv {

struct MainState;

// Rebuilds the whole module state from the data set: the rows, their geometry and
// groups, the kinds present, the shift factors and the plot kinds that may be chosen
// (falling back to the first available one). PlotKind, DataKind and Shifted carry over.
void BuildPointTable(QcState& qc, const MainState& state);

// Whether a plot kind can be chosen now: the kinds 0 to 6 by PlotKindAvailable, the two
// symmetric ones when symmetric arrays are present.
bool PlotKindEnabled(const QcState& qc, int plotKind);

// Chooses a plot kind as its radio button does: "R-G plot" turns "V/MN/AB/I" into "V/I".
void SelectPlotKind(QcState& qc, int plotKind);
// Chooses a data kind as the data-type box does: "app.polarizability" needs IP data.
void SelectDataKind(QcState& qc, int dataKind);

// "Appl&&exit": active flags from the marks, the observed values (with IP the
// chargeability and the IP-corrected resistance) and the weights.
void ApplyToDataSet(const QcState& qc, MainState& state);

// "Del&&exit": marked resistivity readings lose R and rho_a, marked IP readings (or, with
// removeRhoIp, marked resistivity ones) their IP values, and with removeAllIpChannels
// every channel value of an IP channel list; the weights are written, nothing else.
void RemoveFromDataSet(const QcState& qc, MainState& state, bool removeRhoIp,
                       bool removeAllIpChannels);

// The value drawn for a row in the current data kind, NoValue where it has none.
double ObservedValue(const QcState& qc, const QcRow& row);
double CalculatedValue(const QcState& qc, const QcRow& row);

// (source, receiver) of a row by counting the rows in data-set order; (-1, -1) outside.
std::pair<int, int> RecordOfRow(const MainState& state, int row);

}  // namespace qv
