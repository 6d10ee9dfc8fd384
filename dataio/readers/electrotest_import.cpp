/*
 * Turns the loaded sheet into measurement text with one line per usable reading. HeaderColumns
 * maps the headings of a row to column indices; the first row that names both C1 and P1 becomes
 * the header, and its indices then decide which columns are written for the rows below. The
 * heading line and the row loop must keep the same column order, with "*" holding the place of a
 * missing value.
 */
#include "dataio/readers/electrotest_import.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "dataio/readers/reader_fields.h"
#include "dataio/text_filters.h"
#include "dataio/value_questions.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr int kMaxWindows = 30;

struct ElectrotestColumns {
  int c1 = -1, c2 = -1, p1 = -1, p2 = -1;
  int resistance = -1, error = -1, selfPotential = -1, current = -1, chargeability = -1;
  std::map<int, int> windows;  // window number -> column
  int windowCount = 0;         // every cell that names a window counts
};

std::string Lower(const std::string& text) {
  return LowerCaseAscii(TrimmedField(text));
}

ElectrotestColumns HeaderColumns(const std::vector<std::string>& header) {
  ElectrotestColumns c;
  // The leftmost matching heading wins.
  auto first = [](int& column, int i) {
    if (column < 0) column = i;
  };
  for (int i = 0; i < static_cast<int>(header.size()); ++i) {
    const std::string cell = Lower(header[static_cast<std::size_t>(i)]);
    if (Contains(cell, "c1")) first(c.c1, i);
    if (Contains(cell, "p1")) first(c.p1, i);
    if (Contains(cell, "c2")) first(c.c2, i);
    if (Contains(cell, "p2")) first(c.p2, i);
    // The error column's heading holds the resistance's too: it is never the resistance.
    if (Contains(cell, "err.u/i"))
      first(c.error, i);
    else if (Contains(cell, "u/i"))
      first(c.resistance, i);
    if (cell == "sp") first(c.selfPotential, i);
    if (cell == "i") first(c.current, i);
    if (Contains(cell, "m avg")) first(c.chargeability, i);
    const std::string digits = DigitsOnly(cell);
    // "M12" is window 12, while "m avg" has other letters left and is no window. Two digits at
    // most keep stoi from overflowing; numbers outside 1 to 30 are passed over.
    if (NonDigitsOnly(cell) == "m" && !digits.empty() && digits.size() <= 2) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= kMaxWindows) {
        ++c.windowCount;
        c.windows.emplace(n, i);
      }
    }
  }
  return c;
}

std::string Token(double value) {
  return value == NoValue ? std::string("*") : NumberToken(value);
}

}  // namespace

std::optional<double> AskElectrotestSpacing() {
  return AskValueUntilValid("Set electrode spacing", "", "1", 0, 0, false);
}

ElectrotestConversion ConvertElectrotestSheet(
    const ImportGrid& sheet, const std::function<std::optional<double>()>& askSpacing) {
  ElectrotestConversion out;
  // The header row names both the C1 and the P1 column.
  int headerRow = -1;
  ElectrotestColumns c;
  for (std::size_t r = 0; r < sheet.size() && headerRow < 0; ++r) {
    c = HeaderColumns(sheet[r]);
    if (c.c1 >= 0 && c.p1 >= 0) headerRow = static_cast<int>(r);
  }
  if (headerRow < 0) {
    out.reason = "no row names both the \"C1\" and the \"P1\" column";
    return out;
  }
  if (c.resistance < 0) {
    out.reason = "row " + std::to_string(headerRow + 1) + " names no \"U/I\" column";
    return out;
  }
  // Asked after the header checks, so an unusable sheet raises no question. A cancelled one
  // returns with the reason empty.
  const std::optional<double> spacing = askSpacing();
  if (!spacing) return out;

  std::string& t = out.text;
  if (c.windowCount > 0) {
    t += "#chan_time ";
    for (int w = 0; w < c.windowCount; ++w) t += "0 ";
  }
  // The line break is written without windows too, so the column names are on the second line in
  // both cases.
  t += "\n";
  t += "c1 ";
  if (c.c2 >= 0) t += "c2 ";
  t += "p1 ";
  if (c.p2 >= 0) t += "p2 ";
  t += "res ";
  if (c.chargeability >= 0) t += "eta_a ";
  if (c.current >= 0) t += "current ";
  if (c.selfPotential >= 0) t += "selfp ";
  if (c.error >= 0) t += "weight ";
  for (const auto& [n, column] : c.windows) t += "ipi" + std::to_string(n) + " ";
  t += "\n";

  for (std::size_t r = static_cast<std::size_t>(headerRow) + 1; r < sheet.size(); ++r) {
    const std::vector<std::string>& row = sheet[r];
    auto value = [&](int column) {
      return column >= 0 && column < static_cast<int>(row.size())
                 ? FieldNumber(row[static_cast<std::size_t>(column)])
                 : NoValue;
    };
    // Electrode n stands at (n - 1) spacings: number 5 at spacing 2 gives 8. Numbers of 0 or below
    // give "*".
    auto position = [&](int column) {
      const double n = value(column);
      return n != NoValue && n > 0 ? Token((n - 1.0) * *spacing) + " " : std::string("* ");
    };
    const double c1 = value(c.c1), p1 = value(c.p1);
    // A row without a positive C1 and P1 number is no reading; C2 and P2 may be missing.
    if (c1 == NoValue || c1 <= 0 || p1 == NoValue || p1 <= 0) continue;
    t += position(c.c1);
    if (c.c2 >= 0) t += position(c.c2);
    t += position(c.p1);
    if (c.p2 >= 0) t += position(c.p2);
    const double resistance = value(c.resistance);
    t += Token(resistance) + " ";
    // NoValue is passed on undivided, or it would be taken for a measured value.
    auto scaled = [](double v) { return v == NoValue ? NoValue : v / 10.0; };
    if (c.chargeability >= 0) t += Token(scaled(value(c.chargeability))) + " ";
    if (c.current >= 0) t += Token(value(c.current)) + " ";
    if (c.selfPotential >= 0) t += Token(value(c.selfPotential)) + " ";
    if (c.error >= 0) {
      const double error = value(c.error);
      // An error of 0.5 on a resistance of 10 gives 1 - 0.05 = 0.95; an error as large as the
      // resistance gives 0. A resistance of 0 gets weight 0 without the division.
      double weight = NoValue;
      if (error != NoValue && resistance != NoValue)
        weight =
            resistance == 0.0 ? 0.0 : 1.0 - std::min(std::abs(error) / std::abs(resistance), 1.0);
      t += Token(weight) + " ";
    }
    for (const auto& [n, column] : c.windows) t += Token(scaled(value(column))) + " ";
    t += "\n";
  }
  // Set even when no row was usable; the text then holds just the two heading lines.
  out.converted = true;
  return out;
}

}  // namespace qv
