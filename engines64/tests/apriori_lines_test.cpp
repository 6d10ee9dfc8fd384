#include "engines64/apriori_lines.h"

#include <gtest/gtest.h>

#include "engines64/engine_mesh.h"

namespace qv::engine64 {
namespace {

// Four parameters of one cell each on a 2 x 2 grid of 1 m cells (0 1 / 2 3), with the
// flatness links 0-1, 0-2, 1-3 and 2-3 entered in both rows, weight 1.
EngineState TwoByTwo() {
  EngineState st;
  SetEngineDefaults(st);
  st.ModelX = arofdoubleM{0.0, 1.0, 2.0};
  st.ModelZ = arofdoubleM{0.0, 1.0, 2.0};
  st.ModelTopo = arofdoubleM(3);
  st.ParamCells = arPoints{Points{{0, 0}}, Points{{1, 0}}, Points{{0, 1}}, Points{{1, 1}}};
  st.FlatnessFilter = arfilt(4);
  auto link = [&](int p, int q, int dir) {
    st.FlatnessFilter[q].Append(filtpoint{q, p, dir, 1.0});
    st.FlatnessFilter[p].Append(filtpoint{p, q, dir, 1.0});
  };
  link(0, 1, 2);
  link(0, 2, 1);
  link(1, 3, 1);
  link(2, 3, 2);
  return st;
}

double LinkWeight(const EngineState& st, int p, int q) {
  for (const filtpoint& f : st.FlatnessFilter[p])
    if (f.Col == q) return f.Weight;
  return -1.0;
}

// A line through the lower part of parameter 0 cuts it along its bottom edge: the link
// 0-2 is weakened in both rows, once; the others stay. Bent inside the outline, the line
// is cut as if it ran straight between its two crossing points.
TEST(AprioriLines, LineAcrossOneOutlineWeakensItsLinkBothWays) {
  struct Case {
    const char* name;
    arofcomplexM line;
    bool cuts;
  };
  const Case cases[] = {
      {"straight", arofcomplexM{{-0.5, 0.9}, {1.5, 0.9}}, true},
      {"bent inside", arofcomplexM{{-0.5, 0.9}, {0.5, 0.5}, {1.5, 0.9}}, true},
      {"inside only", arofcomplexM{{0.2, 0.5}, {0.8, 0.6}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState st = TwoByTwo();
    st.AprioriLines = ararofcomplexM{c.line};
    ApplyAprioriLines(st);
    const double cut = c.cuts ? kAprioriLinkFactor : 1.0;
    EXPECT_EQ(LinkWeight(st, 0, 2), cut);
    EXPECT_EQ(LinkWeight(st, 2, 0), cut);
    for (const auto& [p, q] : {std::pair{0, 1}, {1, 0}, {1, 3}, {3, 1}, {2, 3}, {3, 2}})
      EXPECT_EQ(LinkWeight(st, p, q), 1.0) << p << "-" << q;
  }

  // A vertical line through both columns' boundary cuts 0-1 and 2-3 (two outlines).
  EngineState st = TwoByTwo();
  st.AprioriLines = ararofcomplexM{arofcomplexM{{0.9, -0.5}, {0.9, 2.5}}};
  ApplyAprioriLines(st);
  EXPECT_EQ(LinkWeight(st, 0, 1), kAprioriLinkFactor);
  EXPECT_EQ(LinkWeight(st, 1, 0), kAprioriLinkFactor);
  EXPECT_EQ(LinkWeight(st, 2, 3), kAprioriLinkFactor);
  EXPECT_EQ(LinkWeight(st, 0, 2), 1.0);

  // No lines: nothing changes.
  EngineState none = TwoByTwo();
  ApplyAprioriLines(none);
  for (int p = 0; p < 4; ++p)
    for (const filtpoint& f : none.FlatnessFilter[p]) EXPECT_EQ(f.Weight, 1.0);
}

TEST(AprioriLines, GeometryHelpers) {
  EXPECT_TRUE(SegmentsIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}));
  EXPECT_FALSE(SegmentsIntersect({0, 0}, {1, 1}, {1, 1}, {2, 0}));  // a shared end point
  EXPECT_FALSE(SegmentsIntersect({0, 0}, {1, 0}, {2, 0}, {3, 0}));  // one line
  const complex p = LineIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0});
  EXPECT_DOUBLE_EQ(p.re, 1.0);
  EXPECT_DOUBLE_EQ(p.im, 1.0);
  EXPECT_DOUBLE_EQ(PointLineDistance({1, 3}, {0, 0}, {4, 0}), 3.0);
  std::vector<complex> points{{1.0, 2.0}};
  EXPECT_EQ(PointIndexOf(points, {1.0 + 5e-11, 2.0}), 0);
  EXPECT_EQ(PointIndexOf(points, {1.0 + 5e-10, 2.0}), 1);
  ParamPairs pairs;
  EXPECT_EQ(AppendUniquePair(pairs, {1, 2}), 0);
  EXPECT_EQ(AppendUniquePair(pairs, {2, 1}), 1);
  EXPECT_EQ(AppendUniquePair(pairs, {1, 2}), 0);
}

}  // namespace
}  // namespace qv::engine64
