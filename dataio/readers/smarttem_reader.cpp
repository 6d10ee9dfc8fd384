/*
 * Turns instrument text files into one own-format text and hands it to the own-format reader. Each
 * file is scanned for its settings and header, and the column numbers found there drive the
 * conversion of the reading lines below. One converter serves the whole list, so columns in use,
 * window times and rows gather across files and the text is made after the last one. A file whose
 * header or readings are missing is noted and passed over; one that cannot be opened, or whose
 * header names no position, ends the read without text.
 */
#include "dataio/readers/smarttem_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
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

constexpr int kWindowSlots = 100;
constexpr int kMinimumRowFields = 22;
// The first reading is the first line with this many numbers.
constexpr int kNumbersOfAReading = 27;
// Positions this far out (either way) stand for an electrode at infinity.
constexpr double kInfinitePosition = 999999.0;
const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

enum class Configuration { FourElectrodes, PoleDipole, PolePole };

// Field index of each quantity in a reading line, -1 where the header lacks it; x and y are in the
// order A, B, M, N. The window array starts out as zeros, which would mean the first field, so it
// must be filled with -1 before use.
struct TemColumns {
  std::array<int, 4> x{-1, -1, -1, -1};
  std::array<int, 4> y{-1, -1, -1, -1};
  int current = -1;
  int voltage = -1;
  int apparentResistivity = -1;
  int selfPotential = -1;
  std::array<int, kWindowSlots + 1> window{};  // slot n: the column of window n

  bool AnyX() const {
    return std::any_of(x.begin(), x.end(), [](int c) { return c >= 0; });
  }
  // The highest field index the header refers to, which a row must reach before its columns can be
  // indexed.
  int LargestColumn() const {
    int largest = std::max({current, voltage, apparentResistivity, selfPotential});
    for (int c : x) largest = std::max(largest, c);
    for (int c : y) largest = std::max(largest, c);
    for (int c : window) largest = std::max(largest, c);
    return largest;
  }
};

// The settings and header lines are read with commas and "=" as blanks.
std::string SettingsText(const std::string& line) {
  std::string lower = LowerCaseAscii(line);
  for (char& ch : lower)
    if (ch == ',' || ch == '=') ch = ' ';
  return lower;
}

TemColumns TemHeader(const std::string& settingsText, int lineNo, ReaderLog& log,
                     const std::string& label) {
  static const char* const kX[4][2] = {
      {"c1e", "c1x"}, {"c2e", "c2x"}, {"p1e", "p1x"}, {"p2e", "p2x"}};
  static const char* const kY[4][2] = {
      {"c1n", "c1y"}, {"c2n", "c2y"}, {"p1n", "p1y"}, {"p2n", "p2y"}};
  TemColumns c;
  c.window.fill(-1);
  const arofstrM fields = SplitToStrings(settingsText, 0);
  for (int i = 0; i < fields.Length(); ++i) {
    const std::string& f = fields[i];
    for (int e = 0; e < 4; ++e) {
      if (Contains(f, kX[e][0]) || Contains(f, kX[e][1])) c.x[e] = i;
      if (Contains(f, kY[e][0]) || Contains(f, kY[e][1])) c.y[e] = i;
    }
    // The length limits keep longer names that contain "ch" or "m" from being taken for windows:
    // "ch12" goes on to the number test, "charge" does not. When two fields name the same window,
    // the later one wins.
    if ((Contains(f, "ch") && f.size() <= 4) || (Contains(f, "m") && f.size() <= 3)) {
      const arofdoubleM n = SplitToDoubles(DigitsAsFields(f), 0);
      if (n.Length() == 1) {
        if (n[0] >= 1 && n[0] <= kWindowSlots) {
          c.window[static_cast<std::size_t>(n[0])] = i;
        } else {
          log.Note(lineNo,
                   "the window column \"" + QuotableText(f, 20) +
                       "\" has no window number from 1 to 100; not read",
                   label);
        }
      }
    }
    if (f == "curr") c.current = i;
    if (f == "vp") c.voltage = i;
    if (f == "sp") c.selfPotential = i;
    if (f == "appres") c.apparentResistivity = i;
  }
  return c;
}

// The window centres in seconds from the start and end times in milliseconds.
std::vector<double> WindowCentres(const arofdoubleM& starts, const arofdoubleM& ends) {
  std::vector<double> centres;
  // Lists that do not pair up, or have fewer than three windows, give no centres; a later file may
  // then supply them.
  if (starts.Length() != ends.Length() || starts.Length() < 3) return centres;
  // A window from 10 to 20 ms gives (10 + 20) / 2 / 1000 = 0.015 s.
  for (int k = 0; k < starts.Length(); ++k) centres.push_back((starts[k] + ends[k]) / 2.0 / 1000.0);
  return centres;
}

// The table and the times last for the whole list of files, while the label is set anew for each.
// Text belongs after the last Convert, because it writes the columns that have been used by then.
class TemConverter {
 public:
  TemConverter(ReaderLog& log, int fileCount, bool batch)
      : log_(log), values_(log), fileCount_(fileCount), batch_(batch), table_(Keys()) {}

  // Converts one file; false when the whole read must stop (noted in the log).
  bool Convert(const std::string& name) {
    label_ = fileCount_ > 1 ? NameWithoutFolder(name) : std::string();
    values_.SetFile(label_);
    double shift = 0.0;
    if (fileCount_ > 1 && !batch_) {
      const auto answer =
          platform::InputBox(NameWithoutFolder(name), "First electrode position shift", "0");
      if (answer) shift = PositionShiftFromAnswer(*answer);
    }
    const auto lines = ReadTextLines(name);
    if (!lines) return Fail("the file cannot be opened");

    Configuration config = Configuration::FourElectrodes;
    arofdoubleM starts, ends;
    TemColumns c;
    c.window.fill(-1);
    int headerLine = 0;
    std::size_t first = lines->size();
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const std::string text = SettingsText((*lines)[i]);
      // A line of many numbers counts as a reading once a header has placed A, so long number
      // lists among the settings do not end the scan early. If no header places A, the scan runs
      // to the end of the file and the checks below give the reason.
      if (c.x[0] >= 0 && SplitToDoubles(text, 0).Length() >= kNumbersOfAReading) {
        first = i;
        break;
      }
      if (Contains(text, "config") && Contains(text, "pole_dipole"))
        config = Configuration::PoleDipole;
      if (Contains(text, "config") && Contains(text, "pole_pole")) config = Configuration::PolePole;
      if (Contains(text, "timesstart")) starts = SplitToDoubles(text, 0);
      if (Contains(text, "timesend")) ends = SplitToDoubles(text, 0);
      if (Contains(text, "c1") && Contains(text, "p1")) {
        // Counted from 1, which leaves 0 to mean that no header was found.
        headerLine = static_cast<int>(i) + 1;
        c = TemHeader(text, headerLine, log_, label_);
      }
    }
    if (headerLine == 0) {
      Note(0, "no header line (a line naming \"c1\" and \"p1\"); nothing read");
      return true;
    }
    // A header without a single x position ends the read of the whole list; one that merely lacks
    // A, tested next, costs this file alone.
    if (!c.AnyX())
      return Fail("line " + std::to_string(headerLine) +
                  ": the header names no electrode position (c1x or c1e, c2x, p1x, p2x)");
    if (c.x[0] < 0) {
      Note(headerLine, "the header has no position of A (c1x or c1e); nothing read");
      return true;
    }
    if (first >= lines->size()) {
      Note(0, "no reading below the header (a line of 27 numbers or more); nothing read");
      return true;
    }
    // The first file with usable start and end times sets them for the whole table; those of later
    // files are not compared.
    if (times_.empty()) times_ = WindowCentres(starts, ends);

    UseColumns(c);
    const int largest = c.LargestColumn();
    for (std::size_t i = first; i < lines->size(); ++i)
      ConvertRow((*lines)[i], static_cast<int>(i) + 1, c, config, shift, largest);
    return true;
  }

  std::string Text() const {
    std::vector<int> windows;
    for (int n = 1; n <= kWindowSlots; ++n)
      if (table_.Used(kFirstWindow + n - 1)) windows.push_back(n);
    return table_.Text(windows.empty() ? std::string() : ChannelTimeLine(times_, windows));
  }

 private:
  // Table columns in the same order as the names in Keys(). The coordinates stand as A, B, M, N so
  // that C1x + e and C1y + e reach electrode e, and window n lies at kFirstWindow + n - 1, window
  // 1 thus at 12.
  enum { C1x, C2x, P1x, P2x, C1y, C2y, P1y, P2y, Current, Res, RhoA, SelfP, kFirstWindow };

  static std::vector<std::string> Keys() {
    std::vector<std::string> keys{"c1x", "c2x", "p1x",     "p2x", "c1y",  "c2y",
                                  "p1y", "p2y", "current", "res", "ro_a", "selfp"};
    const std::vector<std::string> windows = WindowKeys(kWindowSlots);
    keys.insert(keys.end(), windows.begin(), windows.end());
    return keys;
  }

  void UseColumns(const TemColumns& c) {
    for (int e = 0; e < 4; ++e) {
      if (c.x[e] >= 0) table_.Use(C1x + e);
      if (c.y[e] >= 0) table_.Use(C1y + e);
    }
    if (c.current >= 0) table_.Use(Current);
    // Voltage and current together take precedence over an apparent resistivity column. ConvertRow
    // makes the same choice and must stay in step, or it would fill a column that is not in use.
    const bool resistance = c.voltage >= 0 && c.current >= 0;
    if (resistance) table_.Use(Res);
    if (c.apparentResistivity >= 0 && !resistance) table_.Use(RhoA);
    if (c.selfPotential >= 0) table_.Use(SelfP);
    for (int n = 1; n <= kWindowSlots; ++n)
      if (c.window[static_cast<std::size_t>(n)] >= 0) table_.Use(kFirstWindow + n - 1);
  }

  // Electrode 1 is B and 3 is N. The fields of such an electrode are not read, so text in them
  // cannot cost the reading, and its coordinates stay missing.
  static bool AtInfinity(Configuration config, int e) {
    return (config == Configuration::PoleDipole && e == 1) ||
           (config == Configuration::PolePole && e == 3);
  }

  double Value(const arofstrM& fields, int column, int lineNo, const char* what) {
    return column < 0 ? NoValue : values_.Optional(fields[column], lineNo, what);
  }

  void ConvertRow(const std::string& line, int lineNo, const TemColumns& c, Configuration config,
                  double shift, int largest) {
    std::string lower = LowerCaseAscii(line);
    if (SplitToDoubles(lower, 0).Length() < 4) lower = CommasToBlanks(lower);
    const arofstrM fields = SplitToStrings(lower, 0);
    // The fields below are indexed without a bounds check, which is why the largest column of the
    // header goes into this test.
    if (!values_.UsableRow(fields.Length(), line, lineNo, kMinimumRowFields, largest)) return;
    // Coordinates that are text would make another array of the reading: left out.
    std::array<double, 4> x{NoValue, NoValue, NoValue, NoValue};
    std::array<double, 4> y{NoValue, NoValue, NoValue, NoValue};
    for (int e = 0; e < 4; ++e) {
      if (AtInfinity(config, e)) continue;
      for (const bool isX : {true, false}) {
        const int column = isX ? c.x[e] : c.y[e];
        if (column < 0) continue;
        const double v = FieldNumber(fields[column]);
        if (v == NoValue) {
          Note(lineNo, std::string("the ") + (isX ? "x" : "y") + " of " + kElectrodeNames[e] +
                           " (\"" + QuotableText(TrimmedField(fields[column]), 20) +
                           "\") is not a number; left out");
          return;
        }
        // The limit is tested on the position as read. After the shift, a marker of 999999 moved
        // by -5 would fall below it and pass for a real position.
        if (isX)
          x[e] = std::fabs(v) >= kInfinitePosition ? NoValue : v + shift;
        else
          y[e] = v;
      }
    }
    // The reading's value: its resistance, else the apparent resistivity.
    double res = NoValue, rhoA = NoValue, current = NoValue;
    // When no resistance can be formed the reading is dropped; an apparent resistivity in the same
    // row does not replace it.
    if (c.voltage >= 0 && c.current >= 0) {
      if (!values_.Resistance(fields[c.voltage], fields[c.current], 1000.0, lineNo, res, current))
        return;  // mV over mA
    } else {
      if (c.apparentResistivity >= 0 &&
          !values_.Required(fields[c.apparentResistivity], lineNo, "apparent resistivity", rhoA))
        return;
      current = Value(fields, c.current, lineNo, "current");
    }
    // The row is opened after the last test that can reject the reading, so a rejected line leaves
    // no half-filled row behind.
    table_.NewRow();
    for (int e = 0; e < 4; ++e) {
      if (c.x[e] >= 0) table_.SetNumber(C1x + e, x[e]);
      if (c.y[e] >= 0) table_.SetNumber(C1y + e, y[e]);
    }
    if (c.current >= 0) table_.SetNumber(Current, current);
    if (c.voltage >= 0 && c.current >= 0)
      table_.SetNumber(Res, res);
    else if (c.apparentResistivity >= 0)
      table_.SetNumber(RhoA, rhoA);
    if (c.selfPotential >= 0)
      table_.SetNumber(SelfP, Value(fields, c.selfPotential, lineNo, "self-potential"));
    for (int n = 1; n <= kWindowSlots; ++n) {
      const int column = c.window[static_cast<std::size_t>(n)];
      if (column < 0) continue;
      const double w = Value(fields, column, lineNo, "window value");
      // The missing marker is passed on unscaled, since a tenth of it would no longer compare
      // equal to NoValue; a real 50 is stored as 5.
      table_.SetNumber(kFirstWindow + n - 1, w == NoValue ? NoValue : w / 10.0);
    }
  }

  void Note(int line, std::string reason) { values_.Note(line, std::move(reason)); }
  bool Fail(const std::string& reason) {
    log_.Fail(label_.empty() ? reason : label_ + ": " + reason);
    return false;
  }

  ReaderLog& log_;
  ReadingValues values_;
  int fileCount_;
  bool batch_;
  HandOffTable table_;
  std::vector<double> times_;
  std::string label_;
};

}  // namespace

SmartTemConversion ConvertSmartTemFiles(ImportContext& host, const std::vector<std::string>& names,
                                        ReaderLog& log) {
  SmartTemConversion conversion;
  TemConverter converter(log, static_cast<int>(names.size()), host.ScriptRunMode() == 2);
  // A failing file returns the conversion as it was set up, not converted and without text, even
  // if earlier files went through.
  for (const std::string& name : names)
    if (!converter.Convert(name)) return conversion;
  conversion.text = converter.Text();
  conversion.converted = true;
  return conversion;
}

int ReadSmartTemIpFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  std::vector<std::string> names = session.dialog.files;
  // The dialog's list decides what is read; the file name given stands in when that list is empty.
  if (names.empty()) names = {fileName};
  const SmartTemConversion conversion = ConvertSmartTemFiles(session.host, names, log);
  return LoadConvertedText(session, fileName, conversion.converted, conversion.text, log,
                           ReaderName(ReaderId::SmartTem));
}

}  // namespace qv
