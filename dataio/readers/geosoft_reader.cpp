/*
 * Turns a Geosoft column export into own-format text and hands that text to the own-format reader.
 * The lines are lower-cased and scanned down to the column header, collecting the array type and
 * window timing on the way. The header fixes which column feeds which quantity, and the table's
 * keys and used columns follow from it before the first row is converted. Each row is then checked
 * completely before it is added to the table, while electrode elevations gather in a separate
 * topography list that is written after the readings. Reasons for failure and skipped data go to
 * the shared log.
 */
#include "dataio/readers/geosoft_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/column_export_fields.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/hand_off_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reading_values.h"
#include "dataio/readers/res2dinv_lines.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

// Also the number of window keys in the table. The note in GeosoftHeader spells out 30 in its
// text, so both have to change together.
constexpr int kWindowSlots = 30;
constexpr int kMinimumRowFields = 9;
constexpr double kSameX = 1e-5;
// Currents above this are in milliamperes (with a current unit decided by the values).
constexpr double kLargestAmpereCurrent = 30.0;
const char* const kElectrodeNames[4] = {"C1", "C2", "P1", "P2"};

using Fields = std::vector<std::string>;

// Column indexes found in the header, counted from 0; -1 means the file has no such column, and
// code that indexes a row has to test for that first.
struct GeosoftColumns {
  std::array<int, 4> x{-1, -1, -1, -1};  // C1, C2, P1, P2
  std::array<int, 4> y{-1, -1, -1, -1};
  std::array<int, 4> z{-1, -1, -1, -1};
  int apparentResistivity = -1;
  int vp = -1;
  int current = -1;
  int selfPotential = -1;
  int m = -1;
  int resistivityError = -1;
  int ipError = -1;
  std::vector<int> windows;  // the columns of the IP windows, in slot order
  bool hasIP = false;

  bool AnyX() const {
    return std::any_of(x.begin(), x.end(), [](int c) { return c >= 0; });
  }
  // The highest index a row has to supply. Absent columns are -1 and so never raise the maximum.
  int LargestColumn() const {
    int largest =
        std::max({apparentResistivity, vp, current, selfPotential, m, resistivityError, ipError});
    for (const auto* list : {&x, &y, &z})
      for (int c : *list) largest = std::max(largest, c);
    for (int c : windows) largest = std::max(largest, c);
    return largest;
  }
};

// Asks for a current and a potential electrode name on the same line, so that free header text
// mentioning just one of them is not taken for the column names. The line must already be in lower
// case.
bool IsHeaderLine(const std::string& lower) {
  auto both = [&](const char* a, const char* b) {
    return Contains(lower, a) && Contains(lower, b);
  };
  return both("r1y", "t1y") || both("r1x", "t1x") || both("rx1", "tx1") || both("c1x", "p1x");
}

// "t=" delay, width, width, ... in milliseconds: the centre time of each window.
std::vector<double> TimingWindows(const std::string& lower) {
  const arofdoubleM q = SplitToDoubles(NumericAsFields(lower.substr(lower.find("t="))), 0);
  std::vector<double> times;
  if (q.IsEmpty()) return times;
  // t is the start of the current window. For 40, 20, 30 it begins at 0.04 s; the first centre is
  // 0.04 + 0.01 = 0.05, the next window starts at 0.06 and its centre is 0.06 + 0.015 = 0.075.
  double t = q[0] / 1000.0;
  for (int i = 1; i < q.Length(); ++i) {
    times.push_back(t + q[i] / 2000.0);
    t += q[i] / 1000.0;
  }
  return times;
}

// The window number of an IP column ("ip[3]", "ip 3", "ip3"); -1 for another field.
int WindowNumber(const std::string& f) {
  if (!Contains(f, "ip")) return -1;
  std::string letters;
  // What is left without digits, blanks and brackets has to be exactly "ip": "ip[12]" gives 12,
  // while "iperr" keeps its extra letters and is refused. The limit of two digits also keeps stoi
  // within range.
  for (char ch : f)
    if (ch != ' ' && ch != '[' && ch != ']' && !(ch >= '0' && ch <= '9')) letters += ch;
  const std::string digits = DigitsOnly(f);
  if (letters != "ip" || digits.empty() || digits.size() > 2) return -1;
  return std::stoi(digits);
}

// Maps the lower-cased column names to indexes. Names are compared whole, except for the window
// columns, which WindowNumber takes apart.
GeosoftColumns GeosoftHeader(const Fields& fields, int lineNo, ReaderLog& log) {
  static const std::array<std::vector<const char*>, 4> kXFirst{{{"c1x", "c1", "tx1", "t1x"},
                                                                {"c2x", "c2", "tx2", "t2x"},
                                                                {"p1x", "p1", "rx1", "r1x"},
                                                                {"p2x", "p2", "rx2", "r2x"}}};
  static const std::array<std::vector<const char*>, 4> kYFirst{
      {{"c1y", "ty1", "t1y"}, {"c2y", "ty2", "t2y"}, {"p1y", "ry1", "r1y"}, {"p2y", "ry2", "r2y"}}};
  static const char* const kEast[4] = {"txeast1", "txeast2", "rxeast1", "rxeast2"};
  static const char* const kNorth[4] = {"txnorth1", "txnorth2", "rxnorth1", "rxnorth2"};
  static const char* const kElev[4] = {"txelev1", "txelev2", "rxelev1", "rxelev2"};
  static const char* const kZ[4] = {"c1z", "c2z", "p1z", "p2z"};
  GeosoftColumns c;
  std::array<int, 4> east{-1, -1, -1, -1}, north{-1, -1, -1, -1};
  // The map sorts by window number, so windows listed out of order in the header still come out
  // ascending; a number met twice keeps the later column.
  std::map<int, int> windows;  // window number -> column
  auto inList = [](const std::string& f, const std::vector<const char*>& list) {
    return std::any_of(list.begin(), list.end(), [&](const char* k) { return f == k; });
  };
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const std::string& f = fields[static_cast<std::size_t>(i)];
    for (int e = 0; e < 4; ++e) {
      // The first matching column wins here, whereas a repeated name among the other quantities
      // takes the last one.
      if (c.x[e] < 0 && inList(f, kXFirst[e])) c.x[e] = i;
      if (c.y[e] < 0 && inList(f, kYFirst[e])) c.y[e] = i;
      if (f == kEast[e]) east[e] = i;
      if (f == kNorth[e]) north[e] = i;
      if (f == kElev[e] || f == kZ[e]) c.z[e] = i;
    }
    if (f == "ares" || f == "rho") c.apparentResistivity = i;
    if (f == "vp") c.vp = i;
    if (f == "i" || f == "txamp") c.current = i;
    if (f == "sp") c.selfPotential = i;
    if (f == "m" || f == "ipm") c.m = i;
    if (f == "arerr") c.resistivityError = i;
    if (f == "iperr") c.ipError = i;
    const int n = WindowNumber(f);
    if (n >= 0) {
      windows[n] = i;
      c.hasIP = true;
    }
  }
  // East and north replace the electrode-style positions only after all fields are seen, so their
  // place in the header does not matter.
  for (int e = 0; e < 4; ++e) {
    if (east[e] >= 0) c.x[e] = east[e];
    if (north[e] >= 0) c.y[e] = north[e];
  }
  // Windows numbered from the smallest number met (from 0 or from 1 alike).
  if (!windows.empty()) {
    const int first = windows.begin()->first;
    for (const auto& [n, column] : windows) {
      // With numbers starting at 1, window 30 has difference 29 and is kept, while window 31 is
      // noted and dropped. Kept columns are packed, so a gap in the numbering leaves no empty
      // slot.
      if (n - first < kWindowSlots) {
        c.windows.push_back(column);
      } else {
        log.Note(lineNo, "the IP column \"" +
                             QuotableText(fields[static_cast<std::size_t>(column)], 20) +
                             "\" lies beyond the 30 windows read; not read");
      }
    }
  }
  return c;
}

// Holds the state of one file's conversion: the columns, the array type, the current unit and the
// topography. None of it is reset, so each file needs a new object.
class GeosoftConverter {
 public:
  GeosoftConverter(ImportContext& host, ReaderLog& log)
      : log_(log), values_(log), batch_(host.ScriptRunMode() == 2), topo_(kSameX) {}

  bool Convert(const std::string& fileName, std::string& text) {
    const auto read = ReadTextLines(fileName);
    if (!read) return Fail("the file cannot be opened");
    std::vector<std::string> lines;
    // Header names, "t=" and "pldp" are all compared in lower case, and the row fields come from
    // these same lines.
    for (const std::string& line : *read) lines.push_back(LowerCaseAscii(line));
    std::vector<double> times;
    // The line count stands for "no header found" until the scan meets one.
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The scan ends at the header, so array and timing lines count only above it. Of several
      // timing lines the last one is used.
      if (Contains(lines[i], "array") && Contains(lines[i], "pldp")) poleDipole_ = true;
      if (Contains(lines[i], "t=")) times = TimingWindows(lines[i]);
      if (IsHeaderLine(lines[i])) {
        header = i;
        break;
      }
    }
    if (header >= lines.size())
      return Fail("no header line (a line naming \"c1x\" and \"p1x\", \"tx1\" and \"rx1\", ...)");
    if (header + 1 >= lines.size()) return Fail("no reading below the header line");
    const int headerLine = static_cast<int>(header) + 1;
    c_ = GeosoftHeader(SplitExportFields(lines[header], 2), headerLine, log_);
    // North alone: the positions along the line.
    if (!c_.AnyX() && std::any_of(c_.y.begin(), c_.y.end(), [](int k) { return k >= 0; })) {
      // The northings move into x, which every later step requires for an electrode; y is cleared
      // so that the same column is not written a second time as the cross-line coordinate.
      c_.x = c_.y;
      c_.y = {-1, -1, -1, -1};
    }
    // Asked only when windows can be expected, from the timing or from the columns. A batch run
    // takes chargeability without asking.
    if (times.size() >= 2 || c_.hasIP)
      chargeability_ =
          batch_ || platform::AskYesNo("Is IP in chargeability units, else V(IP)/V(P)?", true);

    const std::string where = "line " + std::to_string(headerLine) + ": ";
    // One electrode of each pair is enough, which admits pole arrays. The test comes after the
    // move of north into x, so files with north alone pass it.
    if ((c_.x[0] < 0 && c_.x[1] < 0) || (c_.x[2] < 0 && c_.x[3] < 0))
      return Fail(where + "the header needs a position of C1 or C2 and of P1 or P2");
    if (c_.apparentResistivity < 0 && c_.vp < 0)
      return Fail(where +
                  "the header has no column vp (the voltage) nor ares/rho (the apparent "
                  "resistivity)");
    // Voltage and current together take precedence over an apparent resistivity column; with only
    // one of the two, that column has to be there.
    const bool resistance = c_.vp >= 0 && c_.current >= 0;
    if (!resistance && c_.apparentResistivity < 0)
      return Fail(where +
                  "the column vp (the voltage) needs a column i or txamp (the current), "
                  "or ares/rho (the apparent resistivity)");

    // The keys depend on the pole-dipole flag and on the columns, so the table is built only once
    // both are settled.
    HandOffTable table(Keys(resistance));
    UseColumns(table);
    const int largest = c_.LargestColumn();
    for (std::size_t i = header + 1; i < lines.size(); ++i)
      ConvertRow(table, lines[i], static_cast<int>(i) + 1, largest, resistance);

    std::string tail;
    // A topography needs at least two points; with fewer no "topo" section is written.
    if (topo_.Points().Length() >= 2) {
      tail = "topo\n";
      for (const complex& p : topo_.Points())
        tail += NumberToken(p.re) + " " + NumberToken(p.im) + "\n";
    }
    std::vector<int> windows;
    // Windows are renumbered from 1 for the timing line, whatever numbers the file used, to agree
    // with the packed slots.
    for (std::size_t k = 0; k < c_.windows.size(); ++k) windows.push_back(static_cast<int>(k) + 1);
    text = table.Text(times.empty() ? std::string() : ChannelTimeLine(times, windows), tail);
    return true;
  }

 private:
  // Table column numbers, in exactly the order of the list in Keys. The electrode blocks must stay
  // consecutive in the order C1, C2, P1, P2, because the code addresses them as C1 + e, C1y + e
  // and C1z + e; the window keys follow from kFirstWindow on.
  enum {
    C1,
    C2,
    P1,
    P2,
    C1y,
    C2y,
    P1y,
    P2y,
    C1z,
    C2z,
    P1z,
    P2z,
    Res,
    Weight,
    WeightIP,
    Current,
    SelfP,
    Eta,
    kFirstWindow
  };

  std::vector<std::string> Keys(bool resistance) const {
    // The second current electrode of a pole-dipole file is the remote one.
    std::vector<std::string> keys{"c1",
                                  poleDipole_ && c_.x[0] >= 0 ? "*c2" : "c2",
                                  "p1",
                                  "p2",
                                  "c1y",
                                  "c2y",
                                  "p1y",
                                  "p2y",
                                  "c1z",
                                  "c2z",
                                  "p1z",
                                  "p2z",
                                  resistance ? "res" : "ro_a",
                                  "weight",
                                  "weightIP",
                                  "current",
                                  "selfp",
                                  "eta_a"};
    const std::vector<std::string> windows = WindowKeys(kWindowSlots);
    keys.insert(keys.end(), windows.begin(), windows.end());
    return keys;
  }

  // Selects the columns that ConvertRow fills. The conditions here and there have to stay alike: y
  // and z count only for an electrode that has an x column, and a weight only beside the value it
  // belongs to.
  void UseColumns(HandOffTable& table) const {
    for (int e = 0; e < 4; ++e) {
      if (c_.x[e] < 0) continue;
      table.Use(C1 + e);
      if (c_.y[e] >= 0) table.Use(C1y + e);
      if (c_.z[e] >= 0) table.Use(C1z + e);
    }
    table.Use(Res);
    if (c_.apparentResistivity >= 0 && c_.resistivityError >= 0) table.Use(Weight);
    if (c_.m >= 0 && c_.ipError >= 0) table.Use(WeightIP);
    if (c_.current >= 0) table.Use(Current);
    if (c_.selfPotential >= 0) table.Use(SelfP);
    if (c_.m >= 0) table.Use(Eta);
    for (std::size_t k = 0; k < c_.windows.size(); ++k)
      table.Use(kFirstWindow + static_cast<int>(k));
  }

  void Note(int line, std::string reason) { values_.Note(line, std::move(reason)); }

  // An absent column reads as NoValue, so callers need not test for it before asking.
  double Value(const Fields& fields, int column, int lineNo, const char* what) {
    return column < 0 ? NoValue
                      : values_.Optional(fields[static_cast<std::size_t>(column)], lineNo, what);
  }

  // A coordinate: NoValue for a dummy (no electrode); false for text, which would make
  // another array of the reading.
  bool Coordinate(const Fields& fields, int column, double& v) {
    v = NoValue;
    if (column < 0) return true;
    const std::string& f = fields[static_cast<std::size_t>(column)];
    if (IsDummyField(f)) return true;
    v = FieldNumber(f);
    return v != NoValue;
  }

  void ConvertRow(HandOffTable& table, const std::string& line, int lineNo, int largest,
                  bool resistance) {
    Fields fields = SplitExportFields(line, 1);
    // Further down the fields are indexed without a range check, so the largest used column goes
    // along to this test of the row.
    if (!values_.UsableRow(static_cast<int>(fields.size()), line, lineNo, kMinimumRowFields,
                           largest))
      return;
    std::array<double, 4> x{}, y{};
    for (int e = 0; e < 4; ++e) {
      if (!Coordinate(fields, c_.x[e], x[e]) || !Coordinate(fields, c_.y[e], y[e])) {
        Note(lineNo,
             "a coordinate of " + std::string(kElectrodeNames[e]) + " is not a number; left out");
        return;
      }
    }
    // The reading's value: its resistance, else the apparent resistivity. A reading
    // without a voltage (0 or none) is none at all.
    double res = NoValue, current = NoValue;
    if (resistance) {
      const std::string& vpField = fields[static_cast<std::size_t>(c_.vp)];
      const std::string& currentField = fields[static_cast<std::size_t>(c_.current)];
      // Leaves before the unit is decided, so a reading with zero voltage has no say in it, and it
      // is dropped without a note.
      if (FieldNumber(vpField) == 0.0) return;
      // The current unit, decided by the first reading written.
      const double factor = factor_ != NoValue                                  ? factor_
                            : FieldNumber(currentField) > kLargestAmpereCurrent ? 1.0
                                                                                : 1000.0;
      if (!values_.Resistance(vpField, currentField, factor, lineNo, res, current)) return;
      // Stored only after the resistance was accepted, so a refused row does not fix the unit for
      // the rest of the file.
      factor_ = factor;
    } else {
      if (!values_.Required(fields[static_cast<std::size_t>(c_.apparentResistivity)], lineNo,
                            "apparent resistivity", res))
        return;
      current = Value(fields, c_.current, lineNo, "current");
    }
    // A pole-dipole reading whose C2 stands where C1 does has no second current electrode.
    if (poleDipole_ && c_.x[1] >= 0) {
      // A missing column counts as 0 on both sides, so without y columns the comparison rests on x
      // alone: C1 and C2 both at 100 make C2 remote.
      auto orZero = [](int column, double v) { return column < 0 ? 0.0 : v; };
      if (orZero(c_.x[0], x[0]) == orZero(c_.x[1], x[1]) &&
          orZero(c_.y[0], y[0]) == orZero(c_.y[1], y[1]))
        x[1] = NoValue;
    }
    // Every reason to drop the reading has been dealt with above, so no half-filled row is left in
    // the table.
    table.NewRow();
    for (int e = 0; e < 4; ++e) {
      if (c_.x[e] < 0) continue;
      table.SetNumber(C1 + e, x[e]);
      if (c_.y[e] >= 0) table.SetNumber(C1y + e, y[e]);
      if (c_.z[e] >= 0) {
        // The electrode lies on the topography the elevations give.
        const std::string& f = fields[static_cast<std::size_t>(c_.z[e])];
        const double h = IsDummyField(f) ? NoValue : FieldNumber(f);
        if (h == NoValue && !IsDummyField(f))
          Note(lineNo, "the elevation \"" + QuotableText(TrimmedField(f), 20) +
                           "\" is not a number; read as missing");
        if (h != NoValue && x[e] != NoValue) topo_.Add(x[e], h);
        // The height itself went into the topography, so the electrode gets 0 relative to it; "*"
        // marks a missing elevation.
        table.Set(C1z + e, h == NoValue ? "*" : "0");
      }
    }
    table.SetNumber(Res, res);
    if (c_.apparentResistivity >= 0 && c_.resistivityError >= 0) {
      // The error column belongs to the apparent resistivity, so that column is read again here
      // even when the row's value is a resistance. If the error or the value is missing, the
      // weight is the neutral 1.
      const double rho = FieldNumber(fields[static_cast<std::size_t>(c_.apparentResistivity)]);
      const double e = Value(fields, c_.resistivityError, lineNo, "resistivity error");
      table.SetNumber(Weight, rho != NoValue && e != NoValue ? ErrorWeight(false, e, rho) : 1.0);
    }
    const double m = c_.m >= 0 ? Value(fields, c_.m, lineNo, "chargeability") : NoValue;
    if (c_.m >= 0 && c_.ipError >= 0) {
      const double e = Value(fields, c_.ipError, lineNo, "IP error");
      table.SetNumber(WeightIP, m != NoValue && e != NoValue ? ErrorWeight(true, e, m) : 1.0);
    }
    if (c_.current >= 0) table.SetNumber(Current, current);
    if (c_.selfPotential >= 0)
      table.SetNumber(SelfP, Value(fields, c_.selfPotential, lineNo, "self-potential"));
    // From mV/V to percent: 25 becomes 2.5.
    if (c_.m >= 0) table.SetNumber(Eta, m == NoValue ? NoValue : m / 10.0);
    for (std::size_t k = 0; k < c_.windows.size(); ++k) {
      // As a chargeability 25 becomes 2.5, and as a ratio 0.025 becomes 2.5 too, so both kinds of
      // file end in the same unit.
      const double w = Value(fields, c_.windows[k], lineNo, "window value");
      // Chargeabilities in mV/V; ratios V(IP)/V(P) made percent.
      table.SetNumber(kFirstWindow + static_cast<int>(k), w == NoValue     ? NoValue
                                                          : chargeability_ ? w / 10.0
                                                                           : w * 100.0);
    }
  }

  bool Fail(const std::string& reason) {
    log_.Fail(reason);
    return false;
  }

  ReaderLog& log_;
  ReadingValues values_;
  bool batch_;
  GeosoftColumns c_;
  bool poleDipole_ = false;
  bool chargeability_ = true;
  // NoValue until the first reading with voltage and current is accepted.
  double factor_ = NoValue;
  XPointList topo_;
};

}  // namespace

GeosoftConversion ConvertGeosoftFile(ImportContext& host, const std::string& fileName,
                                     ReaderLog& log) {
  GeosoftConversion conversion;
  GeosoftConverter converter(host, log);
  conversion.converted = converter.Convert(fileName, conversion.text);
  return conversion;
}

// The log is created here and lives through both steps, so conversion notes and loading failures
// come out in one report.
int OpenGeosoftFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const GeosoftConversion conversion = ConvertGeosoftFile(session.host, fileName, log);
  return LoadConvertedText(session, fileName, conversion.converted, conversion.text, log,
                           ReaderName(ReaderId::Geosoft));
}

}  // namespace qv
