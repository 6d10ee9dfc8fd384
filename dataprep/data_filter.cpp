#include "dataprep/data_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dataio/error_weight.h"
#include "dataio/raw_import.h"
#include "dataprep/data_edit_host.h"
#include "numeric/number_text.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr double kUnsetLow = -1e30;
constexpr double kUnsetHigh = 1e30;

// Edit indexes of the dialog (Edit1 is 0).
enum FilterQuantity { kX = 0, kY = 1, kSpacing = 2, kAppRes = 3, kAppPol = 4, kZ = 5 };
constexpr int kMinCurrentEdit = 12;
constexpr int kMaxErrorEdit = 13;

// A cell of a row that may be shorter than the column asked for.
double Cell(const arofdoubleM& row, int column) {
  return column < row.Length() ? row[column] : NoValue;
}

bool Present(double v) {
  return v != NoValue;
}

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;
  bool used = false;
};

// The electrodes of a row that take part: x present and the column not marked remote.
std::array<Point3, 4> ElectrodePoints(const arofdoubleM& row, const std::array<bool, 4>& remote) {
  std::array<Point3, 4> p;
  for (int k = 0; k < 4; ++k) {
    const double x = Cell(row, rawcol::C1 + k);
    if (!Present(x) || remote[k]) continue;
    const double y = Cell(row, rawcol::FirstY + k);
    const double z = Cell(row, rawcol::FirstZ + k);
    p[k] = Point3{x, Present(y) ? y : 0.0, Present(z) ? z : 0.0, true};
  }
  return p;
}

// (current, potential) pairs in the order of the geometric factor's signs + - - +.
constexpr std::array<std::array<int, 2>, 4> kPairs{{{0, 2}, {0, 3}, {1, 2}, {1, 3}}};
constexpr std::array<double, 4> kSigns{1.0, -1.0, -1.0, 1.0};

double Distance(const Point3& a, const Point3& b, bool image) {
  const double dz = image ? a.z + b.z : a.z - b.z;
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + dz * dz);
}

// Spacings of the pairs that exist.
std::vector<double> Spacings(const std::array<Point3, 4>& p) {
  std::vector<double> s;
  for (const auto& [c, q] : kPairs)
    if (p[c].used && p[q].used) s.push_back(Distance(p[c], p[q], false));
  return s;
}

// The geometric factor with an image term for electrodes off the surface.
double GeometricFactor(const std::array<Point3, 4>& p) {
  double v = 0.0;
  for (int i = 0; i < 4; ++i) {
    const auto [c, q] = kPairs[i];
    if (!p[c].used || !p[q].used) continue;
    v += kSigns[i] * (1.0 / Distance(p[c], p[q], false) + 1.0 / Distance(p[c], p[q], true));
  }
  return 2.0 * std::numbers::pi / (v / 2.0);
}

// The error of a record in percent: 0 for a weight of 1 or more and for a zero value.
double ErrorPercent(double weight, double appRes) {
  if (appRes == 0.0) return 0.0;
  double upper = 0.0, lower = 0.0;
  ErrorBounds(false, upper, lower, std::abs(weight), std::abs(appRes));
  return std::abs(upper - lower) / std::abs(appRes) * 100.0;
}

struct Range {
  double min = kUnsetHigh;
  double max = kUnsetLow;
  void Add(double v) {
    if (!std::isfinite(v)) return;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  bool Spread() const { return min < max; }
};

void Fill(FilterEdit& edit, bool enabled, double value) {
  edit.Enabled = enabled;
  edit.Text = enabled ? FormatValue(value, 0, true) : "*";
}

// The limit of one edit: unset when disabled or untouched; the typed number; the
// range end when the typed text is no number.
double ReadLimit(const FilterEdit& edit, const FilterEdit& filled, double rangeEnd, double unset) {
  if (!filled.Enabled || edit.Text == filled.Text) return unset;
  const double v = StrToValue(edit.Text);
  return v == NoValue ? rangeEnd : v;
}

struct Limits {
  std::array<double, 6> low{}, high{};
  double minCurrent = kUnsetLow;
  double maxError = kUnsetHigh;
};

bool Outside(double v, double low, double high) {
  return v < low || v > high;
}

// Whether the row passes every deleting test; blanks the values outside limits of a
// row that stays.
bool KeepRow(arofdoubleM& row, const Limits& lim, const std::array<bool, 4>& remote,
             const arofchannelM& channels) {
  const std::array<Point3, 4> p = ElectrodePoints(row, remote);
  for (const Point3& e : p) {
    if (!e.used) continue;
    if (Outside(e.x, lim.low[kX], lim.high[kX]) || Outside(e.y, lim.low[kY], lim.high[kY]) ||
        Outside(e.z, lim.low[kZ], lim.high[kZ]))
      return false;
  }
  const std::vector<double> s = Spacings(p);
  if (!s.empty() && (*std::min_element(s.begin(), s.end()) < lim.low[kSpacing] ||
                     *std::max_element(s.begin(), s.end()) > lim.high[kSpacing]))
    return false;

  const double rho = Cell(row, rawcol::ApparentResistivity);
  const double res = Cell(row, rawcol::Resistance);
  if (Present(rho) || Present(res)) {
    const double appRes = Present(res) ? std::abs(GeometricFactor(p) * res) : std::abs(rho);
    // A record whose electrodes give no geometric factor is not judged by its value.
    if (std::isfinite(appRes) && Outside(appRes, lim.low[kAppRes], lim.high[kAppRes])) return false;
    const double weight = Cell(row, rawcol::Weight);
    if (Present(weight) && ErrorPercent(weight, appRes) > lim.maxError) return false;
    const double current = Cell(row, rawcol::Current);
    if (Present(current) && std::abs(current) < lim.minCurrent) return false;
  }

  if (rawcol::Chargeability < row.Length()) {
    double& eta = row[rawcol::Chargeability];
    if (Present(eta) && Outside(eta, lim.low[kAppPol], lim.high[kAppPol])) eta = NoValue;
  }
  for (int k = 0; k < channels.Length(); ++k) {
    const int column = rawcol::FirstChannel + k;
    if (column >= row.Length() || !Present(row[column])) continue;
    const double v = std::abs(row[column]);
    const std::int32_t kind = channels[k].Kind;
    if ((kind == channelkind::ApparentResistivitySet &&
         Outside(v, lim.low[kAppRes], lim.high[kAppRes])) ||
        (kind == channelkind::IPWindow && Outside(v, lim.low[kAppPol], lim.high[kAppPol])))
      row[column] = NoValue;
  }
  return true;
}

}  // namespace

void Applyfilter(MainState& st, DataEditHost& host) {
  ararofdoubleM& table = st.raw.RawDataTable;
  const std::array<bool, 4>& remote = st.raw.RemoteElectrodes;

  // 1. Ranges.
  std::array<Range, 6> range;
  Range current, error;
  for (const arofdoubleM& row : table) {
    const std::array<Point3, 4> p = ElectrodePoints(row, remote);
    for (const Point3& e : p) {
      if (!e.used) continue;
      range[kX].Add(e.x);
      range[kY].Add(e.y);
      range[kZ].Add(e.z);
    }
    for (double s : Spacings(p)) range[kSpacing].Add(s);
    const double rho = Cell(row, rawcol::ApparentResistivity);
    const double res = Cell(row, rawcol::Resistance);
    if (Present(rho) || Present(res)) {
      const double appRes = Present(rho) ? std::abs(rho) : std::abs(GeometricFactor(p) * res);
      range[kAppRes].Add(appRes);
      const double weight = Cell(row, rawcol::Weight);
      if (Present(weight)) error.Add(ErrorPercent(weight, appRes));
    }
    const double eta = Cell(row, rawcol::Chargeability);
    if (std::abs(eta) != NoValue) range[kAppPol].Add(eta);
    const double i = Cell(row, rawcol::Current);
    if (Present(i)) current.Add(std::abs(i));
  }

  // 2. The dialog's edits, in pairs (Edit1/2 X, 3/4 Y, 5/6 spacing, 7/8 app.res, 9/10
  // app.pol, 11/12 Z).
  FilterEdits filled;
  for (int q = 0; q < 6; ++q) {
    const bool spread = range[q].Spread();
    Fill(filled[2 * q], spread, range[q].min);
    Fill(filled[2 * q + 1], spread, range[q].max);
  }
  Fill(filled[kMinCurrentEdit], current.Spread(), current.min);
  Fill(filled[kMaxErrorEdit], error.Spread(), error.max);

  // 3. On any result but OK nothing changes.
  FilterEdits edits = filled;
  if (!host.ShowDataFilter(edits)) return;

  // 4. Limits.
  Limits lim;
  for (int q = 0; q < 6; ++q) {
    lim.low[q] = ReadLimit(edits[2 * q], filled[2 * q], range[q].min, kUnsetLow);
    lim.high[q] = ReadLimit(edits[2 * q + 1], filled[2 * q + 1], range[q].max, kUnsetHigh);
  }
  lim.minCurrent =
      ReadLimit(edits[kMinCurrentEdit], filled[kMinCurrentEdit], current.min, kUnsetLow);
  lim.maxError = ReadLimit(edits[kMaxErrorEdit], filled[kMaxErrorEdit], error.max, kUnsetHigh);

  // 5 and 6. Filter and compact; every row keeps its own length.
  int kept = 0;
  for (int r = 0; r < table.Length(); ++r) {
    arofdoubleM row = table[r];
    if (KeepRow(row, lim, remote, st.raw.ChannelList)) table[kept++] = row;
  }
  table.SetLength(kept);
}

}  // namespace qv
