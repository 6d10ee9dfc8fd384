#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The header line of Syscal and Prosys column exports: how it is cleaned, split into
// fields and matched to the columns the reader needs.

namespace qv {

// IP windows are numbered 1 .. 30 (slot 0 unused).
inline constexpr int SyscalWindowSlots = 30;

struct SyscalColumns {
  // Electrodes in the order A, B, M, N; -1 when the header has no such column.
  std::array<int, 4> x{-1, -1, -1, -1};
  std::array<int, 4> y{-1, -1, -1, -1};
  std::array<int, 4> z{-1, -1, -1, -1};
  int waterDepth = -1;
  int waterResistivity = -1;
  int latitude = -1;
  int longitude = -1;
  int apparentResistivity = -1;
  int delay = -1;      // ms before the first window
  int pulseTime = -1;  // ms
  int deviation = -1;  // percent
  int voltage = -1;    // mV
  int current = -1;    // mA
  int selfPotential = -1;
  int chargeability = -1;  // total, mV/V
  // Column of the chargeability (width) of window n in slot n, -1 when none.
  std::array<int, SyscalWindowSlots + 1> window{};
  std::array<int, SyscalWindowSlots + 1> width{};
  // Header fields that name a window above 30 (not read).
  std::vector<std::string> unreadWindows;

  SyscalColumns() {
    window.fill(-1);
    width.fill(-1);
  }
  // A or B, M or N, and an apparent resistivity or a voltage.
  bool HasRequiredColumns() const;
  // The largest column index in use; -1 for none.
  int LargestIndex() const;
  bool HasWidths() const;
};

// The lower-cased header line with the blanks closed up that stand between a heading
// and its unit in brackets ("xa (m)"), the two-word water headings joined ("water
// resi..." and "water column"), and every double quote made a tab.
std::string NormaliseSyscalHeader(std::string_view lowerLine);

// The fields of a normalised header. Comma-separated files: cut at every comma (an
// empty heading keeps its place). Others: cut at runs of tabs, fields shorter than two
// characters dropped when there are several; a line that is one field then is cut at
// blanks and tabs. `withShortFields` (optional) receives the tab fields without that
// dropping (empty when none was dropped).
std::vector<std::string> SplitSyscalHeader(std::string_view normalised, bool commaSeparated,
                                           std::vector<std::string>* withShortFields = nullptr);

// The fields of a lower-cased data row: comma-separated files as the header; others cut
// at runs of tabs, or at blanks and tabs when that gives one field.
std::vector<std::string> SplitSyscalRow(std::string_view lowerLine, bool commaSeparated);

// After the row length test, a field that is no number is joined (without separator)
// to the previous field when that is no number either, so that a text cut at its
// blanks becomes one field again; joining stops once the row has no more fields than
// `headings`, so that two text columns side by side keep their places. Only for rows
// cut at blanks (a tab-separated cell never holds a text cut apart).
void JoinTextFields(std::vector<std::string>& fields, std::size_t headings);

// Which field is which column (first match wins unless noted in the reader's table).
SyscalColumns MatchSyscalHeader(const std::vector<std::string>& fields);

}  // namespace qv
