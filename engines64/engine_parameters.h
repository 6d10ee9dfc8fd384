#pragma once

#include <ostream>

#include "engines64/engine_state.h"

// The inversion parameters of the resistivity engine: the numbering of the model cells,
// the transforms between the grid and the model vector, the reference model, the result
// grid and the intermediate model update. The objective and the model-term gradient are
// in engine_objective.h.
//
// Transformed units: a resistivity rho is ln rho, a chargeability m is SignedLog(m,
// IPScale); data are ln |a| or SignedLog with their own scale.
namespace qv::engine64 {

// sign(a) log10(|a| / s + 1); a value that is not a number counts as positive.
double SignedLog(double a, double s);
// sign(y) (10^|y| - 1) s.
double InverseSignedLog(double y, double s);

// The scale of the chargeability's signed logarithm: 5 % of the largest absolute
// observed apparent chargeability (NoValue skipped). With no chargeability above 0 the
// scale would be 0 and every signed logarithm a division by zero: it is floored at
// kSmallestIPScale.
inline constexpr double kSmallestIPScale = 1e-3;  // percent
double ChargeabilityScale(const EngineState& st);

// The grid of the other parameter (IPResistivity) is read by cell: in IP mode, and for
// the focusing reference of the focused style when it comes from the other parameter.
bool OtherGridRead(const EngineState& st);

// Widens ParamGrid, CellFlags, CellBounds (and IPResistivity where it is read) to the
// padded grid by repeating the edge columns and the last row; a grid that already holds
// the window's whole-model side columns keeps them. The cell-parameter map goes along,
// every padding cell beyond it a parameter of its own (fixed over a fixed cell).
// LayerGroups gets PadZ more entries. ParamPadX := PadX, PadX := 0.
void PadParameterGrids(EngineState& st);

// Renumbers CellParam by first appearance (row by row; column by column when
// Preconditioned), builds ParamCells, FilterParam and ParamFilterRow (the identity) and
// sets ParamCount. CellParam is first sized to the grid (new entries 0).
void NumberParameters(EngineState& st);

// Sets every cell of a parameter to the mean of its cells: geometric for resistivities,
// arithmetic for chargeabilities. With ReferenceKind 2 the reference is then fixed: the
// model vector, or ReferenceVectorGiven when the task gives one (which must then hold one
// value per parameter).
void AverageParameterCells(EngineState& st);

// ModelVector from the representative cell of every parameter.
void GridToModelVector(EngineState& st);

// The transformed datum of flat index i: b in IP mode, a otherwise.
double DataTransform(const EngineState& st, int i, double a, double b);

// The reference model by ReferenceKind (1: IterationStartModel; WindowReference: window
// means; otherwise the median of ModelVector everywhere).
arofsingleM BuildReferenceModel(const EngineState& st);

// IRLSModel from the other quantity's grid (only with InversionStyle 4 and
// IRLSUseModel): ln of the resistivity in IP mode; in resistivity mode the grid holds
// chargeabilities, taken as SignedLog with the scale that grid itself gives (5 % of its
// largest absolute value, floored as ChargeabilityScale).
void PrepareFocusingReference(EngineState& st);

// A copy of the grid without the top WaterSublayers rows of every column.
ararofdoubleM StripWaterRows(const EngineState& st, const ararofdoubleM& grid);
// With PadParameters a copy without ParamPadX columns on each side and the last PadZ rows;
// otherwise a plain copy.
ararofdoubleM CropResultGrid(const EngineState& st, const ararofdoubleM& grid);
// ResultGrid from ParamGrid (water rows first, then the padding).
void PrepareResultGrid(EngineState& st);

// Unless a stop is requested: the model IterationStartGrid + step (clamped to the
// limits) goes to EngineFolder + "resp.bin" and "[[mupdate]" is printed. A result file
// that cannot be written ends the run (std::runtime_error).
void WriteModelUpdate(EngineState& st, const arofsingleM& step, std::ostream& out);

// Keep and put back every source's CalcPotential and CalcApparent (SolverMode 1 and 2
// only).
void SaveCalculatedData(EngineState& st);
void RestoreCalculatedData(EngineState& st);

}  // namespace qv::engine64
