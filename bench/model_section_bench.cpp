// The model section of a 200 × 40 cell model under sloping ground drawn at 1600 × 600
// pixels: cell by cell (fills, mesh lines, object borders) and as the smooth image
// (node values, four shaded triangles per cell), with and without the depth of
// investigation as transparency. The section redraws its picture on every resize,
// zoom and edit of many cells, so a full drawing should take well under the time of a
// screen refresh or two.

#include <benchmark/benchmark.h>

#include <cmath>

#include "sections/model_section_data.h"

namespace {

using namespace qv;

struct DoiHost : HeadlessModelSectionHost {
  bool DoiTransparency() const override { return true; }
  ararofdoubleM DepthOfInvestigation() const override { return grid; }
  ararofdoubleM grid;
};

// 200 columns of 1 m over ground falling 12 m, 40 rows thickening with depth, a
// conductive layer over a resistive block in a background of 100 ohm m.
void MakeModel(ModelSectionData& s, DoiHost* doi) {
  arofdoubleM x, z;
  for (int i = 0; i <= 200; ++i) x.Append(i);
  for (int j = 0; j <= 40; ++j) z.Append(0.5 * j + 0.02 * j * j);
  s.ReferenceElevation = 100;
  s.SetMesh(x, z, {{0, 100}, {70, 97}, {130, 91}, {200, 88}}, 100);
  if (doi) doi->grid = ararofdoubleM(s.LastColumn + 1);
  for (int c = 0; c <= s.LastColumn; ++c) {
    if (doi) doi->grid[c] = arofdoubleM(s.LastRow + 1);
    for (int r = 0; r <= s.LastRow; ++r) {
      const double depth = (z[r] + z[r + 1]) / 2;
      const double block =
          std::exp(-((c - 100) * (c - 100) / 400.0 + (depth - 15) * (depth - 15) / 30));
      s.ValueLayers[0][c][r] = (depth < 4 ? 20 : 100) * (1 + 9 * block) * (1 + 0.1 * std::sin(c));
      if (doi) doi->grid[c][r] = depth / 40;
    }
  }
  s.SizeImage(1600, 600);
}

void BM_CellPicture1600x600(benchmark::State& state) {
  ModelSectionData s;
  MakeModel(s, nullptr);
  s.BordersVisible = true;
  for (auto _ : state) {
    s.DrawCells();
    benchmark::DoNotOptimize(s.ModelImage.Rgb.data());
  }
  state.counters["cells"] = s.CellCount;
}
BENCHMARK(BM_CellPicture1600x600)->Unit(benchmark::kMillisecond);

void BM_SmoothPicture1600x600(benchmark::State& state) {
  ModelSectionData s;
  MakeModel(s, nullptr);
  s.SmoothMode = true;
  for (auto _ : state) {
    s.DrawCells();
    benchmark::DoNotOptimize(s.ModelImage.Rgb.data());
  }
  state.counters["cells"] = s.CellCount;
}
BENCHMARK(BM_SmoothPicture1600x600)->Unit(benchmark::kMillisecond);

void BM_SmoothPictureWithDoi1600x600(benchmark::State& state) {
  DoiHost host;
  ModelSectionData s;
  s.Host = &host;
  MakeModel(s, &host);
  s.SmoothMode = true;
  for (auto _ : state) {
    s.DrawCells();
    benchmark::DoNotOptimize(s.ModelImage.Rgb.data());
  }
  state.counters["cells"] = s.CellCount;
}
BENCHMARK(BM_SmoothPictureWithDoi1600x600)->Unit(benchmark::kMillisecond);

}  // namespace
