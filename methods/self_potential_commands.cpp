/*
 * Turns text lines or resistivity readings into self-potential points, finds the cells and nodes
 * of the polygon model that act as sources, and fits source parameters to the points. Both
 * inversions run the same loop: a forward run sets a baseline in `calculatedCopy`, one more run
 * per parameter gives the derivatives against it, and a damped step changes the parameters in
 * place. The forward callback gets no parameters as arguments, so it has to see the caller's own
 * objects and write into the same point list. That shared state fixes the order: baseline,
 * derivatives, restore, step.
 */
#include "methods/self_potential_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "dataio/readers/text_lines.h"
#include "numeric/linear_algebra.h"
#include "numeric/number_text.h"
#include "numeric/point_in_polygon.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

constexpr int kIterations = 10;
constexpr double kStep = 0.1;  // parameter step of the derivatives
constexpr double kSvdThreshold = 1e-12;

sppoint NewPoint(double position, double m, double n, double observed) {
  sppoint p;
  p.position = position;
  p.mX = m;
  p.nX = n;
  p.observed = observed;
  return p;
}

// The ring of a polygon as points; empty when an entry names no node.
arofcomplexM RingPoints(const arofintM& ring, const Tnodes& nodes) {
  arofcomplexM points(ring.Length());
  for (int k = 0; k < ring.Length(); ++k) {
    // One bad index discards the whole ring, since leaving out a single corner would change the
    // polygon's shape.
    if (ring[k] < 0 || ring[k] >= nodes.Length()) return {};
    points[k] = {nodes[ring[k]].x, nodes[ring[k]].z};
  }
  return points;
}

// The rings of the polygons (not the background) that `take` accepts.
template <class Take>
std::vector<arofcomplexM> PolygonRings(const Tnodes& nodes, const AllSpolygon& polygons,
                                       Take take) {
  std::vector<arofcomplexM> rings;
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i) {
      // The frame encloses the model, so as a ring it would turn the whole model into a source.
      if (g == 0 && i == 0) continue;  // the model frame
      if (!take(polygons[g][i])) continue;
      arofcomplexM ring = RingPoints(polygons[g][i].ring, nodes);
      // Also drops the empty ring that RingPoints returns for a bad node index.
      if (ring.Length() >= 3) rings.push_back(ring);
    }
  return rings;
}

bool InsideAny(const complex& point, const std::vector<arofcomplexM>& rings) {
  return std::any_of(rings.begin(), rings.end(),
                     [&](const arofcomplexM& ring) { return PointInPolygon(point, ring); });
}

// The points whose observed value the inversions fit.
std::vector<int> ObservedPoints(const SPPointList& points) {
  std::vector<int> used;
  for (int k = 0; k < points.Length(); ++k)
    if (points[k].observed != NoValue) used.push_back(k);
  return used;
}

// Observed minus calculated, so the solved step is added to the parameters, not subtracted. A
// point without a calculated value gives 0 and does not pull on the step.
double Residual(const sppoint& p) {
  return p.calculated == NoValue ? 0.0 : p.observed - p.calculated;
}

// One damped step: rows of J are the parameters, columns the fitted points. The damping
// is the largest diagonal element (at least 0) over 1000; with neighbours it is taken
// from the neighbours' share too, which smooths the step.
arofdoubleM DampedStep(const std::vector<std::vector<double>>& J, const std::vector<double>& r,
                       const std::vector<std::vector<int>>* neighbours) {
  // Builds the normal equations: N is J times its transpose, g is J times the residuals, and the
  // solution of N * step = g is the change of the parameters.
  const int n = static_cast<int>(J.size());
  ararofdoubleM N(n);
  arofdoubleM g(n);
  double largest = 0.0;
  for (int a = 0; a < n; ++a) {
    N[a] = arofdoubleM(n);
    for (int b = 0; b < n; ++b) {
      double sum = 0.0;
      for (std::size_t k = 0; k < r.size(); ++k) sum += J[a][k] * J[b][k];
      N[a][b] = sum;
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < r.size(); ++k) sum += J[a][k] * r[k];
    g[a] = sum;
    largest = std::max(largest, N[a][a]);
  }
  // With a largest diagonal element of 50 lambda is 0.05; a parameter with two neighbours then
  // gets +0.05 on its diagonal and -0.025 in each neighbour's column.
  const double lambda = largest / 1000.0;
  for (int a = 0; a < n; ++a) {
    N[a][a] += lambda;
    if (!neighbours) continue;
    const std::vector<int>& around = (*neighbours)[static_cast<std::size_t>(a)];
    // The added terms of a row sum to zero, so a change shared by a whole neighbourhood is not
    // damped, only differences within it. A parameter without neighbours keeps the plain damping.
    // Rows with different neighbour counts get different shares, so N need not stay symmetric.
    for (const int t : around) N[a][t] -= lambda / static_cast<double>(around.size());
  }
  return SolveSvd(N, g, kSvdThreshold);
}

// The derivative of every fitted point by one parameter, by a forward step of 0.1.
bool Derivatives(double& parameter, const SPPointList& points, const std::vector<int>& used,
                 const SPForward& forward, std::vector<double>& row) {
  // Needs the baseline of ForwardAndResiduals in `calculatedCopy`. The forward run overwrites
  // `calculated` with the response to the moved parameter; the step is taken back before the
  // result is tested, so a failed run does not leave the parameter moved.
  parameter += kStep;
  const bool ok = forward(false);
  parameter -= kStep;
  if (!ok) return false;
  // A point lacking either value keeps derivative 0 and so has no say in the step. Otherwise a
  // baseline of 12.0 and a moved value of 12.5 give 0.5 / 0.1 = 5.
  row.assign(used.size(), 0.0);
  for (std::size_t k = 0; k < used.size(); ++k) {
    const sppoint& p = points[used[k]];
    if (p.calculated != NoValue && p.calculatedCopy != NoValue)
      row[k] = (p.calculated - p.calculatedCopy) / kStep;
  }
  return true;
}

// Runs the forward with drawing and keeps its values: the residuals of the fitted points.
bool ForwardAndResiduals(SPPointList& points, const std::vector<int>& used,
                         const SPForward& forward, std::vector<double>& r) {
  if (!forward(true)) return false;
  // The copy covers the unfitted points too, because RestoreCalculated later writes it back to the
  // whole list.
  for (sppoint& p : points) p.calculatedCopy = p.calculated;
  r.resize(used.size());
  for (std::size_t k = 0; k < used.size(); ++k) r[k] = Residual(points[used[k]]);
  return true;
}

// After the derivative runs `calculated` holds the response to the last moved parameter; this
// brings back the response to the unmoved ones.
void RestoreCalculated(SPPointList& points) {
  for (sppoint& p : points) p.calculated = p.calculatedCopy;
}

// Some parameter moves some reading. Without a source every calculated value is exactly
// zero whatever the parameters are, and so is every derivative.
bool AnySensitivity(const std::vector<std::vector<double>>& J) {
  for (const std::vector<double>& row : J)
    for (double d : row)
      if (d != 0.0 && std::isfinite(d)) return true;
  return false;
}

}  // namespace

// ---- Readers

SPPointList SPPointsFromLines(const std::vector<std::string>& lines) {
  SPPointList points;
  for (const std::string& line : lines) {
    const arofdoubleM v = SplitToDoubles(line, 0);
    // Words yield no numbers, so a heading line falls out here as too short. The length is tested
    // first because v[3] exists only from four numbers on.
    if (v.Length() < 4 || v[3] == NoValue) continue;
    points.Append(NewPoint(v[0], v[1], v[2], v[3]));
  }
  return points;
}

std::optional<SPPointList> ReadSPFile(const std::string& fileName, std::string& error) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    error = "Cannot read the file " + fileName + ".";
    return std::nullopt;
  }
  return SPPointsFromLines(*lines);
}

SPPointList SPPointsFromReadings(const Asource& sources, const elecarray& electrodes) {
  // Merged and rejected items are only marked inactive, never erased, so the indices held by the
  // loops below stay valid.
  struct Item {
    int first, second;
    double value, weight;
    bool active = true;
  };
  std::vector<Item> items;
  auto valid = [&](int e) { return e >= 0 && e < electrodes.Length(); };
  for (const source& s : sources) {
    // The three lists may differ in length; only receivers with both electrode indices are read.
    const int count = std::min({s.receivers.Length(), s.mIndex.Length(), s.nIndex.Length()});
    for (int r = 0; r < count; ++r) {
      const double v = s.receivers[r].selfPotential;
      const int m = s.mIndex[r], n = s.nIndex[r];
      if (v == NoValue || !std::isfinite(v) || !valid(m) || !valid(n)) continue;
      const double k = s.receivers[r].geomFactor;
      // A reading without a usable geometric factor gets weight 0: it counts in a merge only when
      // none of the repeats has a weight.
      const double weight = std::isfinite(k) && k != NoValue ? std::abs(k) : 0.0;
      // Puts the lower electrode index first so that both directions of a pair can merge. Swapping
      // the electrodes reverses the voltage: M 7, N 4 with +3 becomes the pair 4, 7 with -3.
      if (m <= n)
        items.push_back({m, n, v, weight});
      else
        items.push_back({n, m, -v, weight});
    }
  }
  if (items.empty()) return {};
  // Repeats of one pair: their |K|-weighted mean (the plain mean without weights).
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].active) continue;
    // Values 10 and 16 with weights 1 and 3 give (10 + 48) / 4 = 14.5; with both weights 0 the
    // plain mean 13 is taken.
    double sum = items[i].weight * items[i].value, weights = items[i].weight;
    double plain = items[i].value;
    int count = 1;
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      Item& other = items[j];
      if (!other.active || other.first != items[i].first || other.second != items[i].second)
        continue;
      sum += other.weight * other.value;
      weights += other.weight;
      plain += other.value;
      ++count;
      other.active = false;
    }
    items[i].value = weights > 0.0 ? sum / weights : plain / count;
  }
  // One pair per first electrode: the one with the nearest second electrode.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].active) continue;
    // Nearest goes by electrode index, not by distance: of the pairs 4-7, 4-5 and 4-9 only 4-5
    // stays. This must follow the merging, which leaves one active item per pair.
    std::size_t best = i;
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[j].active && items[j].first == items[i].first &&
          items[j].second < items[best].second)
        best = j;
    // Starts at i itself, since the item that opened the search may have lost to a later one.
    for (std::size_t j = i; j < items.size(); ++j)
      if (j != best && items[j].active && items[j].first == items[i].first) items[j].active = false;
  }
  std::vector<sppoint> kept;
  for (const Item& item : items) {
    if (!item.active) continue;
    const double m = electrodes[item.first].x, n = electrodes[item.second].x;
    kept.push_back(NewPoint((m + n) / 2.0, m, n, item.value));
  }
  // The integration below steps from one point to the next, so the points must be in order along
  // the line first.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const sppoint& a, const sppoint& b) { return a.position < b.position; });
  SPPointList points;
  for (const sppoint& p : kept) points.Append(p);
  IntegrateSPReadings(points);
  return points;
}

// Each reading becomes a gradient over its own M-N length and is carried from the previous N to
// its own N, which bridges gaps and overlaps. Points 0-10 with 5, 10-20 with 3 and 30-40 with 4
// give -5, -8 and -8 - 0.4 * 20 = -16. Points without an observed value are passed over and do not
// move the previous N.
void IntegrateSPReadings(SPPointList& points) {
  double sum = 0.0, previousN = 0.0;
  bool first = true;
  for (sppoint& p : points) {
    if (p.observed == NoValue) continue;
    if (first) {
      // There is no previous N yet, so the first reading enters with its full voltage.
      sum -= p.observed;
      first = false;
    } else if (p.nX != p.mX) {
      sum -= p.observed / (p.nX - p.mX) * (p.nX - previousN);
    }
    // A point with M equal to N has no gradient: it leaves the sum unchanged but still moves the
    // previous N and stores the sum.
    previousN = p.nX;
    p.integrated = sum;
  }
}

// ---- Sources in the polygon model

bool ElectronicPolygon(const Polygon& polygon) {
  // The parameter may hold one of several types, so each is tested in its own way; an unset one
  // counts as not electronic.
  return std::visit(
      [](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return false;
        } else if constexpr (std::is_same_v<T, std::string>) {
          const double d = StrToValue(v);
          return d != NoValue && d != 0.0;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v;
        } else if constexpr (std::is_same_v<T, double>) {
          // NaN is unequal to 0 and would otherwise count as electronic.
          return v != 0.0 && v != NoValue && !std::isnan(v);
        } else {
          // Every value but 0 is electronic: the body parameters write -123456789 for
          // it, which is also what a new polygon gets.
          return v != 0;
        }
      },
      polygon.params[polyparam::ConductorType]);
}

ararofboolM poltofixed(const ModelSectionData& section, const Tnodes& nodes,
                       const AllSpolygon& polygons) {
  const arofdoubleM& X = section.XNodes;
  const arofdoubleM& Z = section.ZNodes;
  // The nodes are the cell borders, so n nodes bound n - 1 cells; the maximum keeps an empty grid
  // from giving -1.
  const int columns = std::max(0, X.Length() - 1), rows = std::max(0, Z.Length() - 1);
  ararofboolM cells(columns);
  const auto rings = PolygonRings(nodes, polygons, ElectronicPolygon);
  // Sample places as fractions of the cell's width and height: four at the thirds and one at the
  // centre.
  static constexpr double kSamples[5][2] = {
      {1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3}, {2.0 / 3, 2.0 / 3}, {0.5, 0.5}};
  for (int i = 0; i < columns; ++i) {
    cells[i] = arofboolM(rows);
    if (rings.empty()) continue;
    for (int j = 0; j < rows; ++j) {
      int score = 0;
      for (const auto& s : kSamples) {
        const double x = X[i] + s[0] * (X[i + 1] - X[i]);
        // The grid stores depths, while the rings are in the nodes' coordinates, so each sample is
        // shifted by the topography at its own x before the test.
        const double depth = Z[j] + s[1] * (Z[j + 1] - Z[j]);
        if (InsideAny({x, section.ZWithTopography(depth, x)}, rings)) ++score;
      }
      // Three hits give 0.6, which rounds to 1; two give 0.4, which rounds to 0.
      cells[i][j] = score >= 3;  // the rounded mean of the five scores is 1
    }
  }
  return cells;
}

spsources VolumeSourceNodes(const ModelSectionData& section, const Tnodes& nodes,
                            const AllSpolygon& polygons) {
  spsources sources;
  // Unlike poltofixed, this accepts polygons of any conductor type.
  const auto rings = PolygonRings(nodes, polygons, [](const Polygon&) { return true; });
  if (rings.empty()) return sources;
  for (int J = 0; J < section.XNodes.Length(); ++J)
    for (int i = 0; i < section.ZNodes.Length(); ++i) {
      const double x = section.XNodes[J], z = section.NodeZ(J, i);
      if (!InsideAny({x, z}, rings)) continue;
      spsource s;
      s.column = J;
      s.row = i;
      s.x = x;
      s.z = z;
      sources.Append(s);
    }
  for (int a = 0; a < sources.Length(); ++a) {
    arofintM around;
    for (int b = 0; b < sources.Length(); ++b) {
      // Neighbours differ by one step in either column or row: a diagonal node gives 2 and the
      // node itself 0. The stored numbers are positions in `sources`, so reordering or removing
      // entries would invalidate them.
      const int dc = std::abs(sources[a].column - sources[b].column);
      const int dr = std::abs(sources[a].row - sources[b].row);
      if (dc + dr == 1) around.Append(b);
    }
    sources[a].neighbours = around;
  }
  return sources;
}

// ---- Display

SPCurves SPCurvesOf(const SPPointList& points) {
  SPCurves curves;
  for (const sppoint& p : points) {
    if (p.observed == NoValue) continue;
    curves.observed.push_back({p.position, p.observed});
    // The curves can differ in length, which is why each entry carries its own position.
    if (p.calculated != NoValue) curves.calculated.push_back({p.position, p.calculated});
    if (p.integrated != NoValue) curves.integrated.push_back({p.position, p.integrated});
  }
  return curves;
}

int VolumeSourceColorIndex(double intensity, double smallest, double largest) {
  // Written as a negation so that a NaN limit also ends here instead of reaching the division.
  if (!(largest > smallest)) return 99;
  // An intensity of 2.5 between 0 and 10 gives 24.75, rounded to 25. The clamp holds intensities
  // outside the limits to 0 and 99.
  const double index = std::round((intensity - smallest) / (largest - smallest) * 99.0);
  return static_cast<int>(std::clamp(index, 0.0, 99.0));
}

// ---- Inversions

double SPReadingsMisfit(const SPPointList& points) {
  double sum = 0.0;
  int n = 0;
  for (const sppoint& p : points) {
    if (p.observed == NoValue) continue;
    sum += Residual(p) * Residual(p);
    ++n;
  }
  // Residuals of 3 and 4 give sqrt(25 / 2), about 3.54.
  return n > 0 ? std::sqrt(sum / n) : NoValue;
}

namespace {

SPInversionResult RedoxSteps(RedoxSettings& redox, SPPointList& points, const SPForward& forward,
                             SPMisfits& seen) {
  const std::vector<int> used = ObservedPoints(points);
  if (used.empty()) return SPInversionResult::NoReadings;
  // Pointers into `redox`, so the steps reach the forward runs directly. The order A, C, B is also
  // the order of the rows of J and of the step's elements.
  std::vector<double*> free{&redox.RedoxA, &redox.RedoxC};
  if (redox.RedoxKind != 0) free.push_back(&redox.RedoxB);
  std::vector<double> r;
  std::vector<std::vector<double>> J(free.size());
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    // A failure in a later iteration returns with the steps taken so far still in the parameters.
    if (!ForwardAndResiduals(points, used, forward, r)) return SPInversionResult::ForwardFailed;
    if (iteration == 0) seen.before = SPReadingsMisfit(points);
    for (std::size_t p = 0; p < free.size(); ++p)
      if (!Derivatives(*free[p], points, used, forward, J[p]))
        return SPInversionResult::ForwardFailed;
    RestoreCalculated(points);
    if (iteration == 0 && !AnySensitivity(J)) {
      // The parameters are back at their start; this run redraws their response, which the
      // derivative runs had replaced. `seen.after` stays NoValue, so Fell() is false.
      forward(true);
      return SPInversionResult::Unchanged;
    }
    const arofdoubleM step = DampedStep(J, r, nullptr);
    for (std::size_t p = 0; p < free.size(); ++p) *free[p] += step[static_cast<int>(p)];
  }
  // The last step came after the last baseline, so without this run the calculated values and the
  // final misfit would belong to the parameters before it.
  if (!forward(true)) return SPInversionResult::ForwardFailed;
  seen.after = SPReadingsMisfit(points);
  return SPInversionResult::Done;
}

SPInversionResult VolumeSourceSteps(
    spsources& sources, SPPointList& points, const SPForward& forward,
    const std::function<void(const spsources&, double, double)>& redraw, SPMisfits& seen) {
  const std::vector<int> used = ObservedPoints(points);
  if (used.empty()) return SPInversionResult::NoReadings;
  const int n = sources.Length();
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(n));
  for (int s = 0; s < n; ++s)
    for (const int t : sources[s].neighbours)
      if (t >= 0 && t < n) neighbours[static_cast<std::size_t>(s)].push_back(t);
  std::vector<double> r;
  std::vector<std::vector<double>> J(static_cast<std::size_t>(n));
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    if (!ForwardAndResiduals(points, used, forward, r)) return SPInversionResult::ForwardFailed;
    if (iteration == 0) seen.before = SPReadingsMisfit(points);
    // Each iteration costs one forward run per source plus the baseline. With no sources J is
    // empty and the run ends below as Unchanged.
    for (int s = 0; s < n; ++s)
      if (!Derivatives(sources[s].strength, points, used, forward, J[static_cast<std::size_t>(s)]))
        return SPInversionResult::ForwardFailed;
    RestoreCalculated(points);
    if (iteration == 0 && !AnySensitivity(J)) {
      forward(true);
      return SPInversionResult::Unchanged;
    }
    const arofdoubleM step = DampedStep(J, r, &neighbours);
    double smallest = 1e30, largest = -1e30;
    for (int s = 0; s < n; ++s) {
      sources[s].strength += step[s];
      smallest = std::min(smallest, sources[s].strength);
      largest = std::max(largest, sources[s].strength);
    }
    // An empty std::function would throw when called. At this point the intensities are new, but
    // the points still hold the response from before the step.
    if (redraw) redraw(sources, smallest, largest);
  }
  if (!forward(true)) return SPInversionResult::ForwardFailed;
  seen.after = SPReadingsMisfit(points);
  return SPInversionResult::Done;
}

}  // namespace

SPInversionResult InvertRedox(RedoxSettings& redox, SPPointList& points, const SPForward& forward,
                              SPMisfits* misfits) {
  SPMisfits seen;
  const SPInversionResult result = RedoxSteps(redox, points, forward, seen);
  // Copied whatever the result is, so after a failure the caller still sees the misfits reached by
  // then.
  if (misfits) *misfits = seen;
  return result;
}

SPInversionResult InvertVolumeSources(
    spsources& sources, SPPointList& points, const SPForward& forward,
    const std::function<void(const spsources&, double, double)>& redraw, SPMisfits* misfits) {
  SPMisfits seen;
  const SPInversionResult result = VolumeSourceSteps(sources, points, forward, redraw, seen);
  // As in InvertRedox, the misfits are handed over on failure too, and a null pointer means the
  // caller does not want them.
  if (misfits) *misfits = seen;
  return result;
}

}  // namespace qv
