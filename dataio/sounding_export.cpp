/*
 * Groups electrode readings into soundings, brings all soundings onto one common list of
 * geometries, optionally smooths them sideways, and writes the result as a pair of text files. One
 * page function per array type picks the readings that fit, finds or opens the sounding at their
 * position and adds or merges points. The shared steps then sort the soundings, build the geometry
 * list and fill the grids that are printed. Within a sounding the point arrays run in parallel,
 * one index per point. Both files must choose and number soundings alike, so they share one test
 * and use the index in the sorted list.
 */
#include "dataio/sounding_export.h"

#include <algorithm>
#include <cmath>

#include "dataio/text_filters.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "numeric/polyline.h"
#include "platform/file_replace.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr double kFar = 1e50;             // the position of an absent electrode
constexpr double kSameGeometry = 0.01;    // sum of the four differences in the common list
constexpr double kSamePoint = 0.00001;    // spacings and lengths of one sounding
constexpr double kSoundingMatch = 0.1;    // positions of soundings
constexpr double kRelativeLength = 0.01;  // distinct AB lengths

// The electrodes of a row: index, or -1 when absent or outside the list.
struct RowElectrodes {
  int a, b, m, n;
};

// Slots hold the index as a real and are rounded first. One that is not finite, or that rounds to
// a place outside the list, gives -1; the finite test has to precede the conversion to int.
int ElectrodeIndex(double slot, const elecarray& electrodes) {
  if (!std::isfinite(slot)) return -1;
  const double i = std::nearbyint(slot);
  return i >= 0 && i < electrodes.Length() ? static_cast<int>(i) : -1;
}

// Slots 1 to 4 are A, B, M and N. The pages below take the value from slot 5, the chargeability
// from slot 6 and, for streamers not on land, the value from slot 7.
RowElectrodes ElectrodesOf(const SoundingRow& row, const elecarray& electrodes) {
  return {ElectrodeIndex(row[1], electrodes), ElectrodeIndex(row[2], electrodes),
          ElectrodeIndex(row[3], electrodes), ElectrodeIndex(row[4], electrodes)};
}

// Holds a reference to the electrode list, so it must not outlive it.
class Geometry {
 public:
  explicit Geometry(const elecarray& electrodes) : e_(electrodes) {}
  double X(int i) const { return i < 0 ? kFar : e_[i].x; }
  // The indices are tested because two absent electrodes both stand at kFar, and plain subtraction
  // would put them 0 apart.
  double D(int i, int j) const { return i < 0 || j < 0 ? kFar : std::fabs(X(j) - X(i)); }

 private:
  const elecarray& e_;
};

bool AllFour(const RowElectrodes& r) {
  return r.a >= 0 && r.b >= 0 && r.m >= 0 && r.n >= 0;
}

bool Same(double a, double b) {
  return std::fabs(a - b) < kSamePoint;
}

// An apparent value that a mean (arithmetic or in logarithms) may take.
bool ValidValue(double v) {
  return v != NoValue && std::isfinite(v) && v > 0.0;
}
// Zero and negative chargeabilities count as valid, since no logarithm is ever taken of them.
bool ValidChargeability(double v) {
  return v != NoValue && std::isfinite(v);
}
// Zero, negative and non-finite values all become the one mark that later steps test for.
double CleanValue(double v) {
  return ValidValue(v) ? v : NoValue;
}
double CleanChargeability(double v) {
  return ValidChargeability(v) ? v : NoValue;
}

// The geometric mean of the valid ones of two values; one valid value stands alone.
double LogMean(double a, double b) {
  // Values of 10 and 1000 give 100.
  if (ValidValue(a) && ValidValue(b)) return std::exp((std::log(a) + std::log(b)) / 2.0);
  if (ValidValue(a)) return a;
  return ValidValue(b) ? b : NoValue;
}
// The mean of two chargeabilities when both are valid.
double ChargeabilityMean(double a, double b) {
  // Unlike LogMean, one missing side makes the result missing.
  return ValidChargeability(a) && ValidChargeability(b) ? (a + b) / 2.0 : NoValue;
}

// The sounding at `position` (within the tolerance of its position, or of its centre
// when byCentre), appended when there is none.
sound& SoundingAt(sndgs& soundings, double position, double tolerance, bool byCentre,
                  const arofcomplexM& topo) {
  // The first match in the list is taken, not the nearest, so the order of the rows can matter.
  // Use the returned reference before the next call, which may append to the list.
  for (sound& s : soundings)
    if (std::fabs((byCentre ? s.Centre : s.Position) - position) < tolerance) return s;
  sound s;
  s.Position = position;
  s.Centre = position;
  s.Elevation = InterpolatePairs(topo, position);
  soundings.push_back(std::move(s));
  return soundings.back();
}

// Fills four arrays at once to keep them parallel. A page that also records AB lengths, offsets or
// counts must append to those for the same point.
void AppendPoint(sound& s, double spacing, double mn, double value, double eta) {
  s.Spacings.Append(spacing);
  s.MNLengths.Append(mn);
  s.Values.Append(CleanValue(value));
  s.Chargeabilities.Append(CleanChargeability(eta));
}

int FindPoint(const sound& s, double spacing, double mn) {
  for (int i = 0; i < s.Spacings.Length(); ++i)
    if (Same(s.Spacings[i], spacing) && Same(s.MNLengths[i], mn)) return i;
  return -1;
}

// Works in two passes: the first finds the shortest AB or MN of the complete readings, which sets
// how closely the centres must agree; the second collects the readings that are centred that well.
void SchlumbergerPage(const SoundingRows& rows, const elecarray& el, const arofcomplexM& topo,
                      const SoundingOptions& o, sndgs& out) {
  const Geometry g(el);
  double t = 1e30;
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, el);
    if (AllFour(r)) t = std::min(t, std::min(g.D(r.a, r.b), g.D(r.m, r.n)) / 5.0);
  }
  // With the division by 5 above, the tolerance is a tenth of the shortest length: a shortest MN
  // of 5 lets the centres differ by less than 0.5.
  t /= 2.0;
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, el);
    if (!AllFour(r)) continue;
    const double mnCentre = (g.X(r.m) + g.X(r.n)) / 2.0;
    // In this negated form the test also skips a row whose centre is NaN.
    if (!(std::fabs((g.X(r.a) + g.X(r.b)) / 2.0 - mnCentre) < t)) continue;
    sound& s = SoundingAt(out, mnCentre, t, true, topo);
    double spacing = g.D(r.a, r.b) / 2.0, mn = g.D(r.m, r.n);
    // Exchanges the roles of the pairs: AB = 2 inside MN = 20 gives spacing 10 and mn 2 instead of
    // spacing 1 and mn 20.
    if (o.ReplaceABMN) {
      spacing = g.D(r.m, r.n) / 2.0;
      mn = g.D(r.a, r.b);
    }
    // The first reading of a geometry stands; repeats are dropped, not averaged.
    if (FindPoint(s, spacing, mn) >= 0) continue;
    AppendPoint(s, spacing, mn, row[5], row[6]);
  }
}

void PoleDipolePage(const SoundingRows& rows, const elecarray& el, const arofcomplexM& topo,
                    const SoundingOptions& o, sndgs& out) {
  const Geometry g(el);
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, el);
    // Exactly one of A and B must be present, and both M and N. The absent one is -1, so the
    // larger index below is the real source.
    if ((r.a < 0) == (r.b < 0) || r.m < 0 || r.n < 0) continue;
    const int source = std::max(r.a, r.b);
    double p = (g.X(r.m) + g.X(r.n)) / 2.0;
    if (o.PoleDipoleBothSides && g.X(r.m) < g.X(source)) p -= 0.1;
    sound& s = SoundingAt(out, p, kSoundingMatch, false, topo);
    // The mean distance from the source to M and N: a source at 0 with M at 10 and N at 20 gives
    // spacing 15 and mn 10.
    const double spacing = (g.D(source, r.m) + g.D(source, r.n)) / 2.0;
    const double mn = g.D(r.m, r.n);
    const double value = CleanValue(row[5]);
    const double eta = CleanChargeability(row[6]);
    const int i = FindPoint(s, spacing, mn);
    if (i < 0) {
      AppendPoint(s, spacing, mn, value, eta);
      // Appended for every new point, also with 0 for a missing value, so that Counts keeps the
      // same index as the other arrays.
      s.Counts.Append(value != NoValue ? 1.0 : 0.0);
    } else if (o.PoleDipoleMerge) {
      // The count is of the valid values merged, so a direction without a value does
      // not make the point look measured both ways.
      if (value != NoValue) {
        // A plain mean, so 100 and 200 give 150; a missing stored value is replaced rather than
        // averaged.
        s.Values[i] = s.Values[i] != NoValue ? 0.5 * value + 0.5 * s.Values[i] : value;
        s.Counts[i] += 1.0;
      }
      s.Chargeabilities[i] = ChargeabilityMean(eta, s.Chargeabilities[i]);
    } else {
      s.Values[i] = LogMean(s.Values[i], value);
      s.Chargeabilities[i] = ChargeabilityMean(s.Chargeabilities[i], eta);
    }
  }
  // Points with fewer than two valid values are blanked only when both directions are merged into
  // one sounding. In the other modes a single value is enough.
  if (!o.PoleDipoleMerge || o.PoleDipoleBothSides) return;
  for (sound& s : out)
    for (int i = 0; i < s.Counts.Length(); ++i)
      if (s.Counts[i] <= 1.0) {
        s.Values[i] = NoValue;
        s.Chargeabilities[i] = NoValue;
      }
}

// The difference is relative to the longer length: 100 and 100.5 are the same, 1 and 1.05 are not.
// The floor of 1e-12 avoids dividing by zero when both are 0.
bool SameABLength(double a, double b) {
  return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-12}) < kRelativeLength;
}

// Uses complete readings whose two pairs lie apart and, unless all are wanted, only those of the
// chosen AB length. Repeated geometries are merged by LogMean. Without a chosen length the page
// yields nothing.
void DipoleDipolePage(const SoundingRows& rows, const elecarray& el, const arofcomplexM& topo,
                      const SoundingOptions& o, sndgs& out) {
  if (!o.ABLengthChosen) return;
  const Geometry g(el);
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, el);
    if (!AllFour(r)) continue;
    const double xa = g.X(r.a), xb = g.X(r.b), xm = g.X(r.m), xn = g.X(r.n);
    // Pairs that overlap, nest or touch are refused: A, B at 0 and 10 go with M, N at 20 and 30,
    // but not with 5 and 15.
    const bool apart = std::min(xm, xn) > std::max(xa, xb) || std::max(xm, xn) < std::min(xa, xb);
    if (!apart) continue;
    const double ab = g.D(r.a, r.b);
    if (!o.AllABLengths && !SameABLength(ab, o.ABLength)) continue;
    // With A, B at 0 and 10 and M, N at 30 and 40, the sounding stands at 5 or, by the centre of
    // all four, at 20.
    double p = o.SoundingAtABCentre ? (xa + xb) / 2.0 : (xa + xb + xm + xn) / 4.0;
    if (o.DipoleBothDirections && xm < g.X(std::min(r.a, r.b))) p -= 0.01;
    sound& s = SoundingAt(out, p, kSoundingMatch, false, topo);
    // Half the distance between the pair centres: centres at 5 and 35 give 15. QxmHeader relies on
    // this when it puts the pairs at minus and plus the spacing.
    const double spacing = std::fabs((xa + xb) / 2.0 - (xm + xn) / 2.0) / 2.0;
    const double mn = g.D(r.m, r.n);
    int found = -1;
    // FindPoint does not compare AB lengths, but here one sounding may hold several of them, so
    // the search is done in place.
    for (int i = 0; i < s.Spacings.Length() && found < 0; ++i)
      if (Same(s.Spacings[i], spacing) && Same(s.MNLengths[i], mn) && Same(s.ABLengths[i], ab))
        found = i;
    if (found >= 0) {
      s.Values[found] = LogMean(s.Values[found], CleanValue(row[5]));
      s.Chargeabilities[found] =
          ChargeabilityMean(s.Chargeabilities[found], CleanChargeability(row[6]));
    } else {
      AppendPoint(s, spacing, mn, row[5], row[6]);
      s.ABLengths.Append(ab);
    }
  }
}

void PolePolePage(const SoundingRows& rows, const elecarray& el, const arofcomplexM& topo,
                  sndgs& out) {
  const Geometry g(el);
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, el);
    // Exactly one current and one potential electrode must be present; as the absent ones are -1,
    // the larger index of each pair is the real one.
    if ((r.a < 0) == (r.b < 0) || (r.m < 0) == (r.n < 0)) continue;
    const int source = std::max(r.a, r.b), receiver = std::max(r.m, r.n);
    sound& s = SoundingAt(out, (g.X(source) + g.X(receiver)) / 2.0, kSoundingMatch, false, topo);
    const double spacing = g.D(source, receiver);
    bool present = false;
    for (int i = 0; i < s.Spacings.Length() && !present; ++i)
      present = Same(s.Spacings[i], spacing);
    // The constant 1.0 keeps MNLengths parallel to the spacings and leaves the common list ordered
    // by spacing alone. A repeated spacing is dropped.
    if (!present) AppendPoint(s, spacing, 1.0, row[5], row[6]);
  }
}

void StreamerPage(const SoundingRows& rows, const elecarray& el, const arofcomplexM& topo,
                  const SoundingOptions& o, sndgs& out) {
  const Geometry g(el);
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, el);
    if (!AllFour(r)) continue;
    sound& s = SoundingAt(out, (g.X(r.a) + g.X(r.b)) / 2.0, kSoundingMatch, true, topo);
    // The mean of the four distances between the pairs: A, B at 0 and 10 with M, N at 30 and 40
    // give (30 + 40 + 20 + 30) / 4 = 30.
    const double spacing = (g.D(r.a, r.m) + g.D(r.a, r.n) + g.D(r.b, r.m) + g.D(r.b, r.n)) / 4.0;
    double l1 = g.D(r.a, r.b), l2 = g.D(r.m, r.n);
    // The longer pair is stored as AB, so a reading with the pairs exchanged has the same two
    // lengths.
    if (l1 < l2) std::swap(l1, l2);
    if (FindPoint(s, spacing, l2) >= 0) continue;
    AppendPoint(s, spacing, l2, o.Streamer == StreamerKind::Land ? row[5] : row[7], row[6]);
    s.ABLengths.Append(l1);
    // Measured between the lower-indexed electrodes of the two pairs; QxmHeader uses it as the
    // position of M with A at 0.
    s.Offsets.Append(g.D(std::min(r.a, r.b), std::min(r.m, r.n)));
  }
}

// The differences add up before they meet the 0.01 limit, so 0.004 in three of the four already
// makes a separate geometry.
double GeometryDistance(const scomplex& a, const scomplex& b) {
  return std::fabs(a.Spacing - b.Spacing) + std::fabs(a.MN - b.MN) + std::fabs(a.AB - b.AB) +
         std::fabs(a.Offset - b.Offset);
}

// Reads all four arrays at i, so ConvertToSoundings must first bring them to equal length.
scomplex PointGeometry(const sound& s, int i) {
  return {s.Spacings[i], s.MNLengths[i], s.ABLengths[i], s.Offsets[i]};
}

// The slot of the geometry a point was merged into: the nearest of the list.
int NearestGeometry(const arofscomplexM& list, const scomplex& p) {
  int best = -1;
  double bestDistance = 0.0;
  // On a tie the earlier entry wins; -1 is left only for an empty list.
  for (int k = 0; k < static_cast<int>(list.size()); ++k) {
    const double d = GeometryDistance(list[k], p);
    if (best < 0 || d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  }
  return best;
}

// Weighted means over the soundings within half the window: in logarithms for the
// values, plain for the chargeabilities. Every sounding from the unsmoothed grids.
void SmoothLaterally(sndgs& soundings, double window) {
  // The grids are cloned so that the writes below cannot reach this copy; otherwise later
  // soundings would average neighbours that are already smoothed.
  const sndgs before = [&] {
    sndgs copy = soundings;
    for (sound& s : copy) {
      s.GridValues = s.GridValues.Clone();
      s.GridChargeabilities = s.GridChargeabilities.Clone();
    }
    return copy;
  }();
  for (sound& s : soundings) {
    for (int g = 0; g < s.GridValues.Length(); ++g) {
      double sumLog = 0.0, sumWeightValues = 0.0, sumEta = 0.0, sumWeightEta = 0.0;
      for (const sound& t : before) {
        const double d = std::fabs(s.Position - t.Position);
        if (d > window / 2.0) continue;
        // The added 0.1 keeps the weight finite at distance 0: the sounding itself weighs 10, one
        // at distance 0.9 weighs 1.
        const double w = 1.0 / (d + 0.1);
        if (g < t.GridValues.Length() && ValidValue(t.GridValues[g])) {
          sumLog += w * std::log(t.GridValues[g]);
          sumWeightValues += w;
        }
        if (g < t.GridChargeabilities.Length() && ValidChargeability(t.GridChargeabilities[g])) {
          sumEta += w * t.GridChargeabilities[g];
          sumWeightEta += w;
        }
      }
      // A gap is filled when a sounding within reach has a valid value there; with none in reach
      // the entry stays as it was.
      if (sumWeightValues > 0.0) s.GridValues[g] = std::exp(sumLog / sumWeightValues);
      if (sumWeightEta > 0.0) s.GridChargeabilities[g] = sumEta / sumWeightEta;
    }
  }
}

}  // namespace

// The first length met stands for those within the relative limit: 100, 100.5 and 50 give 50 and
// 100.
arofdoubleM DistinctABLengths(const SoundingRows& rows, const elecarray& electrodes) {
  const Geometry g(electrodes);
  arofdoubleM lengths;
  for (const SoundingRow& row : rows) {
    const RowElectrodes r = ElectrodesOf(row, electrodes);
    if (!AllFour(r)) continue;
    const double v = g.D(r.a, r.b);
    bool present = false;
    for (const double w : lengths) present = present || SameABLength(v, w);
    if (!present) lengths.Append(v);
  }
  std::sort(lengths.begin(), lengths.end());
  return lengths;
}

SoundingSet ConvertToSoundings(const SoundingRows& rows, const elecarray& electrodes,
                               const arofcomplexM& topoPoints, const SoundingOptions& options) {
  SoundingSet set;
  sndgs& out = set.Soundings;
  switch (options.Page) {
    case SoundingPage::SchlumbergerWenner:
      SchlumbergerPage(rows, electrodes, topoPoints, options, out);
      break;
    case SoundingPage::PoleDipole:
      PoleDipolePage(rows, electrodes, topoPoints, options, out);
      break;
    case SoundingPage::DipoleDipole:
      DipoleDipolePage(rows, electrodes, topoPoints, options, out);
      break;
    case SoundingPage::PolePole:
      PolePolePage(rows, electrodes, topoPoints, out);
      break;
    case SoundingPage::Streamer:
      StreamerPage(rows, electrodes, topoPoints, options, out);
      break;
  }
  // Comes before the writers number the soundings by their place in this list.
  std::stable_sort(out.begin(), out.end(),
                   [](const sound& a, const sound& b) { return a.Position < b.Position; });
  for (sound& s : out) {
    // Pages that record no AB lengths or offsets get the MN lengths as a filler. It gives
    // PointGeometry four full arrays and adds no distinction that MN does not already make.
    if (s.ABLengths.Length() != s.MNLengths.Length()) s.ABLengths = s.MNLengths.Clone();
    if (s.Offsets.Length() != s.MNLengths.Length()) s.Offsets = s.MNLengths.Clone();
  }

  arofscomplexM& list = set.Geometries;
  for (const sound& s : out)
    for (int i = 0; i < s.Spacings.Length(); ++i) {
      const scomplex p = PointGeometry(s, i);
      const bool present = std::any_of(list.begin(), list.end(), [&](const scomplex& q) {
        return GeometryDistance(p, q) < kSameGeometry;
      });
      if (!present) list.push_back(p);
    }
  // The order must be final before the slots are looked up below, since k is both the grid index
  // and the column in the file.
  std::stable_sort(list.begin(), list.end(), [](const scomplex& a, const scomplex& b) {
    return a.MN < b.MN || (a.MN == b.MN && a.Spacing < b.Spacing);
  });
  const int n = static_cast<int>(list.size());
  for (sound& s : out) {
    s.GridValues = arofdoubleM(n, NoValue);
    s.GridChargeabilities = arofdoubleM(n, NoValue);
    // If two points of one sounding fall into the same slot, the later one stays.
    for (int i = 0; i < s.Spacings.Length(); ++i) {
      const int k = NearestGeometry(list, PointGeometry(s, i));
      if (k < 0) continue;
      s.GridValues[k] = s.Values[i];
      s.GridChargeabilities[k] = s.Chargeabilities[i];
    }
  }
  if (options.Window > 0.0 && options.Window != NoValue && std::isfinite(options.Window))
    SmoothLaterally(out, options.Window);
  return set;
}

// Runs on the grids after smoothing, so a gap filled from neighbours counts as a valid point.
int ValidGridValues(const sound& s) {
  return static_cast<int>(std::count_if(s.GridValues.begin(), s.GridValues.end(),
                                        [](double v) { return v != NoValue; }));
}

ModelColumn ModelColumnAt(const SoundingModel& model, double x) {
  ModelColumn column;
  const arofdoubleM& xs = model.XNodes;
  const int columns = std::min(xs.Length() - 1, model.Rho.Length());
  if (columns < 1) return column;
  int c = -1;
  // The loop runs on after a match, so an x on a shared node goes to the later column: with nodes
  // 0, 10 and 20, x = 10 gives column 1.
  for (int i = 0; i < columns; ++i)
    if (xs[i] <= x && x <= xs[i + 1]) c = i;
  // Beyond the model: the nearest edge column.
  if (c < 0) c = x < xs[0] ? 0 : columns - 1;
  const int rows = std::min(model.Rho[c].Length(), model.ZNodes.Length());
  for (int r = 0; r < rows; ++r) {
    column.Rho.Append(model.Rho[c][r]);
    column.Depth.Append(model.ZNodes[r]);
    // One thickness fewer than rows, as the last row has no node after it: depths 0, 2 and 5 give
    // 2 and 3.
    if (r + 1 < rows) column.Thickness.Append(model.ZNodes[r + 1] - model.ZNodes[r]);
  }
  if (c < model.Eta.Length())
    for (int r = 0; r < rows && r < model.Eta[c].Length(); ++r) column.Eta.Append(model.Eta[c][r]);
  return column;
}

namespace {

constexpr const char* kEnd = "\r\n";

// A real in the default notation, followed by one blank.
std::string R(double v) {
  return DefaultRealText(v) + " ";
}

template <class F>
std::string EachGeometry(const arofscomplexM& list, const std::string& lead, F value) {
  std::string line = lead;
  for (const scomplex& g : list) line += R(value(g));
  return line + kEnd;
}

std::string Zeros(int count) {
  return DoublesToText(arofdoubleM(std::max(count, 0), 0.0), "", 0, false) + kEnd;
}

// Each line holds one number per geometry in list order, the order in which GridLine prints the
// values, so equal places belong together.
std::string QxmHeader(const SoundingSet& set, const SoundingFileContext& c) {
  const arofscomplexM& g = set.Geometries;
  auto spacing = [](const scomplex& q) { return q.Spacing; };
  switch (c.Options.Page) {
    case SoundingPage::SchlumbergerWenner:
    case SoundingPage::PoleDipole:
      return std::string("0 0") + kEnd + EachGeometry(g, "", spacing) +
             EachGeometry(g, "", [](const scomplex& q) { return q.MN; });
    case SoundingPage::PolePole:
      return std::string("0 2 ") + kEnd + EachGeometry(g, "", spacing);
    case SoundingPage::DipoleDipole:
      // Electrode positions are relative to the midpoint between the pairs: spacing 15 with AB and
      // MN of 10 gives ax -20, bx -10, mx 10 and nx 20.
      return std::string("0 5 ") + kEnd + EachGeometry(g, "", spacing) +
             EachGeometry(g, "ax ", [](const scomplex& q) { return -q.Spacing - q.AB / 2.0; }) +
             EachGeometry(g, "bx ", [](const scomplex& q) { return q.AB / 2.0 - q.Spacing; }) +
             EachGeometry(g, "mx ", [](const scomplex& q) { return q.Spacing - q.MN / 2.0; }) +
             EachGeometry(g, "nx ", [](const scomplex& q) { return q.Spacing + q.MN / 2.0; });
    case SoundingPage::Streamer: {
      std::string text;
      switch (c.Options.Streamer) {
        case StreamerKind::Land:
          text = std::string("0 5 ") + kEnd;
          break;
        case StreamerKind::Underwater:
          text = std::string("8 5 ") + kEnd + "water " + R(c.WaterValue) + kEnd;
          break;
        case StreamerKind::Floating:
          // Only the sign of the water value tells this case from the underwater one.
          text = std::string("8 5 ") + kEnd + "water " + R(-c.WaterValue) + kEnd;
          break;
      }
      // Positions count from the first electrode of AB: AB 10, MN 5 and offset 30 give 0, 10, 30
      // and 35.
      return text + EachGeometry(g, "", spacing) +
             EachGeometry(g, "ax ", [](const scomplex&) { return 0.0; }) +
             EachGeometry(g, "bx ", [](const scomplex& q) { return q.AB; }) +
             EachGeometry(g, "mx ", [](const scomplex& q) { return q.Offset; }) +
             EachGeometry(g, "nx ", [](const scomplex& q) { return q.MN + q.Offset; });
    }
  }
  return {};
}

std::string GridLine(const char* lead, const arofdoubleM& values) {
  std::string line = lead;
  for (const double v : values) line += FormatValue(v, 2, true) + " ";
  return line + kEnd;
}

// Every writer and NoSoundingReason must use this one test, or the count and the blocks of the two
// files would disagree.
bool Written(const sound& s, const SoundingFileContext& c) {
  return ValidGridValues(s) >= c.Options.MinimumPoints;
}

}  // namespace

// Blocks carry the place in the full list, so skipped soundings leave gaps: if the second of three
// falls short, the numbers are 1 and 3 and the count is 2. The count pointer may be null.
std::string QxmText(const SoundingSet& set, const SoundingFileContext& c, int* written) {
  std::string text = QxmHeader(set, c);
  int count = 0;
  const arofdoubleM& xs = c.Model.XNodes;
  const bool geo = c.GeoCoords.Length() >= 2;
  std::vector<PlanPoint> line;
  for (const complex& p : c.GeoCoords) line.push_back({p.re, p.im});
  for (int k = 0; k < static_cast<int>(set.Soundings.size()); ++k) {
    const sound& s = set.Soundings[k];
    if (!Written(s, c)) continue;
    ++count;
    text += std::string("{") + kEnd + std::to_string(k + 1) + kEnd;
    text += R(s.Position) + R(s.Elevation);
    if (geo) {
      // With fewer than two x nodes the span stays 0, which also keeps xs[0] from being read
      // below.
      const double span = xs.Length() >= 2 ? xs[xs.High()] - xs[0] : 0.0;
      const double t = span != 0.0 ? (s.Position - xs[0]) / span : 0.0;
      const PlanPoint p = PolylinePointAt(line, t);
      text += R(p.x) + R(p.y);
    }
    text += kEnd;
    text += GridLine("ro_a ", s.GridValues);
    if (c.HasIP) text += GridLine("eta_a ", s.GridChargeabilities);
    text += std::string("}") + kEnd;
  }
  if (written) *written = count;
  return text;
}

std::string QxpText(const SoundingSet& set, const SoundingFileContext& c,
                    const std::string& qxmName) {
  int written = 0;
  // Called only for the count, which has to stand ahead of the blocks; the text itself is
  // discarded.
  QxmText(set, c, &written);
  std::string text = qxmName + kEnd + std::to_string(written) + kEnd;
  for (int k = 0; k < static_cast<int>(set.Soundings.size()); ++k) {
    const sound& s = set.Soundings[k];
    if (!Written(s, c)) continue;
    const ModelColumn m = ModelColumnAt(c.Model, s.Position);
    const int n = m.Rho.Length();
    // Without IP the list is empty, but its lines are still written, so every block has the same
    // number of lines.
    const arofdoubleM eta = c.HasIP ? m.Eta : arofdoubleM();
    const int e = eta.Length();
    const int h = m.Thickness.Length();
    text += std::string("{") + kEnd + std::to_string(k + 1) + kEnd;
    // Each list is followed by three lines of zeros, sized from its length: three values give
    // lines of 6, 6 and 3.
    text += DoublesToText(m.Rho, "", 2, true) + kEnd + Zeros(2 * n) + Zeros(2 * n) + Zeros(n);
    text += DoublesToText(eta, "", 2, true) + kEnd + Zeros(2 * e) + Zeros(2 * e) + Zeros(e);
    text += DoublesToText(m.Thickness, "", 2, true) + kEnd + Zeros(2 * h) + Zeros(2 * h) + Zeros(h);
    text += DoublesToText(m.Depth, "", 2, true) + kEnd + DoublesToText(m.Depth, "", 2, true) +
            kEnd + Zeros(2 * n) + Zeros(2 * n) + Zeros(n);
    text += std::string("}") + kEnd;
  }
  return text;
}

// An empty text means that at least one sounding will be written.
std::string NoSoundingReason(const SoundingSet& set, const SoundingFileContext& context) {
  for (const sound& s : set.Soundings)
    if (Written(s, context)) return {};
  const int minimum = context.Options.MinimumPoints;
  if (set.Soundings.empty()) return "the data give no sounding on the chosen page";
  return "none of the " + std::to_string(set.Soundings.size()) + " soundings has " +
         std::to_string(minimum) + (minimum == 1 ? " valid point" : " valid points") +
         " (\"Minimum points\")";
}

bool WriteSoundingFiles(const std::string& fileName, const SoundingSet& set,
                        const SoundingFileContext& context) {
  const std::string qxm = ChangeExtension(fileName, ".qxm");
  // Checked before either file is touched, so an export without soundings leaves existing files
  // alone.
  if (const std::string reason = NoSoundingReason(set, context); !reason.empty()) {
    platform::ShowMessage("Export to Tollimar: " + reason + "; " + qxm + " was not written.",
                          platform::MessageKind::Warning);
    return false;
  }
  // The qxp file names the qxm file in its first line, so it is written only once that one is in
  // place.
  if (!platform::WriteFileReplacing(qxm, QxmText(set, context, nullptr))) return false;
  return platform::WriteFileReplacing(ChangeExtension(fileName, ".qxp"),
                                      QxpText(set, context, qxm));
}

}  // namespace qv
