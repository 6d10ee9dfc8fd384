#pragma once

#include <array>

// The exchange of the working and stored values of the two parameters (resistivity and
// polarizability) in the model section and in every reading of the data set. Applied
// twice with the same mode pair it gives every array back exactly.
namespace qv {

struct MainState;
class ModelSectionData;

// Makes `mode` (0 resistivity, 1 polarizability) the active parameter: the section's
// editor and start values of the old one go to its slots (editorValues and the state's
// start values), es and esOther change places, the section's working grid and cell
// limits change places with the stored ones, the new parameter's editor and start values
// come into the section, and in every record the observed and calculated resistances
// and apparent values, the receivers' two active flags and the weights change places
// with their twins. Nothing for a mode other than 0 and 1.
void SwitchParameterData(MainState& state, ModelSectionData& section,
                         std::array<double, 2>& editorValues, int mode);

}  // namespace qv
