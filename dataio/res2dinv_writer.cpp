#include "dataio/res2dinv_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

double At(const arofdoubleM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoValue;
}

// The x of electrode e, or NoValue when the reading has no such electrode.
double ElectrodeX(const elecarray& electrodes, std::int32_t e) {
  return e >= 0 && e < electrodes.Length() ? electrodes[e].x : NoValue;
}

// The x of A, B, M and N of a reading (NoValue where absent).
std::vector<double> ReadingX(const Res2dInvContent& c, const source& s, int r) {
  auto index = [r](const arofintM& a) { return r < a.Length() ? a[r] : NoElectrode; };
  return {ElectrodeX(c.electrodes, s.aIndex), ElectrodeX(c.electrodes, s.bIndex),
          ElectrodeX(c.electrodes, index(s.mIndex)), ElectrodeX(c.electrodes, index(s.nIndex))};
}

int PresentCount(const std::vector<double>& x) {
  return static_cast<int>(std::count_if(x.begin(), x.end(), [](double v) { return v != NoValue; }));
}

std::string Line(const std::string& text) {
  return text + "\n";
}

bool HasTopographyList(const Res2dInvContent& c) {
  return c.topoPoints.Length() >= 3;
}

// Resistances span many decades (milliohms on a long spread): six significant digits.
std::string ResistanceText(double r) {
  if (r == NoValue || !std::isfinite(r)) return "*";
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string Res2dInvText(const Res2dInvContent& c, bool observed) {
  double spacing = NoValue;
  long long total = 0;
  long long readings = 0;
  for (const source& s : c.sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      const std::vector<double> x = ReadingX(c, s, r);
      for (const auto& [i, j] : {std::pair{2, 3}, std::pair{0, 1}, std::pair{0, 2}})
        if (x[i] != NoValue && x[j] != NoValue)
          spacing = spacing == NoValue ? std::fabs(x[i] - x[j])
                                       : std::min(spacing, std::fabs(x[i] - x[j]));
      total += PresentCount(x);
      ++readings;
    }

  std::string text =
      Line("Imported from Quarvelin") + Line(FormatValue(spacing, 1, true)) + Line("11");
  const long long count = readings > 0 ? total / readings : 0;
  if (count == 2) text += Line("2");
  if (count == 3) text += Line("6");
  if (count == 4) text += Line("15");
  // Over topography the apparent resistivities hold the factor of the ground's shape,
  // which a reader takes for the flat factor of the positions: the resistances are
  // written instead, which every reader takes as they are.
  const bool resistances = HasTopographyList(c);
  text +=
      Line("Type of measurement (0=app. resistivity,1=resistance)") + Line(resistances ? "1" : "0");

  std::string lines;
  int written = 0;
  for (const source& s : c.sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      const double value = resistances ? (observed ? At(s.resObs, r) : At(s.dvCalc, r))
                                       : (observed ? At(s.appObs, r) : At(s.appCalc, r));
      if (observed && value == NoValue) continue;
      const std::vector<double> x = ReadingX(c, s, r);
      std::string line = std::to_string(PresentCount(x));
      for (const double v : x)
        if (v != NoValue) line += " " + FormatValue(v, 2, true) + " 0.0 ";
      line += " " + (resistances ? ResistanceText(value) : FormatValue(value, 2, true));
      if (c.hasIP) {
        // Percent to mV/V. A missing chargeability is written 0: ten times the
        // no-value mark would read as a real value.
        const double eta = observed ? At(s.appObsAlt, r) : At(s.appCalcAlt, r);
        line += eta == NoValue ? std::string(" 0 ") : " " + FormatValue(eta * 10.0, 2, true);
      }
      lines += Line(line);
      ++written;
    }
  text += Line(std::to_string(written)) + Line("1");
  text += c.hasIP ? Line("1") + Line("Chargeability") + Line("mV/V") + Line("0.0,1.0") : Line("0");
  text += lines;

  if (HasTopographyList(c)) {
    std::string list;
    int listed = 0;
    for (int i = 0; i < c.electrodes.Length(); ++i) {
      if (i > 0 && !(c.electrodes[i].x > c.electrodes[i - 1].x)) continue;
      list += Line(FormatValue(c.electrodes[i].x, 3, true) + " " +
                   FormatValue(c.electrodes[i].surfaceZ, 3, true));
      ++listed;
    }
    text += Line("Topography in separate list") + Line("1") + Line(std::to_string(listed)) + list;
  }
  for (int k = 0; k < 5; ++k) text += Line("0");
  return text;
}

bool WriteRes2dInvFile(const std::string& fileName, const Res2dInvContent& content, bool observed) {
  return platform::WriteFileReplacing(fileName, Res2dInvText(content, observed));
}

}  // namespace qv
