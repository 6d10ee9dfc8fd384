#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/quadrupole_survey.h"
#include "engine/tests/forward_test_support.h"

// The forward solution on ground that is not flat, against the closed forms that hold
// there: the half-space under an inclined plane (rho / (2 pi r), r the distance along
// the slope) and the wedge with the current electrode on its edge; and reciprocity of
// the secondary scheme where the ground bends and no closed form exists.
namespace qv {
namespace {

using fixtures::ArrayType;
using fixtures::Quadrupole;
using testing_support::ArrayName;
using testing_support::LoadFlatLine;
using testing_support::LoadSurvey;
using testing_support::UniformModel;

constexpr double kPi = std::numbers::pi;
constexpr double kRho = 100.0;

// Height (z, down) of the ground surface at x.
using Surface = std::function<double(double)>;

Surface Plane(double degrees) {
  const double slope = std::tan(degrees * kPi / 180.0);
  return [slope](double x) { return slope * x; };
}

// A crest (sign +1, the ground falls away to both sides) or a valley floor (-1) at x0.
Surface Bend(double degrees, double sign, double x0) {
  const double slope = std::tan(degrees * kPi / 180.0);
  return [=](double x) { return sign * slope * std::abs(x - x0); };
}

std::string Degrees(double degrees) {
  return std::to_string(static_cast<int>(degrees)) + " degrees";
}

// Puts every electrode on the surface and gives every receiver the geometric factor of
// the true (in-plane) electrode distances, 2 pi / (1/AM - 1/BM - 1/AN + 1/BN).
void PutOnSurface(fixtures::FlatLineSurvey& survey, const Surface& surface) {
  for (elecrec& e : survey.electrodes) e.surfaceZ = e.zModel = surface(e.x);
  auto inverse = [&](int a, int b) {
    const elecrec& p = survey.electrodes[a];
    const elecrec& q = survey.electrodes[b];
    return 1.0 / std::hypot(p.x - q.x, p.zModel - q.zModel);
  };
  for (source& s : survey.data) {
    const bool withB = s.bIndex != NoElectrode;
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const int m = s.mIndex[j], n = s.nIndex[j];
      double sum = inverse(s.aIndex, m) - (withB ? inverse(s.bIndex, m) : 0.0);
      if (n != NoElectrode) sum += (withB ? inverse(s.bIndex, n) : 0.0) - inverse(s.aIndex, n);
      s.receivers[j].geomFactor = 2.0 * kPi / sum;
    }
  }
}

// Runs the loaded model with the ground following `surface` over the whole mesh. The
// grid set-up levels a sloping surface off within a few spacings beyond the model's
// edge (as it should for a real line); under that bend the ground is no longer the
// half-space or wedge of the closed forms (on a 25 degree slope it moves the
// outermost readings by up to 6 %, the same in both schemes once their meshes are
// fine), so here the surface is laid over the extension columns as well.
bool RunWithSurface(ResForwardInvers& calc, const Surface& surface) {
  for (int i = 0; i < calc.gridX.Length(); ++i) calc.gridTopo[i] = surface(calc.gridX[i]);
  if (!calc.SetupWavenumbers(true)) return false;
  for (int k = 0; k < calc.nodeX.Length(); ++k) calc.nodeTopo[k] = surface(calc.nodeX[k]);
  calc.deepestSurface = *std::max_element(calc.nodeTopo.begin(), calc.nodeTopo.end());
  return calc.BuildMesh() && calc.CalcForward(false);
}

// A 100 ohm-m half-space under a plane sloping at 0, 10 and 25 degrees: 24 electrodes
// 2 m apart (horizontally) along the slope, Wenner, dipole-dipole and pole-dipole with
// levels 1 to 6, default mesh. The apparent resistivity from the true distances is the
// half-space's. Largest errors (Wenner / dipole-dipole / pole-dipole):
// - secondary scheme: below 1e-10 at every slope. The primary field is the exact
//   solution here (the space angle of a plane is 2 pi, and the surface correction
//   vanishes where the ground is a plane through the source), so this checks the
//   primary, the space angle and the electrode heights in the sloping mesh.
// - total scheme: 6.3 / 7.1 / 6.7 % flat, 6.5 / 7.3 / 6.7 % at 10 degrees and
//   6.9 / 7.7 / 6.8 % at 25 degrees, all low: the point source on the 1 m cells (see
//   the flat half-space test). Against the same datum on flat ground the slope moves
//   no datum by more than 0.2 % at 10 degrees and 1.1 % at 25 degrees (the elements
//   become parallelograms).
TEST(ForwardTopography, HalfSpaceUnderASlopeGivesItsResistivityWithTrueDistances) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 24;
  o.spacing = 2.0;
  o.maxLevel = 6;
  o.arrays = {ArrayType::Wenner, ArrayType::DipoleDipole, ArrayType::PoleDipole};
  for (bool secondary : {true, false}) {
    std::vector<double> flat;
    for (double degrees : {0.0, 10.0, 25.0}) {
      SCOPED_TRACE(std::string(secondary ? "secondary" : "total") + " scheme, " + Degrees(degrees));
      fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);
      PutOnSurface(survey, Plane(degrees));
      ResForwardInvers calc(1);
      calc.secondaryScheme = secondary;
      LoadFlatLine(calc, survey, 2.0, kRho);
      ASSERT_TRUE(RunWithSurface(calc, Plane(degrees)));
      std::vector<double> apparent;
      for (const source& s : calc.data) {
        for (int j = 0; j < ReceiverCount(s); ++j) {
          const double value = s.appCalc[j];
          const std::string where = std::string(ArrayName(s.receivers[j], s, j)) +
                                    " A=" + std::to_string(s.aX) + " M=" + std::to_string(s.mX[j]);
          EXPECT_NEAR(value / kRho, 1.0, secondary ? 1e-3 : 0.08) << where;
          if (!flat.empty()) {
            EXPECT_NEAR(value / flat[apparent.size()], 1.0, 0.015) << where << " against flat";
          }
          apparent.push_back(value);
        }
      }
      if (degrees == 0.0) flat = apparent;
    }
  }
}

// The current electrode on a crest or a valley floor z = +-|x - 22| tan(theta): the
// ground is a wedge of opening angle pi -+ 2 theta with the source on its edge. The
// radial current of a point source runs along both faces, so rho / (Omega r) with the
// solid angle Omega = 2 (pi -+ 2 theta) is the exact potential (pole-pole readings
// along both faces). The secondary scheme's primary field is that potential when the
// space angle is right (it is below 1e-12 off); the total scheme is within 2 % beyond
// 2 m and 4 to 6 % low at 2 m, as on flat ground.
TEST(ForwardTopography, SourceOnACrestOrValleyFloorSpreadsOverTheWedge) {
  std::vector<Quadrupole> readings;
  for (double m : {0.0, 4.0, 10.0, 16.0, 20.0, 24.0, 28.0, 34.0, 40.0, 46.0})
    readings.push_back({22.0, NoValue, m, NoValue});
  arofdoubleM gridX;
  for (int i = 0; i <= 46; ++i) gridX.Append(i);
  const arofdoubleM gridDepth = testing_support::LayerDepths(0.5, 1.1, 20);
  for (double sign : {1.0, -1.0}) {
    for (bool secondary : {true, false}) {
      SCOPED_TRACE(std::string(sign > 0.0 ? "crest" : "valley floor") + ", " +
                   (secondary ? "secondary" : "total") + " scheme");
      constexpr double degrees = 25.0, theta = degrees * kPi / 180.0;
      const Surface ground = Bend(degrees, sign, 22.0);
      fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings, kRho);
      PutOnSurface(survey, ground);
      ResForwardInvers calc(1);
      calc.secondaryScheme = secondary;
      LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth);
      calc.model = UniformModel(gridX, gridDepth, kRho);
      ASSERT_TRUE(RunWithSurface(calc, ground));
      const double omega = 2.0 * (kPi - sign * 2.0 * theta);
      const source& s = calc.data[0];
      for (int j = 0; j < ReceiverCount(s); ++j) {
        const double r = std::abs(s.mX[j] - 22.0) / std::cos(theta);
        EXPECT_NEAR(s.dvCalc[j] / (kRho / (omega * r)), 1.0, secondary ? 1e-3 : 0.07)
            << "M at x=" << s.mX[j];
      }
    }
  }
}

// Dipole-dipole readings (levels 1 to 6) and the same readings with the current and
// potential electrodes exchanged.
std::vector<Quadrupole> ExchangedDipoles(int electrodes, double spacing) {
  std::vector<Quadrupole> out;
  for (int n = 1; n <= 6; ++n) {
    for (int i = 0; i + n + 2 < electrodes; ++i) {
      const double a = i * spacing, b = a + spacing, m = a + (n + 1) * spacing, nn = m + spacing;
      out.push_back({a, b, m, nn});
      out.push_back({m, nn, a, b});
    }
  }
  return out;
}

// A homogeneous ground with a crest or a valley floor in the middle of the line (and
// the grid set-up's own levelled extension): the primary field of a source on one
// flank leaks through the other flank, and the surface correction of the secondary
// scheme puts that flux back. The exact potentials are reciprocal; how far the
// secondary scheme is from reciprocity measures the correction's error. Largest
// deviations on the default mesh, crest / valley floor: 2.0 / 1.7 % at 10 degrees,
// 5.6 / 3.5 % at 25 degrees, at readings with an electrode on the bend (1.8 / 1.9 %
// at 25 degrees with half the cell size). Without the correction the same readings
// differ by 60 % and more, with its sign turned by more than 190 %.
TEST(ForwardTopography, SecondarySchemeIsReciprocalOverACrestAndAValley) {
  const std::vector<Quadrupole> readings = ExchangedDipoles(24, 2.0);
  struct Case {
    double degrees;
    double tolerance;
  };
  for (const Case& c : {Case{10.0, 0.025}, Case{25.0, 0.065}}) {
    for (double sign : {1.0, -1.0}) {
      SCOPED_TRACE(std::string(sign > 0.0 ? "crest" : "valley floor") + ", " + Degrees(c.degrees));
      const Surface ground = Bend(c.degrees, sign, 22.0);
      fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings, kRho);
      PutOnSurface(survey, ground);
      ResForwardInvers calc(1);
      calc.secondaryScheme = true;
      LoadFlatLine(calc, survey, 2.0, kRho);
      for (int i = 0; i < calc.gridX.Length(); ++i) calc.gridTopo[i] = ground(calc.gridX[i]);
      ASSERT_TRUE(calc.CalcForward(true));
      ASSERT_FALSE(calc.surfaceSegments.IsEmpty());
      auto dvOf = [&](const Quadrupole& q) {
        for (const source& s : calc.data) {
          if (s.aX != q.a || s.bX != q.b) continue;
          for (int j = 0; j < ReceiverCount(s); ++j)
            if (s.mX[j] == q.m && s.nX[j] == q.n) return s.dvCalc[j];
        }
        ADD_FAILURE() << "no reading A=" << q.a << " M=" << q.m;
        return 0.0;
      };
      for (std::size_t i = 0; i + 1 < readings.size(); i += 2)
        EXPECT_NEAR(dvOf(readings[i + 1]) / dvOf(readings[i]), 1.0, c.tolerance)
            << "A=" << readings[i].a << " M=" << readings[i].m;
    }
  }
}

}  // namespace
}  // namespace qv
