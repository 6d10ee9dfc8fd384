/*
 * Converts a text file with an electrode list and a table of readings into own-format text and
 * hands that to the common loader. The lines up to the data mark give the electrodes, the legend
 * after it fixes the columns, and the lines below become readings that name their electrodes by
 * number. Numbers turn into coordinates only when the text is written, once both lists are
 * complete. Fail ends the conversion with a reason, whereas a line with too few numbers or fields
 * is noted and passed over.
 */
#include "dataio/readers/lgm_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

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

namespace qv {

namespace {

constexpr int kMinimumNumbers = 6;
const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

using Fields = std::vector<std::string>;

struct Electrode {
  double number, x, y, z;
};

struct Reading {
  std::array<double, 4> number{NoValue, NoValue, NoValue, NoValue};  // A, B, M, N
  double resistance = NoValue;
  double weight = 1.0;
  double chargeability = NoValue;
};

// Field positions from 0 in the legend line, -1 for an absent column; Convert insists only on u
// and i.
struct Legend {
  std::array<int, 4> electrode{-1, -1, -1, -1};
  int u = -1, i = -1, du = -1, phi = -1;
};

Fields BlankFields(const std::string& text) {
  const arofstrM f = SplitToStrings(text, 0);
  return Fields(f.begin(), f.end());
}

// The legend line: its first character (the "*") made a blank. The electrode N is the
// first "n" (a later one counts the stacks).
Legend ReadLegend(std::string lower) {
  // Left in place, the "*" would be a field of its own and shift the columns against the data
  // lines: in "* A B M N U I" A must be field 0 and U field 4.
  if (!lower.empty()) lower[0] = ' ';
  Legend c;
  // The first match wins for the electrodes, u and i; du and phi below take the last one.
  auto first = [](int& column, int i) {
    if (column < 0) column = i;
  };
  const Fields f = BlankFields(lower);
  static const char* const kNames[4] = {"a", "b", "m", "n"};
  for (int k = 0; k < static_cast<int>(f.size()); ++k) {
    const std::string& field = f[static_cast<std::size_t>(k)];
    for (int e = 0; e < 4; ++e)
      if (field == kNames[e]) first(c.electrode[e], k);
    if (field == "u") first(c.u, k);
    if (field == "i") first(c.i, k);
    if (field == "du") c.du = k;
    if (field == "phi") c.phi = k;
  }
  return c;
}

// The first electrode whose number, rounded, is the value rounded; nullptr for none.
const Electrode* FindElectrode(const std::vector<Electrode>& electrodes, double number) {
  if (number == NoValue || !std::isfinite(number)) return nullptr;
  const double key = std::nearbyint(number);
  for (const Electrode& e : electrodes)
    if (std::nearbyint(e.number) == key) return &e;
  return nullptr;
}

bool Fail(ReaderLog& log, const std::string& reason) {
  log.Fail(reason);
  return false;
}

class LgmConverter {
 public:
  explicit LgmConverter(ReaderLog& log) : log_(log), values_(log) {}

  bool Convert(const std::string& fileName, std::string& text) {
    const auto lines = ReadTextLines(fileName);
    if (!lines) return Fail(log_, "the file cannot be opened");
    std::size_t data = 0;
    for (; data < lines->size(); ++data) {
      // Matching runs on a lower-case copy, so the case of the markers does not matter. The data
      // line ends the search, so electrode lines below it are not collected.
      std::string lower = LowerCaseAscii((*lines)[data]);
      if (Contains(lower, "* data ***")) break;
      if (!Contains(lower, "* electrode [")) continue;
      // Blanked so that no sign clings to a number: "* Electrode [ 3] x y z (m) = 4.0 0.0 0.5"
      // yields 3, 4, 0 and 0.5, while a field "[3]" would not count as a number.
      for (char& ch : lower)
        if (ch == '[' || ch == ']' || ch == '=') ch = ' ';
      const arofdoubleM n = SplitToDoubles(lower, 0);
      if (n.Length() > 3)
        electrodes_.push_back({n[0], n[1], n[2], n[3]});
      else
        values_.Note(static_cast<int>(data) + 1,
                     "the electrode line gives fewer than 4 numbers (number, x, y, z); not read");
    }
    if (data >= lines->size()) return Fail(log_, "no data section (a line \"* Data ***\")");
    const std::size_t legendLine = data + 1;
    if (legendLine >= lines->size()) return Fail(log_, "no legend line after \"* Data ***\"");
    c_ = ReadLegend(LowerCaseAscii((*lines)[legendLine]));
    if (c_.u < 0 || c_.i < 0)
      return Fail(log_, "line " + std::to_string(legendLine + 1) + ": the legend has no column " +
                            (c_.u < 0 ? "U (the voltage)" : "I (the current)"));
    // The line after the legend holds the units.
    for (std::size_t k = legendLine + 2; k < lines->size(); ++k)
      ReadReading((*lines)[k], static_cast<int>(k) + 1);
    if (electrodes_.empty())
      return Fail(log_, "no electrode line (\"* Electrode [ n] x y z (m) = ...\")");
    if (readings_.empty()) return Fail(log_, "no reading could be read");
    text = HandOffText();
    return true;
  }

 private:
  // A value the instrument may leave unmeasured ("-"); a word is noted.
  double Measured(const Fields& f, int column, int lineNo, const char* what) {
    if (column < 0 || column >= static_cast<int>(f.size())) return NoValue;
    return values_.Measured(f[static_cast<std::size_t>(column)], lineNo, what);
  }

  void ReadReading(const std::string& line, int lineNo) {
    const Fields f = BlankFields(line);
    // Remarks of the instrument ("* 188 : U out of range").
    if (f.empty() || f[0].front() == '*') return;
    const int numbers = static_cast<int>(std::count_if(
        f.begin(), f.end(), [](const std::string& s) { return FieldNumber(s) != NoValue; }));
    if (numbers < kMinimumNumbers) {
      values_.Note(lineNo, std::to_string(numbers) + " numbers, a reading has at least " +
                               std::to_string(kMinimumNumbers) + "; left out");
      return;
    }
    // Every column read must be there: a line cut short would read a value cut short.
    const int count = static_cast<int>(f.size());
    const int largest = std::max({c_.electrode[0], c_.electrode[1], c_.electrode[2],
                                  c_.electrode[3], c_.u, c_.i, c_.du, c_.phi});
    if (count <= largest) {
      values_.Note(lineNo, std::to_string(count) + " fields, the columns read need " +
                               std::to_string(largest + 1) + "; left out");
      return;
    }
    Reading r;
    double current = NoValue;
    // On false the reading is dropped whole, as r joins readings_ only at the end.
    if (!values_.Resistance(f[static_cast<std::size_t>(c_.u)], f[static_cast<std::size_t>(c_.i)],
                            1.0, lineNo, r.resistance, current))
      return;
    for (int e = 0; e < 4; ++e) {
      const int column = c_.electrode[e];
      if (column < 0 || column >= count) continue;
      const std::string& field = f[static_cast<std::size_t>(column)];
      // A "-" marks an unused electrode and passes without a note; other text is noted. The
      // reading is kept in both cases.
      r.number[e] = FieldNumber(field);
      if (r.number[e] == NoValue && TrimmedField(field) != "-")
        values_.Note(lineNo, std::string("the number of electrode ") + kElectrodeNames[e] + " \"" +
                                 QuotableText(TrimmedField(field), 20) +
                                 "\" is not a number; the electrode is read as not used");
    }
    // The voltage is read again because the weight needs it beside its error, and Resistance hands
    // back only resistance and current. Without an error value the weight stays 1.
    const double u = FieldNumber(f[static_cast<std::size_t>(c_.u)]);
    const double du = Measured(f, c_.du, lineNo, "voltage error");
    if (du != NoValue) r.weight = ErrorWeight(false, du, u);
    const double phi = Measured(f, c_.phi, lineNo, "phase");
    // A phase of 10 gives 10 * 2.5 / 1000 * 180 / pi, about 1.43; a missing one leaves NoValue,
    // written as "*".
    if (phi != NoValue) r.chargeability = phi * 2.5 / 1000.0 * 180.0 / std::numbers::pi;
    readings_.push_back(r);
  }

  std::string HandOffText() const {
    // The y and z columns are written only when some electrode differs from the first, so a
    // constant y of 5 is left out just like a constant 0.
    bool yVaries = false, zVaries = false;
    for (const Electrode& e : electrodes_) {
      yVaries = yVaries || e.y != electrodes_.front().y;
      zVaries = zVaries || e.z != electrodes_.front().z;
    }
    HandOffTable table({"c1", "c2", "p1", "p2", "c1y", "c2y", "p1y", "p2y", "c1z", "c2z", "p1z",
                        "p2z", "res", "weight", "eta_a"});
    // Positions in the key list above, so both must change together: Y + 2 is 6, the key "p1y" of
    // electrode M.
    enum { X = 0, Y = 4, Z = 8, Res = 12, Weight = 13, Eta = 14 };
    for (int e = 0; e < 4; ++e) {
      table.Use(X + e);
      if (yVaries) table.Use(Y + e);
      if (zVaries) table.Use(Z + e);
    }
    table.Use(Res);
    table.Use(Weight);
    if (c_.phi >= 0) table.Use(Eta);
    for (const Reading& r : readings_) {
      table.NewRow();
      for (int e = 0; e < 4; ++e) {
        // An unused or unlisted number gives nullptr, which puts "*" in each coordinate of that
        // electrode.
        const Electrode* el = FindElectrode(electrodes_, r.number[e]);
        table.SetNumber(X + e, el ? el->x : NoValue);
        if (yVaries) table.SetNumber(Y + e, el ? el->y : NoValue);
        if (zVaries) table.SetNumber(Z + e, el ? el->z : NoValue);
      }
      table.SetNumber(Res, r.resistance);
      table.SetNumber(Weight, r.weight);
      if (c_.phi >= 0) table.SetNumber(Eta, r.chargeability);
    }
    return table.Text();
  }

  ReaderLog& log_;
  ReadingValues values_;
  Legend c_;
  std::vector<Electrode> electrodes_;
  std::vector<Reading> readings_;
};

}  // namespace

LgmConversion ConvertLgmFile(const std::string& fileName, ReaderLog& log) {
  LgmConversion c;
  LgmConverter converter(log);
  c.converted = converter.Convert(fileName, c.text);
  return c;
}

int OpenLipman(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const LgmConversion c = ConvertLgmFile(fileName, log);
  // The loader is called after a failed conversion too; it gets the flag and the log, and its
  // result is the one returned.
  const int result =
      LoadConvertedText(session, fileName, c.converted, c.text, log, ReaderName(ReaderId::Lgm));
  if (result != readresult::Failed) session.host.SetInstrumentName("LDM device");
  return result;
}

}  // namespace qv
