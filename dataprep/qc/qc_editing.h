#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "dataprep/qc/qc_state.h"

// Marking and editing the module's points: values dragged on the graphs, the painting
// selectors, and the commands of "Operations and routines" and of the electrode menu.
// Every function acts on the point table only.

namespace qv {

struct MainState;

// Writes a value edited in data kind `kind` into a row; R and rho_a are kept consistent
// through the geometric factor of the row's data-set record. With undoShift a value drawn
// shifted ("Shifted" on a centred plot) is divided by its factor first. The kinds
// "Voltage" and "Current" write nothing.
void SetPointValue(QcState& qc, const MainState& state, int row, int kind, bool undoShift,
                   double v);

enum class SelectorShape { Circle, Rectangle };
// Whether a point (pixels) lies strictly inside the selector of half size r round centre.
bool InsideSelector(SelectorShape shape, double cx, double cy, double r, double px, double py);

// Sets the mark of the current data kind of one row (1 marked, 0 not).
void SetMark(QcState& qc, int row, double mark);

// The rows of one curve as drawn, and whether the curve is shown.
struct QcShownCurve {
  std::vector<int> rows;
  bool visible = true;
};

// "Select visible" (points of shown curves marked, the rest not), "Add visible to
// selected", "Select invisible" and "Deselect all" (every row of the table).
void SelectVisible(QcState& qc, const std::vector<QcShownCurve>& curves);
void AddVisibleToSelected(QcState& qc, const std::vector<QcShownCurve>& curves);
void SelectInvisible(QcState& qc, const std::vector<QcShownCurve>& curves);
void DeselectAll(QcState& qc);

// The answer of "Set weights": a number from 0 to 1, anything else none.
std::optional<double> WeightFromText(std::string_view text);
// The weight of every marked row.
void SetWeightsSelected(QcState& qc, double weight);

// "Correct signs by calc": resistances whose sign differs from the calculated one are
// negated (the apparent resistivity is left as it is).
void CorrectSignsByCalc(QcState& qc);

// "Select C" (currentSide) / "Select P": both marks of every row that uses the electrode
// as A or B (M or N). Nothing for electrode -1.
void SelectElectrodeRecords(QcState& qc, int electrode, bool currentSide);

// Electrode labels: the mean weight of the rows using each electrode in any role
// (weights), or the mean current of the rows using it as A or B; 0 where none.
std::vector<double> ElectrodeMeans(const QcState& qc, int electrodeCount, bool weights);

}  // namespace qv
