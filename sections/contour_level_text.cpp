/*
 * Translates between colour text and packed integer colours, and splits level-file lines that
 * contain quoted fields. ColorFromText tries the name table first and then looks for three numbers
 * in the text; LevelFileColorText writes the form that this second step reads back. SplitQuoted
 * prepares the fields, so that a colour with spaces in it arrives as one piece.
 */
#include "sections/contour_level_text.h"

#include <cctype>

#include "numeric/number_text.h"

namespace qv {
namespace {

// More entries than ColorNameCount would not compile, while fewer would leave value-initialised
// entries at the end, so the constant must change with the table.
constexpr scr kColorNames[ColorNameCount] = {
    {"Black", 0, 0, 0},
    {"90% Black", 25, 25, 25},
    {"80% Black", 51, 51, 51},
    {"70% Black", 77, 77, 77},
    {"60% Black", 102, 102, 102},
    {"50% Black", 128, 128, 128},
    {"40% Black", 153, 153, 153},
    {"30% Black", 179, 179, 179},
    {"20% Black", 204, 204, 204},
    {"10% Black", 230, 230, 230},
    {"White", 255, 255, 255},
    {"Blue", 0, 0, 255},
    {"Cyan", 0, 255, 255},
    {"Green", 0, 255, 0},
    {"Yellow", 255, 255, 0},
    {"Red", 255, 0, 0},
    {"Magenta", 255, 0, 255},
    {"Purple", 153, 0, 204},
    {"Orange", 255, 102, 0},
    {"Pink", 255, 153, 204},
    {"Dark Brown", 102, 51, 51},
    {"Powder Blue", 204, 204, 255},
    {"Pastel Blue", 153, 153, 255},
    {"Baby Blue", 102, 153, 255},
    {"Electric Blue", 102, 102, 255},
    {"Twilight Blue", 102, 102, 204},
    {"Navy Blue", 0, 51, 153},
    {"Deep Navy Blue", 0, 0, 102},
    {"Desert Blue", 51, 102, 153},
    {"Sky Blue", 0, 204, 255},
    {"Ice Blue", 153, 255, 255},
    {"Light BlueGreen", 153, 204, 204},
    {"Ocean Green", 102, 153, 153},
    {"Moss Green", 51, 102, 102},
    {"Dark Green", 0, 51, 51},
    {"Forest Green", 0, 102, 51},
    {"Grass Green", 0, 153, 51},
    {"Kentucky Green", 51, 153, 102},
    {"Light Green", 51, 204, 102},
    {"Spring Green", 51, 204, 51},
    {"Turquoise", 102, 255, 204},
    {"Sea Green", 51, 204, 153},
    {"Faded Green", 153, 204, 153},
    {"Ghost Green", 204, 255, 204},
    {"Mint Green", 153, 255, 153},
    {"Army Green", 102, 153, 102},
    {"Avocado Green", 102, 153, 51},
    {"Martian Green", 153, 204, 51},
    {"Dull Green", 153, 204, 102},
    {"Chartreuse", 153, 255, 0},
    {"Moon Green", 204, 255, 102},
    {"Murky Green", 51, 51, 0},
    {"Olive Drab", 102, 102, 51},
    {"Khaki", 153, 153, 102},
    {"Olive", 153, 153, 51},
    {"Banana Yellow", 204, 204, 51},
    {"Light Yellow", 255, 255, 102},
    {"Chalk", 255, 255, 153},
    {"Pale Yellow", 255, 255, 204},
    {"Brown", 153, 102, 51},
    {"Red Brown", 204, 102, 51},
    {"Gold", 204, 153, 51},
    {"Autumn Orange", 255, 102, 51},
    {"Light Orange", 255, 153, 51},
    {"Peach", 255, 153, 102},
    {"Deep Yellow", 255, 204, 0},
    {"Sand", 255, 204, 153},
    {"Walnut", 102, 51, 0},
    {"Ruby Red", 153, 0, 0},
    {"Brick Red", 204, 51, 0},
    {"Tropical Pink", 255, 102, 102},
    {"Soft Pink", 255, 153, 153},
    {"Faded Pink", 255, 204, 204},
    {"Crimson", 153, 51, 102},
    {"Regal Red", 204, 51, 102},
    {"Deep Rose", 204, 51, 153},
    {"Neon Red", 255, 0, 102},
    {"Deep Pink", 255, 102, 153},
    {"Hot Pink", 255, 51, 153},
    {"Dusty Rose", 204, 102, 153},
    {"Plum", 102, 0, 102},
    {"Deep Violet", 153, 0, 153},
    {"Light Violet", 255, 153, 255},
    {"Violet", 204, 102, 204},
    {"Dusty Plum", 153, 102, 153},
    {"Pale Purple", 204, 153, 204},
    {"Majestic Purple", 153, 51, 204},
    {"Neon Purple", 204, 51, 255},
    {"Light Purple", 204, 102, 255},
    {"Twilight Violet", 153, 102, 204},
    {"Easter Purple", 204, 153, 255},
    {"Deep Purple", 51, 0, 102},
    {"Grape", 102, 51, 153},
    {"Blue Violet", 153, 102, 255},
    {"Blue Purple", 153, 0, 255},
    {"Deep River", 102, 0, 204},
    {"Deep Azure", 102, 51, 255},
    {"Storm Blue", 51, 0, 153},
    {"Deep Blue", 51, 0, 204},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths are required before the loop, which indexes b by the length of a.
  if (a.size() != b.size()) return false;
  // tolower needs a value in the range of unsigned char, and a plain char may be negative.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::int32_t Rgb(int r, int g, int b) {
  // Red sits in the lowest byte: Orange (255, 102, 0) is 255 + 256 * 102 = 26367.
  return r + 256 * g + 65536 * b;
}

}  // namespace

// The pointer carries no length; callers have to stop at ColorNameCount.
const scr* ColorNames() {
  return kColorNames;
}

// Each non-digit becomes a space, so "R255 G102 B0" leaves the numbers 255, 102 and 0. Signs and
// decimal points go too: "-5" reads as 5, and "1.5" as 1 and 5.
std::string KeepDigits(std::string_view text) {
  std::string digits(text);
  for (char& c : digits)
    if (c < '0' || c > '9') c = ' ';
  return digits;
}

std::optional<std::int32_t> ColorFromText(std::string_view text) {
  // Names must match as a whole, apart from case. They come first because some hold digits
  // themselves, such as "90% Black".
  for (const scr& named : kColorNames)
    if (SameIgnoringCase(text, named.Name)) return Rgb(named.R, named.G, named.B);
  // Only digits are left, so every field is a whole number; a run of digits too long
  // for an integer is left out like any field that is no number.
  const arofintM channels = SplitToInts(KeepDigits(text), 0);
  // Fewer than three numbers is no colour; numbers after the third are ignored.
  if (channels.Length() < 3) return std::nullopt;
  // The mask keeps the low byte, so a channel of 300 becomes 44 and cannot spill into its
  // neighbour.
  return Rgb(channels[0] & 0xFF, channels[1] & 0xFF, channels[2] & 0xFF);
}

// Spaces inside quotes are turned into underscores for the split and back afterwards: 5 0 "R0 G0
// B255" "Solid" gives four fields, the third being R0 G0 B255. An underscore already in the line
// also comes back as a space.
arofstrM SplitQuoted(std::string_view line) {
  std::string marked(line);
  bool quoted = false;
  for (char& c : marked) {
    if (c == '"') {
      // Each quote toggles the state, so a quote left open protects the spaces up to the end of
      // the line.
      quoted = !quoted;
      c = ' ';
    } else if (c == ' ' && quoted) {
      c = '_';
    }
  }
  arofstrM fields = SplitToStrings(marked, 0);
  for (std::string& field : fields)
    for (char& c : field)
      if (c == '_') c = ' ';
  return fields;
}

// Unpacks in the order Rgb packs: 26367 gives "R255 G102 B0" with its quotes. Bits above the
// lowest 24 are dropped.
std::string LevelFileColorText(std::int32_t color) {
  return "\"R" + std::to_string(color & 0xFF) + " G" + std::to_string((color >> 8) & 0xFF) + " B" +
         std::to_string((color >> 16) & 0xFF) + "\"";
}

}  // namespace qv
