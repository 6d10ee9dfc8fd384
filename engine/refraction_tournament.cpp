#include <algorithm>
#include <cmath>

#include "engine/refraction_solver.h"

// The tournament tree that gives Dijkstra's loop the listed node of least time: the
// slot's node list is cut into buckets of b entries, the buckets into buckets of b
// buckets (with three tiers), each bucket keeping its least time and which child holds
// it.
namespace qv::refr {
namespace {

// Start of the searches for the least time, and the time above which a bucket counts
// as empty.
constexpr double kSearchStart = 1e10;
constexpr double kEmptyAbove = 1e9;

}  // namespace

void refrcl::TournamentInit(alevels& tree, int m) {
  m = std::max(m, 1);
  tree.tiers = std::sqrt(static_cast<double>(m)) < 50.0 ? 2 : 3;
  tree.b = std::max(1, static_cast<int>(std::ceil(std::pow(m, 1.0 / tree.tiers) - 1e-9)));
  const int b = tree.b;
  tree.levels.assign(tree.tiers - 1, level{});
  int size = (m + b - 1) / b;
  for (level& l : tree.levels) {
    l.best = 0;
    l.buckets.assign(size, bucket{});
    size = (size + b - 1) / b;
  }
}

void refrcl::TournamentLower(int slot, int n, double t) {
  alevels& tree = trees_[slot];
  const int q = nodes_[n].listPosition[slot];
  int j = q / tree.b;
  bucket& first = tree.levels[0].buckets[j];
  if (first.time > t) {
    first.time = t;
    first.bestChild = q;
    first.empty = false;
  }
  for (std::size_t l = 1; l < tree.levels.size(); ++l) {
    const int child = j;
    j /= tree.b;
    bucket& up = tree.levels[l].buckets[j];
    if (t < up.time) {
      up.time = t;
      up.bestChild = child;
      up.empty = false;
    }
  }
}

int refrcl::TournamentPop(int slot) {
  alevels& tree = trees_[slot];
  const int b = tree.b, count = listCount_[slot];
  const int L = static_cast<int>(tree.levels.size());
  std::vector<int> last(L);
  for (int l = 0, v = count; l < L; ++l) {
    v /= b;
    last[l] = std::min(v, static_cast<int>(tree.levels[l].buckets.size()) - 1);
  }
  level& top = tree.levels[L - 1];
  int chosen = -1;
  double least = kSearchStart;
  for (int j = 0; j <= last[L - 1]; ++j)
    if (!top.buckets[j].empty && top.buckets[j].time < least) {
      least = top.buckets[j].time;
      chosen = j;
    }
  if (chosen < 0) return -1;
  top.best = chosen;
  for (int l = L - 2; l >= 0; --l)
    tree.levels[l].best = tree.levels[l + 1].buckets[tree.levels[l + 1].best].bestChild;
  level& bottom = tree.levels[0];
  const int q = bottom.buckets[bottom.best].bestChild;
  const int popped = nodeList_[slot][q];

  // The chosen buckets again, without the popped entry.
  {
    bucket& k = bottom.buckets[bottom.best];
    k.time = kSearchStart;
    k.bestChild = -1;
    for (int e = bottom.best * b; e <= std::min(bottom.best * b + b - 1, count); ++e) {
      const int n = nodeList_[slot][e];
      if (e == q || nodes_[n].done[slot]) continue;
      if (nodes_[n].time[slot] < k.time) {
        k.time = nodes_[n].time[slot];
        k.bestChild = e;
      }
    }
    k.empty = k.time > kEmptyAbove;
  }
  for (int l = 1; l < L; ++l) {
    level& below = tree.levels[l - 1];
    bucket& k = tree.levels[l].buckets[tree.levels[l].best];
    k.time = kSearchStart;
    k.bestChild = -1;
    for (int j = tree.levels[l].best * b;
         j <= std::min(tree.levels[l].best * b + b - 1, last[l - 1]); ++j)
      if (!below.buckets[j].empty && below.buckets[j].time < k.time) {
        k.time = below.buckets[j].time;
        k.bestChild = j;
      }
    k.empty = k.time > kEmptyAbove;
  }
  return popped;
}

}  // namespace qv::refr
