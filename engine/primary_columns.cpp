/*
 * Evaluates the primary potential of a source from K0 values that electrodes share.
 * BuildPrimaryColumns reduces the electrode and column pairs to distinct entries,
 * EvaluatePrimaryColumns fills in K0 for those entries at one wavenumber, and PrimaryFromColumns
 * scales them into an electrode's primary. The K0 arrays sit in the calculation object together
 * with primaryGeneration and primaryWave, which must match the table and the current wave before
 * the arrays are used. Columns close to the source go through PrimaryArguments instead, and both
 * routes end in ScalePrimary.
 */
#include "engine/primary_columns.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <tuple>

#include "engine/res_forward_invers.h"
#include "numeric/bessel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {
namespace {

// Incremented before use, so the first table gets 1 and 0 stays the mark of an empty one; atomic
// so that builds in several threads get different numbers.
std::atomic<std::uint64_t> lastGeneration{0};

// Every column the same node depths, every node of a column at the column's x.
bool ColumnsShareDepths(const ResForwardInvers& calc) {
  // Nodes are stored column after column, so node (c, r) is at c * R + r. The comparison is exact:
  // the slightest difference in node depth between columns means no table.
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

PrimaryColumns BuildPrimaryColumns(const ResForwardInvers& calc, PrimaryColumns previous) {
  PrimaryColumns table;
  if (!ColumnsShareDepths(calc)) return table;
  const int C = calc.columnCount, R = calc.rowCount;
  table.columns = C;
  table.rows = R;
  table.stride = R + (R % 2);
  for (int c = 0; c < C; ++c) table.columnX.push_back(calc.nodes[c * R].x);
  const int electrodeCount = calc.electrodes.Length();
  table.sources.resize(static_cast<std::size_t>(electrodeCount));
  // What each electrode's columns depend on; the columns themselves follow below.
  int covered = 0;
  for (int i = 0; i < electrodeCount; ++i) {
    const elecrec& e = calc.electrodes[i];
    // An electrode without node weights keeps firstColumn -1 and takes no slots in columnEntry.
    if (e.nodeWeights.IsEmpty()) continue;
    PrimaryColumns::Source& s = table.sources[static_cast<std::size_t>(i)];
    s.xs = e.x * calc.strikeFactor;
    s.zs = e.zMesh;
    s.image = !e.onSurfaceEngine;
    // Set to 0 for a surface electrode so that an unused image depth cannot keep otherwise equal
    // keys apart.
    s.zi = s.image ? e.zImage : 0.0;
    s.onSource = calc.OnSourceDistance(e);
    // With 50 columns the covered electrodes start at 0, 50, 100 and so on, whatever their
    // electrode numbers.
    s.firstColumn = static_cast<std::int32_t>(covered++ * C);
  }
  if (!previous.Empty() && previous.columns == C && previous.rows == R &&
      previous.columnX == table.columnX && previous.sources == table.sources)
    return previous;
  // Every (|dx|, zs, zi, image) of a covered electrode's columns, sorted to find the
  // distinct ones.
  struct Key {
    double dx, zs, zi;
    bool image;
    std::int32_t at;  // position in columnEntry
    auto Tie() const { return std::tie(dx, zs, zi, image); }
  };
  std::vector<Key> keys;
  for (const PrimaryColumns::Source& s : table.sources) {
    if (s.firstColumn < 0) continue;
    for (int c = 0; c < C; ++c) {
      // The sign is dropped because only the square matters: for a source at 10, columns at 8 and
      // 12 share the distance 2.
      const double dx = std::abs(table.columnX[static_cast<std::size_t>(c)] - s.xs);
      const auto at = static_cast<std::int32_t>(table.columnEntry.size());
      // The slot is reserved before the distance test, which keeps C slots per covered electrode
      // in column order even when some stay -1.
      table.columnEntry.push_back(-1);
      // A column within the on-source distance may hold nodes on the source: node by node.
      if (!(dx > s.onSource)) continue;
      keys.push_back({dx, s.zs, s.zi, s.image, at});
    }
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.Tie() < b.Tie(); });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Sorting puts equal keys side by side, so a new entry starts where the key changes: distances
    // 2, 2, 5 make two entries and the slots 0, 0, 1.
    if (i == 0 || keys[i].Tie() != keys[i - 1].Tie())
      table.entries.push_back({keys[i].dx, keys[i].zs, keys[i].zi, keys[i].image});
    table.columnEntry[static_cast<std::size_t>(keys[i].at)] =
        static_cast<std::int32_t>(table.entries.size() - 1);
  }
  // Worth it only when the distances recur: otherwise the table is the work of every
  // electrode over again.
  if (table.entries.empty() || 2 * table.entries.size() > table.columnEntry.size())
    return PrimaryColumns{};
  // A table gets this far only with at most half as many entries as slots: 500 slots allow 250
  // entries.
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
      // The first column's depths stand for the whole mesh, which holds because the table is built
      // only when the columns share them.
      const double z = calc.nodes[r].z;
      const double dz = z - e.zs;
      d[r] = PrimaryArgument(k * std::sqrt(dx2 + dz * dz));
      if (m) {
        const double dzi = z - e.zi;
        m[r] = e.image ? PrimaryArgument(k * std::sqrt(dx2 + dzi * dzi)) : kBeyondK0;
      }
    }
    // An odd row count leaves one padding slot per entry; it needs a defined argument because the
    // K0 call below runs over the full stride.
    for (int r = table.rows; r < table.stride; ++r) {
      d[r] = kBeyondK0;
      if (m) m[r] = kBeyondK0;
    }
  }
  BesselK0FastArray(direct.data(), size);
  if (anyImage) BesselK0FastArray(image.data(), size);
}

// Writes at the absolute node index, so direct and image must point to arrays for the whole mesh,
// not to the slice that starts at from.
void PrimaryArguments(const ResForwardInvers& calc, const elecrec& e, double onSource, int from,
                      int to, double* direct, double* image) {
  const double k = calc.wave;
  const arnode& nodes = calc.nodes;
  const double xs = e.x * calc.strikeFactor, zs = e.zMesh, zi = e.zImage;
  int n = from;
#if defined(__SSE2__)
  {
    const __m128d vxs = _mm_set1_pd(xs), vzs = _mm_set1_pd(zs), vzi = _mm_set1_pd(zi);
    const __m128d vk = _mm_set1_pd(k), near = _mm_set1_pd(onSource), mark = _mm_set1_pd(-1.0);
    const __m128d zero = _mm_setzero_pd();
    auto select = [](__m128d mask, __m128d a, __m128d b) {
      return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    };
    const __m128d negligible = _mm_set1_pd(kNegligibleK0Argument), beyond = _mm_set1_pd(kBeyondK0);
    auto farther = [&](__m128d argument) {
      return select(_mm_cmpgt_pd(argument, negligible), beyond, argument);
    };
    for (; n + 2 <= to; n += 2) {
      // _mm_set_pd takes the high lane first, so node n lands in the low lane and is stored first.
      const __m128d x = _mm_set_pd(nodes[n + 1].x, nodes[n].x);
      const __m128d z = _mm_set_pd(nodes[n + 1].z, nodes[n].z);
      const __m128d dx = _mm_sub_pd(x, vxs), dz = _mm_sub_pd(z, vzs);
      const __m128d dx2 = _mm_mul_pd(dx, dx);
      const __m128d r = _mm_sqrt_pd(_mm_add_pd(dx2, _mm_mul_pd(dz, dz)));
      _mm_storeu_pd(direct + n, select(_mm_cmple_pd(r, near), mark, farther(_mm_mul_pd(vk, r))));
      if (image) {
        const __m128d dzi = _mm_sub_pd(z, vzi);
        const __m128d ri = _mm_sqrt_pd(_mm_add_pd(dx2, _mm_mul_pd(dzi, dzi)));
        _mm_storeu_pd(image + n, select(_mm_cmpgt_pd(ri, zero), farther(_mm_mul_pd(vk, ri)), mark));
      }
    }
  }
#endif
  for (; n < to; ++n) {
    const MeshNode& node = nodes[n];
    const double dx = node.x - xs, dz = node.z - zs;
    const double r = std::sqrt(dx * dx + dz * dz);
    direct[n] = r <= onSource ? -1.0 : PrimaryArgument(k * r);
    if (image) {
      const double dzi = node.z - zi;
      const double ri = std::sqrt(dx * dx + dzi * dzi);
      // The image uses a test against zero, not onSource: only a node exactly at the image point
      // is marked.
      image[n] = ri > 0.0 ? PrimaryArgument(k * ri) : -1.0;
    }
  }
}

void ScalePrimary(const double* k0, const double* imageK0, int count, double v, double* out) {
  // (x == x is false for NaN only; the lanes keep the scalar operations.)
  int n = 0;
#if defined(__SSE2__)
  const __m128d scale = _mm_set1_pd(v), half = _mm_set1_pd(v * 0.5);
  for (; n + 2 <= count; n += 2) {
    const __m128d direct = _mm_loadu_pd(k0 + n);
    const __m128d valid = _mm_cmpeq_pd(direct, direct);
    if (!imageK0) {
      _mm_storeu_pd(out + n, _mm_and_pd(valid, _mm_mul_pd(scale, direct)));
      continue;
    }
    __m128d image = _mm_loadu_pd(imageK0 + n);
    // A NaN image counts as 0 and leaves the direct part standing; a NaN direct value zeroes the
    // result. With v = 2, K0 0.4 and image 0.2 give 0.6.
    image = _mm_and_pd(_mm_cmpeq_pd(image, image), image);
    _mm_storeu_pd(out + n, _mm_and_pd(valid, _mm_mul_pd(half, _mm_add_pd(direct, image))));
  }
#endif
  for (; n < count; ++n) {
    if (!imageK0) {
      out[n] = k0[n] == k0[n] ? v * k0[n] : 0.0;
      continue;
    }
    const double image = imageK0[n] == imageK0[n] ? imageK0[n] : 0.0;
    out[n] = k0[n] == k0[n] ? v * 0.5 * (k0[n] + image) : 0.0;
  }
}

bool PrimaryFromColumns(const ResForwardInvers& calc, int electrode, double onSource, double v,
                        arofdoubleM& primary, arofdoubleM& scratch) {
  const PrimaryColumns& t = calc.primaryColumns;
  const int columnCount = calc.columnCount, rowCount = calc.rowCount;
  // The K0 arrays belong to one table and one wavenumber; if either has moved on, they are refused
  // and the caller needs another way to the primary.
  if (t.Empty() || calc.primaryGeneration != t.generation || calc.primaryWave != calc.wave ||
      t.columns != columnCount || t.rows != rowCount || columnCount * rowCount != calc.nodeCount ||
      electrode < 0 || electrode >= static_cast<int>(t.sources.size()) ||
      electrode >= calc.electrodes.Length())
    return false;
  const PrimaryColumns::Source& s = t.sources[static_cast<std::size_t>(electrode)];
  const elecrec& e = calc.electrodes[electrode];
  const bool image = !e.onSurfaceEngine;
  const std::size_t tableSize = t.entries.size() * static_cast<std::size_t>(t.stride);
  // The electrode's current position is compared exactly with the one the table was built for, so
  // a moved electrode is refused rather than given old distances.
  if (s.firstColumn < 0 || s.xs != e.x * calc.strikeFactor || s.zs != e.zMesh || s.image != image ||
      (image && s.zi != e.zImage) || calc.primaryDirect.Length() != static_cast<int>(tableSize) ||
      (image && calc.primaryImage.Length() != static_cast<int>(tableSize)))
    return false;
  const std::int32_t* entry = t.columnEntry.data() + s.firstColumn;
  const int R = rowCount;
  for (int c = 0; c < columnCount; ++c) {
    double* d = primary.data() + static_cast<std::size_t>(c) * R;
    if (entry[c] < 0) {
      // A column that may hold nodes on the source: node by node.
      double* m = scratch.data() + static_cast<std::size_t>(c) * R;
      // Whole-array pointers go in because PrimaryArguments indexes by node, while d and m point
      // at this column.
      PrimaryArguments(calc, e, onSource, c * R, (c + 1) * R, primary.data(),
                       image ? scratch.data() : nullptr);
      BesselK0FastArray(d, R);
      if (image) BesselK0FastArray(m, R);
      ScalePrimary(d, image ? m : nullptr, R, v, d);
      continue;
    }
    // The column's K0 straight from the table into the primary.
    const std::size_t at = static_cast<std::size_t>(entry[c]) * t.stride;
    ScalePrimary(calc.primaryDirect.data() + at, image ? calc.primaryImage.data() + at : nullptr, R,
                 v, d);
  }
  return true;
}

}  // namespace qv
