#include "survey/cbh_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

namespace qv {
namespace {

// A straight cable of n electrodes from (x0, z0) in steps (dx, dz), labelled 1, 2, ...
cable Line(int n, double x0, double z0, double dx, double dz) {
  cable c;
  c.electrodeCount = n;
  c.spacing = std::hypot(dx, dz);
  for (int i = 0; i < n; ++i) {
    cableelec e;
    e.x = x0 + i * dx;
    e.z = z0 + i * dz;
    e.index = i + 1;
    c.electrodes.push_back(e);
  }
  return c;
}

CbhDesign OneCable(const cable& c) {
  CbhDesign d;
  d.SeqCables = {c};
  d.ActiveCable = 0;
  return d;
}

SequenceSettings Settings(bool reciprocity = false, int geometry = -1) {
  SequenceSettings s;
  s.reciprocity = reciprocity;
  s.geometry = geometry;
  s.maxK = "1000000";
  return s;
}

TEST(CbhGeometry, PlacementAlongPath) {
  // 4 electrodes at spacing 5 on a 10 m path: the last one beyond the end.
  auto placed = PlaceElectrodesAlongPath({{0, 0}, {0, 10}}, 5, 4);
  ASSERT_EQ(placed.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(placed[i].x, 0);
    EXPECT_DOUBLE_EQ(placed[i].z, 5.0 * i);
  }
  // Round a corner: arc length counts along the path.
  placed = PlaceElectrodesAlongPath({{0, 0}, {3, 0}, {3, 10}}, 2, 4);
  EXPECT_DOUBLE_EQ(placed[1].x, 2);
  EXPECT_DOUBLE_EQ(placed[2].x, 3);
  EXPECT_DOUBLE_EQ(placed[2].z, 1);
  EXPECT_DOUBLE_EQ(placed[3].z, 3);
  // The click that ends a path often falls on its last node again: that adds no
  // segment, and the cable still gets its count at equal spacing past the end.
  placed = PlaceElectrodesAlongPath({{0, 3}, {0, 40}, {0, 40}}, 2, 24);
  ASSERT_EQ(placed.size(), 24u);
  for (int i = 0; i < 24; ++i) EXPECT_DOUBLE_EQ(placed[i].z, 3 + 2.0 * i) << i;
  placed = PlaceElectrodesAlongPath({{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 3}, {4, 3}}, 2.5, 5);
  EXPECT_DOUBLE_EQ(placed[1].x, 2.5);
  EXPECT_DOUBLE_EQ(placed[2].z, 1);
  EXPECT_DOUBLE_EQ(placed[4].z, 6);
  // A path of one point (the first click) puts every electrode on it.
  placed = PlaceElectrodesAlongPath({{2, 1}, {2, 1}}, 5, 3);
  for (const SectionPoint& p : placed)
    EXPECT_EQ(std::tie(p.x, p.z), std::tie(placed[0].x, placed[0].z));
}

TEST(CbhGeometry, GeometricFactorAgainstClosedForms) {
  cable c = Line(2, 0, 0, 1, 0);
  c.electrodes.push_back({0, 10});
  c.electrodes.push_back({0, 11});
  const ElectrodeGeometry g(c.electrodes);
  // Pole-pole on the surface: 2 pi r.
  EXPECT_NEAR(g.GeometricFactor(0, -1, 1, -1), 2 * std::numbers::pi, 1e-12);
  // Buried pole-pole with its image: 4 pi / (1/1 + 1/21).
  EXPECT_NEAR(g.GeometricFactor(2, -1, 3, -1), 11.995, 5e-4);
  // Deep in the ground the image fades and K tends to the full-space 4 pi r.
  cable deep = Line(2, 0, 1e6, 1, 0);
  EXPECT_NEAR(ElectrodeGeometry(deep.electrodes).GeometricFactor(0, -1, 1, -1),
              4 * std::numbers::pi, 1e-5);
  // Surface dipole-dipole a = 1, n = 1: pi n (n+1)(n+2) a = 6 pi.
  cable four = Line(4, 0, 0, 1, 0);
  EXPECT_NEAR(ElectrodeGeometry(four.electrodes).GeometricFactor(1, 0, 2, 3), 6 * std::numbers::pi,
              1e-12);
  // Reciprocity: exchanging current and potential pairs keeps K.
  cable bent = Line(4, 0, 2, 1.5, 3);
  bent.electrodes[2].x = 7;
  const ElectrodeGeometry gb(bent.electrodes);
  EXPECT_NEAR(gb.GeometricFactor(0, 1, 2, 3), gb.GeometricFactor(2, 3, 0, 1), 1e-9);
}

TEST(CbhGeometry, AnglesDoNotWrapAt360) {
  EXPECT_FALSE(AnglesAligned(178 - (-178), 5));
  EXPECT_TRUE(AnglesAligned(178 - 2, 5));  // opposite directions count as aligned
  EXPECT_TRUE(AnglesAligned(-4, 5));
  cable c = Line(3, 0, 0, 1, 0);
  const ElectrodeGeometry g(c.electrodes);
  EXPECT_DOUBLE_EQ(g.ElectrodeAngle(2, 0), 180);
  EXPECT_DOUBLE_EQ(g.ElectrodeAngle(0, 0), 0);
}

TEST(CbhGeometry, IncenterAndCurrentKeyOrder) {
  // Right triangle 3-4-5: the incentre lies at (r, r) with r = 1.
  const SectionPoint p = TriangleIncenter({0, 0}, {4, 0}, {0, 3});
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.z, 1, 1e-12);
  arofmeas records(4);
  const int32_t ab[4][2] = {{5, 3}, {2, -1}, {3, 9}, {-1, 2}};
  for (int i = 0; i < 4; ++i) std::tie(records[i].A, records[i].B) = std::tie(ab[i][0], ab[i][1]);
  EXPECT_EQ(SortByCurrentKey(records), (std::vector<size_t>{1, 3, 0, 2}));
}

TEST(CbhGeometry, InvestigationDepthOfPolePoleAtSensitivityMaximum) {
  // S(z) = z / (r^2 + z^2)^1.5 peaks at z = r / sqrt 2; the 50-point grid from r/4 to r
  // steps by a factor 4^(1/49).
  cable c = Line(2, 0, 0, 10, 0);
  seqmeas r;
  r.A = 0;
  r.M = 1;
  const double depth = ElectrodeGeometry(c.electrodes).InvestigationDepth(r);
  EXPECT_NEAR(std::log(depth / (10 / std::sqrt(2.0))), 0, std::log(4.0) / 49);
}

TEST(CbhGenerator, PolePoleCountsReciprocityAndNames) {
  NoiseSource noise(7);
  CbhDesign d = OneCable(Line(4, 0, 0, 1, 0));
  GenerationResult result = GenerateSequence(d, kCbhPolePole, Settings(), noise);
  EXPECT_EQ(result.message, "6 records has been added");
  const sequence& plain = d.SeqCables[0].sequences[0];
  EXPECT_EQ(plain.name, "pole-pole");
  // Of (A, M) and (M, A) the first generated stays.
  for (const seqmeas& r : plain.records) EXPECT_LT(r.A, r.M);

  result = GenerateSequence(d, kCbhPolePole, Settings(true), noise);
  ASSERT_TRUE(result.added);
  const sequence& both = d.SeqCables[0].sequences[1];
  EXPECT_EQ(both.name, "pole-pole+r");
  ASSERT_EQ(both.records.size(), 12u);
  std::set<std::pair<int, int>> pairs;
  for (const seqmeas& r : both.records) {
    EXPECT_NE(r.A, r.M);
    EXPECT_EQ(r.B, -1);
    EXPECT_EQ(r.N, -1);
    pairs.insert({r.A, r.M});
  }
  EXPECT_EQ(pairs.size(), 12u);  // every ordered pair once
  EXPECT_EQ(d.ActiveSequence, 1);
}

TEST(CbhGenerator, DipoleDipoleOrientationFactorAndPseudoDepth) {
  NoiseSource noise(3);
  CbhDesign d = OneCable(Line(4, 0, 0, 1, 0));
  ASSERT_TRUE(GenerateSequence(d, kCbhDipoleDipole, Settings(false, 1), noise).added);
  const arofmeas& records = d.SeqCables[0].sequences[0].records;
  ASSERT_EQ(records.size(), 1u);
  const seqmeas& r = records[0];
  EXPECT_EQ(std::tie(r.A, r.B, r.M, r.N), std::make_tuple(1, 0, 2, 3));
  EXPECT_NEAR(r.K, 6 * std::numbers::pi, 1e-9);
  EXPECT_NE(r.pseudoDepth, NoValue);
  EXPECT_DOUBLE_EQ(r.x1, 1.5);
  EXPECT_EQ(r.x2, NoValue);

  // The same array one metre down has pseudo-points but no pseudo-depth.
  CbhDesign buried = OneCable(Line(4, 0, 1, 1, 0));
  ASSERT_TRUE(GenerateSequence(buried, kCbhDipoleDipole, Settings(false, 1), noise).added);
  const seqmeas& b = buried.SeqCables[0].sequences[0].records[0];
  EXPECT_EQ(b.pseudoDepth, NoValue);
  EXPECT_NE(b.x1, NoValue);
  EXPECT_NE(b.x2, NoValue);
}

TEST(CbhGenerator, PoleDipoleNeverGetsReciprocals) {
  NoiseSource noise(5);
  CbhDesign d = OneCable(Line(12, 0, 0, 1, 0));
  ASSERT_TRUE(GenerateSequence(d, kCbhPoleDipole, Settings(true, 0), noise).added);
  const sequence& s = d.SeqCables[0].sequences[0];
  EXPECT_EQ(s.name, "pole-dipole");
  for (const seqmeas& r : s.records) {
    EXPECT_EQ(r.B, -1);
    const ElectrodeGeometry g(d.SeqCables[0].electrodes);
    EXPECT_GT(g.GeometricFactor(r.A, r.B, r.M, r.N), 0);  // M and N ordered for K > 0
    // Only the shortest dipole of each nearer-electrode group stays.
    EXPECT_LE(g.ElectrodeDistance(r.M, r.N), 1.0 + 1e-12);
  }
}

TEST(CbhGenerator, BipoleRecordsCrossThePairs) {
  NoiseSource noise(1);
  CbhDesign d = OneCable(Line(8, 0, 0, 1, 0));
  SequenceSettings s = Settings(false, 2);
  s.stabilityTest = false;
  ASSERT_TRUE(GenerateSequence(d, kCbhBipoleBipole, s, noise).added);
  const ElectrodeGeometry g(d.SeqCables[0].electrodes);
  for (const seqmeas& r : d.SeqCables[0].sequences[0].records) {
    // A and M from one pair of equal length, B and N from the other.
    EXPECT_NEAR(g.ElectrodeDistance(r.A, r.M), g.ElectrodeDistance(r.B, r.N),
                0.05 * g.ElectrodeDistance(r.A, r.M) + 1e-12);
    EXPECT_NEAR(r.K, std::abs(g.GeometricFactor(r.A, r.B, r.M, r.N)), 1e-9);
  }
}

TEST(CbhGenerator, LargePolePoleKeepsOneOfEachPair) {
  // 40 surface electrodes: 1560 candidates, above the size where the old scan
  // compared only within one current electrode.
  NoiseSource noise(11);
  CbhDesign d = OneCable(Line(40, 0, 0, 1, 0));
  ASSERT_TRUE(GenerateSequence(d, kCbhPolePole, Settings(), noise).added);
  EXPECT_EQ(d.SeqCables[0].sequences[0].records.size(), 780u);

  // Reciprocal duplicates in any order are found.
  arofmeas records(1500);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].A = static_cast<int32_t>(i % 50);
    records[i].M = static_cast<int32_t>((i * 7 + 1) % 50);
  }
  FlagDuplicates(records);
  std::set<std::pair<int, int>> kept;
  for (const seqmeas& r : records)
    if (!r.removed) {
      EXPECT_TRUE(kept.insert(std::minmax(r.A, r.M)).second);
    }
}

TEST(CbhGenerator, PairRecordsCarryTheirCables) {
  NoiseSource noise(2);
  CbhDesign d;
  d.SeqCables = {Line(6, 0, 0, 0, 1), Line(6, 4, 0, 0, 1), Line(6, 8, 0, 0, 1)};
  d.ActiveCable = 1;
  d.SecondCable = 2;
  const arelec before = d.SeqCables[1].electrodes;
  SequenceSettings s = Settings(true, 2);
  s.stabilityTest = false;
  ASSERT_TRUE(GenerateSequence(d, kCbhDipoleDipole, s, noise).added);
  const sequence& seq = d.SeqCables[1].sequences[0];
  EXPECT_EQ(seq.name, "dipole-dipole_2-3+r");
  EXPECT_EQ(seq.secondCable, 2);
  bool sawSecondOnly = false;
  for (const seqmeas& r : seq.records) {
    for (auto [c, i] :
         {std::pair{r.cableA, r.A}, {r.cableB, r.B}, {r.cableM, r.M}, {r.cableN, r.N}}) {
      EXPECT_TRUE(c == 1 || c == 2);
      EXPECT_GE(i, 0);
      EXPECT_LT(i, 6);
    }
    sawSecondOnly |= r.cableA == 2 && r.cableB == 2 && r.cableM == 2 && r.cableN == 2;
  }
  EXPECT_TRUE(sawSecondOnly);
  EXPECT_EQ(d.SeqCables[1].electrodes.size(), before.size());
}

TEST(CbhGenerator, NothingGeneratedLeavesTheDesign) {
  NoiseSource noise(4);
  CbhDesign d = OneCable(Line(4, 0, 0, 1, 0));
  for (cableelec& e : d.SeqCables[0].electrodes) e.skip = true;
  EXPECT_EQ(GenerateSequence(d, kCbhPolePole, Settings(), noise).message,
            "No records has been added");
  d.SeqCables[0].electrodes[0].skip = d.SeqCables[0].electrodes[1].skip = false;
  // Every candidate beyond MaxK.
  SequenceSettings tight = Settings();
  tight.maxK = "1";
  EXPECT_FALSE(GenerateSequence(d, kCbhPolePole, tight, noise).added);
  // Filter fields that are no number generate nothing and say which field.
  for (std::string SequenceSettings::*field :
       {&SequenceSettings::maxK, &SequenceSettings::minDip, &SequenceSettings::maxDip}) {
    SequenceSettings bad = Settings();
    bad.*field = "abc";
    const char* caption = field == &SequenceSettings::maxK     ? "MaxK"
                          : field == &SequenceSettings::minDip ? "MinDIP"
                                                               : "MaxDIP";
    const GenerationResult result = GenerateSequence(d, kCbhDipoleDipole, bad, noise);
    EXPECT_FALSE(result.added);
    EXPECT_NE(result.message.find(caption), std::string::npos) << result.message;
  }
  EXPECT_TRUE(d.SeqCables[0].sequences.empty());
  EXPECT_EQ(d.ActiveSequence, -1);
  EXPECT_EQ(d.SeqCables[0].electrodes.size(), 4u);
}

TEST(CbhGenerator, StabilityRejectsNearZeroSums) {
  NoiseSource noise(9);
  // A potential dipole across the equipotential midplane of the current pair: the sum
  // of inverse distances is near 0 and its sign flips under small position errors.
  arelec e(4);
  e[0] = {0, 5};
  e[1] = {10, 5};
  e[2] = {5, 0};
  e[3] = {5.01, 10};
  const ElectrodeGeometry g(e);
  seqmeas r;
  std::tie(r.A, r.B, r.M, r.N) = std::make_tuple(0, 1, 2, 3);
  EXPECT_FALSE(g.TestStability(r, noise));
  seqmeas dd;
  cable c = Line(4, 0, 0, 1, 0);
  std::tie(dd.A, dd.B, dd.M, dd.N) = std::make_tuple(1, 0, 2, 3);
  EXPECT_TRUE(ElectrodeGeometry(c.electrodes).TestStability(dd, noise));
  // Coincident electrodes have no defined factor: unstable.
  arelec same(2);
  seqmeas pp;
  pp.A = 0;
  pp.M = 1;
  EXPECT_FALSE(ElectrodeGeometry(same).TestStability(pp, noise));
}

TEST(CbhDesignEdit, RemovingACableDropsAndRenumbersSequences) {
  NoiseSource noise(6);
  CbhDesign d;
  d.SeqCables = {Line(5, 0, 0, 0, 1), Line(5, 3, 0, 0, 1), Line(5, 6, 0, 0, 1)};
  SequenceSettings s = Settings(false, 2);
  s.stabilityTest = false;
  for (auto [first, second] : {std::pair{0, 1}, {0, 2}, {1, 2}}) {
    d.ActiveCable = first;
    d.SecondCable = second;
    ASSERT_TRUE(GenerateSequence(d, kCbhDipoleDipole, s, noise).added);
  }
  d.SecondCable = -1;
  d.ActiveCable = 2;
  ASSERT_TRUE(GenerateSequence(d, kCbhPolePole, s, noise).added);
  d.ActiveCable = 1;
  RemoveActiveCable(d);
  ASSERT_EQ(d.SeqCables.size(), 2u);
  EXPECT_EQ(d.ActiveCable, 1);
  // Cable 1 keeps its pair with the former cable 3, now cable 2; the rest is gone.
  ASSERT_EQ(d.SeqCables[0].sequences.size(), 1u);
  const sequence& kept = d.SeqCables[0].sequences[0];
  EXPECT_EQ(kept.secondCable, 1);
  // Its name says so: "_1-3" became "_1-2".
  EXPECT_EQ(kept.name, SequenceName(kCbhDipoleDipole, 0, 1, s.reciprocity));
  for (const seqmeas& r : kept.records)
    for (int32_t c : {r.cableA, r.cableB, r.cableM, r.cableN}) EXPECT_TRUE(c == 0 || c == 1);
  for (const seqmeas& r : d.SeqCables[1].sequences[0].records) EXPECT_EQ(r.cableA, 1);
  EXPECT_EQ(d.ActiveSequence, 0);

  // Removing the first cable renumbers the owner of a pair as well: "_2-3" becomes "_1-2".
  CbhDesign e;
  e.SeqCables = {Line(5, 0, 0, 0, 1), Line(5, 3, 0, 0, 1), Line(5, 6, 0, 0, 1)};
  e.ActiveCable = 1;
  e.SecondCable = 2;
  ASSERT_TRUE(GenerateSequence(e, kCbhDipoleDipole, s, noise).added);
  e.SecondCable = -1;
  e.ActiveCable = 0;
  RemoveActiveCable(e);
  ASSERT_EQ(e.SeqCables[0].sequences.size(), 1u);
  EXPECT_EQ(e.SeqCables[0].sequences[0].name, SequenceName(kCbhDipoleDipole, 0, 1, s.reciprocity));
}

}  // namespace
}  // namespace qv
