/*
 * Guards the survey records and the synthetic flat-line surveys that other engine tests load. The
 * first tests pin the memory order of the record fields and the conversion of a marked remote
 * electrode. The rest build surveys with BuildFlatLineSurvey and recompute from the electrode
 * positions what the records store: levels, geometric factors, datum numbers and the links between
 * records and electrodes. A change to the builder or to a record layout should show up here first.
 */
#include "engine/survey_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <vector>

#include "engine/testing/flat_line_survey.h"

namespace qv {
namespace {

using fixtures::ArrayType;
using fixtures::BuildFlatLineSurvey;
using fixtures::FlatLineOptions;
using fixtures::FlatLineSurvey;

// True when the members lie in memory in the order given, i.e. are declared so.
template <class... Fields>
bool DeclaredInThisOrder(const Fields&... fields) {
  // Members of different types have no common pointer type, so their addresses are compared as
  // integers. The arguments must be members of one object, passed by reference, or the addresses
  // say nothing about its layout.
  const std::vector<std::uintptr_t> at{reinterpret_cast<std::uintptr_t>(&fields)...};
  for (std::size_t i = 1; i < at.size(); ++i)
    if (at[i] <= at[i - 1]) return false;
  return true;
}

// Swapping two fields of the same type still compiles, so only a check at run time notices it.
// Just the relative order is tested: a new field between two listed ones passes.
TEST(SurveyRecords, FieldsKeepTheOrderOfTheFileLayouts) {
  const source s;
  EXPECT_TRUE(DeclaredInThisOrder(
      s.firstDatum, s.aIndex, s.bIndex, s.mIndex, s.nIndex, s.aX, s.bX, s.mX, s.nX, s.aY, s.bY,
      s.aYSave, s.bYSave, s.mY, s.nY, s.mYSave, s.nYSave, s.aZ, s.bZ, s.mZ, s.nZ, s.sumA, s.sumB,
      s.resObs, s.dvCalc, s.resObsAlt, s.dvCalcAlt, s.appObs, s.appCalc, s.appObsAlt, s.appCalcAlt,
      s.work1, s.work2, s.weight, s.receivers));

  const grpar g;
  EXPECT_TRUE(DeclaredInThisOrder(
      g.offsetAM, g.offsetBM, g.offsetAN, g.offsetBN, g.receiverDipole, g.sourceDipole, g.spacing,
      g.pseudoDepth, g.pseudoX, g.secondX, g.geomFactor, g.receiverPair, g.spacingLevel,
      g.arrayKind, g.receiverPairIndex, g.coefficientLevel, g.coefficientMagnitude, g.activeRes,
      g.activeIP, g.keptPair, g.channels, g.channelsCalc, g.channelWeights, g.channelsRead,
      g.selfPotential, g.current, g.resRead, g.etaRead, g.ipWeight));

  const elecrec e;
  EXPECT_TRUE(DeclaredInThisOrder(
      e.kind, e.xRead, e.x, e.y, e.depth, e.topoAtX, e.surfaceZ, e.zModel, e.zImage, e.zMesh,
      e.keptInt, e.nearestNode, e.nodeWeights, e.onSurface, e.onSurfaceEngine, e.x0, e.depth0,
      e.keptReal, e.keptText, e.spaceAngle, e.nearElements, e.nearSegments));

  const spsource p;
  EXPECT_TRUE(DeclaredInThisOrder(p.column, p.row, p.neighbours, p.strength, p.kept, p.x, p.z));
}

TEST(SurveyRecords, RemoteMarkMakesAKind911ElectrodeAtItsRealPosition) {
  elecrec remote;
  // The mark is the shift itself: a remote electrode really at 25 is read as 25 - RemoteShift.
  // Applying the mark takes the shift out of x and xRead and also stores the real position in x0.
  remote.xRead = remote.x = 25.0 - RemoteShift;
  EXPECT_TRUE(ApplyRemoteMark(remote));
  EXPECT_EQ(remote.kind, RemoteElectrodeKind);
  EXPECT_TRUE(IsRemote(remote));
  EXPECT_EQ(remote.x, 25.0);
  EXPECT_EQ(remote.xRead, 25.0);
  EXPECT_EQ(remote.x0, 25.0);

  // Distance alone must not turn an electrode into a remote one; its kind and position stay as
  // they were.
  elecrec farButOrdinary;  // far away, but without the mark
  farButOrdinary.xRead = farButOrdinary.x = -5e6;
  EXPECT_FALSE(ApplyRemoteMark(farButOrdinary));
  EXPECT_EQ(farButOrdinary.kind, 0);
  EXPECT_EQ(farButOrdinary.x, -5e6);
}

// The receivers of one array type.
FlatLineSurvey SurveyOf(ArrayType type, double spacing = 2.0) {
  FlatLineOptions options;
  options.arrays = {type};
  options.spacing = spacing;
  // Levels 1 to 4 are what the factor test expects to find. The line is long enough: a Wenner
  // array of level 4 spans 3 * 4 = 12 spacings, and 20 electrodes give 19.
  options.maxLevel = 4;
  options.electrodeCount = 20;
  return BuildFlatLineSurvey(options);
}

TEST(FlatLineSurvey, PolePoleDatumHasNoBAndNoN) {
  const FlatLineSurvey survey = SurveyOf(ArrayType::PolePole);
  // Without any datum the loops below would pass with nothing checked.
  ASSERT_GT(survey.datumCount, 0);
  for (const source& s : survey.data) {
    EXPECT_EQ(s.bIndex, NoElectrode);
    EXPECT_EQ(s.bX, NoValue);
    for (int j = 0; j < ReceiverCount(s); ++j) {
      EXPECT_EQ(s.nIndex[j], NoElectrode);
      EXPECT_EQ(s.nX[j], NoValue);
      EXPECT_EQ(s.receivers[j].arrayKind, 8);
    }
  }
}

TEST(FlatLineSurvey, GeometricFactorsAreThoseOfTheArrays) {
  // Closed forms on a flat half-space, a the spacing and n the level.
  struct Case {
    ArrayType type;
    // Recovers n from the positions in the record, independently of the stored factor. The
    // dipole-dipole level counts from B, the current electrode nearer to the receivers; the others
    // count from A.
    double (*level)(const source&, int j, double a);
    double (*factor)(double n, double a);
  };
  const Case cases[] = {
      {ArrayType::Wenner, [](const source& s, int j, double a) { return (s.mX[j] - s.aX) / a; },
       [](double n, double a) { return 2 * std::numbers::pi * n * a; }},
      {ArrayType::Schlumberger,
       [](const source& s, int j, double a) { return (s.mX[j] - s.aX) / a; },
       [](double n, double a) { return std::numbers::pi * n * (n + 1) * a; }},
      {ArrayType::DipoleDipole,
       [](const source& s, int j, double a) { return (s.mX[j] - s.bX) / a; },
       [](double n, double a) { return std::numbers::pi * n * (n + 1) * (n + 2) * a; }},
      {ArrayType::PoleDipole, [](const source& s, int j, double a) { return (s.mX[j] - s.aX) / a; },
       [](double n, double a) { return 2 * std::numbers::pi * n * (n + 1) * a; }},
      {ArrayType::PolePole, [](const source& s, int j, double a) { return (s.mX[j] - s.aX) / a; },
       [](double n, double a) { return 2 * std::numbers::pi * n * a; }},
  };
  const double a = 2.0;
  for (const Case& c : cases) {
    const FlatLineSurvey survey = SurveyOf(c.type, a);
    std::set<int> levels;
    for (const source& s : survey.data) {
      for (int j = 0; j < ReceiverCount(s); ++j) {
        const double n = c.level(s, j, a);
        // Rounded only for the set of levels, where a tiny division error would otherwise miss the
        // integer; the factor uses n as computed.
        levels.insert(static_cast<int>(std::lround(n)));
        const double k = c.factor(n, a);
        // The tolerance is relative because the factors grow with n and differ between arrays.
        EXPECT_NEAR(s.receivers[j].geomFactor, k, 1e-9 * k);
        // Observed values of a 100 ohm-m half-space.
        EXPECT_EQ(s.appObs[j], 100.0);
        // Resistance times factor gives back the resistivity. For dipole-dipole with a = 2 and n =
        // 1, k = pi * 1 * 2 * 3 * 2 = 37.70, so resObs is about 2.65.
        EXPECT_NEAR(s.resObs[j] * s.receivers[j].geomFactor, 100.0, 1e-9);
      }
    }
    // Each level must occur and no other may, so a builder that drops the deep arrays fails here.
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4})) << static_cast<int>(c.type);
  }
}

TEST(FlatLineSurvey, RecordsHangTogetherAsTheDataPreparationLeavesThem) {
  for (bool withIP : {false, true}) {
    FlatLineOptions options;
    options.withIP = withIP;
    const FlatLineSurvey survey = BuildFlatLineSurvey(options);
    const elecarray& electrodes = survey.electrodes;
    // Strictly increasing: no two electrodes share an x.
    for (int i = 1; i < electrodes.Length(); ++i) EXPECT_LT(electrodes[i - 1].x, electrodes[i].x);

    std::set<int> current;
    int firstDatum = 0;
    for (const source& s : survey.data) {
      const int n = ReceiverCount(s);
      // firstDatum is the number of data in the records before this one: records with 3 and 2
      // receivers start at 0 and 3, and the next at 5.
      EXPECT_EQ(s.firstDatum, firstDatum);
      firstDatum += n;
      EXPECT_EQ(s.aX, electrodes[s.aIndex].x);
      // A missing B has no entry in the electrode list, so its position is looked up only when the
      // index is set.
      if (s.bIndex != NoElectrode) {
        EXPECT_EQ(s.bX, electrodes[s.bIndex].x);
      }
      current.insert(s.aIndex);
      if (s.bIndex != NoElectrode) current.insert(s.bIndex);
      // One index j addresses all these arrays together, so each needs exactly one entry per
      // receiver.
      for (const arofdoubleM* v : {&s.mX, &s.nX, &s.mY, &s.nY, &s.mZ, &s.nZ, &s.sumA, &s.sumB,
                                   &s.resObs, &s.dvCalc, &s.appObs, &s.appCalc, &s.weight})
        EXPECT_EQ(v->Length(), n);
      EXPECT_EQ(s.nIndex.Length(), n);
      EXPECT_EQ(s.receivers.Length(), n);
      // The twins exist only with IP.
      for (const arofdoubleM* v : {&s.resObsAlt, &s.dvCalcAlt, &s.appObsAlt, &s.appCalcAlt})
        EXPECT_EQ(v->Length(), withIP ? n : 0);
      for (int j = 0; j < n; ++j) {
        EXPECT_EQ(s.mX[j], electrodes[s.mIndex[j]].x);
        if (s.nIndex[j] != NoElectrode) {
          EXPECT_EQ(s.nX[j], electrodes[s.nIndex[j]].x);
        }
        EXPECT_TRUE(s.receivers[j].activeRes);
        EXPECT_TRUE(s.receivers[j].activeIP);
        if (withIP) {
          // appObsAlt is a percentage that raises the twin resistance: with 5 and a resObs of 2
          // the twin is 2 / 0.95 = 2.105.
          EXPECT_NEAR(s.resObsAlt[j], s.resObs[j] / (1 - s.appObsAlt[j] / 100), 1e-12);
        }
      }
    }
    EXPECT_EQ(survey.datumCount, firstDatum);
    EXPECT_EQ(DatumCount(survey.data), firstDatum);
    // Comparing sets ignores the order of the list, hence the separate check that it is sorted.
    EXPECT_EQ(std::set<int>(survey.sourceElectrodes.begin(), survey.sourceElectrodes.end()),
              current);
    EXPECT_TRUE(std::is_sorted(survey.sourceElectrodes.begin(), survey.sourceElectrodes.end()));
  }
}

TEST(FlatLineSurvey, RemoteElectrodesServeThePoleArrays) {
  FlatLineOptions options;
  options.arrays = {ArrayType::PoleDipole, ArrayType::PolePole};
  options.remoteX = -1000.0;
  const FlatLineSurvey survey = BuildFlatLineSurvey(options);
  // A given remoteX adds two electrodes to the line, one serving as B and one as N.
  ASSERT_EQ(survey.electrodes.Length(), options.electrodeCount + 2);
  int remotes = 0;
  for (const elecrec& e : survey.electrodes) remotes += IsRemote(e) ? 1 : 0;
  EXPECT_EQ(remotes, 2);
  // Sorted by x, the remote B (far to the left) comes first and the remote N last.
  EXPECT_EQ(survey.electrodes[0].x, -1000.0);
  EXPECT_TRUE(IsRemote(survey.electrodes[survey.electrodes.High()]));

  for (const source& s : survey.data) {
    // Asserted rather than expected, since the next line uses the index to read the electrode
    // list.
    ASSERT_NE(s.bIndex, NoElectrode);
    EXPECT_TRUE(IsRemote(survey.electrodes[s.bIndex]));
    for (int j = 0; j < ReceiverCount(s); ++j) {
      ASSERT_NE(s.nIndex[j], NoElectrode);
      const grpar& g = s.receivers[j];
      const bool pole = g.arrayKind == 8;
      // Pole-pole needs the remote N, while the N of a pole-dipole stays on the line.
      EXPECT_EQ(IsRemote(survey.electrodes[s.nIndex[j]]), pole);
      // Far remote electrodes barely change the factor of the pole arrays.
      const double n = (s.mX[j] - s.aX) / options.spacing;
      const double ideal = pole ? 2 * std::numbers::pi * n * options.spacing
                                : 2 * std::numbers::pi * n * (n + 1) * options.spacing;
      // With AM = 2 and both remotes about 1000 away on opposite sides, the pole-pole sum is 0.5 -
      // 0.001 - 0.001 + 0.0005 = 0.4985 instead of 0.5, about 0.3 % off and well within the 2 %
      // allowed.
      EXPECT_NEAR(g.geomFactor, ideal, 0.02 * ideal);
    }
  }
}

}  // namespace
}  // namespace qv
