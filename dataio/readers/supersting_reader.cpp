/*
 * Converts comma-separated resistivity files into one own-format text and passes it to
 * ReadHandOff. A first pass over the opened files finds their IP windows, because the header line
 * needs the largest window count before a reading is written. The second pass turns lines into
 * rows whose value order must match that header, and a water or terrain block found beside the
 * first file is appended. Converter carries the text, the window count and the coordinate layout
 * from file to file. Lines that give no reading are noted in the log and left out.
 */
#include "dataio/readers/supersting_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/text_lines.h"
#include "dataio/readers/water_files.h"
#include "dataio/text_filters.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Fields of a reading ("USER" line), counted from 0.
constexpr int kKindField = 1;
constexpr int kResistanceField = 4;
constexpr int kErrorField = 5;  // tenths of a percent
constexpr int kApparentResistivityField = 7;
constexpr int kMinimumFields = 12;
// x of A, B, M, N with two coordinates per electrode and with three.
constexpr std::array<int, 4> kXFields2D{9, 11, 13, 15};
constexpr std::array<int, 4> kXFields3D{9, 12, 15, 18};
// The last coordinate field that a position shift moves.
constexpr int kLastShifted2D = 15;
constexpr int kLastShifted3D = 18;
// "DIP-DIP" lines: dipole length, separation and centre.
constexpr int kDipoleLengthField = 8;
constexpr int kSeparationField = 9;
constexpr int kCentreField = 10;

const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

std::string Token(double v) {
  return v == NoValue ? std::string("*") : NumberToken(v);
}

enum class Layout { Undecided, XY, XYZ };

// The IP windows of one file, from its fourth line: "IP:", the window length in ms,
// and the values (followed by their sum) from three fields after "IP:" on.
struct IpWindows {
  // Number of windows without the sum, which stands at firstValue + count; 0 means that no IP
  // values are read from the file.
  int count = 0;
  double length = 0.0;  // s
  int firstValue = -1;  // field index
};

struct StgFile {
  std::string name;
  std::vector<std::string> lines;
  IpWindows ip;
};

IpWindows ScanIpWindows(const StgFile& file, ReaderLog& log) {
  IpWindows w;
  if (file.lines.size() < 4) return w;
  const arofstrM fields = SplitCommaFields(LowerCaseAscii(file.lines[3]), 0);
  int at = -1;
  for (int i = 0; i < fields.Length(); ++i)
    if (Contains(fields[i], "ip:") || Contains(fields[i], "ip :")) {
      at = i;
      break;
    }
  if (at < 0) return w;
  const double lengthMs = at + 1 < fields.Length() ? FieldNumber(fields[at + 1]) : NoValue;
  if (lengthMs == NoValue || lengthMs <= 0) {
    log.Note(4, "the IP window length is not a positive number; IP values are not read",
             NameWithoutFolder(file.name));
    return w;
  }
  int numbers = 0;
  // With "ip:" in field 20 and numbers in fields 23 to 26, the loop starts at 25 and finds 2. The
  // count is then 3: the windows are fields 23 to 25 and the sum is field 26.
  for (int k = at + 5; k < fields.Length() && FieldNumber(fields[k]) != NoValue; ++k) ++numbers;
  w.count = numbers + 1;
  w.length = lengthMs / 1000.0;
  w.firstValue = at + 3;
  return w;
}

// What the water or terrain files beside the first data file give.
struct Surroundings {
  WaterFile water;
  bool uwtMode = false;
  bool electrodeDepths = false;  // ".uwt" of kind 4
  bool depMode = false;
  std::string terrainFile;
};

Surroundings ReadSurroundings(const std::string& first) {
  // The sources are tried in a fixed order, ".uwt", ".dep", then ".trn", and the first usable one
  // wins. A ".uwt" file of kind 4 counts however few rows it has; otherwise a water file needs
  // three.
  Surroundings s;
  const std::string uwt = SiblingFile(first, ".uwt");
  if (!uwt.empty()) {
    s.water = ReadWaterFile(uwt);
    s.electrodeDepths = s.water.kind == 4;
    s.uwtMode = s.water.rows.size() >= 3 || s.electrodeDepths;
  }
  if (!s.uwtMode) {
    const std::string dep = SiblingFile(first, ".dep");
    if (!dep.empty()) {
      s.water = ReadWaterFile(dep);
      s.depMode = s.water.rows.size() >= 3;
    }
  }
  if (!s.uwtMode && !s.depMode) s.terrainFile = SiblingFile(first, ".trn");
  return s;
}

// The depth of an electrode under water: the distance between the two depth profiles
// of the ".uwt" file at its position.
std::string DepthToken(const Surroundings& s, double x) {
  if (x == NoValue) return "*";
  // The result is written with a negative sign whichever profile is larger: profile values of 12
  // and 9 at x give -3.
  const double d = InterpolatePairs(s.water.depths, x) - InterpolatePairs(s.water.secondDepths, x);
  return FormatValue(-std::fabs(d), 0, true);
}

// Output state shared by the files of one read. The host, log and surroundings are held by
// reference and must outlive the converter. The window count and batch flag have to be set before
// the first ConvertFile, since rows are padded to that count.
struct Converter {
  Converter(ImportContext& h, ReaderLog& g, const Surroundings& s)
      : host(h), log(g), surroundings(s) {}

  ImportContext& host;
  ReaderLog& log;
  const Surroundings& surroundings;
  int windows = 0;  // the largest window count of the files
  bool batch = false;
  Layout layout = Layout::Undecided;
  std::string out;
  std::string fileLabel;  // names the file in notes when several are read

  void Note(int line, std::string reason) { log.Note(line, std::move(reason), fileLabel); }

  Layout LayoutOf(const StgFile& f) {
    const std::string first = f.lines.empty() ? std::string() : LowerCaseAscii(f.lines[0]);
    if (Contains(first, "ype: 3d") || Contains(first, "ype:3d")) return Layout::XYZ;
    if (Contains(first, "ype: 2d") || Contains(first, "ype:2d")) return Layout::XY;
    // A file that does not state its type takes the layout of the file before it, so the question
    // comes up at most once. Batch mode falls back to XY without asking.
    if (layout != Layout::Undecided) return layout;
    const bool xyz = !batch && host.AskAgiLayoutXYZ();
    return xyz ? Layout::XYZ : Layout::XY;
  }

  double AskShift(const StgFile& f, int fileCount) {
    if (fileCount < 2 || batch) return 0.0;
    const auto answer =
        platform::InputBox(NameWithoutFolder(f.name), "First electrode position shift", "0");
    return answer ? PositionShiftFromAnswer(*answer) : 0.0;
  }

  // The IP values and the total chargeability of a reading; "*" for values the row
  // lacks and for the windows that only other files have.
  void WriteIp(const arofstrM& fields, const IpWindows& ip, std::string& text) {
    // A row gets one value per window plus the total, or nothing when no file has IP windows, to
    // match the ipi and eta_a columns of the header.
    if (windows < 1) return;
    for (int k = 0; k < windows; ++k) {
      const int i = ip.firstValue + k;
      // A file without IP windows has count 0 and length 0; the test on the count makes its values
      // missing, so the zero length is not used as a divisor.
      const double v =
          k < ip.count && i >= 0 && i < fields.Length() ? FieldNumber(fields[i]) : NoValue;
      text += (v == NoValue ? std::string("*") : NumberToken(v / ip.length * 100.0)) + " ";
    }
    // The sum is divided by the total time of the windows: 3 windows of 0.5 s and a sum of 0.06
    // give 0.06 / 1.5 * 100 = 4.
    const int sumField = ip.firstValue + ip.count;
    const double sum = ip.count > 0 && sumField >= 0 && sumField < fields.Length()
                           ? FieldNumber(fields[sumField])
                           : NoValue;
    text += sum == NoValue ? std::string("*") : NumberToken(sum / (ip.count * ip.length) * 100.0);
    text += " ";
  }

  // The fields of a line as they stand between its commas; an empty one among the
  // fields read would move every later value to another column.
  bool HasEmptyFieldUpTo(const std::string& line, int last) {
    const std::vector<std::string> cells = SplitKeepingEmpty(line, ',');
    for (int k = 0; k <= last && k < static_cast<int>(cells.size()); ++k)
      if (IsBlankField(cells[static_cast<std::size_t>(k)])) return true;
    return false;
  }

  void ConvertUserLine(arofstrM& fields, const std::string& line, int lineNo, double shift,
                       const IpWindows& ip) {
    const std::array<int, 4>& xf = layout == Layout::XYZ ? kXFields3D : kXFields2D;
    const int lastShifted = layout == Layout::XYZ ? kLastShifted3D : kLastShifted2D;
    const int lastPosition = xf[3];
    // The caller's check for 12 fields is not enough here: the last x position needs 16 fields
    // with XY and 19 with XYZ coordinates.
    if (fields.Length() <= lastPosition) {
      Note(lineNo, std::to_string(fields.Length()) + " fields, a reading with " +
                       (layout == Layout::XYZ ? "XYZ" : "XY") + " coordinates has at least " +
                       std::to_string(lastPosition + 1) + "; left out");
      return;
    }
    // One past the last window, because the sum stands there and is read too.
    const int lastIp = windows >= 1 && ip.count > 0 ? ip.firstValue + ip.count : -1;
    if (HasEmptyFieldUpTo(line, std::max(lastPosition, lastIp))) {
      Note(lineNo, "an empty field among the fields read; left out");
      return;
    }
    // Shifted positions go back into the fields as text, so the written tokens and the numbers in
    // x come from the same value. A field that is not a number is left alone and reported below.
    if (shift != 0.0) {
      for (int k = 9; k <= lastShifted && k < fields.Length(); ++k) {
        const double v = FieldNumber(fields[k]);
        if (v != NoValue) fields[k] = FormatValue(v + shift, 3, true);
      }
    }
    std::array<double, 4> x{};
    for (int e = 0; e < 4; ++e) {
      x[e] = FieldNumber(fields[xf[e]]);
      if (x[e] == NoValue) {
        Note(lineNo, "the position of " + std::string(kElectrodeNames[e]) + " (\"" +
                         std::string(TrimmedField(fields[xf[e]])) +
                         "\") is not a number; left out");
        return;
      }
    }
    const double r = FieldNumber(fields[kResistanceField]);
    const double error = FieldNumber(fields[kErrorField]);
    // The row is still written, with "*" for the resistance and a weight of 1.
    if (r == NoValue)
      Note(lineNo, "the resistance \"" + std::string(TrimmedField(fields[kResistanceField])) +
                       "\" is not a number; read as missing");
    std::string text;
    for (int e = 0; e < 4; ++e) text += std::string(TrimmedField(fields[xf[e]])) + " ";
    text +=
        (r == NoValue ? std::string("*") : std::string(TrimmedField(fields[kResistanceField]))) +
        " ";
    // The instrument's apparent resistivity: its sign tells a reading no geometry
    // explains. A 0 there is none (files converted from other formats write 0).
    const double rho = FieldNumber(fields[kApparentResistivityField]);
    text += Token(rho == 0 ? NoValue : rho) + " ";
    // A field value of 25 means 2.5 percent, hence the division by 10. Without a resistance or an
    // error the weight is 1.
    text +=
        NumberToken(r != NoValue && error != NoValue ? ErrorWeight(false, error / 10.0, r) : 1.0) +
        " ";
    // The depths stand between the weight and the IP values, where the header has c1z to p2z.
    if (surroundings.electrodeDepths)
      for (int e = 0; e < 4; ++e) text += DepthToken(surroundings, x[e]) + " ";
    WriteIp(fields, ip, text);
    out += text + "\n";
  }

  // A dipole-dipole line gives its array by centre, separation and dipole length; it
  // has no error and no IP values.
  void ConvertDipoleLine(const arofstrM& fields, int lineNo, double shift) {
    const double a = FieldNumber(fields[kDipoleLengthField]);
    const double s = FieldNumber(fields[kSeparationField]);
    const double c = FieldNumber(fields[kCentreField]);
    const double r = FieldNumber(fields[kResistanceField]);
    if (a == NoValue || s == NoValue || c == NoValue) {
      Note(lineNo, "the dipole length, separation or centre is not a number; left out");
      return;
    }
    // Each dipole's centre lies s away from c. With c = 50, s = 10, a = 4 and no shift, A is at
    // 38, B at 42, M at 58 and N at 62.
    const std::array<double, 4> x{c - s - a / 2 + shift, c - s + a / 2 + shift,
                                  c + s - a / 2 + shift, c + s + a / 2 + shift};
    std::string text;
    for (double v : x) text += NumberToken(v) + " ";
    text += (r == NoValue ? std::string("*") : NumberToken(r)) + " * 1 ";
    if (surroundings.electrodeDepths)
      for (double v : x) text += DepthToken(surroundings, v) + " ";
    // One "*" more than there are windows, for the eta_a column.
    if (windows >= 1)
      for (int k = 0; k <= windows; ++k) text += "* ";
    out += text + "\n";
  }

  void ConvertFile(const StgFile& f, int fileCount) {
    fileLabel = fileCount > 1 ? NameWithoutFolder(f.name) : std::string();
    layout = LayoutOf(f);
    const double shift = AskShift(f, fileCount);
    // Readings start at the fourth line; blank lines are passed over without a note, shorter ones
    // with one.
    for (std::size_t i = 3; i < f.lines.size(); ++i) {
      const int lineNo = static_cast<int>(i) + 1;
      arofstrM fields = SplitCommaFields(f.lines[i], 0);
      if (fields.Length() < kMinimumFields) {
        if (!IsBlankField(f.lines[i]))
          Note(lineNo, std::to_string(fields.Length()) + " fields, a reading has at least " +
                           std::to_string(kMinimumFields) + "; left out");
        continue;
      }
      const std::string kind = LowerCaseAscii(fields[kKindField]);
      if (Contains(kind, "user")) {
        ConvertUserLine(fields, f.lines[i], lineNo, shift, f.ip);
      } else if (Contains(kind, "dip-dip")) {
        ConvertDipoleLine(fields, lineNo, shift);
      } else {
        Note(lineNo, "a line of kind \"" + std::string(TrimmedField(fields[kKindField])) +
                         "\" holds no reading this reader knows; left out");
      }
    }
  }
};

// The map positions of the water rows that carry latitude and longitude.
std::string WaterGeocoords(const WaterFile& water, std::int32_t& zone, ReaderLog& log) {
  std::string out = "geocoord ";
  int bad = 0;
  for (const arofdoubleM& row : water.rows) {
    // Rows with fewer than five numbers carry no map position and are skipped without a note. The
    // fifth number goes in as latitude and the fourth as longitude, and the zone ends up as that
    // of the last row converted.
    if (row.Length() < 5) continue;
    const UtmPosition p = LatLonToUTM(row[4], row[3]);
    if (!std::isfinite(p.easting) || !std::isfinite(p.northing)) {
      ++bad;
      continue;
    }
    out += FormatValue(p.easting, 0, true) + " " + FormatValue(p.northing, 0, true) + " ";
    zone = p.zone;
  }
  if (bad > 0)
    log.Note(0, std::to_string(bad) +
                    " water rows hold no latitude and longitude; left out of the map position");
  return out + "\n";
}

// The zone can change in the water branches alone; with terrain, or with no companion file, it
// keeps the caller's value.
std::string WaterOrTerrainBlock(const Surroundings& s, std::int32_t& zone, ReaderLog& log) {
  std::string out;
  if (s.uwtMode) {
    out += WaterGeocoords(s.water, zone, log);
    out += "topow 0 " + NumberToken(s.water.resistivity) + " 5\n";
    // Depths become negative heights whatever sign the file uses: 3 and -3 are both written as -3.
    for (const complex& p : s.water.depths)
      out += NumberToken(p.re) + " " + NumberToken(-std::fabs(p.im)) + "\n";
  } else if (s.depMode) {
    out += WaterGeocoords(s.water, zone, log);
    out += "topow* 0 " + NumberToken(s.water.resistivity) + " 5\n";
    for (const arofdoubleM& row : s.water.rows)
      out += NumberToken(row[0]) + " " + NumberToken(-std::fabs(row[1])) + "\n";
  } else if (!s.terrainFile.empty()) {
    const auto lines = ReadTextLines(s.terrainFile);
    out += "topo^\n";
    if (lines)
      for (const std::string& line : *lines) {
        const arofdoubleM n = SplitToDoubles(CommasToBlanks(LowerCaseAscii(line)), 0);
        if (n.Length() >= 2) out += NumberToken(n[0]) + " " + NumberToken(n[1]) + "\n";
      }
  }
  return out;
}

}  // namespace

SuperStingConversion ConvertSuperStingFiles(ImportContext& host,
                                            const std::vector<std::string>& names, ReaderLog& log) {
  SuperStingConversion conversion;
  std::vector<StgFile> files;
  for (const std::string& name : names) {
    auto lines = ReadTextLines(name);
    // One unreadable file does not stop the others.
    if (!lines) {
      log.Note(0, "the file cannot be opened", NameWithoutFolder(name));
      continue;
    }
    files.push_back({name, std::move(*lines), {}});
  }
  const Surroundings surroundings =
      names.empty() ? Surroundings{} : ReadSurroundings(names.front());

  Converter c(host, log, surroundings);
  c.batch = host.ScriptRunMode() == 2;
  IpWindows lastIp;
  for (StgFile& f : files) {
    f.ip = ScanIpWindows(f, log);
    // The time line uses the window length of the last file with IP windows, while WriteIp scales
    // each file's values by that file's own length.
    if (f.ip.count > 0) lastIp = f.ip;
    c.windows = std::max(c.windows, f.ip.count);
  }

  if (c.windows >= 1) {
    c.out += "#chan_time ";
    // Window centres: a length of 0.5 s gives 0.25, 0.75, 1.25 and so on.
    for (int k = 0; k < c.windows; ++k) c.out += NumberToken((k + 0.5) * lastIp.length) + " ";
    c.out += "\n";
  }
  // The column order must follow the order in which ConvertUserLine and ConvertDipoleLine write
  // their values; a change here needs the same change there.
  c.out += surroundings.electrodeDepths ? " c1x c2x p1x p2x  res ro_a weight c1z c2z p1z p2z "
                                        : " c1 c2 p1 p2 res ro_a weight ";
  for (int k = 1; k <= c.windows; ++k) c.out += "ipi" + std::to_string(k) + " ";
  if (c.windows >= 1) c.out += "eta_a";
  c.out += "\n";

  // The count is that of the names asked for, so labels and shift prompts remain even if a single
  // file could be opened.
  for (const StgFile& f : files) c.ConvertFile(f, static_cast<int>(names.size()));
  c.out += WaterOrTerrainBlock(surroundings, conversion.utmZone, log);
  conversion.text = std::move(c.out);
  conversion.secondaryPotential = surroundings.electrodeDepths;
  return conversion;
}

int ReadSuperStingFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  std::vector<std::string> names = session.dialog.files;
  if (names.empty()) names = {fileName};
  const SuperStingConversion conversion = ConvertSuperStingFiles(session.host, names, log);
  const int result = ReadHandOff(session, conversion.text, log);
  // The file name, instrument, secondary potential and zone are set here after a read that did not
  // fail; otherwise this function leaves them as they were.
  if (result == readresult::Failed) {
    log.Fail("no line holds a usable reading");
  } else {
    session.raw.DataFileName = fileName;
    session.host.SetInstrumentName("Supersting AGI");
    if (conversion.secondaryPotential) session.host.SwitchSecondaryPotentialOn();
    if (conversion.utmZone != 0) session.host.SetUtmZone(conversion.utmZone);
  }
  // Runs after a failure too, so the notes on lines left out are reported either way.
  log.Report(session, ReaderName(ReaderId::SuperSting));
  return result;
}

}  // namespace qv
