/*
 * Computes how strongly each grid cell acts on each observation point and derives the scales, the
 * parameter sensitivities and the calculated data from that. BuildGMSensitivity fills the cell
 * matrix and ends in CalcGMScaling; BuildGMParameterSensitivity then needs both the matrix and the
 * scales, while CalcGMForward needs the matrix and a model. The state lives in GMJointTerms.
 * Points without an observed value are skipped in the same order in every loop, so a point index
 * in the matrices means the n-th point with data, not a position in GMPoints.
 */
#include "engine/joint/gm_joint_terms.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"

namespace qv {
namespace {

// Gravitational constant for g/cm³ and mGal; field scale of the magnetic kernel.
constexpr double kGravityConstant = 0.0066732;
constexpr double kMagneticScale = 1e-4;
// Keeps the observation point off grid vertices on the surface.
constexpr double kObservationShift = 0.001;
constexpr double kBottomExtension = 0.1;
constexpr double kRadians = 3.14159265358979323846 / 180.0;

double Observed(const GMJointTerms& t, const GMPoint& p) {
  return t.GMKind == 0 ? p.gravityObserved : p.magneticObserved;
}
int DataType(const GMJointTerms& t, const GMPoint& p) {
  return t.GMKind == 0 ? p.gravityType : p.magneticType;
}
bool HasData(const GMJointTerms& t, const GMPoint& p) {
  return Observed(t, p) != NoValue;
}
// Settings beyond the end of a short array read as NoValue, so callers need only one test for
// "unset".
double Setting(const GMJointTerms& t, int index) {
  return index < t.GMFieldSettings.Length() ? t.GMFieldSettings[index] : NoValue;
}

// The part of the data that the model does not make: the incident field (when the data
// hold it) or the gravity level; gradients hold neither.
double DataOffset(const GMJointTerms& t, const GMPoint& p) {
  // A constant level cancels in the difference of two sensors.
  if (DataType(t, p) == 1) return 0.0;
  if (t.GMKind == 1) {
    const double flag = Setting(t, kGMAddsIncidentField), F = Setting(t, kGMIncidentField);
    return flag != NoValue && std::lround(flag) == 1 && F != NoValue ? F : 0.0;
  }
  const double level = Setting(t, kGMGravityLevel);
  return t.GMFieldSettings.Length() > kGMGravityLevel && level != NoValue ? level : 0.0;
}

// Nodes bound cells, so 3 depths give 2 rows; the limit at 0 keeps an empty grid from yielding a
// negative array size.
int Rows(const GMJointTerms& t) {
  return std::max(t.GMGridDepth.Length() - 1, 0);
}
int Columns(const GMJointTerms& t) {
  return std::max(t.GMGridX.Length() - 1, 0);
}

}  // namespace

// Blends layers that follow the surface (stretch 0) with layers that flatten downward. With s =
// 10, S = 30, zLast = 100 and stretch 1, z = 0 gives 10 and z = 100 gives 10 + 100 * 1.2 = 130,
// the same depth as under the lowest surface. A stretch of 2 would give 150, which the minimum
// limits to S + z = 130.
double GMNodeDepth(const GMJointTerms& t, int i, int j) {
  const double s = t.GMGridTopo[i], z = t.GMGridDepth[j];
  const double zLast = t.GMGridDepth.back(), S = t.GMLowestSurface;
  const double stretched = zLast != 0.0 ? s + z * (1.0 + t.GMStretch * (S - s) / zLast) : s + z;
  return std::min(stretched, S + z);
}

void BuildGMSensitivity(GMJointTerms& t,
                        const std::function<void(arofdoubleM& settings)>& showSettings) {
  if (t.GMFieldSettings.IsEmpty() && showSettings) showSettings(t.GMFieldSettings);
  // This has to precede the cell loop, which places the sensors relative to p.surface. Without a
  // usable section the points keep the level they already have.
  for (GMPoint& p : t.GMPoints)
    if (!t.SectionX.IsEmpty() && t.SectionSurface.Length() >= t.SectionX.Length())
      p.surface = InterpolateXY(t.SectionX, t.SectionSurface, p.x);

  t.GMPointCount = 0;
  for (const GMPoint& p : t.GMPoints)
    if (HasData(t, p)) ++t.GMPointCount;
  const int columns = Columns(t), rows = Rows(t), points = t.GMPointCount;
  t.GMCellSensitivity = ararofdoubleM(columns * rows);
  for (arofdoubleM& cell : t.GMCellSensitivity) cell = arofdoubleM(points);
  // The matrix stays all zero here, so CalcGMScaling sets both scales to 1 instead of leaving
  // those of an earlier run.
  if (columns == 0 || rows == 0 || t.GMGridTopo.Length() < t.GMGridX.Length()) {
    CalcGMScaling(t);
    return;
  }

  double Fx = 0.0, Fz = 0.0, c2 = 0.0, sI = 0.0;
  if (t.GMKind == 1) {
    auto value = [&](int i) {
      const double v = Setting(t, i);
      return v == NoValue ? 0.0 : v;
    };
    const double I = value(kGMInclination) * kRadians, D = value(kGMDeclination) * kRadians;
    const double A = value(kGMProfileAzimuth) * kRadians, F = value(kGMIncidentField);
    // Components of the field direction along the profile and downward: at an inclination of 90
    // degrees c2 is 0 and sI is 1, so only the vertical part acts.
    c2 = std::cos(A - D) * std::cos(I);
    sI = std::sin(I);
    Fx = kMagneticScale * F * c2;
    Fz = kMagneticScale * F * sI;
  }

  // The outer cells reach sideways and downward past the model.
  const double W = t.WholeModel ? 0.0 : std::fabs(t.GMGridX[0] - t.GMGridX.back());
  // Nodes from 0 to 100 give W = 100, so x runs from -100 to 200 and the last depth grows by 10.
  // The change stays in the grid copies, so each call needs fresh ones, as GMTerm::Setup makes
  // them.
  t.GMGridX[0] -= W;
  t.GMGridX.back() += W;
  t.GMGridDepth.back() += kBottomExtension * W;

  for (int l = 0; l < columns; ++l)
    for (int u = 0; u < rows; ++u) {
      // Corners run upper left, upper right, lower right, lower left. The direction matters: going
      // round the other way flips the sign of every edge term and so of the cell's response.
      const double px[4] = {t.GMGridX[l], t.GMGridX[l + 1], t.GMGridX[l + 1], t.GMGridX[l]};
      const double pz[4] = {GMNodeDepth(t, l, u), GMNodeDepth(t, l + 1, u),
                            GMNodeDepth(t, l + 1, u + 1), GMNodeDepth(t, l, u + 1)};
      // Cells are stored column by column: with 5 rows, column 2 and row 3 is cell 13. The other
      // methods use the same index.
      arofdoubleM& cell = t.GMCellSensitivity[l * rows + u];
      int point = -1;
      for (const GMPoint& p : t.GMPoints) {
        if (!HasData(t, p)) continue;
        ++point;
        const double height = t.GMKind == 0 ? p.gravityHeight : p.magneticHeight;
        const double base = t.GMKind == 0 ? p.gravityBase : p.magneticBase;
        const bool gradient = DataType(t, p) == 1;
        // A gradient point is evaluated twice, as the lower sensor minus the upper one. With a
        // base of 2 they lie 1 below and 1 above the nominal height, since depths grow downward.
        for (int level = 0; level < (gradient ? 2 : 1); ++level) {
          const double sign = level == 0 ? 1.0 : -1.0;
          const double offset = gradient ? sign * base / 2 : 0.0;
          const double x0 = p.x, z0 = p.surface - height + offset - kObservationShift;
          double sum = 0.0;
          for (int e = 0; e < 4; ++e) {
            const double x1 = px[e] - x0, z1 = pz[e] - z0;
            const double x2 = px[(e + 1) % 4] - x0, z2 = pz[(e + 1) % 4] - z0;
            const double r1 = std::hypot(x1, z1), r2 = std::hypot(x2, z2);
            // A point on a vertex: the edge's term tends to 0 there.
            if (r1 == 0.0 || r2 == 0.0) continue;
            // dx is taken as x1 - x2, against the edge's direction, so that (sinPhi, cosPhi) is
            // the edge's unit normal and q the signed distance of the point from the edge's line.
            // A top edge from (-1, 1) to (1, 1) gives cosPhi = -1 and q = -1.
            const double dz = z2 - z1, dx = x1 - x2, s = std::hypot(dx, dz);
            // An edge of no length would divide 0 by 0; with any finite values here it still adds
            // nothing, because its angle and logarithm vanish.
            const double sinPhi = s == 0.0 ? 1.0 : dz / s, cosPhi = s == 0.0 ? 1.0 : dx / s;
            const double q = sinPhi * x1 + cosPhi * z1;
            // Rounding can push the cosine slightly past 1, where acos would return NaN and spoil
            // the whole cell.
            const double c = std::clamp((x1 * x2 + z1 * z2) / (r1 * r2), -1.0, 1.0);
            const double signQ = q > 0.0 ? 1.0 : (q < 0.0 ? -1.0 : 0.0);
            const double theta = -2.0 * signQ * std::acos(c);
            const double L = 2.0 * std::log(r2 / r1);
            if (t.GMKind == 0)
              sum -= kGravityConstant * q * (cosPhi * theta - sinPhi * L);
            else
              sum += (sinPhi * Fx + cosPhi * Fz) *
                     ((theta * sinPhi + cosPhi * L) * c2 + (cosPhi * theta - sinPhi * L) * sI);
          }
          cell[point] += sign * sum;
        }
      }
    }
  CalcGMScaling(t);
}

// r1 is the norm of the response when every cell with a parameter holds 1; r2 is the norm of the
// data less their offset. Needs a filled GMCellSensitivity and the current GMPointCount.
void CalcGMScaling(GMJointTerms& t) {
  const int columns = Columns(t), rows = Rows(t);
  double r1 = 0.0;
  for (int p = 0; p < t.GMPointCount; ++p) {
    double sum = 0.0;
    for (int u = 0; u < rows && u < t.GMCellParams.Length(); ++u)
      for (int l = 0; l < columns && l < t.GMCellParams[u].Length(); ++l)
        if (t.GMCellParams[u][l] != -1 && l * rows + u < t.GMCellSensitivity.Length())
          sum += t.GMCellSensitivity[l * rows + u][p];
    r1 += sum * sum;
  }
  r1 = std::sqrt(r1);
  double r2 = 0.0;
  int n = 0;
  for (const GMPoint& p : t.GMPoints) {
    if (!HasData(t, p)) continue;
    const double v = Observed(t, p) - DataOffset(t, p);
    r2 += v * v;
    ++n;
  }
  r2 = std::sqrt(r2);
  t.GMScaleA = t.GMScaleB = 1.0;
  // Without a parameter's response the model scale would be 0 and divide the map.
  if (r2 != 0.0 && r1 != 0.0) {
    // GMScaleA brings the data to a root mean square of 2: values 3 and 4 give r2 = 5, n = 2 and A
    // = 2 / 3.54 = 0.57. With r1 = 10, B is 4. A / B equals sqrt(n) / r1, so a scaled model of
    // ones answers with a root mean square of 1.
    t.GMScaleB = 2.0 * r1 / r2;
    t.GMScaleA = 2.0 / std::sqrt(r2 * r2 / n);
  }
}

// Cells sharing a parameter add up in its row. The factor follows from data scaled by A and a
// model scaled by B: A * d = (A / B) * S * (B * m).
void BuildGMParameterSensitivity(GMJointTerms& t) {
  const int columns = Columns(t), rows = Rows(t), points = t.GMPointCount;
  t.GMParamSensitivity = ararofdoubleM(t.GMParamCount);
  for (arofdoubleM& row : t.GMParamSensitivity) row = arofdoubleM(points);
  const double factor = t.GMScaleA / t.GMScaleB;
  for (int u = 0; u < rows && u < t.GMCellParams.Length(); ++u)
    for (int l = 0; l < columns && l < t.GMCellParams[u].Length(); ++l) {
      const std::int32_t k = t.GMCellParams[u][l];
      const int cell = l * rows + u;
      if (k < 0 || k >= t.GMParamCount || cell >= t.GMCellSensitivity.Length()) continue;
      for (int p = 0; p < points && p < t.GMCellSensitivity[cell].Length(); ++p)
        t.GMParamSensitivity[k][p] += factor * t.GMCellSensitivity[cell][p];
    }
}

// Works in unscaled units and adds the offset back, so results compare directly with the observed
// values. Cells without a parameter count too, unlike in CalcGMScaling. Points without data keep
// their former calculated value.
void CalcGMForward(GMJointTerms& t) {
  const int columns = Columns(t), rows = Rows(t);
  int point = -1;
  for (GMPoint& p : t.GMPoints) {
    if (!HasData(t, p)) continue;
    ++point;
    double value = 0.0;
    for (int l = 0; l < columns && l < t.GMModel.Length(); ++l)
      for (int u = 0; u < rows && u < t.GMModel[l].Length(); ++u) {
        const int cell = l * rows + u;
        if (cell < t.GMCellSensitivity.Length() && point < t.GMCellSensitivity[cell].Length())
          value += t.GMCellSensitivity[cell][point] * t.GMModel[l][u];
      }
    value += DataOffset(t, p);
    (t.GMKind == 0 ? p.gravityCalculated : p.magneticCalculated) = value;
  }
}

}  // namespace qv
