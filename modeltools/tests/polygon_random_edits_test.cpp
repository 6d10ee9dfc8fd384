/*
 * Drives the polygon edits with random input and checks the whole model after each attempt.
 * RandomEdits owns the generator and the model; Step picks an edit, draws its arguments from the
 * current model and reports its name and whether it was done. The test takes a snapshot before
 * each step, then asks for a fault-free model after a done edit and for an identical one after a
 * refused edit. A tally by name shows at the end that edits were both accepted and refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "modeltools/polygon_topology.h"
#include "modeltools/tests/polygon_model_check.h"

namespace qv {
namespace {

using testing::Snapshot;
using testing::TestModel;

// Random edit sequences, as a user's clicks would give them: every edit either keeps the
// model valid or refuses and leaves it exactly as it was.
class RandomEdits {
 public:
  // The topography runs from x = -10 to 110, past both sides of the box. The seed fixes the
  // generator's sequence, so a failing step can be reached again.
  explicit RandomEdits(unsigned seed)
      : rng_(seed), m_({0, 100, 0, 50}, arofcomplexM{{-10, 0}, {50, 5}, {110, 0}}) {}

  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng_);
  }
  // An index in 0..n-1, or -1 when there is nothing to pick from. Most callers index with the
  // result straight away and so rely on groups and rings not being empty.
  int Pick(int n) { return n <= 0 ? -1 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  int RandomGroup() { return Pick(m_.polygons.Length()); }
  int RandomRingNode() {
    int g = RandomGroup();
    const SPolygon& group = m_.polygons[g];
    const arofintM& ring = group[Pick(group.Length())].ring;
    return ring[Pick(ring.Length())];
  }
  // A node of the group on its boundary (class below 2), -1 when there is none.
  int BoundaryNode(int g) {
    // A node shared by several polygons is listed once for each, which makes it likelier to be
    // drawn.
    std::vector<int> nodes;
    for (const Polygon& p : m_.polygons[g])
      for (int v : p.ring)
        if (m_.nodes[v].nodeClass < 2) nodes.push_back(v);
    return nodes.empty() ? -1 : nodes[Pick(static_cast<int>(nodes.size()))];
  }
  complex Point(int v) const { return {m_.nodes[v].x, m_.nodes[v].z}; }

  // One random edit; the name of what was tried and whether it was done.
  std::pair<std::string, bool> Step() {
    // Above 150 nodes only cases 5 and 6 are drawn, which delete nodes or polygons. This bounds
    // the model's size, and with it the cost of the checks after each step.
    const bool crowded = m_.nodes.Length() > 150;
    const int op = crowded ? 5 + Pick(2) : Pick(10);
    switch (op) {
      case 0: {
        // Sorted angles on one circle give a ring that doesn't cross itself. Half the rings are
        // reversed to exercise the turning. With a centre at x = 5 and a radius of 6 a ring can
        // reach x = -1, outside the box.
        const double cx = Uniform(5, 95), cz = Uniform(8, 45), r = Uniform(1, 6);
        const int n = 3 + Pick(3);
        std::vector<double> angles;
        for (int k = 0; k < n; ++k) angles.push_back(Uniform(0, 2 * M_PI));
        std::sort(angles.begin(), angles.end());
        if (Pick(2)) std::reverse(angles.begin(), angles.end());
        arofcomplexM ring;
        for (double a : angles) ring.Append({cx + r * std::cos(a), cz + r * std::sin(a)});
        return {"AddPolygonFromRing", AddPolygonFromRing(ring, m_.polygons, m_.nodes, m_.defaults)};
      }
      case 1: {
        // Half of them against the frame's group, where bodies meet the box.
        const int g = Pick(2) ? 0 : RandomGroup();
        // The two draws can give the same node, or -1 when the group has no boundary node; both
        // count as a refusal without a call.
        const int s = BoundaryNode(g), e = BoundaryNode(g);
        if (s < 0 || s == e) return {"CloseAlongBoundary", false};
        arofcomplexM path{Point(s)};
        // One or two points scattered up to 8 around the middle of the chord, with z held at 0.5
        // or more. The path must begin and end at the chosen nodes themselves.
        const complex mid{(Point(s).re + Point(e).re) / 2, (Point(s).im + Point(e).im) / 2};
        for (int k = 0, n = 1 + Pick(2); k < n; ++k)
          path.Append({mid.re + Uniform(-8, 8), std::max(0.5, mid.im + Uniform(-8, 8))});
        path.Append(Point(e));
        const bool reverse = Pick(2) == 1;
        if (g == 0)
          return {"CloseAlongBoundaryAndClassify",
                  CloseAlongBoundaryAndClassify(s, e, reverse, m_.nodes, m_.polygons, path,
                                                m_.defaults, m_.box)};
        return {"CloseAlongBoundary",
                CloseAlongBoundary(s, e, g, reverse, m_.nodes, m_.polygons, path, m_.defaults)};
      }
      case 2: {
        const int g = RandomGroup();
        const arofintM& ring = m_.polygons[g][Pick(m_.polygons[g].Length())].ring;
        int id;
        return {"SplitPolygonAlongChord",
                SplitPolygonAlongChord(ring[Pick(ring.Length())], ring[Pick(ring.Length())], g, id,
                                       m_.nodes, m_.polygons)};
      }
      case 3: {
        const int g = RandomGroup(), i = Pick(m_.polygons[g].Length());
        const arofintM& ring = m_.polygons[g][i].ring;
        // An edge starts at one of the first n ring positions, and the last one wraps around: with
        // n = 4, k = 3 joins ring[3] to ring[0].
        const int n = EdgePositions(m_.polygons, g, i), k = Pick(n);
        const int a = ring[k], b = ring[(k + 1) % n];
        // Stays clear of the edge's ends and is up to 0.1 off its line in x and z, as a click
        // would be.
        const double t = Uniform(0.2, 0.8);
        const complex p{Point(a).re + t * (Point(b).re - Point(a).re) + Uniform(-0.1, 0.1),
                        Point(a).im + t * (Point(b).im - Point(a).im) + Uniform(-0.1, 0.1)};
        return {"InsertNodeOnEdge", InsertNodeOnEdge(a, b, g, 4, 4, m_.nodes, m_.polygons, p,
                                                     LinearPixelMapping(4, 4))};
      }
      case 4: {
        // The nodes may come from one group or from two, so merges within a group and across
        // groups both occur.
        const int a = RandomRingNode(), b = RandomRingNode();
        int ga = -1, gb = -1;
        GroupOfNode(a, ga, m_.polygons);
        GroupOfNode(b, gb, m_.polygons);
        return {"MergeNodes", MergeNodes(a, b, ga, m_.nodes, m_.polygons, gb)};
      }
      case 5: {
        const int v = RandomRingNode();
        int g = -1;
        GroupOfNode(v, g, m_.polygons);
        return {"DeleteNode", DeleteNode(v, g, m_.polygons, m_.nodes)};
      }
      case 6: {
        // Polygon 0 of group 0 is the frame, which can't be deleted or detached, so this case and
        // case 8 draw some sure refusals.
        const int g = RandomGroup();
        return {"DeletePolygon",
                DeletePolygon(Pick(m_.polygons[g].Length()), g, m_.polygons, m_.nodes)};
      }
      case 7: {
        const int v = RandomRingNode();
        int g = -1;
        GroupOfNode(v, g, m_.polygons);
        return {"SplitSharedNode", SplitSharedNode(v, g, m_.polygons, m_.nodes)};
      }
      case 8: {
        const int g = RandomGroup();
        return {"DetachPolygon",
                DetachPolygon(Pick(m_.polygons[g].Length()), g, m_.polygons, m_.nodes)};
      }
      default: {
        // A move as the chart makes it: kept only when the group is still valid.
        const int v = RandomRingNode();
        int g = -1;
        GroupOfNode(v, g, m_.polygons);
        if (m_.nodes[v].kind != nodekind::Inner) return {"move", false};
        // The check needs the node at its new place, so the move is made first and the saved node
        // put back if the check fails.
        const Tnode old = m_.nodes[v];
        m_.nodes[v].x += Uniform(-3, 3);
        m_.nodes[v].z += Uniform(-3, 3);
        if (CheckGroupGeometry(arofintM{v}, g, m_.polygons, 0, m_.nodes)) return {"move", true};
        m_.nodes[v] = old;
        return {"move", false};
      }
    }
  }

  TestModel& model() { return m_; }

 private:
  std::mt19937 rng_;
  TestModel m_;
};

TEST(PolygonRandomEdits, EveryEditKeepsTheModelValidOrChangesNothing) {
  RandomEdits edits(73);
  std::map<std::string, std::array<int, 2>> tally;  // refused, done
  for (int step = 0; step < 2000; ++step) {
    // Must be taken before Step, which edits the model in place.
    const Snapshot before(edits.model());
    const auto [name, done] = edits.Step();
    ++tally[name][done ? 1 : 0];
    if (done) {
      // Stops at the first fault, since later edits on a broken model would say nothing about
      // their own correctness.
      ASSERT_EQ(edits.model().Fault(), "") << "step " << step << ": " << name;
    } else {
      ASSERT_TRUE(before.Same(edits.model()))
          << "step " << step << ": refused " << name << " changed the model";
    }
  }
  // Every kind of edit was both done and refused somewhere, so the sequence reached the
  // interesting cases.
  for (const auto& [name, counts] : tally) {
    EXPECT_GT(counts[1], 0) << name << " never done";
    EXPECT_GT(counts[0], 0) << name << " never refused";
  }
}

}  // namespace
}  // namespace qv
