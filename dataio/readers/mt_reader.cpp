/*
 * Reads MT stations from a text file, lets the user adjust them and returns them with the angular
 * frequencies, or nothing when the file is refused. Parse finds the period line and the station
 * blocks in braces, stopping at the first fault with its line; ReadDataLine fills one array of a
 * station per line. ReadMTFile then settles the positions in a fixed order: map projection, shift,
 * review by the host, mesh check. Last it fills unnamed modes and blanks removed periods. The
 * arrays of a station stay as long as the period list, so one index means the same period
 * throughout.
 */
#include "dataio/readers/mt_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool Has(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The numbers of a line, a field that is no number left out.
arofdoubleM NumbersOf(const std::string& line) {
  return SplitToDoubles(line, 0);
}

struct Refusal {
  int line = 0;  // from 1
  std::string reason;
};

// Sizes the arrays to the n periods at once, so a data line that is short or absent leaves
// NoValue, or a weight of 1.
void InitStation(tstation& s, int n) {
  s.tipperObserved = arofcomplexM(n, MakeComplex(NoValue, NoValue));
  s.tipperCalculated = arofcomplexM(n, MakeComplex(NoValue, NoValue));
  s.tipperWeights = arofdoubleM(n, 1.0);
  for (int m = 0; m < 2; ++m) {
    s.rhoObserved[m] = arofdoubleM(n, NoValue);
    s.phaseObserved[m] = arofdoubleM(n, NoValue);
    s.rhoCalculated[m] = arofdoubleM(n, NoValue);
    s.phaseCalculated[m] = arofdoubleM(n, NoValue);
    s.rhoWeights[m] = arofdoubleM(n, 1.0);
    s.phaseWeights[m] = arofdoubleM(n, 1.0);
  }
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One data line: the label picks the array, the values fill it from period 0.
void ReadDataLine(const std::string& line, int n, tstation& s, MTFileImport& out) {
  const arofstrM fields = SplitToStrings(line, 0);
  if (fields.IsEmpty()) return;
  const std::string& label = fields[0];
  const bool weight = Has(label, "_w") || Has(label, "weig");
  // The label takes one field. With 10 periods and 8 values, periods 0 to 7 are set; values beyond
  // the tenth are ignored.
  const int count = std::min(n, fields.Length() - 1);
  auto value = [&](int j) { return StrToValue(fields[j + 1]); };
  auto clamped = [&](int j) { return std::clamp(value(j), 0.0, 1.0); };
  if (Has(label, "tip_re") && !weight) {
    for (int j = 0; j < count; ++j) s.tipperObserved[j].re = value(j);
  } else if (Has(label, "tip_im") && !weight) {
    for (int j = 0; j < count; ++j) s.tipperObserved[j].im = value(j);
  } else if (Has(label, "tip_w")) {
    for (int j = 0; j < count; ++j) s.tipperWeights[j] = value(j);
  } else if (Has(label, "ro_a") || Has(label, "phi")) {
    // Mode 1 is "te"; mode 0 takes "tm" and labels that name no mode. So "ro_a_te_w" fills
    // rhoWeights[1].
    const int mode = Has(label, "te") ? 1 : 0;
    if (mode == 0) out.polarisation = 0;
    if (Has(label, "_te") || Has(label, "_tm")) out.modesNamed = true;
    const bool rho = Has(label, "ro_a");
    arofdoubleM& target = weight ? (rho ? s.rhoWeights[mode] : s.phaseWeights[mode])
                                 : (rho ? s.rhoObserved[mode] : s.phaseObserved[mode]);
    for (int j = 0; j < count; ++j) target[j] = weight ? clamped(j) : value(j);
  }
}

// The periods and stations of the file as written, or why the file cannot be used.
std::optional<Refusal> Parse(const std::vector<std::string>& lines, bool mdf, arofdoubleM& periods,
                             std::vector<std::array<double, 2>>& mapPoints, MTFileImport& out) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find('\0') != std::string::npos)
      return Refusal{static_cast<int>(k + 1), "binary data in a text file"};
  // The first line with more than 3 numbers is taken as the periods, so a file needs at least 4 of
  // them, and shorter lines above pass as heading.
  std::size_t i = 0;
  while (i < lines.size() && NumbersOf(lines[i]).Length() <= 3) ++i;
  if (i == lines.size()) return Refusal{static_cast<int>(lines.size()), "no line of periods"};
  periods = NumbersOf(lines[i]);
  if (periods.Length() > kMaxMTPeriods)
    return Refusal{static_cast<int>(i + 1),
                   "more than " + std::to_string(kMaxMTPeriods) + " periods"};
  // A label may lead the period line; a text after the first period is a damaged period,
  // not one to skip, as the columns of the data lines would no longer match.
  {
    // NumbersOf has already dropped the "x" of "T 0.1 1 x 100 1000", moving 100 from the fourth
    // place to the third, so the raw fields are checked.
    const arofstrM fields = SplitToStrings(lines[i], 0);
    bool started = false;
    for (const std::string& f : fields) {
      const bool number = StrToValue(f) != NoValue;
      if (started && !number)
        return Refusal{static_cast<int>(i + 1), "a period that is not a number: \"" + f + "\""};
      started = started || number;
    }
  }
  // ReadMTFile divides by the periods at its end, so a 0 must not pass.
  for (const double t : periods)
    if (!(t > 0) || !std::isfinite(t) || t == NoValue)
      return Refusal{static_cast<int>(i + 1), "a period of 0 or below"};
  const int n = periods.Length();
  ++i;
  std::vector<tstation> stations;
  while (i < lines.size()) {
    if (!Has(lines[i], "{")) {
      ++i;
      continue;
    }
    // Kept so that a refusal names the line that opened the block, not the end of the file.
    const int open = static_cast<int>(i + 1);
    tstation s;
    InitStation(s, n);
    ++i;
    // In this form the line after "{" is the name even if it holds numbers, which the test below
    // would take for the position.
    if (mdf && i < lines.size() && !Has(lines[i], "}")) s.name = Trimmed(lines[i++]);
    bool placed = false;
    for (; i < lines.size() && !Has(lines[i], "}"); ++i) {
      // The first line with at least 2 numbers is the position; each line before it sets the name,
      // so the last of them stays.
      if (!placed) {
        const arofdoubleM v = NumbersOf(lines[i]);
        if (v.Length() < 2) {
          s.name = Trimmed(lines[i]);
          continue;
        }
        // Kilometres to metres: 1.5 becomes 1500. The third and fourth numbers are map
        // coordinates, collected only when both are there.
        s.x = v[0] * 1000.0;
        if (v.Length() >= 4) mapPoints.push_back({v[2] * 1000.0, v[3] * 1000.0});
        placed = true;
        continue;
      }
      ReadDataLine(lines[i], n, s, out);
    }
    if (i == lines.size())
      return Refusal{open, "the station block opened here has no closing \"}\""};
    if (!placed) return Refusal{open, "the station block opened here has no position line"};
    stations.push_back(s);
    ++i;
  }
  if (stations.empty()) return Refusal{static_cast<int>(lines.size()), "no station block"};
  out.stations = tstations::FromVector(stations);
  return std::nullopt;
}

bool HoldsValue(const arofdoubleM& values) {
  return std::any_of(values.begin(), values.end(), [](double v) { return v != NoValue; });
}

}  // namespace

std::optional<MTFileImport> ReadMTFile(const std::string& fileName, ImportContext& host,
                                       double meshFirstX, double meshLastX) {
  const std::optional<std::vector<std::string>> lines = ReadTextLines(fileName);
  if (!lines) {
    platform::ShowMessage("Cannot read the MT data file " + fileName, platform::MessageKind::Error);
    return std::nullopt;
  }
  std::string lower = fileName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  MTFileImport out;
  arofdoubleM periods;
  std::vector<std::array<double, 2>> mapPoints;
  if (const std::optional<Refusal> r = Parse(*lines, Has(lower, "mdf"), periods, mapPoints, out)) {
    platform::ShowMessage("MT data file " + fileName + ", line " + std::to_string(r->line) + ": " +
                              r->reason + ". The MT data held before are kept.",
                          platform::MessageKind::Error);
    return std::nullopt;
  }
  tstations& st = out.stations;
  const int n = periods.Length();

  // Map points are matched to stations by index, so if even one station lacks its point, all keep
  // the position given in the file.
  if (static_cast<int>(mapPoints.size()) == st.Length()) {
    const auto projected = host.ProjectStationsOnProfile(mapPoints);
    if (projected && static_cast<int>(projected->size()) == st.Length())
      for (int k = 0; k < st.Length(); ++k) st[k].x = (*projected)[static_cast<std::size_t>(k)];
  }

  // A cancelled box or an answer that is no number moves nothing. The shift comes before the
  // review, which is therefore given the shifted positions.
  if (const auto answer = platform::InputBox("", "Enter shift of stations in meters", "0")) {
    const double shift = StrToValue(Trimmed(*answer));
    if (shift != NoValue)
      for (tstation& s : st) s.x += shift;
  }

  std::vector<std::string> names;
  std::vector<double> positions;
  for (const tstation& s : st) {
    names.push_back(s.name);
    positions.push_back(s.x);
  }
  const ImportContext::StationReview review = host.ReviewStations(names, positions);
  // Positions come back by index, so a list of another length is ignored as a whole.
  if (static_cast<int>(review.positions.size()) == st.Length())
    for (int k = 0; k < st.Length(); ++k) st[k].x = review.positions[static_cast<std::size_t>(k)];
  // An unticked station lies at 1e19 and goes also when there is no mesh to compare with.
  // Ticked ones off the mesh are named: the user did not ask for that.
  const bool withMesh = meshFirstX < meshLastX;
  std::vector<tstation> kept;
  std::vector<std::string> off;
  for (int k = 0; k < st.Length(); ++k) {
    const tstation& s = st[k];
    if (withMesh ? s.x >= meshFirstX && s.x <= meshLastX : s.x < 1e19) {
      kept.push_back(s);
    } else if (s.x < 1e19) {
      // An unnamed station is called by its place in the file, counted before stations are left
      // out.
      off.push_back((s.name.empty() ? "station " + std::to_string(k + 1) : "\"" + s.name + "\"") +
                    " at " + FormatValue(s.x, 1, true) + " m");
    }
  }
  st = tstations::FromVector(kept);
  if (!off.empty()) {
    std::string list;
    for (std::size_t k = 0; k < off.size(); ++k) list += (k ? ", " : "") + off[k];
    const bool one = off.size() == 1;
    platform::ShowMessage(
        "MT data file " + fileName + ": " + std::to_string(off.size()) +
            (one ? " station lies" : " stations lie") + " outside the model mesh (x from " +
            FormatValue(meshFirstX, 1, true) + " to " + FormatValue(meshLastX, 1, true) +
            " m) and " + (one ? "was" : "were") + " left out: " + list +
            ". Station positions are read in kilometres.",
        platform::MessageKind::Warning);
  }

  // When no label named a mode, the observations of mode 0 are copied, so that both modes start
  // from the same values.
  if (!out.modesNamed)
    for (tstation& s : st) {
      s.rhoObserved[1] = s.rhoObserved[0].Clone();
      s.phaseObserved[1] = s.phaseObserved[0].Clone();
    }

  // Removed periods are blanked, not cut out, so the indexes still match omegas. With n = 10, 2
  // removed at the start and 3 at the end, periods 2 to 6 stay; counts that overlap blank them
  // all.
  const int first = std::clamp(review.removeFirstPeriods, 0, n);
  const int last = std::clamp(review.removeLastPeriods, 0, n);
  for (tstation& s : st)
    for (int j = 0; j < n; ++j) {
      if (j >= first && j < n - last) continue;
      for (int m = 0; m < 2; ++m) s.rhoObserved[m][j] = s.phaseObserved[m][j] = NoValue;
      s.tipperObserved[j] = MakeComplex(NoValue, NoValue);
    }

  // Tested after the blanking, so a mode whose values all lay in removed periods does not count.
  bool tm = false, te = false;
  for (const tstation& s : st) {
    tm = tm || HoldsValue(s.rhoObserved[0]) || HoldsValue(s.phaseObserved[0]);
    te = te || HoldsValue(s.rhoObserved[1]) || HoldsValue(s.phaseObserved[1]);
  }
  out.effEnabled = tm && te;
  // Starts ticked only for a file that named no mode, the case copied above.
  out.effTicked = out.effEnabled && !out.modesNamed;

  out.omegas = arofdoubleM(n);
  // A period of 0.5 gives 2 * pi / 0.5, about 12.57.
  for (int j = 0; j < n; ++j) out.omegas[j] = 2 * kPi / periods[j];
  return out;
}

}  // namespace qv
