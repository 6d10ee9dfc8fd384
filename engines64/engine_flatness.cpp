/*
 * Couples each parameter to its neighbours in the grid and applies the resulting operator to
 * vectors. The build visits every parameter block, collects its couplings upwards and to the left,
 * and then damps padding rows, mirrors the couplings and scales them for the borders, in that
 * order. The two products only read the finished rows, so the filter has to be built before they
 * are used with smoothing on. Focusing factors are worked out anew in each product and are not
 * stored in the filter.
 */
#include "engines64/engine_flatness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engines64/engine_host.h"
#include "engines64/engine_objective.h"

namespace qv::engine64 {
namespace {

constexpr double kTopFactor = 0.2;
constexpr double kPaddingFactor = 0.1;
constexpr double kDiagonalWeight = 0.25;
constexpr double kBorderFactor = 4.0;

struct Block {
  int x0, z0, x1, z1;
};

// Finds the upper left and lower right cell of a parameter. The list must not be empty, since its
// first and last cells are the starting guess; a later cell replaces a corner only if it lies at
// least as far out in both directions. Cells (2,1), (3,1), (2,2), (3,2) give the block 2,1 to 3,2.
Block BlockOf(const Points& cells) {
  Block b{cells[0].x, cells[0].y, cells.back().x, cells.back().y};
  for (int k = 1; k < cells.Length(); ++k) {
    const IntPoint c = cells[k];
    if (c.x <= b.x0 && c.y <= b.z0 && c.x >= 0 && c.y >= 0) {
      b.x0 = c.x;
      b.z0 = c.y;
    }
    if (c.x >= b.x1 && c.y >= b.z1) {
      b.x1 = c.x;
      b.z1 = c.y;
    }
  }
  return b;
}

// An index past the end takes the last line, so the lower edge of the bottom row can be asked for;
// an empty list counts as depth 0.
double Line(const arofdoubleM& lines, int k) {
  return lines.IsEmpty() ? 0.0 : lines[std::clamp(k, 0, lines.High())];
}

// Focusing factor b of a coupling, 1 unless InversionStyle 4 and SmoothnessNorm 0.
class CouplingFactor {
 public:
  explicit CouplingFactor(const EngineState& st)
      : st_(st), on_(st.InversionStyle == 4 && !st.SmoothnessNorm) {}
  double operator()(int i, int c) const {
    if (!on_) return 1.0;
    // With IRLSUseModel the differences come from the stored IRLSModel; otherwise they follow
    // ModelVector, and the operator changes whenever that vector does.
    const double d = st_.IRLSUseModel != 0 ? st_.IRLSModel[c] - st_.IRLSModel[i]
                                           : double(st_.ModelVector[c]) - st_.ModelVector[i];
    return FocusingFactor(d, st_.IRLSEpsilon);
  }

 private:
  const EngineState& st_;
  bool on_;
};

}  // namespace

void BuildFlatnessFilter(EngineState& st, const arofdoubleM& meshZ, std::ostream& out) {
  PrintStatus(out, "Constructing flatness filter");
  const double ratio = st.FlatnessRatio;
  // The two factors are reciprocal, so the ratio shifts weight between directions: a FlatnessRatio
  // of 4 gives 2 for couplings upwards and 0.5 for those to the left.
  const double a = ratio == 1.0 ? 1.0 : std::sqrt(ratio);
  const double b = ratio == 1.0 ? 1.0 : 1.0 / std::sqrt(ratio);
  const int count = st.ParamCells.Length();
  st.FlatnessFilter = arfilt(count);
  std::vector<double> border(static_cast<std::size_t>(count), 1.0);
  const ararofintM& map = st.CellParam;
  const int lastRow = map.High();
  const int lastColumn = map.IsEmpty() ? -1 : map[0].High();
  const arofdoubleM& depthLines = st.PadParameters ? meshZ : st.ModelZ;
  const double zmax = depthLines.IsEmpty() ? 0.0 : depthLines.back();

  for (int r = 0; r < count; ++r) {
    const Points& cells = st.ParamCells[r];
    if (cells.IsEmpty()) continue;
    const Block blk = BlockOf(cells);
    double& K = border[static_cast<std::size_t>(r)];
    // The factors multiply: a block in the lower left corner gets 16. They are only collected here
    // and applied after the mirroring.
    if (blk.x0 == 0) K *= kBorderFactor;
    if (blk.x1 == lastColumn) K *= kBorderFactor;
    if (blk.z1 == lastRow) K *= kBorderFactor;
    // Without depth weighting (the engine's fixed value) g is 1 whatever the depths;
    // skipping the division keeps it 1 for a grid of zero depth, too.
    double g = 1.0;
    // The mean of the block's upper and lower depth, relative to the deepest line, raises g: with
    // DepthWeighting 1, lines at 2 and 4 and zmax 10, g is 1.3.
    if (st.DepthWeighting != 0.0)
      g += st.DepthWeighting * ((Line(meshZ, blk.z0) + Line(meshZ, blk.z1 + 1)) / 2.0) / zmax;
    arfiltrow& row = st.FlatnessFilter[r];

    // One side of the block: consecutive cells with the same neighbour add to its entry.
    auto side = [&](int from, int to, auto neighbour, auto inside, std::int32_t dir,
                    double amount) {
      std::int32_t last = -1;
      bool any = false;
      for (int k = from; k <= to; ++k) {
        const std::int32_t w = neighbour(k);
        // Cells without a parameter on either side give no coupling, but the amount per cell is
        // still a share of the full side length, so gaps lower the total.
        if (w < 0 || inside(k) < 0) continue;
        if (any && w == last) {
          row.back().Weight += amount;
        } else {
          row.Append({r, st.ParamFilterRow[w], dir, amount});
          last = w;
          any = true;
        }
      }
    };
    if (blk.z0 > 0) {
      // The upper row of the pair decides: with TopRows 2, a block starting in row 2 still gets
      // the reduced weight, one starting in row 3 does not.
      const double f = blk.z0 - 1 < st.TopRows ? kTopFactor : 1.0;
      // Each cell carries an equal share of the side. A block 4 cells wide below two blocks of 2
      // cells gets two entries, each with half of g * a * f.
      side(blk.x0, blk.x1, [&](int x) { return map[blk.z0 - 1][x]; },
           [&](int x) { return map[blk.z0][x]; }, DirAbove, g * a * f / (blk.x1 - blk.x0 + 1));
    }
    if (blk.x0 > 0) {
      const double f = blk.z0 < st.TopRows ? kTopFactor : 1.0;
      side(blk.z0, blk.z1, [&](int z) { return map[z][blk.x0 - 1]; },
           [&](int z) { return map[z][blk.x0]; }, DirLeft, g * b * f / (blk.z1 - blk.z0 + 1));
    }
    if (st.DiagonalFlatness && blk.z0 > 0) {
      if (blk.x0 > 0) {
        const std::int32_t w = map[blk.z0 - 1][blk.x0 - 1];
        if (w >= 0) row.Append({r, st.ParamFilterRow[w], DirUpperLeft, g * kDiagonalWeight});
      }
      if (blk.x0 != lastColumn) {
        const std::int32_t w = map[blk.z0 - 1][blk.x0 + 1];
        if (w >= 0) row.Append({r, st.ParamFilterRow[w], DirUpperRight, g * kDiagonalWeight});
      }
    }
  }

  if (st.PadParameters) {
    auto padding = [&](const IntPoint& c) {
      return c.x < st.ParamPadX || c.x > lastColumn - st.ParamPadX || c.y > lastRow - st.PadZ;
    };
    // Done before the mirroring, so that a reduced coupling reaches its neighbour's row with the
    // same reduced weight.
    for (int r = 0; r < count; ++r)
      if (std::any_of(st.ParamCells[r].begin(), st.ParamCells[r].end(), padding))
        for (filtpoint& e : st.FlatnessFilter[r]) e.Weight *= kPaddingFactor;
  }

  // The lengths are noted first because the rows grow while mirrors are appended; without them,
  // mirrors would be mirrored again.
  std::vector<int> own(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) own[static_cast<std::size_t>(r)] = st.FlatnessFilter[r].Length();
  for (int r = 0; r < count; ++r)
    for (int k = 0; k < own[static_cast<std::size_t>(r)]; ++k) {
      const filtpoint e = st.FlatnessFilter[r][k];
      // The mirror keeps the direction code, so Dir tells the side as seen from the row that
      // created the coupling.
      st.FlatnessFilter[e.Col].Append({e.Col, r, e.Dir, e.Weight});
    }

  // The factor is the same for a coupling and its mirror, so the pair stays equal. Border factors
  // 16 and 4 multiply the weight by 8.
  if (!st.SmoothnessNorm)
    for (int r = 0; r < count; ++r)
      for (filtpoint& e : st.FlatnessFilter[r])
        e.Weight *= std::sqrt(border[static_cast<std::size_t>(e.Col)] *
                              border[static_cast<std::size_t>(r)]);
  out << "Flatness filter done\r\n" << std::flush;
}

// y is replaced before x is read, so the two must be different vectors. Sums are rounded to single
// precision after each entry, which makes the result depend on the order of the couplings. For one
// coupling of weight 1 without focusing, x_i = 3 and x_c = 1 give -1 + 1.01 * 3 = 2.03.
void ApplyFlatness(const EngineState& st, const arofsingleM& x, arofsingleM& y) {
  y = arofsingleM(st.ParamCount);
  if (!st.SmoothnessOn) {
    for (int i = 0; i < std::min(st.ModelParamCount, st.ParamCount); ++i)
      y[i] = static_cast<float>(y[i] + double(st.ParamWeights[i]) * x[i]);
    return;
  }
  const CouplingFactor beta(st);
  const int rows = std::min(st.ParamCount, st.FlatnessFilter.Length());
  for (int i = 0; i < rows; ++i) {
    double s = 0.0;
    for (const filtpoint& e : st.FlatnessFilter[i]) {
      const double wb = e.Weight * beta(i, e.Col);
      y[i] = static_cast<float>(y[i] - wb * x[e.Col]);
      s += wb;
    }
    if (!st.SmoothnessNorm) y[i] = static_cast<float>(y[i] + (kSmallnessWeight + s) * x[i]);
  }
}

// With the diagonal term, x is multiplied by ParamWeights on the way in and the row divided by its
// own weight on the way out, so no weight may be zero. Here, too, x and y must be different
// vectors.
void ApplyFlatnessScaled(const EngineState& st, const arofsingleM& x, double lambda,
                         arofsingleM& y) {
  y = arofsingleM(st.ParamCount);
  const arofsingleM& D = st.ParamWeights;
  if (!st.SmoothnessOn) {
    for (int i = 0; i < std::min(st.ModelParamCount, st.ParamCount); ++i)
      y[i] = static_cast<float>(y[i] + double(x[i]));
  } else {
    const CouplingFactor beta(st);
    const int rows = std::min(st.ParamCount, st.FlatnessFilter.Length());
    for (int i = 0; i < rows; ++i) {
      double s = 0.0;
      for (const filtpoint& e : st.FlatnessFilter[i]) {
        const double wb = e.Weight * beta(i, e.Col);
        y[i] = static_cast<float>(y[i] - double(x[e.Col]) * D[e.Col] * wb);
        s += wb;
      }
      if (!st.SmoothnessNorm)
        y[i] = static_cast<float>((double(x[i]) * (s + kSmallnessWeight) * D[i] + y[i]) / D[i]);
    }
  }
  for (float& v : y) v = static_cast<float>(v * lambda);
}

}  // namespace qv::engine64
