#pragma once

#include <string>

#include "numeric/number_text.h"  // DefaultRealText, which palette files use
#include "sections/grad_palette.h"

// Palette files.
//   ".csf" (read and written): the tick count, then per tick its colour and its
//          position (23-character scientific notation), separated by a blank.
//   ".clr" (read only, a foreign colour map): each line of at least four numbers gives
//          one tick of red, green and blue from its second to fourth number; the ticks
//          are spread evenly.
namespace qv {

// Loads a ".csf" or ".clr" file (by the lower-cased extension) into the palette's
// ticks. Any other extension, a file that cannot be read, or one without a single tick
// changes nothing and gives false, and so does a ".csf" file with a position out of
// range (TickPositionInRange). A ".csf" file shorter than its count gives the ticks it
// has.
bool LoadPaletteFile(TGradPalette& palette, const std::string& fileName);

// The name a palette is saved under: the chosen name with the extension ".csf".
std::string CsfFileName(const std::string& chosenName);

// Writes the ticks as a ".csf" file under CsfFileName(chosenName); false when the file
// cannot be written.
bool SavePaletteFile(const TGradPalette& palette, const std::string& chosenName);

}  // namespace qv
