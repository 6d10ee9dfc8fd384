#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/survey_records.h"

// The working copy of the quality-control module: one row of 35 reals per receiver
// record (in data-set order, so the row number is the flat record number), the groupings
// of the rows into curves and the settings that choose what the graphs show. Marks,
// edits, smoothing and undo act on this copy only; the data set changes only when the
// user leaves with "Appl&&exit" or "Del&&exit" (qc_point_table.h).

namespace qv {

// Columns of a point-table row; integer quantities are stored as reals, NoValue marks a
// missing value, columns not named stay 0.
namespace qccol {
inline constexpr int Row = 0;
inline constexpr int A = 1;  // electrode indexes (-1 none); A/B and M/N may be exchanged
inline constexpr int B = 2;
inline constexpr int M = 3;
inline constexpr int N = 4;
inline constexpr int Resistance = 5;
inline constexpr int Rho = 6;  // observed apparent resistivity
inline constexpr int Eta = 7;  // observed apparent chargeability, percent (0 without IP)
inline constexpr int Level = 8;
inline constexpr int SourceGroup = 9;
inline constexpr int Kind = 10;  // array-kind code
inline constexpr int X = 11;     // plotted position
inline constexpr int MN = 12;    // receiver dipole length (1 for pole-pole)
inline constexpr int ReceiverGroup = 13;
inline constexpr int K = 14;  // geometric factor from the electrode distances
inline constexpr int SourcePosition = 15;
inline constexpr int Offset = 16;   // signed source-receiver offset
inline constexpr int AB = 17;       // current dipole length (1 for a pole source)
inline constexpr int ResMark = 18;  // 1 marked, 0 not
inline constexpr int Weight = 19;
inline constexpr int IpMark = 20;
inline constexpr int ResistanceCalc = 21;
inline constexpr int RhoCalc = 22;
inline constexpr int EtaCalc = 23;
inline constexpr int Spacing = 24;
inline constexpr int SymmetricGroup = 26;
inline constexpr int SymmetricPosition = 27;
inline constexpr int HalfSpacing = 28;
inline constexpr int Current = 33;
inline constexpr int AbsRecordFactor = 34;  // |K| of the data-set record
inline constexpr int Count = 35;
}  // namespace qccol

using QcRow = std::array<double, qccol::Count>;
using QcTable = std::vector<QcRow>;
// A group is named by a pair of reals (positions, or |K| and MN).
using QcGroupList = std::vector<std::pair<double, double>>;

// Plot kinds (the "Graphics type" radio buttons).
namespace qcplot {
inline constexpr int IsoPsz = 0;
inline constexpr int IsoAB = 1;
inline constexpr int IsoMN = 2;
inline constexpr int IsoABCentered = 3;
inline constexpr int IsoMNCentered = 4;
inline constexpr int RG = 5;
inline constexpr int Misfit = 6;
inline constexpr int Symmetric = 7;
inline constexpr int SymmetricCentered = 8;
}  // namespace qcplot

// Data kinds (the items of the data-type box).
namespace qcdata {
inline constexpr int NormedResistance = 0;  // "V/MN/AB/I"
inline constexpr int Resistance = 1;        // "V/I"
inline constexpr int Rho = 2;               // "app.resistivity"
inline constexpr int Eta = 3;               // "app.polarizability"
inline constexpr int Voltage = 4;
inline constexpr int Current = 5;
}  // namespace qcdata

// The slots of KindsPresent and of the array-kind boxes: codes 1, 2, 3, 4, 5, 6, 8, 9, 0.
inline constexpr int QcKindSlots = 9;
// The slot of an array-kind code; -1 for codes without one.
int QcKindSlot(int code);

// What the geometry of the rows reads from the main window.
struct QcGeometryInput {
  const elecarray* electrodes = nullptr;
  bool boreholeSurvey = false;
  bool mn21 = true;   // "(M+N)/2": the x of 3-electrode arrays
  bool am21 = false;  // "(A+M)/2"
};

struct QcState {
  QcTable PointTable;
  QcGroupList LevelGroups, SourceGroups, ReceiverGroups, SymmetricGroups;
  std::vector<double> SourceShiftFactors, ReceiverShiftFactors;
  std::array<bool, 10> KindsPresent{};
  std::array<bool, 7> PlotKindAvailable{};
  int PlotKind = qcplot::IsoPsz;
  int DataKind = qcdata::NormedResistance;
  bool Shifted = false;
  bool ShowCalculated = false;
  // Per row; empty until the reciprocity errors are computed.
  std::vector<double> ReciprocityErrors;
  double ColourRangeLow = 0.0;
  double ColourRangeHigh = 0.0;
  double MinDipoleLength = 1e30;
  bool HasIP = false;

  // The mark column of the current data kind.
  int MarkColumn() const { return DataKind == qcdata::Eta ? qccol::IpMark : qccol::ResMark; }
  bool Marked(int row) const { return PointTable[static_cast<size_t>(row)][MarkColumn()] != 0.0; }
};

}  // namespace qv
