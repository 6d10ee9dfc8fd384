/*
 * Turns the text files of two receiver makes into one own-format table text and gives that text to
 * the own-format loader. OpenReceiverFile runs a conversion function, which builds a converter for
 * that one call; the converter lowers the case of the lines, finds its columns by header name and
 * writes a row per usable reading into a HandOffTable. The column positions stay in the converter
 * as -1 or an index, so the header has to be read before the records. Faults in the file's
 * structure fail the conversion, while a bad record is noted and skipped. NoValue stands for a
 * missing number from the first field read to the table.
 */
#include "dataio/readers/scintrex_pasi_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/hand_off_table.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reading_values.h"
#include "dataio/readers/terrameter_reader.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

using Fields = std::vector<std::string>;

// The order is shared with the electrode index of SetPosition and with a, b, m, n in PasiColumns;
// changing one means changing them all.
const char* const kElectrodeNames[4] = {"C1", "C2", "P1", "P2"};
// The converted file of both: x and y of each electrode, then the values.
const std::vector<std::string> kReceiverKeys{"c1x",   "c1y",   "c2x",   "c2y", "p1x",
                                             "p1y",   "p2x",   "p2y",   "res", "current",
                                             "selfp", "eta_a", "weight"};
// Indexes into kReceiverKeys, so both must keep one order. The eight coordinates fill slots 0 to
// 7, which puts kRes at 8 and kWeight at 12.
enum { kX = 0, kRes = 8, kCurrent, kSelfP, kEta, kWeight };

Fields BlankFields(const std::string& text) {
  const arofstrM f = SplitToStrings(text, 0);
  return Fields(f.begin(), f.end());
}

// Bars become separators, so "a|b" gives two fields. Header and records both pass through here,
// which keeps their field counts comparable.
std::string BarsToBlanks(std::string text) {
  std::replace(text.begin(), text.end(), '|', ' ');
  return text;
}

// Returns false so that a caller can log the reason and leave in one statement.
bool Fail(ReaderLog& log, const std::string& reason) {
  log.Fail(reason);
  return false;
}

// Marks only the columns both converters fill, the coordinates and the resistance; each converter
// adds the optional ones its header names.
HandOffTable ReceiverTable() {
  HandOffTable table(kReceiverKeys);
  for (int k = kX; k <= kRes; ++k) table.Use(k);
  return table;
}

// An electrode without x loses its y too, so callers may pass a fixed y for an absent one.
// Electrode 2 (P1) writes slots 4 and 5.
void SetPosition(HandOffTable& table, int electrode, double x, double y) {
  const bool absent = x == NoValue;
  table.SetNumber(kX + 2 * electrode, x);
  table.SetNumber(kX + 2 * electrode + 1, absent ? NoValue : y);
}

// ---- Scintrex

constexpr int kPotentialStations = 16;
// The dipole number counts as one of these fields, since its colon is blanked before the split.
constexpr std::size_t kMinimumRecordFields = 12;

// Two ways of counting: the transmitter columns are positions in the whole header, the receiver
// columns are distances from "d:". -1 means the header has no such column.
struct ScintrexColumns {
  std::array<int, kPotentialStations + 1> potential{};  // slot k: the column of "pk"
  int c1 = -1, c2 = -1, current = -1;
  // Fields of a receiver record, counted from its dipole number ("d:").
  int vp = -1, sp = -1, mx = -1;
};

// Holds the lines and columns of one file. Convert appends to lines_, so an object serves for one
// file only.
class ScintrexConverter {
 public:
  explicit ScintrexConverter(ReaderLog& log) : log_(log), values_(log) {}

  // Fails on an unopened file, a missing "station" line or an unusable header. A file whose blocks
  // give no row still converts, to a table without readings.
  bool Convert(const std::string& fileName, std::string& text) {
    const auto read = ReadTextLines(fileName);
    if (!read) return Fail(log_, "the file cannot be opened");
    // The markers and column names are compared in lower case, so the file may write them in
    // either case.
    for (const std::string& line : *read) lines_.push_back(LowerCaseAscii(line));
    std::size_t i = 0;
    while (i < lines_.size() && !Contains(lines_[i], "station")) ++i;
    if (i >= lines_.size()) return Fail(log_, "no header line (a line naming \"station\")");
    const int headerLine = static_cast<int>(i) + 1;
    std::string header = lines_[i];
    // The header runs on to the first "*" line. The blank keeps the last name of one line apart
    // from the first name of the next.
    for (++i; i < lines_.size() && !Contains(lines_[i], "*"); ++i) header += " " + lines_[i];
    if (!ReadHeader(BlankFields(BarsToBlanks(header)), headerLine)) return false;

    HandOffTable table = ReceiverTable();
    if (c_.current >= 0) table.Use(kCurrent);
    if (c_.sp >= 0) table.Use(kSelfP);
    if (c_.mx >= 0) table.Use(kEta);
    // i is at the "*" line that ends the header, or at the end.
    while (i < lines_.size() && ReadBlock(i, table)) {
    }
    text = table.Text();
    return true;
  }

 private:
  // Maps names to field positions; of a name that appears twice the last one counts. Only vp is
  // required.
  bool ReadHeader(const Fields& f, int lineNo) {
    // The array starts out as zeros, and 0 is a valid column, so every slot must be set to
    // "absent" first.
    c_.potential.fill(-1);
    int base = -1, vp = -1, sp = -1, mx = -1;
    for (int k = 0; k < static_cast<int>(f.size()); ++k) {
      const std::string& field = f[static_cast<std::size_t>(k)];
      for (int p = 1; p <= kPotentialStations; ++p)
        if (field == "p" + std::to_string(p)) c_.potential[static_cast<std::size_t>(p)] = k;
      if (field == "c1") c_.c1 = k;
      if (field == "c2") c_.c2 = k;
      if (field == "curr.") c_.current = k;
      if (field == "d:") base = k;
      if (field == "vp") vp = k;
      if (field == "sp") sp = k;
      if (field == "mx") mx = k;
    }
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (vp < 0) return Fail(log_, where + "the header has no column vp");
    // A receiver record starts with its dipole number, so distances from "d:" index it directly:
    // "d:" at 20 and vp at 25 read field 5 of the record.
    c_.vp = vp - base;
    if (c_.vp < 0) return Fail(log_, where + "the column vp stands before the dipole column d:");
    // An optional column before "d:" would give a negative index; it is noted and treated as
    // absent, where the same position of vp fails the file.
    auto relative = [&](int column, const char* name) {
      if (column < 0) return -1;
      if (column - base >= 0) return column - base;
      values_.Note(lineNo, std::string("the column ") + name +
                               " stands before the dipole column d:; not read");
      return -1;
    };
    c_.sp = relative(sp, "sp");
    c_.mx = relative(mx, "mx");
    return true;
  }

  // The position of a station field of the transmitter record; false (noted) when the
  // column exists but the field is missing or holds no number.
  bool Station(const Fields& tx, int column, int lineNo, const char* electrode, double& x) {
    x = NoValue;
    // No column is not an error: the electrode is not part of the array, and x stays NoValue.
    if (column < 0) return true;
    if (column < static_cast<int>(tx.size()))
      x = ScintrexStationPosition(tx[static_cast<std::size_t>(column)]);
    if (x != NoValue) return true;
    values_.Note(lineNo, std::string("the transmitter record gives no station of ") + electrode +
                             " (field " + std::to_string(column + 1) +
                             "); its readings are left out");
    return false;
  }

  // One block from the line after `i` (a "*" line); false when the reading ends.
  bool ReadBlock(std::size_t& i, HandOffTable& table) {
    std::size_t k = i + 1;
    const int txLine = static_cast<int>(k) + 1;
    std::string txText;
    // The transmitter record may span lines; it ends at the first line with ": ", which starts a
    // receiver record.
    for (; k < lines_.size() && !Contains(lines_[k], ": "); ++k) txText += " " + lines_[k];
    if (k >= lines_.size()) return false;
    const Fields tx = BlankFields(BarsToBlanks(txText));
    double c1 = NoValue, c2 = NoValue;
    // A missing station makes the block unusable, but its lines are still walked through to find
    // the next "*". The && stops at C1, so C2 gets no second note.
    bool usable = Station(tx, c_.c1, txLine, "C1", c1) && Station(tx, c_.c2, txLine, "C2", c2);
    // Without a current column the divisor stays 1, so Vp itself is written as the resistance.
    double current = 1.0;
    if (c_.current >= 0) {
      current = c_.current < static_cast<int>(tx.size())
                    ? values_.Optional(tx[static_cast<std::size_t>(c_.current)], txLine, "current")
                    : NoValue;
      // Only a note: the block's rows are still written, with positions and other values but
      // without a resistance.
      if (current == NoValue || current == 0.0)
        values_.Note(txLine, current == 0.0 ? "the current is 0; the block's resistances are \"*\""
                                            : "no current; the block's resistances are \"*\"");
    }
    // Receiver records until a "*" line or the end.
    while (true) {
      const int lineNo = static_cast<int>(k) + 1;
      std::string line = lines_[k];
      const std::size_t colon = line.find(':');
      Fields first;
      if (colon != std::string::npos) {
        // Blanking the first colon frees the dipole number: "3: 0.5" splits into "3" and "0.5".
        line[colon] = ' ';
        first = BlankFields(BarsToBlanks(line));
      }
      const double dipole = first.empty() ? NoValue : FieldNumber(first[0]);
      // This ends the whole reading, not just the block. Convert still succeeds with the rows
      // written so far.
      if (dipole == NoValue) {
        values_.Note(lineNo, "the receiver line gives no dipole number; the reading ends here");
        return false;
      }
      std::string record = line;
      std::size_t m = k + 1;
      // Lines without ": " or "*" continue the record, so a record wrapped over several lines is
      // split as one.
      for (; m < lines_.size() && !Contains(lines_[m], ": ") && !Contains(lines_[m], "*"); ++m)
        record += " " + lines_[m];
      if (usable)
        WriteRecord(BlankFields(BarsToBlanks(record)), dipole, tx, c1, c2, current, lineNo, table);
      if (m >= lines_.size()) return false;
      if (Contains(lines_[m], "*")) {
        i = m;
        return true;
      }
      // The next record belongs to the same block and reuses its stations and current.
      k = m;
    }
  }

  // All checks that can drop the record come before NewRow, so a rejected record leaves no
  // half-filled row.
  void WriteRecord(const Fields& f, double dipole, const Fields& tx, double c1, double c2,
                   double current, int lineNo, HandOffTable& table) {
    if (f.size() < kMinimumRecordFields) {
      values_.Note(lineNo, std::to_string(f.size()) + " fields, a receiver record has at least " +
                               std::to_string(kMinimumRecordFields) + "; not written");
      return;
    }
    if (c_.vp >= static_cast<int>(f.size())) {
      values_.Note(lineNo, std::to_string(f.size()) + " fields, the column vp needs " +
                               std::to_string(c_.vp + 1) + "; not written");
      return;
    }
    double vp = NoValue;
    if (!values_.Required(f[static_cast<std::size_t>(c_.vp)], lineNo, "Vp", vp)) return;
    // The clamp keeps the conversion to int in range for absurd dipole numbers. Dipole 3 gives k =
    // 2, so P1 is read from column p3 and P2 from p4.
    const int k = static_cast<int>(std::nearbyint(std::clamp(dipole, -1e6, 1e6))) - 1;
    double p1 = NoValue, p2 = NoValue;
    const int first = k + 1, second = k + 2;
    // False means a station that should be there is missing, and the record is dropped. A slot
    // without a column passes as an absent electrode: dipole 16 has P1 at p16 and no P2.
    if (!PotentialStation(tx, first, lineNo, "P1", p1) ||
        !PotentialStation(tx, second, lineNo, "P2", p2))
      return;
    table.NewRow();
    SetPosition(table, 0, c1, 0.0);
    SetPosition(table, 1, c2, 0.0);
    SetPosition(table, 2, p1, 0.0);
    SetPosition(table, 3, p2, 0.0);
    // Guards the division below: a current of 0 gives no resistance instead of an infinite one.
    // With Vp 50 and current 20 the row gets 2.5.
    const bool hasCurrent = current != NoValue && current != 0.0;
    table.SetNumber(kRes, hasCurrent ? vp / current : NoValue);
    if (c_.current >= 0) table.SetNumber(kCurrent, current);
    // Optional values may be cut off at the end of a short record; they become NoValue and the row
    // is kept.
    auto field = [&](int column, const char* what) {
      return column >= 0 && column < static_cast<int>(f.size())
                 ? values_.Optional(f[static_cast<std::size_t>(column)], lineNo, what)
                 : NoValue;
    };
    if (c_.sp >= 0) table.SetNumber(kSelfP, field(c_.sp, "self-potential"));
    if (c_.mx >= 0) {
      const double mx = field(c_.mx, "Mx");
      // NoValue must not be divided, or it would no longer be recognised as missing. An Mx of 25
      // is written as 2.5.
      table.SetNumber(kEta, mx == NoValue ? NoValue : mx / 10.0);
    }
  }

  // The station of potential slot p: NoValue without its column (or beyond slot 16);
  // false (noted) when the column exists and holds no station.
  bool PotentialStation(const Fields& tx, int p, int lineNo, const char* electrode, double& x) {
    x = NoValue;
    // The range check also keeps p a valid index: the last dipole asks for slot 17, and a dipole
    // of 0 asks for slot 0.
    if (p < 1 || p > kPotentialStations) return true;
    return Station(tx, c_.potential[static_cast<std::size_t>(p)], lineNo, electrode, x);
  }

  // A reference, so the log must outlive the converter; values_ notes into the same log.
  ReaderLog& log_;
  ReadingValues values_;
  std::vector<std::string> lines_;
  ScintrexColumns c_;
};

// ---- PASI

constexpr std::size_t kElectrodeFields = 6;
// Compared with the electrodes accepted, not the lines seen. The failure message spells the 6 out,
// so change both together.
constexpr std::size_t kLeastElectrodes = 6;
constexpr std::size_t kMinimumMeasureFields = 12;

// `number` is the logical id, rounded to a whole value before it is stored. A remote electrode has
// an id but no coordinates.
struct PasiElectrode {
  double x = NoValue, y = NoValue, z = NoValue;
  double number = NoValue;
};

// Positions in a tab-separated measure, -1 where the header lacks the column.
struct PasiColumns {
  std::array<int, 4> electrode{-1, -1, -1, -1};  // a, b, m, n
  int r = -1, sigma = -1, iab = -1, sp = -1, ip = -1, dvmn = -1;
};

// Empty cells are kept; dropping them would shift later fields away from their header columns.
Fields TabFields(const std::string& line) {
  return SplitTabFieldsKeepEmpty(line, 0);
}

// The unit is part of the name, so a column with another unit in its brackets is not matched.
// Names are expected in lower case, as Convert passes them.
PasiColumns PasiHeader(const Fields& f) {
  PasiColumns c;
  static const char* const kNames[4] = {"a", "b", "m", "n"};
  for (int k = 0; k < static_cast<int>(f.size()); ++k) {
    const std::string field(TrimmedField(f[static_cast<std::size_t>(k)]));
    for (int e = 0; e < 4; ++e)
      if (field == kNames[e]) c.electrode[e] = k;
    if (field == "r[ohm]") c.r = k;
    if (field == "sigma[%]") c.sigma = k;
    if (field == "iab[a]") c.iab = k;
    if (field == "sp[v]") c.sp = k;
    if (field == "ip[ms]") c.ip = k;
    if (field == "dvmn[v]") c.dvmn = k;
  }
  return c;
}

// Holds the electrode table and the measurement columns of one file; electrodes_ grows during
// Convert, so use an object once.
class PasiConverter {
 public:
  explicit PasiConverter(ReaderLog& log) : log_(log), values_(log) {}

  // Works through the file in its fixed order: version line, electrode table, list marker,
  // measurement header, measures. Each part must be found before the next is read.
  bool Convert(const std::string& fileName, std::string& text) {
    const auto read = ReadTextLines(fileName);
    if (!read) return Fail(log_, "the file cannot be opened");
    std::vector<std::string> lines;
    for (const std::string& line : *read) lines.push_back(LowerCaseAscii(line));
    bool valid = false;
    std::size_t i = 0;
    // A version line counts only if it stands before the electrode table, because the search stops
    // there.
    for (; i < lines.size() && !Contains(lines[i], "x_position"); ++i) {
      if (!Contains(lines[i], "_version")) continue;
      const Fields f = TabFields(lines[i]);
      if (f.size() >= 2 && FieldNumber(f[1]) != NoValue && FieldNumber(f[1]) >= 1) valid = true;
    }
    if (i >= lines.size()) return Fail(log_, "no electrode table (a line naming \"X_position\")");
    if (!valid) return Fail(log_, "no GPD version line (\"GPD_version\" and a version from 1)");
    for (++i; i < lines.size(); ++i) {
      const bool last = Contains(lines[i], "easures_list");
      // The marker line is passed on too, before the loop ends; ReadElectrode ignores it unless it
      // has exactly six fields.
      ReadElectrode(TabFields(lines[i]), static_cast<int>(i) + 1);
      if (last) break;
    }
    // Leaving by the break keeps i below the size, so reaching the size means the marker was not
    // found.
    if (i >= lines.size())
      return Fail(log_, "the file ends before its list of measures (\"Measures_list\")");
    if (electrodes_.size() < kLeastElectrodes)
      return Fail(log_, "the electrode table lists " + std::to_string(electrodes_.size()) +
                            " electrodes, at least 6 are needed");
    // Needs the complete electrode table, and must run before the measures copy positions out of
    // it.
    SwapNorthSouthLine();
    const std::size_t headerIndex = i + 1;
    if (headerIndex >= lines.size()) return Fail(log_, "no measurement header after Measures_list");
    c_ = PasiHeader(TabFields(lines[headerIndex]));
    // B and N may be missing, as in pole arrays. R is required even where the resistance is later
    // worked out from dVmn and Iab.
    if (c_.electrode[0] < 0 || c_.electrode[2] < 0 || c_.r < 0)
      return Fail(log_, "line " + std::to_string(headerIndex + 1) +
                            ": the measurement header needs the columns A, M and R[Ohm]");
    HandOffTable table = ReceiverTable();
    if (c_.sigma >= 0) table.Use(kWeight);
    if (c_.iab >= 0) table.Use(kCurrent);
    if (c_.sp >= 0) table.Use(kSelfP);
    if (c_.ip >= 0) table.Use(kEta);
    for (std::size_t k = headerIndex + 1; k < lines.size(); ++k)
      ReadMeasure(lines[k], static_cast<int>(k) + 1, table);
    text = table.Text();
    return true;
  }

 private:
  void ReadElectrode(const Fields& f, int lineNo) {
    // Lines with another field count are skipped without a note.
    if (f.size() != kElectrodeFields) return;
    PasiElectrode e;
    e.number = FieldNumber(f[0]);
    if (e.number == NoValue) {
      values_.Note(lineNo, "the electrode's logical id \"" + QuotableText(TrimmedField(f[0]), 20) +
                               "\" is not a number; not read");
      return;
    }
    // Find compares doubles with ==, which works because both sides are rounded to whole numbers.
    e.number = std::nearbyint(e.number);
    // "NA" marks a remote electrode's coordinates.
    e.x = FieldNumber(f[3]);
    e.y = FieldNumber(f[4]);
    e.z = FieldNumber(f[5]);
    electrodes_.push_back(e);
  }

  // A line whose neighbouring electrodes never differ in x runs north-south: its y is
  // the position along the line.
  void SwapNorthSouthLine() {
    for (std::size_t k = 1; k < electrodes_.size(); ++k) {
      const double a = electrodes_[k - 1].x, b = electrodes_[k].x;
      // A pair with a missing x proves nothing and is passed over; a single differing pair leaves
      // the table as it is. With x 5, 5, 5 and y 0, 2, 4 the swap gives positions 0, 2, 4.
      if (a != NoValue && b != NoValue && a != b) return;
    }
    for (PasiElectrode& e : electrodes_) std::swap(e.x, e.y);
  }

  // Returns the first electrode with the id, or null. The pointer leads into electrodes_, so the
  // table must not grow while it is in use.
  const PasiElectrode* Find(double number) const {
    if (number == NoValue) return nullptr;
    const double key = std::nearbyint(number);
    for (const PasiElectrode& e : electrodes_)
      if (e.number == key) return &e;
    return nullptr;
  }

  // An absent column or a short line gives NoValue without a note, so callers need not check the
  // column first.
  double Value(const Fields& f, int column, int lineNo, const char* what) {
    if (column < 0 || column >= static_cast<int>(f.size())) return NoValue;
    return values_.Measured(f[static_cast<std::size_t>(column)], lineNo, what);
  }

  // Writes one row or none; as with the Scintrex records, the checks that drop a measure precede
  // NewRow.
  void ReadMeasure(const std::string& line, int lineNo, HandOffTable& table) {
    const Fields f = TabFields(line);
    if (f.size() < kMinimumMeasureFields) {
      // Blank lines are too short as well, but pass without a note.
      if (!IsBlankField(line))
        values_.Note(lineNo, std::to_string(f.size()) + " fields, a measure has at least " +
                                 std::to_string(kMinimumMeasureFields) + "; left out");
      return;
    }
    // Absent B or N counts as -1 and cannot raise the maximum. If the largest index is 12, a line
    // of 12 fields is left out, since it needs 13.
    const int largest =
        std::max({c_.electrode[0], c_.electrode[1], c_.electrode[2], c_.electrode[3], c_.r});
    if (static_cast<int>(f.size()) <= largest) {
      values_.Note(lineNo, std::to_string(f.size()) + " fields, the electrodes and R need " +
                               std::to_string(largest + 1) + "; left out");
      return;
    }
    const double dvmn = Value(f, c_.dvmn, lineNo, "dVmn");
    const double iab = Value(f, c_.iab, lineNo, "Iab");
    double res = NoValue;
    // Voltage and current take precedence over the R column, which is read only if one of them is
    // missing. A current of 0 drops the measure even if R has a value.
    if (dvmn != NoValue && iab != NoValue) {
      if (iab == 0.0) {
        values_.Note(lineNo, "the current is 0, so the measure has no resistance; left out");
        return;
      }
      // The sign of the ratio is dropped. A dVmn of 0.5 with an Iab of 250 gives 2.
      res = std::fabs(dvmn / iab) * 1000.0;
    } else {
      res = Value(f, c_.r, lineNo, "resistance");
    }
    if (res == NoValue) {
      values_.Note(lineNo, "the measure gives no resistance (R or dVmn and Iab); left out");
      return;
    }
    // Null stays for an electrode without a column and later becomes an absent position. A named
    // electrode that the table lacks drops the measure instead.
    std::array<const PasiElectrode*, 4> el{};
    for (int e = 0; e < 4; ++e) {
      const int column = c_.electrode[e];
      if (column < 0) continue;  // a pole array: the electrode is not used
      const std::string& field = f[static_cast<std::size_t>(column)];
      el[e] = Find(FieldNumber(field));
      if (!el[e]) {
        values_.Note(lineNo, std::string("electrode ") + kElectrodeNames[e] + " \"" +
                                 QuotableText(TrimmedField(field), 20) +
                                 "\" is not in the electrode table; left out");
        return;
      }
    }
    table.NewRow();
    for (int e = 0; e < 4; ++e)
      SetPosition(table, e, el[e] ? el[e]->x : NoValue, el[e] ? el[e]->y : NoValue);
    table.SetNumber(kRes, res);
    const double sigma = Value(f, c_.sigma, lineNo, "sigma");
    if (c_.sigma >= 0)
      table.SetNumber(kWeight, sigma == NoValue ? 1.0 : ErrorWeight(false, sigma, res));
    // A missing current is written as 1, not as NoValue; an Iab of 250 becomes 0.25.
    if (c_.iab >= 0) table.SetNumber(kCurrent, iab == NoValue ? 1.0 : iab / 1000.0);
    const double sp = Value(f, c_.sp, lineNo, "SP");
    if (c_.sp >= 0) table.SetNumber(kSelfP, sp == NoValue ? NoValue : sp / 1000.0);
    const double ip = Value(f, c_.ip, lineNo, "IP");
    if (c_.ip >= 0) table.SetNumber(kEta, ip == NoValue ? NoValue : ip / 10.0);
  }

  ReaderLog& log_;
  ReadingValues values_;
  std::vector<PasiElectrode> electrodes_;
  PasiColumns c_;
};

// One log serves conversion and loading, so their messages are collected together. The loader is
// called after a failed conversion too and learns of it from c.converted; the instrument is set
// only if the result is not Failed.
int OpenReceiverFile(ImportSession& session, const std::string& fileName, ReaderId id,
                     ReceiverConversion (*convert)(const std::string&, ReaderLog&),
                     const char* instrument) {
  ReaderLog log(fileName);
  const ReceiverConversion c = convert(fileName, log);
  const int result = LoadConvertedText(session, fileName, c.converted, c.text, log, ReaderName(id));
  if (result != readresult::Failed) session.host.SetInstrumentName(instrument);
  return result;
}

}  // namespace

// Because "e" is blanked, an exponent is not understood: "1e3" splits into 1 and 3 and gives 1.
double ScintrexStationPosition(const std::string& text) {
  std::string blanked = LowerCaseAscii(text);
  for (char& ch : blanked)
    if (ch == 'e' || ch == 'w' || ch == 'n' || ch == 's') ch = ' ';
  const arofdoubleM n = SplitToDoubles(blanked, 0);
  return n.IsEmpty() ? NoValue : n[0];
}

// The text is assigned only as the conversion succeeds, so after a failure it is still empty.
ReceiverConversion ConvertScintrexFile(const std::string& fileName, ReaderLog& log) {
  ReceiverConversion c;
  ScintrexConverter converter(log);
  c.converted = converter.Convert(fileName, c.text);
  return c;
}

// Has the same signature as ConvertScintrexFile, as OpenReceiverFile takes either one as a
// function pointer.
ReceiverConversion ConvertPasiFile(const std::string& fileName, ReaderLog& log) {
  ReceiverConversion c;
  PasiConverter converter(log);
  c.converted = converter.Convert(fileName, c.text);
  return c;
}

int ReadScintrexFile(ImportSession& session, const std::string& fileName) {
  return OpenReceiverFile(session, fileName, ReaderId::Scintrex, ConvertScintrexFile, "Scintrex");
}

int ReadPasiGpdFile(ImportSession& session, const std::string& fileName) {
  return OpenReceiverFile(session, fileName, ReaderId::Pasi, ConvertPasiFile, "PASI");
}

}  // namespace qv
