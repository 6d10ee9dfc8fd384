/*
 * Checks the array kind, spacing, pseudo-position and geometric factor that a record receives when
 * Prepare turns raw rows into sources and receivers. Fixture tests fill the raw table, call
 * Prepare and read the outcome through Rec and Src; some then change the prepared state and call
 * UpdateRecordGeometry directly. Expected factors come from FlatFactor, closed formulas or a
 * separate image-source sum. The helper functions are tested on lists built by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/array_views.h"
#include "dataprep/record_geometry.h"
#include "dataprep/tests/prep_test_support.h"
#include "numeric/array_helpers.h"

namespace qv {
namespace {

using testing::FlatFactor;
using testing::kPi;
using testing::PrepTest;

class RecordGeometryTest : public PrepTest {};

struct ClassCase {
  const char* name;
  double a, b, m, n;  // positions of C1 C2 P1 P2 on a flat line; NoValue absent
  // Zero in this and the next field leaves the classification automatic; other values are copied
  // into st.prep before Prepare.
  std::int32_t dataXMode;
  std::int32_t reassign;
  std::int32_t kind;
  double spacing;
  double pseudoX;
};

TEST_F(RecordGeometryTest, ClassifiesTheArraysOfAFlatLine) {
  const double no = NoValue;
  // The expected numbers follow from the positions. Dipole-dipole 0 10 20 30 has its centres at 5
  // and 25, hence spacing 20 and pseudo-x 15. In the gradient case the centre of MN is 21, which
  // is 11 from the nearer current electrode at 10.
  const ClassCase cases[] = {
      {"Wenner", 0, 30, 10, 20, 0, 0, arraykind::Symmetric, 15, 15},
      {"gradient, MN outside AB", 0, 10, 20, 22, 0, 0, arraykind::Gradient, 11, 21},
      {"dipole-dipole forward", 0, 10, 20, 30, 0, 0, arraykind::DipoleDipoleF, 20, 15},
      {"dipole-dipole reverse", 30, 20, 0, 10, 0, 0, arraykind::DipoleDipoleR, 20, 15},
      {"pole-pole forward", 0, no, 10, no, 0, 0, arraykind::PolePoleF, 5, 5},
      {"pole-pole reverse", 10, no, 0, no, 0, 0, arraykind::PolePoleR, 5, 5},
      {"pole-dipole forward", 0, no, 10, 20, 0, 0, arraykind::PoleDipoleF, 15, 15},
      {"pole-dipole reverse", 30, no, 20, 10, 0, 0, arraykind::PoleDipoleR, 15, 15},
      {"dipole-pole", 30, 20, 0, no, 0, 0, arraykind::PoleDipoleF, 25, 25},
      {"long receiver dipole, Auto", 0, 10, 20, 60, 0, 0, arraykind::Undefined, 35, 22.5},
      {"long receiver dipole, AB-O-MN", 0, 10, 20, 60, dataxmode::ABOMN, 0,
       arraykind::DipoleDipoleF, 35, 22.5},
      {"dipole-dipole, M-O-N", 0, 10, 20, 30, dataxmode::MON, 0, arraykind::Gradient, 15, 25},
      {"overlapping dipoles reassigned to dipole-dipole", 0, 20, 5, 30, 0,
       arrayreassign::DipoleDipole, arraykind::Undefined, 15, 13.75},
      {"dipole-dipole reassigned to symmetric", 0, 10, 20, 30, 0, arrayreassign::Symmetric,
       arraykind::Symmetric, 25, 25},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    st.raw.RawDataTable = ararofdoubleM();
    Add(c.a, c.b, c.m, c.n, NoValue, 1.0);
    st.prep.DataXMode = c.dataXMode;
    st.prep.ArrayReassign = c.reassign;
    Prepare();
    // Stops the test before Rec(0, 0) is read if the row was not taken over.
    ASSERT_EQ(DatumCount(st.data.Sources), 1);
    const grpar& g = Rec(0, 0);
    EXPECT_EQ(g.arrayKind, c.kind);
    EXPECT_NEAR(g.spacing, c.spacing, 1e-12);
    EXPECT_NEAR(g.pseudoX, c.pseudoX, 1e-12);
    // Compared by size, because preparation exchanges M and N where the factor would be negative.
    const double k = std::abs(FlatFactor(c.a, c.b, c.m, c.n));
    EXPECT_NEAR(g.geomFactor, k, 1e-9 * k);
    EXPECT_NEAR(Src(0).appObs[0], k, 1e-9 * k);  // rho_a = R K with R = 1
  }
}

TEST_F(RecordGeometryTest, WennerRecord) {
  Add(0, 30, 10, 20, NoValue, 0.5);
  Prepare();
  const grpar& g = Rec(0, 0);
  EXPECT_EQ(g.arrayKind, arraykind::Symmetric);
  // For Wenner K is 2 pi a, here with a = 10, about 62.83.
  EXPECT_DOUBLE_EQ(g.geomFactor, 2 * kPi * 10);
  EXPECT_EQ(g.receiverDipole, 10);
  EXPECT_EQ(g.sourceDipole, 30);
  EXPECT_EQ(g.secondX, 0);
  EXPECT_EQ(g.receiverPair.re, 10);
  EXPECT_EQ(g.receiverPair.im, 20);
}

TEST_F(RecordGeometryTest, DegenerateGeometryKeepsTheUnsetFactor) {
  for (double p1 : {10.0, 0.000001}) {
    SCOPED_TRACE(p1);
    st.raw.RawDataTable = ararofdoubleM();
    // M and N on one electrode, or M within the electrode tolerance of A.
    Add(0, 20, p1, p1 == 10 ? 10 : 15, NoValue, 1.0);
    Prepare();
    ASSERT_EQ(DatumCount(st.data.Sources), 1);
    // The record is kept, with the unset mark in factor and apparent resistivity. With M and N on
    // one electrode the 1/r terms cancel and no finite factor exists.
    EXPECT_EQ(Rec(0, 0).geomFactor, UnsetReceiverSlot);
    EXPECT_EQ(Src(0).appObs[0], UnsetReceiverSlot);
  }
}

TEST_F(RecordGeometryTest, NegativeFactorExchangesMAndN) {
  // Wenner with M and N swapped: K comes out negative.
  arofdoubleM& row = Add(0, 30, 20, 10, NoValue, -0.5);
  // Self-potential is also measured between M and N, so it has to change sign with them.
  row[rawcol::SelfPotential] = 4;
  Prepare();
  const grpar& g = Rec(0, 0);
  EXPECT_EQ(X(Src(0).mIndex[0]), 10);
  EXPECT_EQ(X(Src(0).nIndex[0]), 20);
  EXPECT_EQ(Src(0).mX[0], 10);
  // As entered, the terms 1/20 - 1/10 - 1/10 + 1/20 give -0.1 and K = -62.83. Exchanging M and N
  // turns K and R positive together, so their product stays 31.4.
  EXPECT_DOUBLE_EQ(g.geomFactor, 2 * kPi * 10);
  EXPECT_EQ(Src(0).resObs[0], 0.5);
  EXPECT_DOUBLE_EQ(Src(0).appObs[0], 0.5 * 2 * kPi * 10);
  EXPECT_EQ(g.selfPotential, -4);
}

TEST_F(RecordGeometryTest, SignedResistancesKeepTheirSignUnlessPolarityIsCorrected) {
  st.raw.SignedResistance = true;
  Add(0, 30, 20, 10, NoValue, -0.5);
  Prepare();
  EXPECT_EQ(X(Src(0).mIndex[0]), 20);
  EXPECT_EQ(Src(0).resObs[0], -0.5);
  // R and K are both negative here, so the apparent resistivity is positive without any exchange.
  EXPECT_DOUBLE_EQ(Src(0).appObs[0], 0.5 * 2 * kPi * 10);

  // The second Prepare starts from the unchanged raw row, and now the exchange takes place.
  st.prep.CorrectPolarity = true;
  Prepare();
  EXPECT_EQ(X(Src(0).mIndex[0]), 10);
  EXPECT_EQ(Src(0).resObs[0], 0.5);
}

// "%" in the topography block: the file's apparent resistivities are for flat ground
// (horizontal distances); the resistance is recovered with that factor once, and the
// apparent resistivity follows from the true factor. Later passes keep the values.
TEST_F(RecordGeometryTest, FlatGroundApparentResistivitiesAreConvertedOnce) {
  st.raw.FlatApparentResistivity = true;
  st.raw.TopoPoints = arofcomplexM{complex{0, 0}, complex{15, 10}, complex{30, 0}};
  Add(0, 30, 10, 20, 100.0, NoValue);
  Prepare();
  // The flat factor is 62.83, so 100 ohm-metres correspond to a resistance of about 1.59.
  const double resistance = 100.0 / FlatFactor(0, 30, 10, 20);
  const double k = Rec(0, 0).geomFactor;
  ASSERT_GT(std::abs(k - FlatFactor(0, 30, 10, 20)), 1.0);  // the hill changes the factor
  EXPECT_NEAR(Src(0).resObs[0], resistance, 1e-12);
  EXPECT_NEAR(Src(0).appObs[0], resistance * k, 1e-9);

  RebuildArrayViews(st, host);
  // Updates the geometry without a full rebuild. A second conversion here would take the corrected
  // apparent resistivity for a flat-ground one and change the resistance.
  st.prep.RefreshGeometryOnly = true;
  Prepare();
  st.prep.RefreshGeometryOnly = false;
  EXPECT_NEAR(Src(0).resObs[0], resistance, 1e-12);
  EXPECT_NEAR(Src(0).appObs[0], resistance * Rec(0, 0).geomFactor, 1e-9);
  // A rebuild starts again from the file's values in the raw table.
  Prepare();
  EXPECT_NEAR(Src(0).resObs[0], resistance, 1e-12);
}

// The factor of buried electrodes is that of a point source in a half-space with its
// mirror image above the surface, and reciprocal in currents and potentials.
TEST_F(RecordGeometryTest, BuriedElectrodesFollowImageTheory) {
  const double x[4] = {0, 30, 10, 20};
  const double depth[4] = {5, 2, 3, 0};
  auto add = [&](int c1, int c2, int p1, int p2) {
    arofdoubleM& row = Add(x[c1], x[c2], x[p1], x[p2], NoValue, 1.0);
    // Counts through C1, C2, P1 and P2, whose depths stand side by side from FirstZ on.
    int slot = 0;
    for (int e : {c1, c2, p1, p2}) row[rawcol::FirstZ + slot++] = depth[e];
  };
  add(0, 1, 2, 3);
  // The same four electrodes with currents and potentials exchanged; the factor must not change,
  // and no electrode may be added twice.
  add(2, 3, 0, 1);
  Prepare();
  ASSERT_EQ(st.data.Electrodes.Length(), 4);
  // Places each electrode and its mirror image about a flat surface at 0 by hand. This has to come
  // before UpdateRecordGeometry, which is called to recompute the factor from it.
  for (elecrec& e : st.data.Electrodes) {
    e.zModel = e.depth;
    e.zImage = -e.depth;
    e.onSurface = e.depth == 0;
  }
  // Direct distance plus distance to the image. At the surface the two terms are equal, which is
  // why the factor below has 4 pi where the flat formula has 2 pi.
  auto green = [&](int e, int f) {
    const double dx = x[e] - x[f];
    return 1 / std::hypot(dx, depth[e] - depth[f]) + 1 / std::hypot(dx, depth[e] + depth[f]);
  };
  const double expected =
      std::abs(4 * kPi / (green(0, 2) - green(0, 3) - green(1, 2) + green(1, 3)));
  for (int s = 0; s < 2; ++s) {
    UpdateRecordGeometry(st, s, 0);
    EXPECT_NEAR(Rec(s, 0).geomFactor, expected, 1e-12 * expected) << s;
  }
}

TEST_F(RecordGeometryTest, PolarisabilityModeCompletesTheStoredPair) {
  st.raw.HasIP = true;
  arofdoubleM& row = Add(0, 30, 10, 20, NoValue, 1.0);
  row[rawcol::Chargeability] = 10;
  Prepare();
  // What the parameter switch does: the IP pair becomes the working one.
  source& s = Src(0);
  SwapDoubleArrays(s.resObs, s.resObsAlt);
  SwapDoubleArrays(s.appObs, s.appObsAlt);
  st.view.ParamMode = 1;
  // Blanked so that the update has to fill it again from the stored resistance, 1.0 * 62.83.
  s.appObsAlt[0] = NoValue;  // apparent resistivity, now stored
  UpdateRecordGeometry(st, 0, 0);
  EXPECT_DOUBLE_EQ(s.appObsAlt[0], 2 * kPi * 10);
  EXPECT_EQ(s.appObs[0], 10);  // the chargeability is untouched
  // A chargeability of 10 percent gives R / (1 - 0.1), about 1.111.
  EXPECT_DOUBLE_EQ(s.resObs[0], 1.0 / 0.9);
}

TEST(RecordGeometryHelpers, PseudoPositionAndElectrodeDistance) {
  elecarray el(4);
  el[0].xRead = 10;
  el[0].depth = 5;
  el[1].xRead = -3;
  el[1].depth = 4;
  el[2].xRead = 20;
  el[2].kind = RemoteElectrodeKind;
  el[3].xRead = 13;
  // x = 10 and depth 5 combine to sqrt(100 + 25). With 100 as the last argument the depth is left
  // out and x itself comes back.
  EXPECT_DOUBLE_EQ(PseudoPosition(el, 0, NoValue), std::sqrt(125.0));
  EXPECT_DOUBLE_EQ(PseudoPosition(el, 0, 100), 10);
  // The sign of x is kept: -3 at depth 4 gives -5.
  EXPECT_DOUBLE_EQ(PseudoPosition(el, 1, NoValue), -5);
  EXPECT_EQ(PseudoPosition(el, 2, NoValue), NoValue);
  EXPECT_EQ(PseudoPosition(el, -1, NoValue), NoValue);
  // The list has four entries, so 7 is out of range and is answered like an absent or remote
  // electrode.
  EXPECT_EQ(PseudoPosition(el, 7, NoValue), NoValue);

  EXPECT_DOUBLE_EQ(ElectrodeDistance(el, 0, 3), std::sqrt(34.0));
  el[0].onSurface = el[3].onSurface = true;
  // Between two surface electrodes only the 3 along the line counts, although the depths still
  // differ by 5.
  EXPECT_DOUBLE_EQ(ElectrodeDistance(el, 0, 3), 3);
  EXPECT_EQ(ElectrodeDistance(el, 0, 2), NoValue);
  EXPECT_EQ(ElectrodeDistance(el, 0, -1), NoValue);
}

TEST(RecordGeometryHelpers, SymmetricAndGradientReceiversOfOneSourceBecomeGradient) {
  Asource sources(2);
  for (int s = 0; s < 2; ++s) {
    // The index arrays give each source two receivers, and the receivers array is sized to match.
    sources[s].mIndex = arofintM{0, 1};
    sources[s].nIndex = arofintM{1, 2};
    sources[s].receivers.SetLength(2);
  }
  sources[0].receivers[0].arrayKind = arraykind::Symmetric;
  sources[0].receivers[1].arrayKind = arraykind::Gradient;
  sources[1].receivers[0].arrayKind = arraykind::Symmetric;
  sources[1].receivers[1].arrayKind = arraykind::DipoleDipoleF;
  sources[0].receivers[0].receiverDipole = 2.0;
  sources[0].receivers[1].receiverDipole = 2.9;
  sources[1].receivers[0].receiverDipole = 0.05;  // not a dipole length to round by
  sources[1].receivers[1].receiverDipole = 4.4;
  setsymmgrad(sources);
  EXPECT_EQ(sources[0].receivers[0].arrayKind, arraykind::Gradient);
  // Symmetric is changed only beside a gradient receiver of the same source; here its neighbour is
  // dipole-dipole.
  EXPECT_EQ(sources[1].receivers[0].arrayKind, arraykind::Symmetric);
  // Multiples of half the smallest length (2).
  EXPECT_EQ(sources[0].receivers[1].receiverDipole, 3.0);
  EXPECT_EQ(sources[1].receivers[0].receiverDipole, 0.05);
  // In steps of 1, 2.9 goes to 3 and 4.4 to 4. The 0.05 is passed over when the smallest length is
  // sought and is itself not rounded.
  EXPECT_EQ(sources[1].receivers[1].receiverDipole, 4.0);
}

}  // namespace
}  // namespace qv
