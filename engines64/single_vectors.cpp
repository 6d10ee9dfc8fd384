/*
 * Conversions, scaled additions, averages and dot products on the engine's arrays. The averages
 * accumulate in double precision, while the dot products stay in single precision, where the
 * grouping of the additions affects the rounded result.
 */
#include "engines64/single_vectors.h"

#include <algorithm>
#include <cmath>

namespace qv::engine64 {

arofdoubleM SinglesToDoubles(const arofsingleM& a) {
  arofdoubleM out(a.Length());
  for (int i = 0; i < a.Length(); ++i) out[i] = a[i];
  return out;
}

arofsingleM DoublesToSingles(const arofdoubleM& a) {
  arofsingleM out(a.Length());
  for (int i = 0; i < a.Length(); ++i) out[i] = static_cast<float>(a[i]);
  return out;
}

void AddScaled(arofdoubleM& y, const arofdoubleM& x, double a) {
  const int n = std::min(y.Length(), x.Length());
  for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

void AddScaledSingles(arofsingleM& y, const arofsingleM& x, float a) {
  const int n = std::min(y.Length(), x.Length());
  for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

double MeanAbsSingles(const arofsingleM& v) {
  if (v.IsEmpty()) return 0.0;
  double sum = 0.0;
  for (const float x : v) sum += std::abs(x);
  return sum / v.Length();
}

void SortSingles(arofsingleM& v) {
  std::sort(v.begin(), v.end());
}

double MedianOfSingles(const arofsingleM& v, int n) {
  n = std::clamp(n, 0, v.Length());
  if (n == 0) return 0.0;
  if (n <= 4) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += v[i];
    return sum / n;
  }
  // Sorting a copy leaves the caller's order intact, which matters because the position in a model
  // vector identifies the parameter.
  arofsingleM sorted(n);
  std::copy_n(v.begin(), n, sorted.begin());
  SortSingles(sorted);
  // For n = 6 this is index 2, the third smallest; for n = 7 it is index 3, the exact middle.
  return sorted[(n - 1) / 2];
}

float DotSingles4(const float* a, const float* b, int n) {
  return DotSinglesRange(a, b, 0, n);
}

float DotSinglesRange(const float* a, const float* b, int from, int to) {
  float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int i = from;
  // Blocks are counted from `from`, so splitting a range in two can change the rounding of the
  // total.
  for (; i + 4 <= to; i += 4)
    for (int l = 0; l < 4; ++l) lane[l] += a[i + l] * b[i + l];
  float sum = (lane[0] + lane[1]) + (lane[2] + lane[3]);
  for (; i < to; ++i) sum += a[i] * b[i];
  return sum;
}

}  // namespace qv::engine64
