/*
 * Joins the text exports of one or more files into a single table and hands it to the common
 * loader. In each file the free header gives spacing and array kind, a line of column names fixes
 * the columns, and the lines below it become rows whose electrode numbers turn into positions.
 * Shift, spacing, array kind and columns are members set anew for each file, while the table and
 * the place texts run on across files. A file without a column line adds no rows; the conversion
 * fails when none has one or when a file cannot be opened.
 */
#include "dataio/readers/mae_reader.h"

#include <algorithm>
#include <array>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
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

constexpr int kMinimumRowFields = 8;
// Electrode numbers from this one up mark an electrode the reading does not use.
constexpr double kMissingElectrode = 999.0;
const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

// The value is the number of electrodes in use. Position compares kinds with <=, so the order
// matters.
enum ArrayKind { PolePole = 2, PoleDipole = 3, FourElectrodes = 4 };

using Fields = std::vector<std::string>;

struct MaeColumns {
  std::array<int, 4> electrode{-1, -1, -1, -1};  // A, B, M, N
  int current = -1;
  int voltage = -1;
  int selfPotential = -1;
  int apparentResistivity = -1;
  int chargeability = -1;
  int variance = -1;
};

Fields BlankFields(const std::string& text) {
  const arofstrM f = SplitToStrings(text, 0);
  return Fields(f.begin(), f.end());
}

// The column header with every blank before a "(" removed ("I (mA)" is "i(ma)").
MaeColumns MaeHeader(const std::string& lower) {
  // The line is split at blanks, so "I (mA)" left as typed would make two fields and push the
  // later columns off by one.
  std::string joined;
  for (char ch : lower) {
    if (ch == '(')
      while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\t')) joined.pop_back();
    joined += ch;
  }
  MaeColumns c;
  auto first = [](int& column, int i) {
    if (column < 0) column = i;
  };
  const Fields f = BlankFields(joined);
  static const char* const kNames[4] = {"a", "b", "m", "n"};
  for (int i = 0; i < static_cast<int>(f.size()); ++i) {
    const std::string& field = f[static_cast<std::size_t>(i)];
    for (int e = 0; e < 4; ++e)
      if (field == kNames[e]) first(c.electrode[e], i);
    // These tests look inside the field because the unit is part of it: "v(mv)" matches "v(" and
    // none of the others.
    if (Contains(field, "i(")) first(c.current, i);
    if (Contains(field, "v(")) first(c.voltage, i);
    if (Contains(field, "ps(")) first(c.selfPotential, i);
    if (Contains(field, "r(")) first(c.apparentResistivity, i);
    if (Contains(field, "m(")) first(c.chargeability, i);
    if (Contains(field, "var")) first(c.variance, i);
  }
  return c;
}

// The header's text after its keyword (the line's fields from the second on), as
// typed.
std::string HeaderText(const std::string& line) {
  std::string unquoted = line;
  std::replace(unquoted.begin(), unquoted.end(), '"', ' ');
  const Fields f = BlankFields(unquoted);
  std::string text;
  for (std::size_t k = 1; k < f.size(); ++k) text += (text.empty() ? "" : " ") + f[k];
  return text;
}

class MaeConverter {
 public:
  // Holds a reference to names, which must outlive the converter. Script run mode 2 turns the
  // shift questions off.
  MaeConverter(ImportContext& host, ReaderLog& log, const std::vector<std::string>& names)
      : log_(log), values_(log), names_(names), batch_(host.ScriptRunMode() == 2) {}

  bool Convert(MaeConversion& out) {
    // The keys stand in the order of the C1 ... SelfP enum below, which indexes them. All nine are
    // marked, so the header is complete even without rows.
    HandOffTable table({"C1", "C2", "P1", "P2", "res", "ro_a", "weight", "eta_a", "selfp"});
    for (int k = 0; k < 9; ++k) table.Use(k);
    bool anyHeader = false;
    for (const std::string& name : names_) {
      const std::string label = names_.size() > 1 ? NameWithoutFolder(name) : std::string();
      const auto lines = ReadTextLines(name);
      if (!lines) {
        // One file that cannot be opened ends the whole conversion; rows collected from earlier
        // files are lost with the table.
        log_.Fail((label.empty() ? "" : label + ": ") + "the file cannot be opened");
        return false;
      }
      values_.SetFile(label);
      if (ReadFile(*lines, name, table, out)) anyHeader = true;
    }
    if (!anyHeader) {
      log_.Fail("no column header line (a line naming \"mis\" and \"mv\")");
      return false;
    }
    out.text = table.Text();
    return true;
  }

 private:
  enum { C1, C2, P1, P2, Res, RoA, Weight, Eta, SelfP };

  double AskShift(const std::string& name) const {
    // Asked only when several files are joined; a cancelled question means no shift.
    if (names_.size() < 2 || batch_) return 0.0;
    const auto answer =
        platform::InputBox(NameWithoutFolder(name), "First electrode position shift", "0");
    return answer ? PositionShiftFromAnswer(*answer) : 0.0;
  }

  // False when the file has no column header (it then adds nothing).
  bool ReadFile(const std::vector<std::string>& lines, const std::string& name, HandOffTable& table,
                MaeConversion& out) {
    shift_ = AskShift(name);
    // Without this reset, the spacing and array kind of the file before would carry over to one
    // whose header is silent.
    spacing_ = 1.0;
    arrayKind_ = FourElectrodes;
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string lower = LowerCaseAscii(lines[i]);
      std::replace(lower.begin(), lower.end(), '"', ' ');
      // Tested before the keywords, so the column line is not read as one of them and nothing
      // below it is searched.
      if (Contains(lower, "mis") && Contains(lower, "mv")) {
        header = i;
        break;
      }
      // The files share out, so the last line with the keyword decides.
      if (Contains(lower, "loca")) out.territory = HeaderText(lines[i]);
      if (Contains(lower, "rifer")) out.coordinates = HeaderText(lines[i]);
      if (Contains(lower, "config")) {
        // "dipolo-dipolo" itself contains "polo-dipolo"; without the second test such an array
        // would lose its electrode A.
        if (Contains(lower, "polo-dipolo") && !Contains(lower, "dipolo-dipolo"))
          arrayKind_ = PoleDipole;
        if (Contains(lower, "polo-polo")) arrayKind_ = PolePole;
      }
      if (Contains(lower, "inter")) {
        const arofdoubleM n = SplitToDoubles(lower, 0);
        if (n.IsEmpty())
          values_.Note(static_cast<int>(i) + 1,
                       "the electrode spacing line gives no number; the spacing stays " +
                           NumberToken(spacing_));
        else
          spacing_ = n[0];
      }
    }
    if (header >= lines.size()) {
      values_.Note(0, "no column header line (a line naming \"mis\" and \"mv\"); nothing read");
      return false;
    }
    c_ = MaeHeader(LowerCaseAscii(lines[header]));
    for (std::size_t i = header + 1; i < lines.size(); ++i)
      ReadReading(lines[i], static_cast<int>(i) + 1, table);
    return true;
  }

  // The value of a column that lies within the line; NoValue otherwise.
  double Value(const Fields& f, int column, int lineNo, const char* what) {
    if (column < 0 || column >= static_cast<int>(f.size())) return NoValue;
    return values_.Optional(f[static_cast<std::size_t>(column)], lineNo, what);
  }

  // The position of electrode e; NoValue when the reading does not use it.
  double Position(const Fields& f, int e, int lineNo) {
    const int column = c_.electrode[e];
    if (column < 0 || column >= static_cast<int>(f.size())) return NoValue;
    // Pole-dipole drops A, pole-pole drops A and M, whatever numbers the line gives for them.
    if (e == 0 && arrayKind_ <= PoleDipole) return NoValue;
    if (e == 2 && arrayKind_ <= PolePole) return NoValue;
    const std::string& field = f[static_cast<std::size_t>(column)];
    const double n = FieldNumber(field);
    if (n == NoValue) {
      if (TrimmedField(field) != "*")
        values_.Note(lineNo, std::string("the number of electrode ") + kElectrodeNames[e] + " \"" +
                                 QuotableText(TrimmedField(field), 20) +
                                 "\" is not a number; the electrode is read as not used");
      return NoValue;
    }
    if (n >= kMissingElectrode) return NoValue;
    // Electrode 1 lies at the shift itself: with spacing 2 and shift 10, electrode 5 is at 4 * 2 +
    // 10 = 18.
    return (n - 1.0) * spacing_ + shift_;
  }

  void ReadReading(const std::string& line, int lineNo, HandOffTable& table) {
    const Fields f = BlankFields(line);
    if (static_cast<int>(f.size()) < kMinimumRowFields) {
      if (!f.empty())
        values_.Note(lineNo, std::to_string(f.size()) + " fields, a reading has at least " +
                                 std::to_string(kMinimumRowFields) + "; left out");
      return;
    }
    const double current = Value(f, c_.current, lineNo, "current");
    const double voltage = Value(f, c_.voltage, lineNo, "voltage");
    // Decided before NewRow, so no begun row has to be dropped. A current of 0 without a voltage
    // goes on: nothing is divided, and the apparent resistivity may still serve.
    if (current == 0.0 && voltage != NoValue) {
      values_.Note(lineNo, "the current is 0, so the reading has no resistance; left out");
      return;
    }
    table.NewRow();
    for (int e = 0; e < 4; ++e) table.SetNumber(C1 + e, Position(f, e, lineNo));
    const bool hasRes = current != NoValue && voltage != NoValue;
    table.SetNumber(Res, hasRes ? voltage / current : NoValue);
    const double apparent = Value(f, c_.apparentResistivity, lineNo, "apparent resistivity");
    // A row carries a resistance or an apparent resistivity, not both; the latter is written only
    // when current or voltage is missing.
    table.SetNumber(RoA, hasRes ? NoValue : apparent);
    const double variance = Value(f, c_.variance, lineNo, "variance");
    table.SetNumber(Weight,
                    variance != NoValue && hasRes ? ErrorWeight(true, variance, voltage) : 1.0);
    const double m = Value(f, c_.chargeability, lineNo, "chargeability");
    // A chargeability of 35 in the file is written as 3.5, and a self-potential of 120 below as
    // 0.12.
    table.SetNumber(Eta, m == NoValue ? NoValue : m / 10.0);
    const double sp = Value(f, c_.selfPotential, lineNo, "self-potential");
    table.SetNumber(SelfP, sp == NoValue ? NoValue : sp / 1000.0);
  }

  ReaderLog& log_;
  ReadingValues values_;
  const std::vector<std::string>& names_;
  bool batch_;
  MaeColumns c_;
  double shift_ = 0.0;
  double spacing_ = 1.0;
  int arrayKind_ = FourElectrodes;
};

}  // namespace

MaeConversion ConvertMaeFiles(ImportContext& host, const std::vector<std::string>& names,
                              ReaderLog& log) {
  MaeConversion conversion;
  MaeConverter converter(host, log, names);
  conversion.converted = converter.Convert(conversion);
  return conversion;
}

int OpenMAEDataFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  // The files chosen in the dialog take precedence, and fileName is converted only when that list
  // is empty. The log and the loader are given fileName in both cases.
  std::vector<std::string> names = session.dialog.files;
  if (names.empty()) names = {fileName};
  const MaeConversion c = ConvertMaeFiles(session.host, names, log);
  const int result =
      LoadConvertedText(session, fileName, c.converted, c.text, log, ReaderName(ReaderId::Mae));
  if (result != readresult::Failed) {
    session.host.SetInstrumentName("MAE instruments");
    // A header without the keyword leaves an empty text, which must not overwrite the project
    // entry.
    if (!c.territory.empty()) session.host.SetProjectTerritory(c.territory);
    if (!c.coordinates.empty()) session.host.SetProjectCoordinates(c.coordinates);
  }
  return result;
}

}  // namespace qv
