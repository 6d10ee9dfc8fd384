#include "platform/tests/test_paths.h"
#include "methods/self_potential_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "sections/model_section_data.h"

namespace qv {
namespace {

TEST(SPReader, TakesLinesWithFourNumbersWhoseFourthIsAValue) {
  const SPPointList points = SPPointsFromLines({
      "pos M N dV",              // header words vanish: no numbers
      "1 0.5 1.5",               // three numbers: no point
      "10 9.5 10.5 0.002 7",     // the fifth number is ignored
      "12\t11,5 12.5 -0,004",    // tabs, commas as decimal points
      "14 13.5 14.5 123456789",  // the fourth number is the no-value mark
  });
  ASSERT_EQ(points.Length(), 2);
  EXPECT_EQ(points[0].position, 10.0);
  EXPECT_EQ(points[0].mX, 9.5);
  EXPECT_EQ(points[0].nX, 10.5);
  EXPECT_EQ(points[0].observed, 0.002);
  EXPECT_EQ(points[0].calculated, NoValue);
  EXPECT_EQ(points[0].integrated, NoValue);
  EXPECT_EQ(points[1].mX, 11.5);
  EXPECT_EQ(points[1].observed, -0.004);
}

TEST(SPReader, AFileThatCannotBeReadIsNamedAndGivesNothing) {
  std::string error;
  EXPECT_FALSE(ReadSPFile("/nonexistent/sp.txt", error).has_value());
  EXPECT_NE(error.find("/nonexistent/sp.txt"), std::string::npos);

  const auto dir = std::filesystem::path(QV_BINARY_DIR) / "sp_reader_test";
  std::filesystem::create_directories(dir);
  const std::string binary = (dir / "binary.txt").string();
  std::ofstream(binary, std::ios::binary) << std::string("\0\1\2\xff\n\r\n3 4", 9);
  const auto points = ReadSPFile(binary, error);
  ASSERT_TRUE(points.has_value());
  EXPECT_TRUE(points->IsEmpty());
}

// A data set of one record per reading: M, N electrode indexes, |K| and the SP value.
struct Reading {
  int m, n;
  double k, sp;
};
Asource Readings(const std::vector<Reading>& readings) {
  Asource sources;
  for (const Reading& r : readings) {
    source s;
    s.mIndex = arofintM{r.m};
    s.nIndex = arofintM{r.n};
    grpar g;
    g.geomFactor = r.k;
    g.selfPotential = r.sp;
    s.receivers.Append(g);
    sources.Append(s);
  }
  return sources;
}
elecarray Electrodes(const std::vector<double>& xs) {
  elecarray e;
  for (const double x : xs) {
    elecrec r;
    r.x = x;
    e.Append(r);
  }
  return e;
}

TEST(SPFromReadings, MergesRepeatsByTheirFactorAndKeepsTheNearestPairPerElectrode) {
  const elecarray electrodes = Electrodes({0.0, 5.0, 10.0, 15.0});
  // Three readings of 0-1 with |K| 1, 1, 2 (one read N-M, negated back), a farther pair
  // from electrode 0, a reading without SP and one with a missing electrode.
  const SPPointList points = SPPointsFromReadings(Readings({{0, 1, 1.0, 1.0},
                                                            {1, 0, -1.0, -2.0},
                                                            {0, 1, 2.0, 4.0},
                                                            {0, 2, 1.0, 9.0},
                                                            {2, 3, 1.0, NoValue},
                                                            {2, NoElectrode, 1.0, 3.0},
                                                            {3, 2, 1.0, 0.5}}),
                                                  electrodes);
  ASSERT_EQ(points.Length(), 2);
  EXPECT_DOUBLE_EQ(points[0].observed, 2.75);  // (1 + 2 + 2 * 4) / 4
  EXPECT_EQ(points[0].mX, 0.0);
  EXPECT_EQ(points[0].nX, 5.0);
  EXPECT_EQ(points[0].position, 2.5);
  EXPECT_EQ(points[1].observed, -0.5);  // read as N-M
  EXPECT_EQ(points[1].mX, 10.0);
  EXPECT_EQ(points[1].position, 12.5);

  EXPECT_TRUE(SPPointsFromReadings(Readings({{0, 1, 1.0, NoValue}}), electrodes).IsEmpty());
}

TEST(SPFromReadings, IntegratesTheReadingsAsGradients) {
  SPPointList points(3);
  points[0].mX = 0.0, points[0].nX = 5.0, points[0].observed = 1.0;
  points[1].observed = NoValue;  // left out, keeps its mark
  points[2].mX = 10.0, points[2].nX = 15.0, points[2].observed = 2.0;
  IntegrateSPReadings(points);
  EXPECT_EQ(points[0].integrated, -1.0);
  EXPECT_EQ(points[1].integrated, NoValue);
  EXPECT_DOUBLE_EQ(points[2].integrated, -1.0 - 2.0 / 5.0 * 10.0);
}

// A model section of 3 x 3 cells of 3 m without topography.
struct ThreeByThree : ModelSectionData {
  ThreeByThree() {
    XNodes = arofdoubleM{0.0, 3.0, 6.0, 9.0};
    ZNodes = arofdoubleM{0.0, 3.0, 6.0, 9.0};
  }
};
const ModelSectionData& Section() {
  static const ThreeByThree section;
  return section;
}

// The frame (group 0, polygon 0) and one rectangle per (x0, z0, x1, z1, electronic).
struct Box {
  double x0, z0, x1, z1;
  bool electronic;
};
void Polygons(const std::vector<Box>& boxes, Tnodes& nodes, AllSpolygon& polygons) {
  auto node = [&](double x, double z) {
    Tnode n;
    n.x = x;
    n.z = z;
    nodes.Append(n);
    return nodes.High();
  };
  Polygon frame;
  frame.ring = arofintM{node(-100, -1), node(-100, 100), node(100, 100), node(100, -1)};
  frame.params[polyparam::ConductorType] = std::int32_t{1};  // still never a source
  polygons.Append(SPolygon{frame});
  for (const Box& b : boxes) {
    Polygon p;
    p.ring = arofintM{node(b.x0, b.z0), node(b.x0, b.z1), node(b.x1, b.z1), node(b.x1, b.z0)};
    p.params[polyparam::ConductorType] = std::int32_t{b.electronic ? 1 : 0};
    polygons.Append(SPolygon{p});
  }
}

// The conductor type as the body parameters write it (-123456789 for "electronic", 0
// for ionic), as a new polygon has it (-123456789) and as a file brings it back.
TEST(SPSources, EveryConductorTypeButZeroIsElectronic) {
  const struct {
    PolygonParam value;
    bool electronic;
  } cases[] = {
      {std::int32_t{kUnsetPolygonParam}, true},
      {std::int32_t{0}, false},
      {std::int32_t{1}, true},
      {std::string("-123456789"), true},
      {std::string("0"), false},
      {std::string("*"), false},
      {-123456789.0, true},
      {PolygonParam{}, false},
  };
  for (const auto& c : cases) {
    Polygon p;
    p.params[polyparam::ConductorType] = c.value;
    EXPECT_EQ(ElectronicPolygon(p), c.electronic) << c.value.index();
  }
  Polygon fresh;
  fresh.params = EditorDefaultPolygonParams();
  EXPECT_TRUE(ElectronicPolygon(fresh));
}

TEST(SPSources, ACellIsASourceWhenThreeOfItsFiveSamplesLieInAnElectronicBody) {
  Tnodes nodes;
  AllSpolygon polygons;
  // Cell (0, 0): samples at x 1, 2 and 1.5; a body to x 1.6 holds three (x 1, 1, 1.5).
  // Cell (2, 0): a body to x 7.4 holds only the two samples at x 7. Cell (1, 2) lies
  // wholly in an ionic body.
  Polygons({{-1, -1, 1.6, 3.5, true}, {5.5, -1, 7.4, 3.5, true}, {2.5, 5.5, 6.5, 9.5, false}},
           nodes, polygons);
  const ararofboolM cells = poltofixed(Section(), nodes, polygons);
  ASSERT_EQ(cells.Length(), 3);
  ASSERT_EQ(cells[0].Length(), 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(cells[i][j], i == 0 && j == 0) << i << " " << j;

  // A ring naming a node that is not there is left out rather than read.
  polygons[1][0].ring[0] = 99;
  EXPECT_FALSE(poltofixed(Section(), nodes, polygons)[0][0]);
}

TEST(SPSources, VolumeSourcesAreTheNodesInsideAnyBodyWithTheirGridNeighbours) {
  Tnodes nodes;
  AllSpolygon polygons;
  Polygons({{2, 2, 7, 4, false}}, nodes, polygons);  // holds nodes (1, 1) and (2, 1)
  const spsources sources = VolumeSourceNodes(Section(), nodes, polygons);
  ASSERT_EQ(sources.Length(), 2);
  EXPECT_EQ(sources[0].column, 1);
  EXPECT_EQ(sources[0].row, 1);
  EXPECT_EQ(sources[0].x, 3.0);
  EXPECT_EQ(sources[0].z, 3.0);
  EXPECT_EQ(sources[0].strength, 0.0);
  EXPECT_EQ(sources[0].neighbours.ToVector(), std::vector<int>{1});
  EXPECT_EQ(sources[1].neighbours.ToVector(), std::vector<int>{0});
}

TEST(SPDisplay, CurvesTakeOnlyObservedPointsAndTheValuesTheyHave) {
  SPPointList points(3);
  points[0].position = 1.0, points[0].observed = 5.0, points[0].calculated = 4.0;
  points[1].position = 2.0, points[1].calculated = 3.0;  // no observed value: not drawn
  points[2].position = 3.0, points[2].observed = 6.0, points[2].integrated = -6.0;
  const SPCurves c = SPCurvesOf(points);
  EXPECT_EQ(c.observed.size(), 2u);
  ASSERT_EQ(c.calculated.size(), 1u);
  EXPECT_EQ(c.calculated[0][0], 1.0);
  ASSERT_EQ(c.integrated.size(), 1u);
  EXPECT_EQ(c.integrated[0][0], 3.0);
}

TEST(SPDisplay, ColourIndexSpansTheRampAndOneIntensityTakesOneColour) {
  EXPECT_EQ(VolumeSourceColorIndex(-2.0, -2.0, 2.0), 0);
  EXPECT_EQ(VolumeSourceColorIndex(0.0, -2.0, 2.0), 50);  // 49.5 to even
  EXPECT_EQ(VolumeSourceColorIndex(2.0, -2.0, 2.0), 99);
  EXPECT_EQ(VolumeSourceColorIndex(1.0, 1.0, 1.0), 99);
}

// Points along a line with observed values of U0 at depth z_k: the forward of the
// redox function at each point's depth, as a calculation object would give it for
// sources right below the points.
struct RedoxSynthetic {
  RedoxSettings& redox;
  SPPointList points;
  std::vector<double> depth;
  int runs = 0;
  bool Run(bool) {
    ++runs;
    for (int k = 0; k < points.Length(); ++k) {
      const double z = depth[static_cast<std::size_t>(k)];
      points[k].calculated = redox.RedoxKind == 0
                                 ? redox.RedoxA * -z + redox.RedoxC
                                 : redox.RedoxA * std::exp(-z / redox.RedoxB) + redox.RedoxC;
    }
    return true;
  }
};

TEST(SPInversion, RedoxOfALinearSyntheticRecoversAAndCAndLeavesB) {
  RedoxSettings truth{0, 2.0, 30.0, 0.1};
  RedoxSynthetic synthetic{truth, SPPointList(6), {}};
  for (int k = 0; k < 6; ++k) synthetic.depth.push_back(1.0 + 2.0 * k);
  synthetic.Run(true);
  for (sppoint& p : synthetic.points) p.observed = p.calculated;
  synthetic.points[5].observed = NoValue;  // a point without reading takes no part
  synthetic.points[5].calculated = NoValue;

  RedoxSettings redox{0, 1.0, 17.0, 0.0};
  RedoxSynthetic run{redox, synthetic.points, synthetic.depth};
  SPMisfits misfits;
  ASSERT_EQ(InvertRedox(
                redox, run.points, [&](bool d) { return run.Run(d); }, &misfits),
            SPInversionResult::Done);
  // The RMS of the five readings at the start, (1, 0) against (2, 0.1): |z - 0.1| at
  // z = 1, 3, 5, 7, 9.
  EXPECT_NEAR(misfits.before, std::sqrt((0.81 + 8.41 + 24.01 + 47.61 + 79.21) / 5), 1e-9);
  EXPECT_LT(misfits.after, 1e-3 * misfits.before);
  EXPECT_EQ(misfits.after, SPReadingsMisfit(run.points));
  EXPECT_TRUE(misfits.Fell());
  EXPECT_NEAR(redox.RedoxA, 2.0, 0.02);
  EXPECT_NEAR(redox.RedoxC, 0.1, 0.001);
  EXPECT_EQ(redox.RedoxB, 17.0);
  EXPECT_EQ(run.runs, 10 * 3 + 1);  // per iteration one run and one per parameter
}

TEST(SPInversion, ExponentialRedoxFitsThreeParameters) {
  RedoxSettings truth{1, 2.0, 8.0, -0.5};
  RedoxSynthetic synthetic{truth, SPPointList(8), {}};
  for (int k = 0; k < 8; ++k) synthetic.depth.push_back(5.0 * k);  // over several B
  synthetic.Run(true);
  for (sppoint& p : synthetic.points) p.observed = p.calculated;
  RedoxSettings redox{1, 1.5, 6.0, 0.0};
  RedoxSynthetic run{redox, synthetic.points, synthetic.depth};
  auto misfit = [&] {
    double sum = 0.0;
    for (const sppoint& p : run.points) sum += std::abs(p.observed - p.calculated);
    return sum;
  };
  run.Run(false);
  const double before = misfit();
  ASSERT_EQ(InvertRedox(redox, run.points, [&](bool d) { return run.Run(d); }),
            SPInversionResult::Done);
  EXPECT_LT(misfit(), 1e-3 * before);
  EXPECT_NEAR(redox.RedoxB, 8.0, 0.1);
}

TEST(SPInversion, WithoutReadingsNeitherInversionStartsAndNothingChanges) {
  RedoxSettings redox{0, 1.0, 30.0, 0.0};
  SPPointList points(2);  // no observed values
  int runs = 0;
  auto forward = [&](bool) { return ++runs, true; };
  EXPECT_EQ(InvertRedox(redox, points, forward), SPInversionResult::NoReadings);
  spsources sources(1);
  EXPECT_EQ(InvertVolumeSources(sources, points, forward, {}), SPInversionResult::NoReadings);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(redox.RedoxA, 1.0);
  SPPointList none;
  EXPECT_EQ(InvertRedox(redox, none, forward), SPInversionResult::NoReadings);
}

// Without a source the readings stay 0 whatever A, B, C or the intensities are: the runs
// end at once, changing nothing, and say so rather than "done".
TEST(SPInversion, ReadingsNoParameterMovesEndTheRunUnchanged) {
  SPPointList points(4);
  for (int k = 0; k < 4; ++k) points[k].observed = 0.001 * (k + 1);
  int runs = 0;
  auto forward = [&](bool) {
    ++runs;
    for (sppoint& p : points) p.calculated = 0.0;
    return true;
  };
  for (int kind : {0, 1}) {
    RedoxSettings redox{kind, 1.0, 30.0, 0.0};
    runs = 0;
    EXPECT_EQ(InvertRedox(redox, points, forward), SPInversionResult::Unchanged) << kind;
    EXPECT_EQ(redox.RedoxA, 1.0);
    EXPECT_EQ(redox.RedoxB, 30.0);
    EXPECT_EQ(redox.RedoxC, 0.0);
    EXPECT_EQ(runs, 1 + (kind == 0 ? 2 : 3) + 1);  // one iteration's runs, then the drawing
  }
  spsources sources(2);
  EXPECT_EQ(InvertVolumeSources(sources, points, forward, {}), SPInversionResult::Unchanged);
  EXPECT_EQ(sources[0].strength, 0.0);
}

// The misfit after the run is that of its last forward run, whatever the steps did: a
// last run that reads worse than the first is a misfit that did not fall.
TEST(SPInversion, TheMisfitAfterIsTheLastRunsAndMayNotHaveFallen) {
  SPPointList points(3);
  for (sppoint& p : points) p.observed = 1.0;
  int runs = 0;
  RedoxSettings redox{0, 1.0, 30.0, 0.0};
  auto forward = [&](bool) {
    ++runs;
    const bool last = runs == 10 * 3 + 1;
    for (sppoint& p : points) p.calculated = last ? 3.0 : 0.5 + 0.01 * redox.RedoxA;
    return true;
  };
  SPMisfits misfits;
  EXPECT_EQ(InvertRedox(redox, points, forward, &misfits), SPInversionResult::Done);
  EXPECT_NEAR(misfits.before, 0.49, 1e-12);
  EXPECT_NEAR(misfits.after, 2.0, 1e-12);
  EXPECT_FALSE(misfits.Fell());
  // Unchanged by a thousandth or less is no fall either.
  EXPECT_FALSE((SPMisfits{1.0, 0.9995}).Fell());
  EXPECT_TRUE((SPMisfits{1.0, 0.99}).Fell());
  EXPECT_FALSE(SPMisfits{}.Fell());
}

TEST(SPInversion, VolumeSourcesLowerTheMisfitOfALinearSynthetic) {
  // Three sources along a line under five points; the potential of a source falls off
  // as 1 / (1 + distance^2).
  spsources sources(3);
  for (int s = 0; s < 3; ++s) {
    sources[s].column = s;
    sources[s].x = 2.0 * s;
  }
  sources[0].neighbours = arofintM{1};
  sources[1].neighbours = arofintM{0, 2};
  sources[2].neighbours = arofintM{1};
  SPPointList points(5);
  const double truth[3] = {1.0, -0.5, 2.0};
  auto response = [&](int k, auto strength) {
    double v = 0.0;
    for (int s = 0; s < 3; ++s) {
      const double d = k - sources[s].x;
      v += strength(s) / (1.0 + d * d);
    }
    return v;
  };
  for (int k = 0; k < 5; ++k) points[k].observed = response(k, [&](int s) { return truth[s]; });
  auto forward = [&](bool) {
    for (int k = 0; k < 5; ++k)
      points[k].calculated = response(k, [&](int s) { return sources[s].strength; });
    return true;
  };
  forward(false);
  auto misfit = [&] {
    double sum = 0.0;
    for (const sppoint& p : points)
      sum += (p.observed - p.calculated) * (p.observed - p.calculated);
    return sum;
  };
  const double before = misfit();
  int redraws = 0;
  double lastSmallest = 0.0, lastLargest = 0.0;
  ASSERT_EQ(InvertVolumeSources(sources, points, forward,
                                [&](const spsources&, double lo, double hi) {
                                  ++redraws;
                                  lastSmallest = lo;
                                  lastLargest = hi;
                                }),
            SPInversionResult::Done);
  EXPECT_EQ(redraws, 10);
  EXPECT_LT(misfit(), 1e-3 * before);
  EXPECT_NEAR(lastSmallest, -0.5, 0.05);
  EXPECT_NEAR(lastLargest, 2.0, 0.05);
}

}  // namespace
}  // namespace qv
