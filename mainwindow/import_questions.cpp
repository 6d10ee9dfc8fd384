/*
 * Asks for three distances in one query window and turns the texts left in its fields into
 * numbers.
 */
#include "mainwindow/import_questions.h"

#include "mainwindow/query_dialog.h"
#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

std::array<double, 3> AskDistancesFromMidpoint() {
  std::array<double, 3> distances{0.0, 0.0, 0.0};
  QueryDialog dialog;
  CreateQueryDialog(dialog, "Distances from (A+B)/2");
  // The fields must be added in the order of the array's slots, because the loop after Present
  // pairs field k with distance k.
  AddQueryField(dialog, " To GPS channel", "", NoValue, NoValue, distances[0], 0);
  AddQueryField(dialog, " To echo channel", "", NoValue, NoValue, distances[1], 0);
  AddQueryField(dialog, " To resistivity meter channel", "", NoValue, NoValue, distances[2], 0);
  CurrentQueryPresenter().Present(dialog);
  for (std::size_t k = 0; k < distances.size(); ++k)
    distances[k] = DistanceFromText(dialog.fields[k].text);
  return distances;
}

// StrToValue marks unreadable text with NoValue, which would otherwise reach the caller as a
// length.
double DistanceFromText(std::string_view text) {
  const double d = StrToValue(text, 0, 0, false);
  return d == NoValue ? 0.0 : d;
}

}  // namespace qv
