#include "dataio/readers/terrameter_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/syscal_reader.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "numeric/utm.h"

namespace qv {

namespace {

constexpr int kMinimumRowFields = 17;
constexpr int kWindowSlots = 30;
const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

struct TerrameterColumns {
  std::array<int, 4> x{-1, -1, -1, -1};  // A, B, M, N
  int latitude = -1;
  int longitude = -1;
  int resistance = -1;
  int variance = -1;
  int current = -1;
  int selfPotential = -1;
  std::vector<int> ip;       // columns of the IP windows, in ascending window number
  std::vector<int> windows;  // their window numbers
};

// The centre times of the IP columns' windows from the window list (the delay, then
// the window lengths). Each column gets the centre of its own window; when the list
// does not reach the highest window, the centres of the whole list are given in order.
arofdoubleM WindowCentres(const arofdoubleM& list, const std::vector<int>& windows) {
  arofdoubleM all;
  if (list.IsEmpty()) return all;
  double t = list[0];
  for (int k = 1; k < list.Length(); ++k) {
    all.Append(t + list[k] / 2.0);
    t += list[k];
  }
  for (int n : windows)
    if (n > all.Length()) return all;
  arofdoubleM own;
  for (int n : windows) own.Append(all[n - 1]);
  return own;
}

TerrameterColumns MatchHeader(const std::vector<std::string>& fields, int headerLine,
                              ReaderLog& log) {
  static const char* const kPositions[4] = {"a(x)", "b(x)", "m(x)", "n(x)"};
  TerrameterColumns c;
  std::array<int, kWindowSlots + 1> slots{};
  slots.fill(-1);
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const int i = static_cast<int>(index);
    const std::string f = LowerCaseAscii(fields[index]);
    for (int e = 0; e < 4; ++e)
      if (Contains(f, kPositions[e])) c.x[e] = i;
    if (Contains(f, "latitude")) c.latitude = i;
    if (Contains(f, "longitude")) c.longitude = i;
    if ((Contains(f, "var(%") || Contains(f, "error(%")) && c.variance < 0) c.variance = i;
    if (Contains(f, "i(ma)")) c.current = i;
    if (Contains(f, "sp(v)") || Contains(f, "sp(mv)")) c.selfPotential = i;
    if (Contains(f, "r(ohm") && !Contains(f, "app")) c.resistance = i;
    if (Contains(f, "ip#") || Contains(f, "ip(")) {
      const arofdoubleM numbers = SplitToDoubles(DigitsAsFields(f), 0);
      const double n = numbers.IsEmpty() ? 0.0 : numbers[0];
      if (n >= 1 && n <= kWindowSlots) {
        slots[static_cast<std::size_t>(n)] = i;
      } else {
        log.Note(headerLine, "the IP column \"" + std::string(TrimmedField(fields[index])) +
                                 "\" has no window number from 1 to 30 and is not read");
      }
    }
  }
  for (int n = 1; n <= kWindowSlots; ++n) {
    if (slots[static_cast<std::size_t>(n)] < 0) continue;
    c.ip.push_back(slots[static_cast<std::size_t>(n)]);
    c.windows.push_back(n);
  }
  return c;
}

// The field as it goes into the converted file: the number's own text, "*" for an
// empty field or a column the row lacks. Text that is no number is "*" too (and noted):
// copied, it could end the readings of the converted file or shift its columns.
std::string CopiedField(const std::vector<std::string>& fields, int column, int line,
                        const char* what, ReaderLog& log) {
  if (column < 0 || column >= static_cast<int>(fields.size())) return "*";
  const std::string& f = fields[static_cast<std::size_t>(column)];
  if (IsBlankField(f)) return "*";
  if (FieldNumber(f) == NoValue) {
    log.Note(line, "the " + std::string(what) + " \"" + std::string(TrimmedField(f)) +
                       "\" is not a number; read as missing");
    return "*";
  }
  return std::string(TrimmedField(f));
}

// The cells of a line as SplitTabFieldsKeepEmpty gives them, except that a tab at the
// start gives an empty first cell: a row whose first column is empty would otherwise
// put every value under the heading before its own.
std::vector<std::string> Cells(std::string_view line) {
  const bool leadingTab = !line.empty() && line.front() == '\t';
  std::vector<std::string> cells = SplitTabFieldsKeepEmpty(line, 0);
  if (leadingTab) cells.insert(cells.begin(), " ");
  return cells;
}

}  // namespace

TerrameterConversion ConvertTerrameterExport(const std::string& fileName, ReaderLog& log) {
  TerrameterConversion conversion;
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    log.Fail("the file cannot be opened");
    return conversion;
  }
  if (AllBlank(*lines)) {
    log.Fail("the file is empty");
    return conversion;
  }
  arofdoubleM windows;
  std::size_t header = 0;
  bool found = false;
  for (; header < lines->size(); ++header) {
    const std::string lower = LowerCaseAscii((*lines)[header]);
    if (Contains(lower, "ip_windowseclist")) windows = SplitToDoubles(lower, 0);
    if (Contains(lower, "a(x)")) {
      found = true;
      break;
    }
  }
  if (!found) {
    log.Fail("no header line of a Syscal export (\"Spa.1\") or of a Terrameter export (\"A(x)\")");
    return conversion;
  }
  const int headerLine = static_cast<int>(header) + 1;
  const TerrameterColumns c = MatchHeader(Cells((*lines)[header]), headerLine, log);
  if ((c.x[0] < 0 && c.x[1] < 0) || (c.x[2] < 0 && c.x[3] < 0) || c.resistance < 0) {
    log.Fail("line " + std::to_string(headerLine) +
             ": the header needs a column of A(x) or B(x), of M(x) or N(x) and of R(Ohm)");
    return conversion;
  }
  if (c.ip.empty()) windows = arofdoubleM();

  std::string out;
  if (!windows.IsEmpty()) {
    out += "#chan_times ";
    for (double centre : WindowCentres(windows, c.windows)) out += NumberToken(centre) + " ";
    out += "\n";
  }
  out += " c1 c2 p1 p2 res ";
  if (c.variance >= 0) out += " weight ";
  if (c.selfPotential >= 0) out += " self ";
  if (c.current >= 0) out += " current ";
  for (std::size_t k = 1; k <= c.ip.size(); ++k) out += " ipi" + std::to_string(k) + " ";
  out += "\n";

  int largest = std::max({c.x[0], c.x[1], c.x[2], c.x[3], c.resistance, c.variance});
  for (int col : c.ip) largest = std::max(largest, col);

  double minX = 1e30, maxX = -1e30;
  double latSum = 0.0, lonSum = 0.0;
  int fixes = 0;
  for (std::size_t i = header + 1; i < lines->size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::vector<std::string> fields = Cells((*lines)[i]);
    const int count = static_cast<int>(fields.size());
    if (count < kMinimumRowFields || count < largest + 1) {
      if (!IsBlankField((*lines)[i]))
        log.Note(line, std::to_string(count) + " fields, a reading has at least " +
                           std::to_string(std::max(kMinimumRowFields, largest + 1)) + "; left out");
      continue;
    }
    // A position that is text would make another array of the reading: left out.
    std::array<double, 4> x{NoValue, NoValue, NoValue, NoValue};
    bool usable = true;
    for (int e = 0; e < 4 && usable; ++e) {
      if (c.x[e] < 0) continue;
      const std::string& f = fields[static_cast<std::size_t>(c.x[e])];
      x[e] = FieldNumber(f);
      if (x[e] == NoValue && !IsBlankField(f)) {
        log.Note(line, "the position of " + std::string(kElectrodeNames[e]) + " (\"" +
                           std::string(TrimmedField(f)) + "\") is not a number; left out");
        usable = false;
      }
    }
    if (!usable) continue;

    std::string text;
    for (int e = 0; e < 4; ++e) {
      text +=
          (x[e] == NoValue ? std::string("*") : std::string(TrimmedField(fields[c.x[e]]))) + " ";
      if (x[e] != NoValue) {
        minX = std::min(minX, x[e]);
        maxX = std::max(maxX, x[e]);
      }
    }
    text += CopiedField(fields, c.resistance, line, "resistance", log);
    if (c.variance >= 0) {
      const double r = FieldNumber(fields[static_cast<std::size_t>(c.resistance)]);
      const double var = FieldNumber(fields[static_cast<std::size_t>(c.variance)]);
      text += " " + NumberToken(r != NoValue && var != NoValue ? ErrorWeight(false, var, r) : 1.0) +
              " ";
    }
    if (c.selfPotential >= 0)
      text += " " + CopiedField(fields, c.selfPotential, line, "self-potential", log) + " ";
    if (c.current >= 0) text += " " + CopiedField(fields, c.current, line, "current", log) + " ";
    for (int col : c.ip) {
      const double m = FieldNumber(fields[static_cast<std::size_t>(col)]);
      text += " " + (m == NoValue ? std::string("*") : FormatValue(m / 10.0, 0, true)) + " ";
    }
    out += text + "\n";

    if (c.latitude >= 0 && c.longitude >= 0 && c.latitude < count && c.longitude < count) {
      const double lat = FieldNumber(fields[static_cast<std::size_t>(c.latitude)]);
      const double lon = FieldNumber(fields[static_cast<std::size_t>(c.longitude)]);
      if (lat != NoValue && lon != NoValue && lat != 0.0 && lon != 0.0) {
        latSum += lat;
        lonSum += lon;
        ++fixes;
      }
    }
  }

  if (fixes > 0 && minX <= maxX) {
    // The line is laid east to west through the mean GPS position, as long as the spread.
    const UtmPosition p = LatLonToUTM(lonSum / fixes, latSum / fixes);
    if (std::isfinite(p.easting) && std::isfinite(p.northing)) {
      const double h = (maxX - minX) / 2.0;
      out += "geocoord " + NumberToken(p.easting - h) + " " + NumberToken(p.northing) + " " +
             NumberToken(p.easting + h) + " " + NumberToken(p.northing) + "\n";
      conversion.utmZone = p.zone;
    } else {
      log.Note(0, "the mean GPS position is no latitude and longitude; no map position");
    }
  }

  conversion.text = std::move(out);
  conversion.converted = true;
  return conversion;
}

std::vector<std::string> SplitTabFieldsKeepEmpty(std::string_view line, int skip) {
  std::vector<std::string> fields = SplitKeepingEmpty(line, '\t');
  if (!line.empty() && line.back() == '\t') fields.pop_back();
  if (!line.empty() && line.front() == '\t') fields.erase(fields.begin());
  if (fields.size() == 1 && fields[0].empty()) fields.clear();
  for (std::string& f : fields)
    if (f.empty()) f = " ";
  const std::size_t n = static_cast<std::size_t>(std::max(skip, 0));
  if (n >= fields.size()) return {};
  fields.erase(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(n));
  return fields;
}

int ReadTerrameterText(ImportSession& session, const std::string& fileName) {
  ReaderLog syscalLog(fileName);
  bool syscalFile = false;
  const int syscal = ConvertSyscalFile(session, fileName, syscalLog, syscalFile);
  if (syscal != readresult::Failed) {
    syscalLog.Show();
    return syscal;
  }
  ReaderLog log(fileName);
  const TerrameterConversion conversion = ConvertTerrameterExport(fileName, log);
  int result = readresult::Failed;
  if (conversion.converted) {
    result = ReadHandOff(session, conversion.text, log);
    if (result == readresult::Failed) {
      log.Fail("no line below the header holds a usable reading");
    } else {
      session.raw.DataFileName = fileName;
      session.host.SetInstrumentName("Terrameter ABEM");
      if (conversion.utmZone != 0) session.host.SetUtmZone(conversion.utmZone);
    }
  }
  if (result != readresult::Failed) {
    log.Show();
    return result;
  }
  // A file with a Syscal header is a Syscal file whatever else it holds: its reasons
  // tell the user more than the Terrameter reader's. Otherwise the dispatcher tells
  // both readers' reasons.
  if (syscalFile) {
    syscalLog.Report(session, SyscalReaderName);
    return result;
  }
  if (session.refusals) syscalLog.Report(session, SyscalReaderName);
  log.Report(session, ReaderName(ReaderId::Terrameter));
  return result;
}

}  // namespace qv
