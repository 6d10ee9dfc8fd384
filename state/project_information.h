#pragma once

#include <array>
#include <string>

// The "Information" table that the print layouts show beside the sections: two
// columns of four rows of free text, addressed (column, row). The "Project information"
// window writes some of its cells; it stays here for the "Information" window.

namespace qv {

struct InformationTable {
  static constexpr int Columns = 2;
  static constexpr int Rows = 4;
  std::array<std::array<std::string, Rows>, Columns> Cells;  // [column][row]
};

}  // namespace qv
