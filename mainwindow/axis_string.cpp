/*
 * Switches off two fields of an axis string by splitting it at blanks, computing their places from
 * its second field and joining it again.
 */
#include "mainwindow/axis_string.h"

#include <cmath>
#include <vector>

#include "numeric/number_text.h"

namespace qv {

void ResetAxisString(std::string& s) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char c : s) {
    if (c == ' ' || c == '\t') {
      if (!token.empty()) tokens.push_back(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(std::move(token));
  const auto m = static_cast<double>(tokens.size());
  if (m < 18) return;

  // In reals: the field may hold any number, or none (the no-value mark).
  const double n = std::nearbyint(StrToValue(tokens[1]));
  const double a = std::isfinite(n) && n > 0.0 ? 4.0 * n + 2.0 : 2.0;
  // With n = 1, a is 6 and the fields are 20 and 12; a string of 18 fields has just the second.
  // Comparing in reals keeps a huge n from reaching the index cast.
  if (m - 1 >= a + 14) tokens[static_cast<std::size_t>(a + 14)] = "0";
  if (m - 1 >= a + 6) tokens[static_cast<std::size_t>(a + 6)] = "0";
  s = tokens[0];
  for (std::size_t i = 1; i < tokens.size(); ++i) s += " " + tokens[i];
}

}  // namespace qv
