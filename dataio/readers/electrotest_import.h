#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dataio/readers/column_import.h"

// The spreadsheet of the ELECTROTEST resistivity meter: a header row naming the
// electrode columns (by electrode number) and the measured values, one reading per row
// below it, converted into the program's own measurement text.

namespace qv {

struct ElectrotestConversion {
  bool converted = false;
  std::string text;
  std::string reason;  // why nothing was converted (empty after a cancelled question)
};

// The sheet's cells as loaded (no header row or number column added). `askSpacing`
// gives the electrode spacing, std::nullopt when the user cancels.
ElectrotestConversion ConvertElectrotestSheet(
    const ImportGrid& sheet, const std::function<std::optional<double>()>& askSpacing);

// The spacing question: "Set electrode spacing", default "1", asked until the answer
// is a number.
std::optional<double> AskElectrotestSpacing();

}  // namespace qv
