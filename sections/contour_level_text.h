#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/arrays.h"

// The text pieces of the contouring program's level files: its named colours, colour
// fields ("R255 G128 B0" or a name), and lines whose quoted fields hold blanks.
namespace qv {

// A named colour of the contouring program.
struct scr {
  const char* Name;
  std::uint8_t R, G, B;
};

// The 99 named colours, in the contouring program's order.
inline constexpr int ColorNameCount = 99;
const scr* ColorNames();

// Every character that is not a decimal digit becomes a blank.
std::string KeepDigits(std::string_view text);

// The colour of a level-file field (R + 256·G + 65536·B): a colour name (case does not
// matter), or the first three numbers of the field as red, green and blue (the low byte
// of each). Nothing when the field is neither.
std::optional<std::int32_t> ColorFromText(std::string_view text);

// The fields of a line split at runs of blanks and tabs, where a double-quoted part is
// one field with its blanks kept ("Sea Green"). An underscore reads as a blank.
arofstrM SplitQuoted(std::string_view line);

// "R<red> G<green> B<blue>" in double quotes: a colour as level files write it.
std::string LevelFileColorText(std::int32_t color);

}  // namespace qv
