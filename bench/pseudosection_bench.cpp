// The pseudosection of a long dipole-dipole line (about 2000 readings) drawn as the
// smooth colour image at 1600 × 600 pixels: the triangulation with its neighbour
// links, and the rendering of the image. The display redraws the image on every resize
// and zoom, so the rendering should take well under a second (a few milliseconds is
// the aim); the triangulation runs when the data change.

#include <benchmark/benchmark.h>

#include <cmath>

#include "sections/pseudo_image.h"
#include "sections/pseudo_section_data.h"

namespace {

using namespace qv;

// 120 electrodes 1 m apart, levels n = 1 .. 19 under the midpoints of the arrays, over
// a resistive block in a conductive layered ground.
void FillSection(PseudoSectionData& s) {
  s.PointCount = 1;
  for (int n = 1; n <= 19; ++n) {
    for (int a = 0; a + n + 2 < 120; ++a) {
      const double x = a + (n + 2) / 2.0;
      const double z = 0.2 * (n + 1);
      const double block = 400 * std::exp(-((x - 60) * (x - 60) / 200 + (z - 2.5) * (z - 2.5)));
      s.AddPoint(x, z, 50 + 30 * z + block + 5 * std::sin(7 * x), false);
    }
  }
}

void BM_Triangulation(benchmark::State& state) {
  PseudoSectionData s;
  FillSection(s);
  for (auto _ : state) {
    s.RebuildGeometry(true);
    benchmark::DoNotOptimize(s.TriangleCount);
  }
  state.counters["points"] = s.PointCount - 1;
  state.counters["triangles"] = s.TriangleCount;
}
BENCHMARK(BM_Triangulation)->Unit(benchmark::kMillisecond);

void BM_SmoothImage1600x600(benchmark::State& state) {
  PseudoSectionData s;
  FillSection(s);
  s.LogScale = true;
  s.RebuildGeometry(true);
  s.UpdateColorScaleLimits();
  for (auto _ : state) {
    RasterImage image = RenderSectionImage(s, 1600, 600);
    benchmark::DoNotOptimize(image.Rgb.data());
  }
  state.counters["points"] = s.PointCount - 1;
}
BENCHMARK(BM_SmoothImage1600x600)->Unit(benchmark::kMillisecond);

// The vector image (colour bands and isolines of 15 levels) of the same line, and of
// a grid-mode section at the node limit (200 × 200 nodes): it is rebuilt whenever the
// section is refreshed (scale changes, zooms).
void BM_VectorImage(benchmark::State& state) {
  PseudoSectionData s;
  if (state.range(0) == 0) {
    FillSection(s);
    s.RebuildGeometry(true);
  } else {
    s.GridMode = true;
    s.GridX = arofdoubleM(200);
    s.GridZ = arofdoubleM(200);
    s.GridValues = MakeMatrix<arofdoubleM>(200, 200);
    for (int j = 0; j < 200; ++j) s.GridX[j] = s.GridZ[j] = j;
    for (int j = 0; j < 200; ++j)
      for (int k = 0; k < 200; ++k)
        s.GridValues[j][k] = 100 + 50 * std::sin(j / 15.0) * std::cos(k / 11.0) + k * 0.3;
    s.RebuildGeometry(true);
  }
  s.UpdateColorScaleLimits();
  s.UpdateExtent();
  std::size_t points = 0;
  for (auto _ : state) {
    s.BuildVectorImage();
    benchmark::DoNotOptimize(s.VectorImage.Shapes.data());
  }
  for (const VectorShape& shape : s.VectorImage.Shapes) points += shape.Points.size();
  state.counters["triangles"] = s.TriangleCount;
  state.counters["shapes"] = static_cast<double>(s.VectorImage.Shapes.size());
  state.counters["shape_points"] = static_cast<double>(points);
}
BENCHMARK(BM_VectorImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
