/*
 * Converts a receiver's text export into the program's own measurement text and hands it to the
 * common loader. Convert finds the timing and header lines, maps the headings to columns, settles
 * the survey line and the remote electrode, and then writes the rows one by one into a hand-off
 * table. The row step depends on those choices and on a current factor fixed by the first accepted
 * reading, so the order of steps matters. OpenGDDFile runs the whole, ConvertGddFile just the
 * conversion.
 */
#include "dataio/readers/gdd_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/point_sets.h"
#include "dataio/reader_table.h"
#include "dataio/readers/column_export_fields.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/hand_off_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reading_values.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr int kWindowSlots = 30;
constexpr int kMinimumRowFields = 9;
// Lines cut at tabs into this many fields or fewer are cut at blanks.
constexpr int kBlankSplitUpTo = 4;
// A list of more lines than this is no choice of survey lines.
constexpr std::size_t kMostLines = 11;
constexpr double kSameValue = 1e-5;
// The receiver's mark of a window without a value.
constexpr double kNoWindowValue = -999.99;
// Currents above this are in milliamperes (with a current unit decided by the values).
constexpr double kLargestAmpereCurrent = 30.0;
const char* const kElectrodeNames[4] = {"C1", "C2", "P1", "P2"};

using Fields = std::vector<std::string>;

// Column indices found in the header line, -1 where it names none. The electrode arrays use the
// order C1, C2, P1, P2, which the loops over e and the enum in GddConverter share.
struct GddColumns {
  std::array<int, 4> x{-1, -1, -1, -1};     // C1, C2, P1, P2
  std::array<int, 4> line{-1, -1, -1, -1};  // the line (y) of each
  int array = -1;
  int vp = -1;
  int vpError = -1;
  int m = -1;
  int mError = -1;
  int current = -1;
  int selfPotential = -1;
  std::array<int, kWindowSlots + 1> window{};  // slot n: the column of window n
  bool lineAsY = false;                        // the lines are the electrodes' y

  // ConvertRow indexes the electrode, line, voltage and current columns directly, so a row must
  // reach this far before it is read.
  int LargestColumn() const {
    int largest = std::max({array, vp, vpError, m, mError, current, selfPotential});
    for (int c : x) largest = std::max(largest, c);
    for (int c : line) largest = std::max(largest, c);
    return largest;  // window columns beyond a row are read as missing
  }
};

bool IsHeaderLine(const std::string& lower) {
  return (Contains(lower, "rx1") && Contains(lower, "tx1")) ||
         (Contains(lower, "p1") && Contains(lower, "c1"));
}

// Keeps the leftmost match; columns that GddHeader assigns without it take the rightmost.
void First(int& column, int i) {
  if (column < 0) column = i;
}

GddColumns GddHeader(const Fields& fields, int lineNo, ReaderLog& log) {
  GddColumns c;
  // Without this the slots would be 0, which is a valid column index. Slot 0 itself stays unused.
  c.window.fill(-1);
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const std::string& f = fields[static_cast<std::size_t>(i)];
    if (f == "c1" || f == "tx1") First(c.x[0], i);
    if (f == "c2" || f == "tx2") First(c.x[1], i);
    if (f == "p1" || f == "rx1") First(c.x[2], i);
    if (f == "p2" || f == "rx2") First(c.x[3], i);
    if (f == "array") First(c.array, i);
    if (f == "linetx" || f == "linetx1") First(c.line[0], i);
    if (f == "linerx" || f == "linerx1") First(c.line[2], i);
    if (f == "linetx2") First(c.line[1], i);
    if (f == "linerx2") First(c.line[3], i);
    if (f == "errvp") First(c.vpError, i);
    if (f == "errm") First(c.mError, i);
    if (f == "vp") c.vp = i;
    if (f == "m") First(c.m, i);
    if (f == "i" || f == "in") c.current = i;
    if (f == "sp") c.selfPotential = i;
    const std::string letters = NonDigitsOnly(f);
    const std::string digits = DigitsOnly(f);
    // "m5" and "ip5" are window 5, while a bare "m" is the chargeability column above. A bare
    // "ip", "ip0" and "ip31" get a note; more than 6 digits count as 0 and are noted as well.
    if (letters == "ip" || (letters == "m" && !digits.empty())) {
      const double n = digits.empty() || digits.size() > 6 ? 0.0 : StrToValue(digits);
      if (n >= 1 && n <= kWindowSlots) {
        c.window[static_cast<std::size_t>(n)] = i;
      } else {
        log.Note(lineNo, "the IP column \"" + QuotableText(f, 20) +
                             "\" has no window number from 1 to 30; not read");
      }
    }
  }
  // One line column on a side serves both its electrodes: linetx in column 2 and linerx in column
  // 5 give 2, 2, 5, 5.
  if (c.line[1] < 0) c.line[1] = c.line[0];
  if (c.line[3] < 0) c.line[3] = c.line[2];
  // A line is a y only where both the transmitter and the receiver give theirs: read
  // as 0, the other's y would put its electrodes off the line by the line number.
  c.lineAsY = c.line[1] >= 0 && c.line[3] >= 0;
  return c;
}

// A pole-dipole reading by its array field.
bool IsPoleDipole(const Fields& fields, int column) {
  if (column < 0 || column >= static_cast<int>(fields.size())) return false;
  const std::string& f = fields[static_cast<std::size_t>(column)];
  // "dp-dp" itself contains "p-dp", so the dipole-dipole name has to be ruled out.
  return Contains(f, "p-dp") && !Contains(f, "dp-dp");
}

// Converts one file per object: the chosen line, the pole-dipole flag and the current factor
// gather during Convert and are not reset.
class GddConverter {
 public:
  // In script run mode 2 neither question is put: all lines are taken, and the remote electrode of
  // pole-dipole readings goes to infinity.
  GddConverter(ImportContext& host, ReaderLog& log)
      : host_(host), log_(log), values_(log), batch_(host.ScriptRunMode() == 2) {}

  bool Convert(const std::string& fileName, std::string& text) {
    const auto read = ReadTextLines(fileName);
    if (!read) return Fail("the file cannot be opened");
    std::vector<std::string> lines;
    for (const std::string& line : *read) lines.push_back(LowerCaseAscii(line));
    std::vector<double> times;
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The last timing line above the header counts; the search ends at the header, so later ones
      // are not read.
      if (Contains(lines[i], "timing")) {
        times.clear();
        if (!GddWindowTimes(lines[i], times))
          log_.Note(static_cast<int>(i) + 1,
                    "the timing line gives no unit \"(ms)\"; its times are read in milliseconds");
      }
      if (IsHeaderLine(lines[i])) {
        header = i;
        break;
      }
    }
    if (header >= lines.size())
      return Fail("no header line (a line naming \"c1\" and \"p1\", or \"tx1\" and \"rx1\")");
    const int headerLine = static_cast<int>(header) + 1;
    if (header + 1 >= lines.size()) return Fail("no reading below the header line");
    c_ = GddHeader(SplitExportFields(lines[header], kBlankSplitUpTo), headerLine, log_);
    const std::string where = "line " + std::to_string(headerLine) + ": ";
    if ((c_.x[0] < 0 && c_.x[1] < 0) || (c_.x[2] < 0 && c_.x[3] < 0))
      return Fail(where + "the header needs a column c1 or c2 (tx1, tx2) and p1 or p2 (rx1, rx2)");
    if (c_.vp < 0) return Fail(where + "the header has no column vp (the voltage)");
    if (c_.current < 0)
      return Fail(where +
                  "the header has no column in (the current), so no reading has a resistance");

    // ChooseLine sets poleDipole_, which decides whether the question is asked, and both flags
    // decide the first key in Keys. The table can therefore be built only after these steps.
    ChooseLine(lines, header);
    if (poleDipole_) remoteToInfinity_ = batch_ || platform::AskYesNo("Remote to infinite?", true);

    HandOffTable table(Keys());
    UseColumns(table);
    const int largest = c_.LargestColumn();
    for (std::size_t i = header + 1; i < lines.size(); ++i)
      ConvertRow(table, lines[i], static_cast<int>(i) + 1, largest);

    std::vector<int> windows;
    for (int n = 1; n <= kWindowSlots; ++n)
      if (c_.window[static_cast<std::size_t>(n)] >= 0) windows.push_back(n);
    text = table.Text(windows.empty() ? std::string() : ChannelTimeLine(times, windows));
    return true;
  }

 private:
  // The values index the list from Keys, so both must keep the same order. C1 + e, C1y + e and
  // kFirstWindow + n - 1 rely on the groups being unbroken and on the windows coming last.
  enum {
    C1,
    C2,
    P1,
    P2,
    C1y,
    C2y,
    P1y,
    P2y,
    Res,
    Current,
    SelfP,
    Eta,
    Weight,
    WeightIP,
    kFirstWindow
  };

  std::vector<std::string> Keys() const {
    // A pole-dipole file whose remote stays where it is marks it as the remote one.
    std::vector<std::string> keys{poleDipole_ && !remoteToInfinity_ ? "c1*" : "c1",
                                  "c2",
                                  "p1",
                                  "p2",
                                  "c1y",
                                  "c2y",
                                  "p1y",
                                  "p2y",
                                  "res",
                                  "current",
                                  "selfp",
                                  "eta_a",
                                  "weight",
                                  "weightIP"};
    const std::vector<std::string> windows = WindowKeys(kWindowSlots);
    keys.insert(keys.end(), windows.begin(), windows.end());
    return keys;
  }

  void UseColumns(HandOffTable& table) const {
    for (int e = 0; e < 4; ++e) {
      if (c_.x[e] >= 0) table.Use(C1 + e);
      if (c_.x[e] >= 0 && c_.lineAsY) table.Use(C1y + e);
    }
    table.Use(Res);
    table.Use(Current);
    if (c_.selfPotential >= 0) table.Use(SelfP);
    if (c_.m >= 0) table.Use(Eta);
    if (c_.vpError >= 0) table.Use(Weight);
    // The chargeability error is weighed against m, so it is of no use without that column.
    if (c_.m >= 0 && c_.mError >= 0) table.Use(WeightIP);
    for (int n = 1; n <= kWindowSlots; ++n)
      if (c_.window[static_cast<std::size_t>(n)] >= 0) table.Use(kFirstWindow + n - 1);
  }

  // The line scan and "Select line": the survey lines of a file with a line column of
  // C2 (or of C1), or its transmitter positions where those are fewer.
  void ChooseLine(const std::vector<std::string>& lines, std::size_t header) {
    if (c_.line[1] < 0) return;
    arofdoubleM lineValues, positions;
    const int xColumn = c_.x[1] >= 0 ? c_.x[1] : c_.x[0];
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
      const Fields fields = SplitExportFields(lines[i], kBlankSplitUpTo);
      if (static_cast<int>(fields.size()) < kMinimumRowFields) continue;
      if (!poleDipole_ && IsPoleDipole(fields, c_.array)) poleDipole_ = true;
      AddUniqueValue(lineValues, kSameValue, ExportNumber(fields, c_.line[1]));
      AddUniqueValue(positions, kSameValue, ExportNumber(fields, xColumn));
    }
    selector_ = c_.line[1];
    // Twelve lines against three transmitter positions are offered as the three positions;
    // selector_ remembers which column the choice refers to.
    if (positions.Length() < lineValues.Length()) {
      lineValues = positions;
      selector_ = xColumn;
    }
    // One value leaves nothing to choose, and more than 11 are not offered; all rows are then
    // read.
    if (lineValues.Length() < 2 || static_cast<std::size_t>(lineValues.Length()) > kMostLines)
      return;
    std::vector<std::string> entries{"all data"};
    for (double v : lineValues) entries.push_back(FormatValue(v, 0, true));
    const int k = batch_ ? 0 : host_.SelectLine(entries);
    // Entry 0 is "all data", so answer 3 is lineValues[2]. With 0, chosenLine_ stays NoValue and
    // ConvertRow filters nothing.
    if (k > 0 && k <= lineValues.Length()) chosenLine_ = lineValues[k - 1];
  }

  double Value(const Fields& fields, int column, int lineNo, const char* what) {
    if (column < 0 || column >= static_cast<int>(fields.size())) return NoValue;
    return values_.Optional(fields[static_cast<std::size_t>(column)], lineNo, what);
  }

  // Checks first and writes last: each return stands before NewRow, so a reading left out leaves
  // no half-filled row.
  void ConvertRow(HandOffTable& table, const std::string& line, int lineNo, int largest) {
    const Fields fields = SplitExportFields(line, kBlankSplitUpTo);
    const int count = static_cast<int>(fields.size());
    if (!values_.UsableRow(count, line, lineNo, kMinimumRowFields, largest)) return;
    if (chosenLine_ != NoValue) {
      const double v = ExportNumber(fields, selector_);
      if (v == NoValue || std::fabs(v - chosenLine_) > kSameValue) return;
    }
    // Decided per row, so readings of other arrays in the same file keep their C1.
    const bool remoteRow = remoteToInfinity_ && IsPoleDipole(fields, c_.array);
    // Positions and lines: a dummy is no electrode; text would make another array.
    std::array<double, 4> x{NoValue, NoValue, NoValue, NoValue};
    std::array<double, 4> y{NoValue, NoValue, NoValue, NoValue};
    for (int e = 0; e < 4; ++e) {
      if (c_.x[e] < 0) continue;
      const std::string& f = fields[static_cast<std::size_t>(c_.x[e])];
      // The position stays NoValue, and the line of such an electrode is not looked at either.
      if (IsDummyField(f) || (e == 0 && remoteRow)) continue;
      x[e] = FieldNumber(f);
      if (c_.lineAsY) y[e] = FieldNumber(fields[static_cast<std::size_t>(c_.line[e])]);
      if (x[e] == NoValue || (c_.lineAsY && y[e] == NoValue)) {
        values_.Note(lineNo, "the position or line of " + std::string(kElectrodeNames[e]) +
                                 " is not a number; left out");
        return;
      }
    }
    // The current unit, decided by the first reading written.
    const std::string& currentField = fields[static_cast<std::size_t>(c_.current)];
    // A first current of 500 gives factor 1 and one of 2 gives 1000. A file with a transmitter
    // line column takes 1 whatever the current.
    const double factor = factor_ != NoValue ? factor_
                          : FieldNumber(currentField) > kLargestAmpereCurrent || c_.line[1] >= 0
                              ? 1.0
                              : 1000.0;
    double res = NoValue, current = NoValue;
    if (!values_.Resistance(fields[static_cast<std::size_t>(c_.vp)], currentField, factor, lineNo,
                            res, current))
      return;
    // Fixed only once Resistance has accepted a reading, so a rejected row does not decide the
    // unit for the rest.
    factor_ = factor;
    table.NewRow();
    for (int e = 0; e < 4; ++e) {
      table.SetNumber(C1 + e, x[e]);
      // A line number of -200 is written as 200. The same columns are filled that UseColumns
      // marked.
      if (c_.lineAsY && c_.x[e] >= 0)
        table.SetNumber(C1y + e, y[e] == NoValue ? NoValue : std::fabs(y[e]));
    }
    const double vp = FieldNumber(fields[static_cast<std::size_t>(c_.vp)]);
    table.SetNumber(Res, res);
    table.SetNumber(Current, current);
    if (c_.selfPotential >= 0)
      table.SetNumber(SelfP, Value(fields, c_.selfPotential, lineNo, "self-potential"));
    const double m = Value(fields, c_.m, lineNo, "chargeability");
    if (c_.m >= 0) table.SetNumber(Eta, m == NoValue ? NoValue : m / 10.0);
    if (c_.vpError >= 0) {
      const double e = Value(fields, c_.vpError, lineNo, "voltage error");
      // A missing voltage or error gives weight 1, not a missing weight.
      table.SetNumber(Weight, vp != NoValue && e != NoValue ? ErrorWeight(true, e, vp) : 1.0);
    }
    if (c_.m >= 0 && c_.mError >= 0) {
      const double e = Value(fields, c_.mError, lineNo, "chargeability error");
      table.SetNumber(WeightIP, m != NoValue && e != NoValue ? ErrorWeight(true, e, m) : 1.0);
    }
    for (int n = 1; n <= kWindowSlots; ++n) {
      const int column = c_.window[static_cast<std::size_t>(n)];
      if (column < 0) continue;
      // Window columns are not part of LargestColumn, so a row may end before them.
      double w = column < count ? Value(fields, column, lineNo, "window value") : NoValue;
      // Compared before the division by 10, after which the mark would no longer match.
      if (w == kNoWindowValue) w = NoValue;
      table.SetNumber(kFirstWindow + n - 1, w == NoValue ? NoValue : w / 10.0);
    }
  }

  bool Fail(const std::string& reason) {
    log_.Fail(reason);
    return false;
  }

  ImportContext& host_;
  ReaderLog& log_;
  ReadingValues values_;
  bool batch_;
  GddColumns c_;
  bool poleDipole_ = false;
  bool remoteToInfinity_ = false;
  int selector_ = -1;
  double chosenLine_ = NoValue;
  // NoValue until the first reading is accepted, then the same for the whole file.
  double factor_ = NoValue;
};

}  // namespace

bool GddWindowTimes(const std::string& line, std::vector<double>& times) {
  const bool window = Contains(line, "window");
  const bool delay = Contains(line, "delay");
  const bool inMs = Contains(line, "timing (ms)") || Contains(line, "timing(ms)");
  constexpr double kScale = 0.001;  // milliseconds, also where the line names no unit
  const arofdoubleM n = SplitToDoubles(NumericAsFields(line), 0);
  const int w = window ? 1 : 0;
  const int d = delay ? 1 : 0;
  double t = 0.0;
  if (delay && w < n.Length()) t = n[w] * kScale;
  if (delay) {
    // The first number after the word itself takes precedence over the one found by position.
    const arofdoubleM after = SplitToDoubles(NumericAsFields(line.substr(line.find("delay"))), 0);
    if (!after.IsEmpty()) t = after[0] / 1000.0;
  }
  times.clear();
  for (int k = w + d; k < n.Length(); ++k) {
    const double width = n[k] * kScale;
    times.push_back(t + width / 2.0);
    t += width;
  }
  return inMs;
}

// When converted is false, the text is empty and the reason has gone to the log.
GddConversion ConvertGddFile(ImportContext& host, const std::string& fileName, ReaderLog& log) {
  GddConversion conversion;
  GddConverter converter(host, log);
  conversion.converted = converter.Convert(fileName, conversion.text);
  return conversion;
}

int OpenGDDFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const GddConversion conversion = ConvertGddFile(session.host, fileName, log);
  const int result = LoadConvertedText(session, fileName, conversion.converted, conversion.text,
                                       log, ReaderName(ReaderId::Gdd));
  // The instrument name is set only after a load that did not fail.
  if (result != readresult::Failed) session.host.SetInstrumentName("GDD");
  return result;
}

}  // namespace qv
