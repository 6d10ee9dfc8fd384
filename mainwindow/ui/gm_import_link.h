#pragma once

#include "methods/gm_import.h"

// The gravity and magnetic column import as the main window runs it.
namespace qv {

class TMainForm;

// Places rows that have plan coordinates only on the survey line: through "Data
// projection" when it can project them onto the line (nothing when the user does not
// apply it), otherwise through "Line settings" with the line and the points on it.
GMProjection GMImportProjection(TMainForm& form);

// Registers "Import text data" for gravity and magnetic columns (Texpdfrm1).
void RegisterGMImportWindow();

}  // namespace qv
