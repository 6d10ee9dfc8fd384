#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "sections/pseudo_section_data.h"
#include "sections/scale_ticks.h"

// The colour scale of a pseudosection: the limits in force (the data's or the
// user's), the contour levels between them and the colours of the level intervals and
// the isolines.
namespace qv {
namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;

int RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

void PseudoSectionData::DataLimits() {
  if (GridMode) {
    AutoMin = MatrixMinValid(GridValues, 0);
    AutoMax = MatrixMaxValid(GridValues, 0);
    return;
  }
  const int n = std::min(PointCount - 1, Vertices.High());
  if (n < 1) return;
  arofdoubleM sorted(n);
  for (int i = 0; i < n; ++i) sorted[i] = Vertices[i + 1].Value;
  HeapSortDoubles(sorted);
  // 2 % of the points at each end do not widen the scale.
  const int a = std::min(RoundHalfEven(0.02 * n), (n - 1) / 2);
  AutoMin = sorted[a];
  AutoMax = sorted[n - 1 - a];
  if (AutoMin == AutoMax) {
    AutoMin = sorted[0];
    AutoMax = sorted[n - 1];
  }
}

void PseudoSectionData::ApplyLimitsInForce(double spread) {
  // An unset maximum (a maximum typed that is no number) is no limit either: the scale
  // would run up to the no-value mark.
  ConstantValues = false;
  if (UserLimits && UserMin != NoValue && UserMax != NoValue && UserMin < UserMax &&
      (UserMin > 0 || !LogScale)) {
    ScaleMax = UserMax;
    ScaleMin = UserMin;
    // On another pane's scale, values that are one value here say so.
    const double size = std::max(std::fabs(AutoMin), std::fabs(AutoMax));
    if (SharesColorScale && AutoMax >= AutoMin && AutoMax - AutoMin <= kConstantSpread * size) {
      ConstantValues = true;
      ConstantValue = (AutoMin + AutoMax) / 2;
    }
  } else {
    ScaleMax = AutoMax;
    ScaleMin = AutoMin;
    UserMax = AutoMax;
    UserMin = AutoMin;
    // Values that differ only in their last written digits (a uniform ground) are one
    // value: levels between them would paint the rounding as layers.
    const double size = std::max(std::fabs(ScaleMin), std::fabs(ScaleMax));
    if (ScaleMax >= ScaleMin && ScaleMax - ScaleMin <= kConstantSpread * size) {
      ConstantValues = true;
      ConstantValue = (ScaleMin + ScaleMax) / 2;
      ScaleMin = ScaleMax = ConstantValue;
    }
  }
  if (ScaleMin == ScaleMax) {
    // One value only: a scale around it. A linear scale is spread by half the value (a
    // factor would put a phase of 45 on 0.45 .. 4500); a factor would leave zero where
    // it is and turn negative limits round, so those are spread by a step instead.
    if (!LogScale && ScaleMin != 0) {
      const double half = std::fabs(ScaleMin) / 2;
      ScaleMin -= half;
      ScaleMax += half;
    } else if (ScaleMin > 0) {
      ScaleMin /= spread;
      ScaleMax *= spread;
    } else if (ScaleMin < 0) {
      ScaleMin *= spread;
      ScaleMax /= spread;
    } else {
      ScaleMin = -1.0;
      ScaleMax = 1.0;
    }
  }
}

void RoundLevels(arofdoubleM& levels, bool logarithmic, double tolerance) {
  const int n = levels.Length();
  if (n < 2) return;
  const arofdoubleM original = levels.Clone();
  RoundToCoarsestPowers(levels, logarithmic, tolerance);
  for (int i = 1; i + 1 < n; ++i) {
    const bool signChange =
        (levels[i - 1] < 0 && levels[i + 1] > 0) || (levels[i - 1] > 0 && levels[i + 1] < 0);
    if (!signChange) continue;
    const double gap = std::min(std::fabs(original[i] - original[i - 1]),
                                std::fabs(original[i + 1] - original[i]));
    if (std::fabs(levels[i - 1]) < 0.05 * gap) levels[i - 1] = 0.0;
  }
}

void PseudoSectionData::UpdateColorScaleLimits() {
  if (LevelCount <= 0 || TriangleCount <= 2 || PointCount <= 2) return;
  if (Levels.Length() != LevelCount) FixedLevels = false;

  // A logarithmic scale needs positive limits; without them the scale stays linear.
  const bool logarithmic = LogScale && ScaleMin > 0 && ScaleMax > 0;
  double lo = logarithmic ? std::log(ScaleMin) : ScaleMin;
  double hi = logarithmic ? std::log(ScaleMax) : ScaleMax;
  if (std::fabs(hi - lo) < 1e-7) {
    if (logarithmic) {
      hi += std::log(10.0);
      lo -= std::log(10.0);
    } else {
      hi *= 2;
      lo /= 2;
    }
    if (lo == hi) hi = 1;
  }

  Levels.SetLength(LevelCount);
  IntervalColors.SetLength(LevelCount + 1);
  IsolineColors.SetLength(LevelCount);
  if (LevelVisible.Length() != LevelCount) {
    const int old = LevelVisible.Length();
    LevelVisible.SetLength(LevelCount);
    for (int i = old; i < LevelCount; ++i) LevelVisible[i] = true;
  }

  if (!(UserLimits && FixedLevels)) {
    // One value lies in the middle of the scale: with an odd count a level would run
    // through it, so the levels move half an interval.
    // A pane on another's scale keeps that pane's levels.
    const bool centred = SharesColorScale ? SharedScaleIsConstant : ConstantValues;
    const double shift = centred && LevelCount % 2 == 1 ? 0.5 : 0.0;
    for (int i = 0; i < LevelCount; ++i) {
      const double level = lo + (hi - lo) * (i + 1 - shift) / (LevelCount + 1);
      Levels[i] = logarithmic ? std::exp(level) : level;
    }
    RoundLevels(Levels, logarithmic, 0.05);
  }
  if (!FixedLevels) {
    for (int i = 0; i < LevelCount; ++i) LevelVisible[i] = true;
    IntervalColors = ImagePalette.BuildColorTable(LevelCount);
    IsolineColors = IsolinePalette.BuildColorTable(LevelCount - 1);
  }
  // White isolines would be taken for the background: each gets its own near-white.
  int whites = 0;
  for (int i = 0; i < IsolineColors.Length(); ++i) {
    if ((IsolineColors[i] & 0xFFFFFF) != kWhite) continue;
    const int grey = std::max(0, 254 - whites++);
    IsolineColors[i] = grey | (grey << 8) | (grey << 16);
  }
  // No point may lie exactly on a level: the isolines would run through it.
  for (int p = 1; p < std::min(PointCount, Vertices.Length()); ++p) {
    double& value = Vertices[p].Value;
    for (int i = 0; i < Levels.Length(); ++i) {
      if (std::fabs(value - Levels[i]) < 1e-10) {
        value += value / 100000 + 1e-20;
        break;
      }
    }
  }
}

void PseudoSectionData::ShareColorScaleOf(const PseudoSectionData& lead) {
  UserMin = lead.ScaleMin;
  UserMax = lead.ScaleMax;
  UserLimits = true;
  Levels = CopyDoubles(lead.Levels);
  LevelCount = lead.LevelCount;
  FixedLevels = lead.FixedLevels;
  SharesColorScale = true;
  SharedScaleIsConstant = lead.ConstantValues;
}

std::int32_t PseudoSectionData::ColorOfValue(double value) const {
  const int n = Levels.Length();
  if (n == 0 || IntervalColors.Length() == 0) return 0;
  const auto interval = [&](int i) { return IntervalColors[std::min(i, IntervalColors.High())]; };
  if (value <= Levels[0]) return interval(0);
  if (value > Levels[n - 1]) return interval(n);
  for (int i = 0; i + 1 < n; ++i)
    if (Levels[i] < value && value <= Levels[i + 1]) return interval(i + 1);
  return interval(n);
}

}  // namespace qv
