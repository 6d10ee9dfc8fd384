#pragma once

#include <string>
#include <string_view>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The commands of the "Inversion" menu that ask a value or work on the data: each reads
// and writes the state's InversionMenus (the menu shows the fields), asks through the
// platform's input box and checks the answer before it takes it.
namespace qv {

struct MainState;
struct InversionMenus;

// "Subiter number": the internal iterations of the engine's incomplete Gauss-Newton
// solver; an answer that is no whole number from 3 to 10 keeps the count.
void AskInternalIterations(MainState& state);

// "Not suppress" (0), "Suppress P-static shift" (1), "Suppress C-static shift" (2): the
// mode, and for 1 and 2 the largest ln static shift; an answer that is no number or lies
// above 6 keeps the factor (the mode changes anyway).
void SetStaticShiftMode(MainState& state, int mode);

// "Automatic  IP  scale" toggled. Checked: the coefficient becomes -1 (the run finds it).
// Unchecked: the user's coefficient (no number: NoValue, a linear IP scale); when it is
// not above 0, ten times the PseudoLogCoefficient of the observed chargeabilities.
void ToggleAutomaticIPScale(MainState& state);
// "Automatic sres scale" toggled; unchecked asks the coefficient. When it is not above
// 0 it is the PseudoLogCoefficient of the observed resistances.
void ToggleAutomaticSresScale(MainState& state);
// The caption of "Automatic  IP  scale".
std::string IPScaleCaption(const InversionMenus& menus);

// The observed chargeabilities (the working values in polarizability mode, the stored
// other parameter in resistivity mode) and the observed resistances (the other way
// round) that are set, in record order, at most kMaxCoefficientValues.
arofdoubleM IPScaleValues(const Asource& data, int paramMode);
arofdoubleM ResistanceScaleValues(const Asource& data, int paramMode);

// The "Pushing factor" of the "Extra layered term " dialog: taken when the text is a
// positive number not above 1000.
bool TakePushingFactor(std::string_view text, double& factor);

// What the histograms show: every cell of the model grid ([column][row], row by row)
// and every working apparent value that is set.
struct HistogramValues {
  arofdoubleM model;
  arofdoubleM data;
};
HistogramValues CollectHistogramValues(const ararofdoubleM& grid, const Asource& data);

}  // namespace qv
