// Loading a water resistivity profile of 10^6 lines (distance, resistivity), given in
// shuffled or in descending order of distance: the file is read, every line checked and
// the pairs sorted. A long profile from an echo sounder on a boat should load in well
// under a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "mainwindow/water_options.h"

namespace {

constexpr int kLines = 1'000'000;

std::string ProfileText(bool descending) {
  std::vector<int> order(kLines);
  std::iota(order.begin(), order.end(), 0);
  if (descending)
    std::reverse(order.begin(), order.end());
  else
    std::shuffle(order.begin(), order.end(), std::mt19937(156));
  std::string text;
  text.reserve(static_cast<std::size_t>(kLines) * 20);
  for (int i : order) {
    // Distances every 0.1 m, resistivities of sea and fresh water.
    text += std::to_string(i / 10) + "." + std::to_string(i % 10) + "\t" +
            std::to_string(0.2 + (i % 97) * 0.5) + "\n";
  }
  return text;
}

std::string WriteProfile(bool descending) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      (descending ? "qv_water_profile_desc.txt" : "qv_water_profile_shuffled.txt");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << ProfileText(descending);
  return path.string();
}

void BM_ReadWaterProfile(benchmark::State& state) {
  const std::string file = WriteProfile(state.range(0) != 0);
  for (auto _ : state) {
    const qv::WaterProfile profile = qv::ReadWaterProfile(file);
    if (profile.pairs.Length() != kLines) state.SkipWithError("lines lost");
    benchmark::DoNotOptimize(profile.pairs.begin());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(BM_ReadWaterProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseWaterProfile(benchmark::State& state) {
  const std::string text = ProfileText(state.range(0) != 0);
  for (auto _ : state) {
    const qv::arofcomplexM pairs = qv::ParseWaterProfile(text);
    benchmark::DoNotOptimize(pairs.begin());
  }
}
BENCHMARK(BM_ParseWaterProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
