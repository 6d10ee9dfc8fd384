#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/quadrupole_survey.h"
#include "engine/tests/forward_test_support.h"

// Apparent resistivity has no length scale: a survey and its model shrunk together
// (lab tanks, soil columns, centimetre spacings) must give the field survey's values.
namespace qv {
namespace {

using fixtures::ArrayType;
using fixtures::Quadrupole;
using testing_support::LayerDepths;
using testing_support::LoadSurvey;
using testing_support::TwoLayerWenner;
using testing_support::UniformModel;

struct Sounding {
  std::vector<double> apparent;  // appCalc of every datum, in data-set order
  std::vector<double> spread;    // its A-M distance over a
};

// Two layers, 20 ohm-m over 200 ohm-m from 2a down, under Wenner spreads of a to 8a
// centred at one point; cells a/2 wide and a/4 thick down to the contact. Every
// position is a whole number of half spacings, so the electrodes sit on the column
// lines at every scale.
Sounding TwoLayerSounding(double a, bool secondary) {
  const double h = a / 2.0;
  std::vector<Quadrupole> readings;
  for (int n : {1, 2, 3, 4, 6, 8}) readings.push_back({h * (-3 * n), h * (3 * n), h * (-n), h * n});
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings);
  arofdoubleM gridX;
  for (int i = -24; i <= 24; ++i) gridX.Append(h * i);
  arofdoubleM gridDepth = LayerDepths(a / 4.0, 1.0, 8);
  for (double step = a / 4.0 * 1.15; gridDepth.back() < 30.0 * a; step *= 1.15)
    gridDepth.Append(gridDepth.back() + step);

  ResForwardInvers calc(1);
  calc.secondaryScheme = secondary;
  LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth);
  calc.model = UniformModel(gridX, gridDepth, 200.0);
  for (arofdoubleM& column : calc.model)
    for (int r = 0; r < 8; ++r) column[r] = 20.0;
  EXPECT_TRUE(calc.CalcForward(true));
  Sounding out;
  for (const source& s : calc.data) {
    out.apparent.push_back(s.appCalc[0]);
    out.spread.push_back(std::abs(calc.electrodes[s.mIndex[0]].x - s.aX) / a);
  }
  return out;
}

// Dipole-dipole (levels 1 to 4) along 24 electrodes a apart over a 10 ohm-m block in
// 100 ohm-m, 4a wide, from a/2 to about 2a deep; cells a/2 wide, a/4 thick at the top.
std::vector<double> DipoleDipoleOverABlock(double a, bool secondary) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 24;
  o.spacing = a;
  o.maxLevel = 4;
  o.arrays = {ArrayType::DipoleDipole};
  const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);
  const arofdoubleM gridX = testing_support::ElectrodeGridX(survey.electrodes, 2);
  const arofdoubleM gridDepth = LayerDepths(a / 4.0, 1.1, 20);

  ResForwardInvers calc(1);
  calc.secondaryScheme = secondary;
  LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth);
  calc.model = UniformModel(gridX, gridDepth, 100.0);
  for (int c = 18; c < 26; ++c)
    for (int r = 2; r < 7; ++r) calc.model[c][r] = 10.0;
  EXPECT_TRUE(calc.CalcForward(true));
  std::vector<double> out;
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) out.push_back(s.appCalc[j]);
  return out;
}

// The field survey at a = 2 m against the same survey at 10 and 5 cm. At 5 cm every
// element next to an electrode is smaller than 0.001 m^2, and the shortest distance
// (5 cm) is far below the 0.6 m where a start wavenumber fixed in 1/m would take over.
TEST(ForwardScale, ApparentResistivityDoesNotDependOnTheSurveysSize) {
  using Survey = std::vector<double> (*)(double, bool);
  struct Case {
    const char* name;
    Survey run;
  };
  const Survey sounding = [](double a, bool secondary) {
    return TwoLayerSounding(a, secondary).apparent;
  };
  for (const Case& c : {Case{"two-layer Wenner sounding", sounding},
                        Case{"dipole-dipole over a block", DipoleDipoleOverABlock}}) {
    for (bool secondary : {false, true}) {
      const std::vector<double> field = c.run(2.0, secondary);
      for (double a : {0.1, 0.05}) {
        SCOPED_TRACE(std::string(c.name) + (secondary ? ", secondary" : ", total") +
                     " scheme, a = " + std::to_string(a) + " m");
        const std::vector<double> small = c.run(a, secondary);
        ASSERT_EQ(small.size(), field.size());
        for (std::size_t i = 0; i < field.size(); ++i)
          EXPECT_NEAR(small[i] / field[i], 1.0, 1e-3) << "datum " << i;
      }
    }
  }
}

// Not only the same but right: at 5 cm the secondary scheme follows the image series of
// the two layers as closely as in the field (within 1.5 % out to 8a, where the grid,
// 30a deep, starts to tell).
TEST(ForwardScale, CentimetreSoundingMatchesTheImageSeries) {
  const double a = 0.05;
  const Sounding s = TwoLayerSounding(a, true);
  for (std::size_t i = 0; i < s.apparent.size(); ++i) {
    const double exact = TwoLayerWenner(20.0, 200.0, 2.0 * a, s.spread[i] * a);
    EXPECT_NEAR(s.apparent[i] / exact, 1.0, 0.015) << "spread " << s.spread[i] << " a";
  }
}

// Near elements far smaller than the largest around the electrode (pinched cells) say
// nothing about the local conductivity; how small the elements are in m^2 does not
// matter. Here at a = 5 cm all elements are below 0.001 m^2.
TEST(ForwardScale, NearElementsCountRelativeToTheLargestOfThem) {
  const double a = 0.05;
  fixtures::FlatLineOptions o;
  o.electrodeCount = 8;
  o.spacing = a;
  o.maxLevel = 1;
  o.arrays = {ArrayType::Wenner};
  const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);
  ResForwardInvers calc(1);
  calc.secondaryScheme = true;
  calc.bgConductivity = 0.5;  // the fallback without near elements
  testing_support::LoadFlatLine(calc, survey, a, 100.0);
  ASSERT_TRUE(calc.SetupWavenumbers(true) && calc.BuildMesh() && calc.CalcForward(false));

  const int e = 3;
  const arofintM near = calc.electrodes[e].nearElements;
  ASSERT_EQ(near.Length(), 2);  // the two top-row elements under a surface electrode
  const MeshElement first = calc.elements[near[0]];
  ASSERT_LT(first.size, 0.001);
  calc.model[first.cellColumn][first.cellRow] = 10.0;

  struct Case {
    double sizeShare;  // of the first near element, against the other
    double sigma0;
  };
  for (const Case& c : {Case{1.0, (0.1 + 0.01) / 2}, Case{0.01, (0.1 + 0.01) / 2}, Case{1e-4, 0.01},
                        Case{0.0, 0.01}}) {
    calc.elements[near[0]].size = c.sizeShare * calc.elements[near[1]].size;
    EXPECT_NEAR(calc.SourceConductivity(e), c.sigma0, 1e-12) << "size share " << c.sizeShare;
  }
}

}  // namespace
}  // namespace qv
