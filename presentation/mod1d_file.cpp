/*
 * Samples a two-dimensional cell model into layered soundings written as text and, in the other
 * direction, reads soundings and spreads them over a mesh. For writing, WriteMod1dFile checks the
 * model's shape before Mod1dText indexes it, and ColumnWeights decides how much each cell column
 * adds to a sounding. For reading, ReadMod1dSoundings keeps the soundings in which SoundingFault
 * finds nothing wrong, and Mod1dOntoMesh relies on that when it pairs layers with thicknesses and
 * takes logarithms. Positions and thicknesses stay in the file's units until Mod1dOntoMesh applies
 * the factor.
 */
#include "presentation/mod1d_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dataio/text_filters.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/layer_resampling.h"

namespace qv {

namespace {

// Limits both the typed count and the count that WriteMod1dFile accepts.
constexpr int kMaxSoundings = 1000;
constexpr const char* kEnd = "\r\n";
// Resistivities below it count as it in the logarithmic mean.
constexpr double kSmallest = 1e-300;

// Per cell column its weight for a sounding at p; the nearest column alone when no
// column lies within a third of the line.
std::vector<double> ColumnWeights(const arofdoubleM& x, double p) {
  const int columns = x.Length() - 1;
  const double length = x[x.High()] - x[0];
  std::vector<double> w(columns, 0.0);
  double sum = 0.0;
  int nearest = 0;
  double nearestDistance = 1e300;
  for (int j = 0; j < columns; ++j) {
    const double d = std::abs((x[j] + x[j + 1]) / 2 - p);
    // The cosine falls to 0 at a third of the length. Beyond that it is negative, and without the
    // max the fourth power would make it count again. On a line of length 300 a column at distance
    // 0 weighs 1, at 50 it weighs 0.25 and at 100 nothing.
    w[j] = std::pow(std::max(0.0, std::cos(1.5 * std::numbers::pi * d / length)), 4);
    sum += w[j];
    // The strict comparison lets the first of two equally near columns win.
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = j;
    }
  }
  if (sum > 0.0) {
    // With the weights adding up to 1, the weighted sums in Mod1dText are means without a further
    // division.
    for (double& v : w) v /= sum;
  } else {
    w[nearest] = 1.0;
  }
  return w;
}

// Mod1dText and ColumnWeights index the grids and divide by the line length without checks of
// their own, so this has to pass first. An empty Eta is accepted and means a model without
// polarizability; otherwise it must have the shape of Rho.
bool HasCells(const Mod1dSource& s) {
  const int columns = s.XNodes.Length() - 1, rows = s.ZNodes.Length() - 1;
  if (columns < 1 || rows < 1 || s.Rho.Length() != columns) return false;
  if (!(s.XNodes[s.XNodes.High()] > s.XNodes[0])) return false;
  for (int j = 0; j < columns; ++j) {
    if (s.Rho[j].Length() != rows) return false;
    if (!s.Eta.IsEmpty() && (s.Eta.Length() != columns || s.Eta[j].Length() != rows)) return false;
  }
  return true;
}

}  // namespace

std::optional<int> SoundingCountFromText(const std::string& text) {
  const double v = StrToValue(text);
  if (v == NoValue) return std::nullopt;
  const double n = std::nearbyint(v);
  // The range is tested after rounding, so 0.6 counts as 1 and 1000.4 as 1000. Written as a
  // negation, the test also refuses NaN.
  if (!(n >= 1 && n <= kMaxSoundings)) return std::nullopt;
  return static_cast<int>(n);
}

// Needs a source that passes HasCells and an n of at least 1; neither is checked here.
std::string Mod1dText(const Mod1dSource& s, int n) {
  std::string out;
  auto line = [&](const std::string& text) { out += text + kEnd; };
  line("format: vesk1d_models");
  line("software: " + s.Software);
  line("units: m");
  line("sounding_number: " + std::to_string(n));
  const arofdoubleM& x = s.XNodes;
  const int columns = x.Length() - 1, rows = s.ZNodes.Length() - 1;
  const double x0 = x[0], length = x[x.High()] - x0;
  const bool ip = !s.Eta.IsEmpty();
  for (int k = 1; k <= n; ++k) {
    // Dividing by n + 1 keeps the soundings off both ends of the line: from 0 to 100, three
    // soundings stand at 25, 50 and 75.
    const double p = x0 + k * length / (n + 1);
    const std::vector<double> w = ColumnWeights(x, p);
    arofdoubleM rho(rows), eta(rows);
    for (int r = 0; r < rows; ++r) {
      double logSum = 0.0, sum = 0.0;
      for (int j = 0; j < columns; ++j) {
        // A column without weight is passed over, since 0 times a NaN or infinite logarithm would
        // spoil the whole sum.
        if (w[j] == 0.0) continue;
        // Averaging logarithms gives the geometric mean: 10 and 1000 at weight 0.5 each give 100,
        // not 505.
        logSum += w[j] * std::log(std::max(s.Rho[j][r], kSmallest));
        if (ip) sum += w[j] * s.Eta[j][r];
      }
      // A single column gives its own value, not its value through exp and log.
      const auto single = std::find(w.begin(), w.end(), 1.0);
      // Comparing with exactly 1.0 works because a lone weight was either divided by itself or set
      // by the fallback in ColumnWeights.
      rho[r] = single != w.end() ? s.Rho[single - w.begin()][r] : std::exp(logSum);
      eta[r] = sum;
    }
    const std::string K = std::to_string(k);
    line("sounding_" + K + "_title: " + K);
    line("sounding_" + K + "_line_pos:  " + DefaultRealText(p));
    const complex plan = s.PlanPoint ? s.PlanPoint(p) : complex{NoValue, NoValue};
    if (plan.re != NoValue) {
      // The surface depth is interpolated at the sounding when there is a value for each x node;
      // otherwise the height is written as 0.
      const double z =
          s.SurfaceDepths.Length() >= x.Length() ? InterpolateXY(x, s.SurfaceDepths, p) : 0.0;
      line("sounding_" + K + "_XYZ: " + DefaultRealText(plan.re) + " " + DefaultRealText(plan.im) +
           " " + DefaultRealText(z));
    }
    line("numb_of_layers: " + std::to_string(rows));
    line(ip ? "pars_names: rho eta" : "pars_names: rho ");
    line(ip ? "is_log_pars: true false" : "is_log_pars: true");
    line(DoublesToText(rho, "par_rho: ", 1, true));
    if (ip) line(DoublesToText(eta, "par_eta: ", 1, true));
    std::string thick = "par_thick: ";
    for (int r = 0; r + 1 < rows; ++r) thick += DefaultRealText(s.ZNodes[r + 1] - s.ZNodes[r]);
    line(thick);
  }
  return out;
}

bool WriteMod1dFile(const std::string& fileName, const Mod1dSource& source, int soundings) {
  if (!HasCells(source) || soundings < 1 || soundings > kMaxSoundings) {
    platform::ShowMessage("The MOD1D file " + fileName + " was not written: there is no model.",
                          platform::MessageKind::Warning);
    return false;
  }
  return platform::WriteFileReplacing(fileName, Mod1dText(source, soundings));
}

namespace {

// Why a sounding cannot be used; empty when it can.
std::string SoundingFault(const Mod1dSounding& s) {
  // Comparing with 0 refuses NaN and isfinite refuses infinity. An empty array passes, so the
  // lengths are checked separately. The tests run in order and the first fault found is the one
  // reported.
  const auto positive = [](const arofdoubleM& a) {
    return std::all_of(a.begin(), a.end(), [](double v) { return v > 0 && std::isfinite(v); });
  };
  if (s.Position == NoValue || !std::isfinite(s.Position)) return "it has no position";
  if (s.Rho.Length() < 2) return "it gives fewer than two resistivities";
  if (!positive(s.Rho)) return "a resistivity is not a positive number";
  if (s.Thickness.Length() != s.Rho.Length() - 1)
    return std::to_string(s.Thickness.Length()) + " thicknesses for " +
           std::to_string(s.Rho.Length()) + " resistivities";
  if (!positive(s.Thickness)) return "a thickness is not a positive number";
  if (!s.Eta.IsEmpty() && s.Eta.Length() != s.Rho.Length())
    return std::to_string(s.Eta.Length()) + " polarizabilities for " +
           std::to_string(s.Rho.Length()) + " resistivities";
  // Zero and negative polarizabilities are accepted, unlike resistivities. An empty Eta passes, so
  // a sounding without polarizabilities is usable.
  if (!std::all_of(s.Eta.begin(), s.Eta.end(),
                   [](double v) { return v != NoValue && std::isfinite(v); }))
    return "a polarizability is not a number";
  return {};
}

}  // namespace

std::string Mod1dSkippedText(const Mod1dSoundings& soundings) {
  if (soundings.SkippedReasons.empty()) return {};
  // The total covers kept and skipped soundings and decides between singular and plural: "1 of 1
  // sounding was", but "1 of 2 soundings were".
  const std::size_t total = soundings.Soundings.size() + soundings.SkippedReasons.size();
  std::string text = std::to_string(soundings.SkippedReasons.size()) + " of " +
                     std::to_string(total) +
                     (total == 1 ? " sounding was left out: " : " soundings were left out: ");
  // The first few reasons: a message box of thousands of them helps nobody.
  constexpr std::size_t kShown = 10;
  const std::size_t count = soundings.SkippedReasons.size();
  for (std::size_t i = 0; i < std::min(count, kShown); ++i)
    text += (i ? "; " : "") + soundings.SkippedReasons[i];
  // With 12 skipped soundings, ten reasons are listed and the text ends in "; and 2 more".
  if (count > kShown) text += "; and " + std::to_string(count - kShown) + " more";
  return text;
}

bool ReadMod1dSoundings(const std::vector<std::string>& raw, const std::string& fileName,
                        Mod1dSoundings& result, std::string& error) {
  Mod1dSoundings out;
  const int count = static_cast<int>(raw.size());
  int k = 0;
  for (; k < count; ++k) {
    const std::string line = LowerCaseAscii(raw[k]);
    if (Contains(line, "sounding_number")) break;
    // Units are looked for only above the "sounding_number" line, where the loop stops.
    if (Contains(line, "units") && Contains(line, "km")) out.Factor = 1000.0;
  }
  if (k >= count) {
    error = "The MOD1D file " + fileName + " has no sounding_number line.";
    return false;
  }
  while (k < count && !Contains(LowerCaseAscii(raw[k]), "title")) ++k;
  // A sounding: the lines after its title line up to the next one.
  while (k < count) {
    // A fresh sounding for each block keeps values of the previous one from filling in for missing
    // lines; what is missing stays at its default and SoundingFault judges it.
    Mod1dSounding s;
    // k counts from 0 and stands on the title line, so k + 1 is its number as a text editor shows
    // it.
    const int titleLine = k + 1;
    for (++k; k < count; ++k) {
      const std::string line = LowerCaseAscii(raw[k]);
      if (Contains(line, "title")) break;
      // Comes before the key tests because a range line may contain a parameter key and would
      // overwrite the layer values.
      if (Contains(line, "range")) continue;
      if (Contains(line, "line_pos")) {
        const arofdoubleM n = SplitToDoubles(line, 0);
        if (!n.IsEmpty()) s.Position = n[0];
      } else if (Contains(line, "par_rho")) {
        s.Rho = SplitToDoubles(line, 0);
      } else if (Contains(line, "par_etha") || Contains(line, "par_eta")) {
        s.Eta = SplitToDoubles(line, 0);
      } else if (Contains(line, "par_thick")) {
        s.Thickness = SplitToDoubles(line, 0);
      }
    }
    const std::string reason = SoundingFault(s);
    if (reason.empty()) {
      out.Soundings.push_back(std::move(s));
    } else {
      ++out.Skipped;
      // Skipped is already raised here, so the sum is the sounding's place in the file: after two
      // kept ones the first skipped is number 3.
      out.SkippedReasons.push_back("sounding " +
                                   std::to_string(out.Soundings.size() + out.Skipped) + " (line " +
                                   std::to_string(titleLine) + "): " + reason);
    }
  }
  // Reached even when no sounding could be used, so true does not promise a non-empty list.
  result = std::move(out);
  return true;
}

Mod1dGrids Mod1dOntoMesh(const Mod1dSoundings& in, double shift, const arofdoubleM& xNodes,
                         const arofdoubleM& zNodes) {
  Mod1dGrids grids;
  const int columns = xNodes.Length() - 1, rows = zNodes.Length() - 1;
  if (in.Soundings.empty() || columns < 1 || rows < 1) return grids;
  struct Placed {
    double position;
    arofdoubleM rho, eta;
  };
  // Interpolation needs a polarizability on both sides of a column, so one sounding without any
  // drops the polarizability grid for the whole model.
  const bool ip = std::all_of(in.Soundings.begin(), in.Soundings.end(),
                              [](const Mod1dSounding& s) { return !s.Eta.IsEmpty(); });
  std::vector<Placed> placed;
  for (const Mod1dSounding& s : in.Soundings) {
    arofdoubleM tops(s.Rho.Length());
    tops[0] = 0.0;
    // Layer tops are running sums of the scaled thicknesses: 2 and 3 with factor 1000 give 0, 2000
    // and 5000.
    for (int i = 1; i < tops.Length(); ++i) tops[i] = tops[i - 1] + s.Thickness[i - 1] * in.Factor;
    // The shift is added after scaling, so it is in the units of the mesh and not of the file.
    placed.push_back({s.Position * in.Factor + shift, ResampleLayersToRows(s.Rho, tops, zNodes),
                      ip ? ResampleLayersToRows(s.Eta, tops, zNodes) : arofdoubleM()});
  }
  // A stable sort leaves soundings at equal positions in file order, which fixes which of them is
  // picked below.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.position < b.position; });

  grids.Rho = ararofdoubleM(columns);
  if (ip) grids.Eta = ararofdoubleM(columns);
  for (int j = 0; j < columns; ++j) {
    const double c = (xNodes[j] + xNodes[j + 1]) / 2;
    int a = -1, b = -1;
    for (int i = 0; i < static_cast<int>(placed.size()); ++i) {
      // Because of the sorting, a ends as the last sounding at or before the centre and b as the
      // first one after it. With soundings at 10 and 30, a centre at 20 lies between both, one at
      // 5 uses the first twice and one at 40 the second twice.
      if (placed[i].position <= c) a = i;
      if (placed[i].position > c && b < 0) b = i;
    }
    if (a < 0) a = b;
    if (b < 0) b = a;
    const Placed& pa = placed[a];
    const Placed& pb = placed[b];
    grids.Rho[j].SetLength(rows);
    if (ip) grids.Eta[j].SetLength(rows);
    for (int r = 0; r < rows; ++r) {
      // True when a and b are the same sounding, where interpolating would divide by a zero
      // distance; the value is then taken directly.
      const bool same = pa.position == pb.position;
      // Halfway between resistivities 1 and 100 the logarithmic interpolation gives 10, where a
      // linear one would give 50.5.
      grids.Rho[j][r] = same ? pa.rho[r]
                             : std::exp(LinInterp(c, pa.position, pb.position, std::log(pa.rho[r]),
                                                  std::log(pb.rho[r])));
      if (ip)
        grids.Eta[j][r] =
            same ? pa.eta[r] : LinInterp(c, pa.position, pb.position, pa.eta[r], pb.eta[r]);
    }
  }
  return grids;
}

}  // namespace qv
