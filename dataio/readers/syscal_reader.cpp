#include "dataio/readers/syscal_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/point_sets.h"
#include "dataio/readers/geo_track.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/syscal_header.h"
#include "dataio/readers/text_lines.h"
#include "dataio/reading_acceptance.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Lists of points never hold two within this distance along the line.
constexpr double kPointTolerance = 1e-5;
// A row needs this many fields to be a reading.
constexpr int kMinimumRowFields = 8;
// Instruments mark an electrode at infinity by this position.
constexpr double kRemotePosition = 100000.0;
// An electrode farther than this many times the spread of the middle half of the
// line's positions from it stands "at infinity" (the export writes the remote
// electrode of a pole array at a coordinate such as 9999999).
constexpr double kFarFactor = 20.0;

const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};
const char* const kPositionTokens[4] = {"c1", "c2", "p1", "p2"};

// The positions beyond which an electrode is remote; none until the rows were seen.
struct FarLimits {
  double below = -std::numeric_limits<double>::infinity();
  double above = std::numeric_limits<double>::infinity();
};

// The limits from the distinct positions of all electrodes of all rows: the middle
// half of them (between the quartiles) is the line; a position farther from it than
// kFarFactor times its width is a remote electrode. Fewer than four distinct positions
// give no limits (a line needs them to have a width).
FarLimits FarLimitsOf(std::vector<double> positions) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  FarLimits limits;
  const std::size_t n = positions.size();
  if (n < 4) return limits;
  const double q1 = positions[(n - 1) / 4];
  const double q3 = positions[3 * (n - 1) / 4];
  const double width = q3 - q1;
  if (!(width > 0)) return limits;
  limits.below = q1 - kFarFactor * width;
  limits.above = q3 + kFarFactor * width;
  return limits;
}

// What the header tells: found once, used by both passes.
struct SyscalLayout {
  bool commaSeparated = false;
  int headerLine = -1;  // index into the lines
  SyscalColumns columns;
  std::vector<std::string> headings;
  // Tab-separated, and the header line's cells are the headings one by one.
  bool tabCellsAligned = false;
};

// One call of the reader: the file and what the first pass collects for the second.
struct SyscalRun {
  SyscalRun(ImportContext& h, const std::vector<std::string>& l, ReaderLog& g)
      : host(h), lines(l), log(g) {}

  ImportContext& host;
  const std::vector<std::string>& lines;
  ReaderLog& log;
  SyscalLayout layout;
  bool batch = false;
  FarLimits far;

  // An electrode at infinity: at the instruments' mark or far off the line.
  bool IsRemote(double x) const {
    return x != NoValue && (std::nearbyint(x) == kRemotePosition || x < far.below || x > far.above);
  }

  // Distances from the midpoint of A and B to the GPS receiver, the echo sounder and the
  // water-resistivity meter.
  std::array<double, 3> distances{0.0, 0.0, 0.0};
  arofcomplexM waterPoints;       // (position, water depth)
  arofcomplexM waterResistivity;  // (position, water resistivity)
  std::vector<GeoPoint> gps;
  bool gpsShifted = false;
  std::int32_t utmZone = 0;  // 0: no fix converted
  bool buried = false;
  double minX = 1e30;
  double maxX = -1e30;
  arofdoubleM timing;  // delay (with a delay column) and window widths, seconds
  double pulseTime = NoValue;
  // The "Rho" column's sign is the instrument's convention (see RhoSignIsConvention):
  // the sign of a reading is judged from its resistance and the geometry instead.
  bool rhoSignIsConvention = false;
};

// ---- The header

bool IsHeaderLine(const std::string& lower) {
  return Contains(lower, "xa (m") || Contains(lower, "xa(m") || Contains(lower, "spa.1");
}

// A line that is not blank: below the header every such line is meant as a reading.
bool HasText(const std::vector<std::string>& fields) {
  for (const std::string& f : fields)
    if (!IsBlankField(f)) return true;
  return false;
}

// The cells of a tab-separated line in their places: two adjacent tabs give an empty
// cell; a tab starting or ending the line gives none (exports that lead every line with
// a tab keep their columns).
std::vector<std::string> TabCells(std::string_view line) {
  std::vector<std::string> cells = SplitKeepingEmpty(line, '\t');
  if (cells.size() > 1 && cells.back().empty()) cells.pop_back();
  if (cells.size() > 1 && cells.front().empty()) cells.erase(cells.begin());
  return cells;
}

// The header fields the data rows fit: tab-separated headings shorter than two
// characters are dropped, unless the first row that is a reading has a cell for each
// of them (then they are real columns, such as the total chargeability "M").
std::vector<std::string> HeaderFieldsFittingRows(const std::vector<std::string>& lines,
                                                 std::size_t headerLine,
                                                 const std::string& normalised) {
  std::vector<std::string> withShort;
  std::vector<std::string> fields = SplitSyscalHeader(normalised, false, &withShort);
  if (withShort.empty()) return fields;
  for (std::size_t i = headerLine + 1; i < lines.size(); ++i) {
    const std::string lower = LowerCaseAscii(lines[i]);
    if (static_cast<int>(SplitSyscalRow(lower, false).size()) < kMinimumRowFields) continue;
    const std::size_t cells = TabCells(lower).size();
    if (cells == withShort.size() && cells != fields.size()) return withShort;
    break;
  }
  return fields;
}

// Each heading stands in its own tab cell of the header line, none empty: the cells of
// a data row then lie under their headings, also where some are empty.
bool TabCellsAligned(const std::string& lowerHeader, const std::vector<std::string>& headings) {
  const std::vector<std::string> cells = TabCells(lowerHeader);
  if (cells.size() < 2 || cells.size() != headings.size()) return false;
  return std::none_of(cells.begin(), cells.end(),
                      [](const std::string& c) { return IsBlankField(c); });
}

std::string MissingColumnsText(const SyscalColumns& c) {
  std::string text = "the header line has no column of ";
  std::vector<std::string> missing;
  if (c.x[0] < 0 && c.x[1] < 0)
    missing.push_back("A or B (\"Spa.1\", \"Spa.2\", \"xA(m)\", \"xB(m)\")");
  if (c.x[2] < 0 && c.x[3] < 0)
    missing.push_back("M or N (\"Spa.3\", \"Spa.4\", \"xM(m)\", \"xN(m)\")");
  if (c.apparentResistivity < 0 && c.voltage < 0)
    missing.push_back("apparent resistivity or voltage (\"Rho\", \"Vp\", \"Vmn(mV)\")");
  for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? " nor " : "") + missing[i];
  return text;
}

// Finds the header and matches its columns; false (reason in the log) when the file
// is not such an export or lacks a required column. `recognised` is set once the
// header line was found.
bool ReadLayout(SyscalRun& run, const std::string& fileName, bool& recognised) {
  SyscalLayout& L = run.layout;
  const std::vector<std::string>& lines = run.lines;
  L.commaSeparated = Contains(LowerCaseAscii(fileName), ".csv");
  // A line naming a pole-dipole array does not tell which electrode is the remote
  // one: its far position does (FarLimitsOf), in whichever column it stands.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsHeaderLine(LowerCaseAscii(lines[i]))) continue;
    if (i + 1 >= lines.size()) break;  // a header without a line after it holds nothing
    L.headerLine = static_cast<int>(i);
    break;
  }
  if (L.headerLine < 0) {
    run.log.Fail("no header line with \"Spa.1\" or \"xA (m)\" followed by readings");
    return false;
  }
  recognised = true;
  const std::size_t h = static_cast<std::size_t>(L.headerLine);
  const std::string normalised = NormaliseSyscalHeader(LowerCaseAscii(lines[h]));
  L.headings = L.commaSeparated ? SplitSyscalHeader(normalised, true)
                                : HeaderFieldsFittingRows(lines, h, normalised);
  L.tabCellsAligned = !L.commaSeparated && TabCellsAligned(LowerCaseAscii(lines[h]), L.headings);
  L.columns = MatchSyscalHeader(L.headings);
  if (!L.columns.HasRequiredColumns()) {
    run.log.Fail("line " + std::to_string(h + 1) + ": " + MissingColumnsText(L.columns));
    return false;
  }
  for (const std::string& w : L.columns.unreadWindows)
    run.log.Note(L.headerLine + 1, "the window column \"" + w + "\" (above 30) is not read");
  return true;
}

// ---- One pass over the rows

// A value field of a reading: the number, or NoValue for an empty field and for one
// that is not a number (which is noted on the second pass).
struct RowReader {
  const std::vector<std::string>& fields;
  const std::vector<std::string>& headings;
  ReaderLog& log;
  int line;
  bool noting;

  double Value(int column) const {
    if (column < 0 || column >= static_cast<int>(fields.size())) return NoValue;
    const std::string& f = fields[static_cast<std::size_t>(column)];
    const double v = FieldNumber(f);
    if (v == NoValue && !IsBlankField(f) && noting) {
      const std::string heading = column < static_cast<int>(headings.size())
                                      ? std::string(TrimmedField(headings[column]))
                                      : std::to_string(column + 1);
      log.Note(line, "\"" + std::string(TrimmedField(f)) + "\" under \"" + heading +
                         "\" is not a number; read as missing");
    }
    return v;
  }
};

std::string Token(double v) {
  return v == NoValue ? std::string("*") : NumberToken(v);
}

// A number's text with the given sign, its digits as they stand.
std::string WithSign(const std::string& number, bool negative) {
  const std::string digits =
      !number.empty() && (number[0] == '-' || number[0] == '+') ? number.substr(1) : number;
  return negative ? "-" + digits : digits;
}

// The window line and the header line of the converted file.
std::string HandOffHead(const SyscalRun& run, bool firstPass) {
  const SyscalColumns& c = run.layout.columns;
  std::string out;
  if (!firstPass) {
    arofdoubleM list = CopyDoubles(run.timing);
    double t = 0.0;
    if (c.delay >= 0 && !list.IsEmpty()) {
      t = list[0];
      list = DeleteDouble(list, 0);
    }
    arofdoubleM centres;
    for (double w : list) {
      centres.Append(t + w / 2.0);
      t += w;
    }
    if (centres.Length() >= 3) out += DoublesToText(centres, "#chan_time ", 2, true) + "\n";
  }
  // A remote electrode is written "*" (absent, at infinity) where it stands, so no
  // column is marked remote as a whole: rows of four electrodes share the columns.
  for (int e = 0; e < 4; ++e)
    if (c.x[e] >= 0) out += std::string(kPositionTokens[e]) + " ";
  for (int e = 0; e < 4; ++e)
    if (c.y[e] >= 0) out += std::string(kPositionTokens[e]) + "y ";
  if (run.buried)
    for (int e = 0; e < 4; ++e)
      if (c.z[e] >= 0) out += std::string(kPositionTokens[e]) + "z ";
  // Beside the resistance the instrument's apparent resistivity, whose sign tells a
  // reading that no geometry explains (unless the sign is only the instrument's
  // convention; then the sign the resistance and the geometry give).
  const bool resistance = c.voltage >= 0 && c.current >= 0;
  if (resistance) out += "res ";
  if (c.apparentResistivity >= 0) out += "ro_a ";
  if (c.voltage >= 0 && c.current >= 0 && c.deviation >= 0) out += "weight ";
  if (c.current >= 0) out += "current ";
  if (c.selfPotential >= 0) out += "selfp ";
  if (c.chargeability >= 0) out += "eta_a ";
  for (int n = 1; n <= SyscalWindowSlots; ++n)
    if (c.window[static_cast<std::size_t>(n)] >= 0) out += "ipi" + std::to_string(n) + " ";
  out += "\n";
  return out;
}

// The fields of a data row; empty when the line is no reading.
std::vector<std::string> RowFields(SyscalRun& run, std::size_t i, bool noting) {
  const SyscalLayout& L = run.layout;
  const std::string lower = LowerCaseAscii(run.lines[i]);
  const int line = static_cast<int>(i) + 1;
  std::vector<std::string> fields = SplitSyscalRow(lower, L.commaSeparated);
  if (static_cast<int>(fields.size()) < kMinimumRowFields) {
    if (noting && HasText(fields))
      run.log.Note(line, std::to_string(fields.size()) + " fields, a reading has at least " +
                             std::to_string(kMinimumRowFields) + "; left out");
    return {};
  }
  const int largest = L.columns.LargestIndex();
  if (!L.commaSeparated) {
    const std::vector<std::string> cells = TabCells(lower);
    if (cells.size() < 2) {
      JoinTextFields(fields, L.headings.size());
    } else if (cells.size() != fields.size()) {
      // Empty cells: runs of tabs would move the values after them under other
      // headings. Read in their places when the header's cells are the headings; else
      // a row with an empty cell among the columns read is left out.
      if (L.tabCellsAligned) {
        fields = cells;
      } else {
        for (int k = 0; k <= largest && k < static_cast<int>(cells.size()); ++k) {
          if (IsBlankField(cells[static_cast<std::size_t>(k)])) {
            if (noting) run.log.Note(line, "an empty field among the columns read; left out");
            return {};
          }
        }
      }
    }
  }
  if (static_cast<int>(fields.size()) <= largest) {
    if (noting)
      run.log.Note(line, std::to_string(fields.size()) + " fields, the header needs " +
                             std::to_string(largest + 1) + "; left out");
    return {};
  }
  return fields;
}

// The signed geometric factor of a reading as the own-format reader will see it (a
// remote electrode absent, the depths of buried electrodes in the z columns); NaN when
// the geometry gives none.
double ReadingFactor(const SyscalRun& run, const std::vector<std::string>& fields) {
  const SyscalColumns& c = run.layout.columns;
  const auto value = [&](int column) {
    return column >= 0 && column < static_cast<int>(fields.size())
               ? FieldNumber(fields[static_cast<std::size_t>(column)])
               : NoValue;
  };
  arofdoubleM row(rawcol::FirstZ + 4, 0.0);
  for (int e = 0; e < 4; ++e) {
    const double x = value(c.x[e]);
    row[e] = x == NoValue || run.IsRemote(x) ? NoValue : x;
    const double y = value(c.y[e]);
    row[rawcol::FirstY + e] = y == NoValue ? 0.0 : y;
    const double z = value(c.z[e]);
    row[rawcol::FirstZ + e] = run.buried && z != NoValue ? -z : 0.0;
  }
  return RowGeometricFactor(row);
}

// Converts one data row; false when the row is left out.
bool ConvertRow(SyscalRun& run, std::size_t i, bool firstPass, arofcomplexM& topo, bool& yFlag,
                bool& underwater, std::string& out) {
  const bool noting = !firstPass;
  const std::vector<std::string> fields = RowFields(run, i, noting);
  if (fields.empty()) return false;
  const SyscalColumns& c = run.layout.columns;
  const int line = static_cast<int>(i) + 1;
  const RowReader row{fields, run.layout.headings, run.log, line, noting};

  // Positions: an empty field is an electrode that does not exist; text where a
  // position should stand leaves the reading out (read as a missing electrode it would
  // silently become another array).
  std::array<double, 4> x{NoValue, NoValue, NoValue, NoValue};
  for (int e = 0; e < 4; ++e) {
    if (c.x[e] < 0) continue;
    const std::string& f = fields[static_cast<std::size_t>(c.x[e])];
    x[e] = FieldNumber(f);
    if (x[e] == NoValue && !IsBlankField(f)) {
      if (noting)
        run.log.Note(line, "the position of " + std::string(kElectrodeNames[e]) + " (\"" +
                               std::string(TrimmedField(f)) + "\") is not a number; left out");
      return false;
    }
  }
  if ((x[0] == NoValue && x[1] == NoValue) || (x[2] == NoValue && x[3] == NoValue)) {
    if (noting) run.log.Note(line, "no position of a current or a potential electrode; left out");
    return false;
  }

  // The midpoint of the current electrodes (of the one there is for a pole source).
  const bool hasA = x[0] != NoValue && !run.IsRemote(x[0]);
  const bool hasB = x[1] != NoValue && !run.IsRemote(x[1]);
  const double mid = hasA && hasB ? (x[0] + x[1]) / 2.0 : hasA ? x[0] : hasB ? x[1] : NoValue;

  if (Contains(LowerCaseAscii(run.lines[i]), "underwater")) underwater = true;

  std::string text;
  for (int e = 0; e < 4; ++e) {
    if (c.x[e] < 0) continue;
    if (x[e] == NoValue || run.IsRemote(x[e])) {
      text += "* ";
      continue;
    }
    text += NumberToken(x[e]) + " ";
    run.minX = std::min(run.minX, x[e]);
    run.maxX = std::max(run.maxX, x[e]);
  }
  for (int e = 0; e < 4; ++e) {
    if (c.y[e] < 0) continue;
    const double y = row.Value(c.y[e]);
    if (y != NoValue && y != 0.0) yFlag = true;
    text += Token(y) + " ";
  }
  std::array<double, 4> z{NoValue, NoValue, NoValue, NoValue};
  for (int e = 0; e < 4; ++e)
    if (c.z[e] >= 0) z[e] = row.Value(c.z[e]);
  if (run.buried)
    for (int e = 0; e < 4; ++e)
      if (c.z[e] >= 0) text += (z[e] == NoValue ? std::string("*") : NumberToken(-z[e])) + " ";

  const double v = row.Value(c.voltage);
  const double current = row.Value(c.current);
  if (c.voltage >= 0 && c.current >= 0) {
    // With its sign: the own-format reader leaves out what no geometry explains.
    text += (v != NoValue && current != NoValue && current > 0 ? NumberToken(v / current)
                                                               : std::string("*")) +
            " ";
  }
  if (c.apparentResistivity >= 0) {
    const std::string& f = fields[static_cast<std::size_t>(c.apparentResistivity)];
    std::string rho = std::string(TrimmedField(f));
    if (row.Value(c.apparentResistivity) == NoValue) {
      rho = "*";
    } else if (run.rhoSignIsConvention && v != NoValue && current != NoValue && current > 0) {
      // The sign the resistance and the geometry give, the digits as the file has them.
      const double k = ReadingFactor(run, fields);
      const bool negative = v / current < 0 && !(k < 0);
      rho = WithSign(rho, negative);
    }
    text += rho + " ";
  }
  if (c.voltage >= 0 && c.current >= 0 && c.deviation >= 0) {
    const double dev = row.Value(c.deviation);
    text += NumberToken(v != NoValue && dev != NoValue ? ErrorWeight(false, dev, v) : 1.0) + " ";
  }
  if (c.current >= 0) text += Token(current) + " ";
  if (c.selfPotential >= 0) text += Token(row.Value(c.selfPotential)) + " ";
  if (c.chargeability >= 0) {
    const double m = row.Value(c.chargeability);
    text += (m == NoValue ? std::string("*") : NumberToken(m / 10.0)) + " ";
  }
  for (int n = 1; n <= SyscalWindowSlots; ++n) {
    const int col = c.window[static_cast<std::size_t>(n)];
    if (col < 0) continue;
    const double m = row.Value(col);
    text += (m == NoValue ? std::string("*") : NumberToken(m / 10.0)) + " ";
  }
  out += text + "\n";

  if (firstPass && mid != NoValue) {
    const double depth = row.Value(c.waterDepth);
    if (depth != NoValue)
      AddUniquePair(run.waterPoints, {mid + run.distances[1], depth}, kPointTolerance);
    const double rho = row.Value(c.waterResistivity);
    if (rho != NoValue)
      AddUniquePair(run.waterResistivity, {mid + run.distances[2], rho}, kPointTolerance);
    if (c.latitude >= 0 && c.longitude >= 0) {
      const double lat = row.Value(c.latitude);
      const double lon = row.Value(c.longitude);
      // -1 and (0, 0) are what the instrument writes without a GPS fix.
      if (lat != NoValue && lon != NoValue && lat != -1.0 && lon != -1.0 &&
          !(lat == 0.0 && lon == 0.0))
        AddUniqueGeoPoint(run.gps, kPointTolerance, lat, lon, mid);
    }
  }
  // Elevations of the potential electrodes give the topography, or depths when one of
  // them lies below zero.
  for (int e = 2; e < 4; ++e) {
    if (c.x[e] < 0 || c.z[e] < 0 || z[e] == NoValue) continue;
    if (!run.IsRemote(x[e])) AddUniquePair(topo, {x[e], z[e]}, kPointTolerance);
    if (firstPass && z[e] < 0) run.buried = true;
  }
  if (firstPass && run.timing.IsEmpty()) {
    const double pulse = row.Value(c.pulseTime);
    if (pulse != NoValue) run.pulseTime = pulse / 1000.0;
    arofdoubleM timing;
    bool complete = true;
    if (c.delay >= 0) {
      const double delay = row.Value(c.delay);
      timing.Append(delay == NoValue ? 0.0 : delay / 1000.0);
    }
    for (int n = 1; n <= SyscalWindowSlots; ++n) {
      const int col = c.width[static_cast<std::size_t>(n)];
      if (col < 0) continue;
      const double w = row.Value(col);
      if (w == NoValue) complete = false;
      timing.Append(w / 1000.0);
    }
    // A row without its window widths leaves the timing to the next one.
    if (complete) run.timing = timing;
  }
  return true;
}

void ConvertGpsFixes(SyscalRun& run) {
  SortGeoPoints(run.gps);
  const bool degrees =
      run.batch || platform::AskYesNo("Units of lon|lat? Yes - degree, No - degree,minutes", true);
  std::vector<GeoPoint> converted;
  for (const GeoPoint& p : run.gps) {
    double lat = p.first, lon = p.second;
    if (!degrees) {
      lat = DegreesMinutesToDegrees(lat);
      lon = DegreesMinutesToDegrees(lon);
    }
    const UtmPosition utm = LatLonToUTM(lon, lat);
    if (!std::isfinite(utm.easting) || !std::isfinite(utm.northing)) continue;
    converted.push_back({utm.easting, utm.northing, p.position});
    run.utmZone = utm.zone;
  }
  if (converted.size() != run.gps.size())
    run.log.Note(0, std::to_string(run.gps.size() - converted.size()) +
                        " GPS fixes are no latitude and longitude and were left out");
  run.gps = std::move(converted);
}

std::string GeocoordLine(SyscalRun& run) {
  if (run.gps.size() < 2) return {};
  std::string out = "geocoord ";
  auto pair = [&](double e, double n) {
    out += FormatValue(e, 0, true) + " " + FormatValue(n, 0, true) + " ";
  };
  const double gpsDistance = run.distances[0];
  if (gpsDistance == 0.0) {
    for (const GeoPoint& p : run.gps) pair(p.first, p.second);
  } else {
    if (run.minX > run.maxX) return {};
    if (!run.gpsShifted) {
      for (GeoPoint& p : run.gps) p.position += gpsDistance;
      run.gpsShifted = true;
    }
    const int k = static_cast<int>(run.gps.size()) - 1;
    for (int g = 0; g <= k; ++g) {
      const complex p = InterpolateGeoTrack(run.gps, run.minX + (run.maxX - run.minX) * g / k);
      pair(p.re, p.im);
    }
  }
  return out + "\n";
}

std::string WaterOrTopographyBlock(SyscalRun& run, bool firstPass, const arofcomplexM& topo,
                                   bool yFlag, bool underwater) {
  std::string out;
  if (run.layout.columns.waterDepth >= 0 && run.waterPoints.Length() >= 2) {
    out += underwater ? "topow 0 1 5\n" : "topow* 0 1 5\n";
    for (const complex& p : run.waterPoints)
      out += NumberToken(p.re) + " " + NumberToken(-std::fabs(p.im)) + "\n";
  } else if (!run.buried && topo.Length() >= 4) {
    bool slope = true;
    if (!firstPass && yFlag && !run.batch)
      slope = platform::AskYesNo("Is electrodes in distance? (No - X/Y)", true);
    out += slope ? "topo^\n" : "topo\n";
    for (const complex& p : topo) out += NumberToken(p.re) + " " + NumberToken(p.im) + "\n";
  }
  return out;
}

// The electrode positions of every row that is a reading.
std::vector<double> ElectrodePositions(SyscalRun& run) {
  std::vector<double> positions;
  const SyscalColumns& c = run.layout.columns;
  for (std::size_t i = static_cast<std::size_t>(run.layout.headerLine) + 1; i < run.lines.size();
       ++i) {
    const std::vector<std::string> fields = RowFields(run, i, false);
    for (int e = 0; e < 4; ++e) {
      if (fields.empty() || c.x[e] < 0) continue;
      const double x = FieldNumber(fields[static_cast<std::size_t>(c.x[e])]);
      if (x != NoValue) positions.push_back(x);
    }
  }
  return positions;
}

// The instrument's "Rho" is K V/I with the instrument's own sign convention, which for
// some arrays is the other way round from the geometric factor's (a pole-dipole export
// may give every reading a negative Rho while K Vp/In is positive). Where the file
// gives the voltage and the current, and Rho and K V/I disagree in sign on every reading
// that has both, Rho's sign is that convention: a reading is then judged by its
// resistance and its geometry, as one given by its resistance alone. A file where they
// disagree on some readings only keeps Rho's sign (those readings are left out as
// negative).
bool RhoSignIsConvention(SyscalRun& run) {
  const SyscalColumns& c = run.layout.columns;
  if (c.apparentResistivity < 0 || c.voltage < 0 || c.current < 0) return false;
  int agree = 0, disagree = 0;
  for (std::size_t i = static_cast<std::size_t>(run.layout.headerLine) + 1; i < run.lines.size();
       ++i) {
    const std::vector<std::string> fields = RowFields(run, i, false);
    if (fields.empty()) continue;
    const auto value = [&](int column) {
      return FieldNumber(fields[static_cast<std::size_t>(column)]);
    };
    const double v = value(c.voltage), current = value(c.current),
                 rho = value(c.apparentResistivity);
    if (v == NoValue || current == NoValue || rho == NoValue || !(current > 0) || v == 0 ||
        rho == 0)
      continue;
    const double k = ReadingFactor(run, fields);
    if (!std::isfinite(k)) continue;
    ((k * v / current < 0) == (rho < 0) ? agree : disagree) += 1;
  }
  return disagree > 0 && agree == 0;
}

std::string RunPass(SyscalRun& run, bool firstPass) {
  if (!firstPass) SortPointsByX(run.waterPoints);
  std::string out = HandOffHead(run, firstPass);
  arofcomplexM topo;
  bool yFlag = false;
  bool underwater = false;
  for (std::size_t i = static_cast<std::size_t>(run.layout.headerLine) + 1; i < run.lines.size();
       ++i)
    ConvertRow(run, i, firstPass, topo, yFlag, underwater, out);
  if (firstPass && !run.gps.empty()) ConvertGpsFixes(run);
  out += GeocoordLine(run);
  out += WaterOrTopographyBlock(run, firstPass, topo, yFlag, underwater);
  return out;
}

double DistanceOrZero(double v) {
  return std::isfinite(v) && v != NoValue ? v : 0.0;
}

}  // namespace

SyscalConversion ConvertSyscalExport(ImportContext& host, const std::string& fileName,
                                     ReaderLog& log) {
  SyscalConversion conversion;
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    log.Fail("the file cannot be opened");
    return conversion;
  }
  if (AllBlank(*lines)) {
    log.Fail("the file is empty");
    return conversion;
  }
  SyscalRun run(host, *lines, log);
  run.batch = host.ScriptRunMode() == 2;
  if (!ReadLayout(run, fileName, conversion.recognised)) return conversion;

  if (run.layout.columns.waterDepth >= 0 && !run.batch) {
    const std::array<double, 3> d = host.AskDistancesFromMidpoint();
    for (std::size_t k = 0; k < 3; ++k) run.distances[k] = DistanceOrZero(d[k]);
  }
  run.far = FarLimitsOf(ElectrodePositions(run));
  RunPass(run, true);
  run.rhoSignIsConvention = RhoSignIsConvention(run);
  conversion.text = RunPass(run, false);
  conversion.converted = true;
  conversion.waterResistivity = run.waterResistivity;
  conversion.pulseTime = run.pulseTime;
  conversion.utmZone = run.utmZone;
  return conversion;
}

int ConvertSyscalFile(ImportSession& session, const std::string& fileName, ReaderLog& log,
                      bool& recognised) {
  session.raw.ImportedWaterResistivity = arofcomplexM();
  const SyscalConversion conversion = ConvertSyscalExport(session.host, fileName, log);
  recognised = conversion.recognised;
  if (!conversion.converted) return readresult::Failed;

  const int result = ReadHandOff(session, conversion.text, log);
  if (result == readresult::Failed) {
    log.Fail("no line below the header holds a usable reading");
    return result;
  }
  RawImport& raw = session.raw;
  raw.ImportedWaterResistivity = conversion.waterResistivity;
  // The water resistivity of the line is the geometric mean of the meter's readings.
  double logSum = 0.0;
  int count = 0;
  for (const complex& p : conversion.waterResistivity)
    if (p.im > 0) {
      logSum += std::log(p.im);
      ++count;
    }
  if (count > 0) raw.WaterResistivity = std::exp(logSum / count);
  raw.DataFileName = fileName;
  session.host.SetInstrumentName("Syscal IRIS");
  if (conversion.pulseTime != NoValue) session.host.SetPulseTime(conversion.pulseTime);
  if (conversion.utmZone != 0) session.host.SetUtmZone(conversion.utmZone);
  return result;
}

int ReadSyscalCsv(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  bool recognised = false;
  const int result = ConvertSyscalFile(session, fileName, log, recognised);
  log.Report(session, SyscalReaderName);
  return result;
}

}  // namespace qv
