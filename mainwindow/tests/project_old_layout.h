#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "mainwindow/project_blocks.h"
#include "state/main_state.h"

// Files of older versions, made from the file of a state with empty lists (but for the
// data set block, which has no items an old version lacks past its own): an empty list
// or text is one real, so every item stands at a place of its own and the items a
// version lacks can be cut out. A test may mark items (change reals in place) before
// cutting.

namespace qv::testing {

// Where the blocks of a state's file begin, in reals.
struct BlockStarts {
  std::size_t settings = 0, model = 0, dataSet = 0, methods = 0, display = 0, end = 0;
};

inline BlockStarts BlocksOf(const MainState& st) {
  RealWriter w;
  auto at = [&w] { return w.Buffer().size() / 8; };
  const ProjectWriteContext plain;
  BlockStarts b;
  WriteProjectHeader(w);
  b.settings = at();
  WriteSettingsBlock(w, st, plain);
  b.model = at();
  WriteModelBlock(w, st);
  b.dataSet = at();
  WriteDataSetBlock(w, st, plain);
  b.methods = at();
  WriteMethodsBlock(w, st, plain);
  b.display = at();
  WriteDisplayBlock(w, st);
  b.end = at();
  return b;
}

// The version-gated items of such a state's file: (first real, count, version).
struct GatedRun {
  std::size_t first, count;
  int since;
};

inline std::vector<GatedRun> GatedRuns(const MainState& st) {
  const BlockStarts b = BlocksOf(st);
  // Lengths of the empty state's blocks; the places below follow from them.
  EXPECT_EQ(b.settings, 3002u);
  EXPECT_EQ(b.dataSet - b.model, 95u);
  EXPECT_EQ(b.display - b.methods, 80u);
  EXPECT_EQ(b.end - b.display, 112u);
  const std::size_t s = b.settings, m = b.model, o = b.methods, d = b.display;
  std::vector<GatedRun> runs{
      // Settings block: the mesh text, the UTM zone, the joint grids, weights and ticks,
      // the cross-gradient settings.
      {s + 3, 1, 140},
      {s + 9, 1, 139},
      {s + 11, 1, 134},
      {s + 12, 9, 135},
      {s + 21, 4, 141},
      {s + 25, 1, 136},
      {s + 26, 1, 137},
      // Model block: the section's layers and the layered window's start model.
      {m + 63, 3, 126},
      // Methods block: the MT ticks, the settings records, the transverse offsets,
      // refraction, the layered switch, TDEM.
      {o + 53, 5, 138},
      {o + 63, 2, 124},
      {o + 65, 1, 125},
      {o + 66, 5, 127},
      {o + 71, 1, 128},
      {o + 72, 8, 129},
      // Display block: its groups in order.
      {d + 0, 1, 130},
      {d + 1, 7, 142},
      {d + 8, 40, 144},
      {d + 48, 1, 145},
      {d + 49, 2, 146},
      {d + 51, 1, 149},
      {d + 52, 47, 150},
      {d + 99, 6, 151},
      {d + 105, 2, 152},
      {d + 107, 2, 153},
      {d + 109, 1, 154},
      {d + 110, 1, 155},
      {d + 111, 1, 157}};
  // Each model slot's layer list.
  for (std::size_t slot = 0; slot < 5; ++slot) runs.push_back({m + 13 + 10 * slot + 9, 1, 126});
  return runs;
}

// The file `reals` of `layout` (by default the empty state) as `version` writes it: the
// items it lacks cut out and the version in front.
inline std::vector<double> OldLayout(const std::vector<double>& reals, int version,
                                     const MainState& layout = MainState{}) {
  std::vector<bool> drop(reals.size(), false);
  for (const GatedRun& run : GatedRuns(layout))
    if (version < run.since)
      for (std::size_t i = run.first; i < run.first + run.count; ++i) drop[i] = true;
  std::vector<double> out;
  for (std::size_t i = 0; i < reals.size(); ++i)
    if (!drop[i]) out.push_back(reals[i]);
  out[0] = version;
  return out;
}

}  // namespace qv::testing
