#pragma once

#include "engine/cell_parameters.h"
#include "engine/sensitivity_record.h"
#include "engine/survey_records.h"
#include "numeric/arrays.h"

// How well the data resolve each part of the section, for the window's sensitivity,
// model-quality and DOI displays and its "Cut by sensitivity" mode. The results live in
// the calculation object's sensRecord (sensitivity_record.h).
//
// The cumulative sensitivity of a parameter is sqrt(sum_d J_dp^2) / area_p; the model
// quality weights every row d with max(|o|, |c|) / |o - c| (observed o, calculated c)
// before summing. Both are drawn on the node grid as geometric means of the cells
// around each node, smoothed once over 3 x 3 nodes on a logarithmic scale.
namespace qv {

class ResForwardInvers;

// Forgets the cut polygon, the model copy and the node grids of modes 0 .. 2 when the
// model section's highest x-node or z-node index differs from what the record saw.
void ResetSensitivity(ResForwardInvers& engine);

// Computes modes 0 and 1 for the current model: grid, wavenumbers (when the geometry
// changed) and mesh, the IP pseudo-log coefficient where it is automatic, the
// parameters, a forward run and the Jacobian. `grid` is only sized like the model.
// Leaves the cross-gradient joint and the whole-model mode off. False when a step
// refused (with its message) or the run was stopped; the record then keeps what it
// held. Fires OnAfterCalc after a complete run.
bool CalcSensitivitySection(ResForwardInvers& engine, ararofdoubleM& grid);

// Turns per-parameter values (modes 0 and 1; null or empty: the square roots of the
// last inversion's squared column norms, without the area division) or the cell grid
// the window prepared (modes above 1) into the node grid, node extremes and surface
// value of `mode`. Stores the section's node counts and the model copy.
void CalcDOIIndexes(ResForwardInvers& engine, int mode, const arofdoubleM* values);

// The "Cut by sensitivity" ring from the node grid of mode 0 at the level sensCutPercent:
// the smoothed boundary from left to right, then 10 below the bottom of the section
// from right to left. Empty when there is no node grid.
void CutBySensitivity(ResForwardInvers& engine, int mode);

// ---- Steps, open for their tests

// The model section's highest x-node and z-node index, from the host; without a
// section those of the object's grid (its depth lines without the water rows).
void SectionLastNodes(ResForwardInvers& engine, int& xNode, int& zNode);

// The automatic IP pseudo-log coefficient: the median (element (n - 1) div 2 of the
// sorted list) of |appObs| over every valid observed value; 1.0 with fewer than three
// values, or when that median is not above 0 (a coefficient of 0 leaves the pseudo-log
// undefined).
double AutomaticIPCoefficient(const Asource& data);

// The weight of a datum in the model quality: 0 without an observed value, else
// max(|o|, |c|) / |o - c| times `weight`; the ratio is capped at kQualityRatioCap, so a
// datum fitted exactly (o = c) counts as fitted to one part in a million.
inline constexpr double kQualityRatioCap = 1e6;
double QualityWeight(double observed, double calculated, double weight);

// The geometric extrapolation of the edge parameters from their two inner neighbours
// (value_w := value_B^2 / value_C along the left and right ends of the rows and the
// bottom of the columns); only with more than 30 parameters and more than 4 map
// columns. Parameters of -1 and a value_C that is not above 0 leave the value alone.
void CorrectEdgeValues(const ararofintM& map, int parameterCount, arofdoubleM& values);

// The node grid [node column][node row] of a cell grid [column][row]: the geometric
// mean of the four cells around each node (indexes clamped), then the mean over the
// 3 x 3 nodes around each (clamped, always / 9) on a logarithmic scale (logScale) or a
// linear one. A cell that is not a finite number above 0 is read as 0 (node 0) on the
// linear scale; on the logarithmic one the caller gives only positive cells.
ararofdoubleM NodeGridFromCells(const ararofdoubleM& cells, bool logScale);

// T^-1 of the trimmed mean of T over the top node row without its first and last nodes
// (T = ln with logScale); NoValue when fewer than three node columns.
double SurfaceValue(const ararofdoubleM& nodes, bool logScale);

}  // namespace qv
