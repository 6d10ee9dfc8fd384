/*
 * Smooths the first value layer of a section by averaging cells in the first rowLimit rows with
 * their direct neighbours, at most four. Forward takes the values into the scale of the mode, the
 * mean is formed there, and Backward, which must stay its inverse, brings the result back. Sums
 * are read from a and written to out, so a cell already smoothed does not feed into the next one.
 */
#include <cmath>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

double Forward(int mode, double zone, double v) {
  switch (mode) {
    case 0:
      return v;
    case 1:
      return std::log(v);
    case 2:
      return SignedLog10(v, zone);
    default:
      return 0.0;
  }
}

double Backward(int mode, double zone, double v) {
  switch (mode) {
    case 0:
      return v;
    case 1:
      return std::exp(v);
    case 2:
      return SignedExp10(v, zone);
    default:
      return 0.0;
  }
}

}  // namespace

void SmoothGrid(int rowLimit, int mode, ararofdoubleM& out, const ModelSectionData& source,
                double zone) {
  if (source.ValueLayers.IsEmpty()) return;
  const ararofdoubleM& model = source.ValueLayers[0];
  const int columns = model.Length();
  ararofdoubleM a = MakeMatrix<arofdoubleM>(columns, 0);
  for (int i = 0; i < columns; ++i) {
    a[i] = arofdoubleM(model[i].Length());
    for (int j = 0; j < model[i].Length(); ++j) a[i][j] = Forward(mode, zone, model[i][j]);
  }
  out = CopyDoubleMatrix(a);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < a[i].Length() && j < rowLimit; ++j) {
      double sum = a[i][j];
      int terms = 1;
      const auto add = [&](int c, int r) {
        if (c < 0 || c >= columns || r < 0 || r >= a[c].Length()) return;
        sum += a[c][r];
        ++terms;
      };
      add(i - 1, j);
      add(i + 1, j);
      add(i, j - 1);
      add(i, j + 1);
      // In mode 1 this amounts to a geometric mean: a cell of 10 whose one neighbour is 1000
      // becomes 100.
      out[i][j] = sum / terms;
    }
  for (const arofdoubleM& column : out)
    for (double& v : column) v = Backward(mode, zone, v);
}

}  // namespace qv
