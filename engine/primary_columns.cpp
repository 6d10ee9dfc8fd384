#include "engine/primary_columns.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>

#include "engine/res_forward_invers.h"
#include "numeric/bessel.h"

namespace qv {
namespace {

std::atomic<std::uint64_t> lastGeneration{0};

// Every column the same node depths, every node of a column at the column's x.
bool ColumnsShareDepths(const ResForwardInvers& calc) {
  const int C = calc.columnCount, R = calc.rowCount;
  if (C < 1 || R < 1 || calc.nodes.Length() != C * R) return false;
  for (int c = 0; c < C; ++c) {
    const MeshNode* column = &calc.nodes[c * R];
    for (int r = 0; r < R; ++r)
      if (column[r].z != calc.nodes[r].z || column[r].x != column[0].x) return false;
  }
  return true;
}

}  // namespace

PrimaryColumns BuildPrimaryColumns(const ResForwardInvers& calc) {
  PrimaryColumns table;
  if (!ColumnsShareDepths(calc)) return table;
  const int C = calc.columnCount, R = calc.rowCount;
  table.columns = C;
  table.rows = R;
  table.stride = R + (R % 2);
  const int electrodeCount = calc.electrodes.Length();
  table.sources.resize(static_cast<std::size_t>(electrodeCount));
  // Every (|dx|, zs, zi, image) of a covered electrode's columns, sorted to find the
  // distinct ones.
  struct Key {
    double dx, zs, zi;
    bool image;
    std::int32_t at;  // position in columnEntry
    auto Tie() const { return std::tie(dx, zs, zi, image); }
  };
  std::vector<Key> keys;
  for (int i = 0; i < electrodeCount; ++i) {
    const elecrec& e = calc.electrodes[i];
    if (e.nodeWeights.IsEmpty()) continue;
    PrimaryColumns::Source& s = table.sources[static_cast<std::size_t>(i)];
    s.xs = e.x * calc.strikeFactor;
    s.zs = e.zMesh;
    s.image = !e.onSurfaceEngine;
    s.zi = s.image ? e.zImage : 0.0;
    s.firstColumn = static_cast<std::int32_t>(table.columnEntry.size());
    const double onSource = calc.OnSourceDistance(e);
    for (int c = 0; c < C; ++c) {
      const double dx = std::abs(calc.nodes[c * R].x - s.xs);
      const auto at = static_cast<std::int32_t>(table.columnEntry.size());
      table.columnEntry.push_back(-1);
      // A column within the on-source distance may hold nodes on the source: node by node.
      if (!(dx > onSource)) continue;
      keys.push_back({dx, s.zs, s.zi, s.image, at});
    }
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.Tie() < b.Tie(); });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i == 0 || keys[i].Tie() != keys[i - 1].Tie())
      table.entries.push_back({keys[i].dx, keys[i].zs, keys[i].zi, keys[i].image});
    table.columnEntry[static_cast<std::size_t>(keys[i].at)] =
        static_cast<std::int32_t>(table.entries.size() - 1);
  }
  // Worth it only when the distances recur: otherwise the table is the work of every
  // electrode over again.
  if (table.entries.empty() || 2 * table.entries.size() > table.columnEntry.size())
    return PrimaryColumns{};
  table.generation = ++lastGeneration;
  return table;
}

void EvaluatePrimaryColumns(const PrimaryColumns& table, const ResForwardInvers& calc, double k,
                            arofdoubleM& direct, arofdoubleM& image) {
  const int entries = static_cast<int>(table.entries.size());
  const int size = entries * table.stride;
  bool anyImage = false;
  for (const PrimaryColumns::Entry& e : table.entries) anyImage = anyImage || e.image;
  if (direct.Length() != size) direct = arofdoubleM(size);
  if (anyImage && image.Length() != size) image = arofdoubleM(size);
  if (!anyImage) image = arofdoubleM();
  // The arguments exactly as the node-by-node primary forms them (dx of either sign
  // squares to the same value).
  for (int j = 0; j < entries; ++j) {
    const PrimaryColumns::Entry& e = table.entries[static_cast<std::size_t>(j)];
    double* d = direct.data() + static_cast<std::size_t>(j) * table.stride;
    double* m = anyImage ? image.data() + static_cast<std::size_t>(j) * table.stride : nullptr;
    const double dx2 = e.dx * e.dx;
    for (int r = 0; r < table.rows; ++r) {
      const double z = calc.nodes[r].z;
      const double dz = z - e.zs;
      d[r] = PrimaryArgument(k * std::sqrt(dx2 + dz * dz));
      if (m) {
        const double dzi = z - e.zi;
        m[r] = e.image ? PrimaryArgument(k * std::sqrt(dx2 + dzi * dzi)) : kBeyondK0;
      }
    }
    for (int r = table.rows; r < table.stride; ++r) {
      d[r] = kBeyondK0;
      if (m) m[r] = kBeyondK0;
    }
  }
  BesselK0FastArray(direct.data(), size);
  if (anyImage) BesselK0FastArray(image.data(), size);
}

}  // namespace qv
