/*
 * Turns instrument files into rows of electrode positions, resistance, weight and optional
 * chargeability. A protocol reader and a reading reader fill shared lists, joined by the line
 * number when the text is written, so the two files may be loaded in either order. The Polares
 * reader fills both sides from one file. Electrodes, protocol lines and current pairs refer to
 * each other by index, so sorting the electrodes has to come before the pairs are built.
 * ConvertEraMultimax stands apart from this state and converts its lines directly.
 */
#include "dataio/readers/switch_import.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dataio/readers/reader_fields.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// An absolute tolerance, used for electrode positions and for data-set numbers alike.
constexpr double kSameValue = 0.00001;
constexpr double kFar = 1e30;

// "ВКЛ" (switched on) and " планше" (tablet) in the Windows Cyrillic code page and in UTF-8.
constexpr const char* kOnCp1251 = "\xC2\xCA\xCB";
constexpr const char* kOnUtf8 = "\xD0\x92\xD0\x9A\xD0\x9B";
constexpr const char* kTabletCp1251 = " \xEF\xEB\xE0\xED\xF8\xE5";
constexpr const char* kTabletUtf8 = " \xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD\xD1\x88\xD0\xB5";

// Semicolons count as blanks, so files separated either way are cut by the same rule.
std::vector<std::string> Fields(std::string line) {
  std::replace(line.begin(), line.end(), ';', ' ');
  const arofstrM f = SplitToStrings(line, 0);
  return std::vector<std::string>(f.begin(), f.end());
}

std::vector<double> Numbers(const std::string& line) {
  const arofdoubleM n = SplitToDoubles(line, 0);
  return std::vector<double>(n.begin(), n.end());
}

// The integer nearest to a value (half to even); nullopt for no value.
std::optional<int> RoundedInt(double value) {
  // The bound 2e9 lies just inside the range of a 32-bit int, beyond which the cast below would be
  // undefined.
  if (value == NoValue || !std::isfinite(value) || std::abs(value) > 2e9) return std::nullopt;
  return static_cast<int>(std::nearbyint(value));
}

// Keeps the first of several nearly equal values and never lets NoValue in, so callers can pass
// unset positions unchecked.
void AddUnique(std::vector<double>& list, double value) {
  if (value == NoValue) return;
  for (double v : list)
    if (std::abs(v - value) < kSameValue) return;
  list.push_back(value);
}

std::string Real(double value) {
  return DefaultRealText(value);
}

}  // namespace

// The texts of the window's group (spacing, limits, data set) are not touched, so they carry over
// to the next files.
void SwitchImport::Reset() {
  SwitchElectrodes.clear();
  ProtocolLines.clear();
  DataSets.clear();
  CurrentPairs.clear();
  Readings.clear();
}

bool SwitchImport::ReadLinesFor(const std::string& fileName, ReaderLog& log,
                                std::vector<std::string>& lines) {
  std::optional<std::vector<std::string>> read = ReadTextLines(fileName);
  if (!read) {
    log.Fail("the file cannot be read");
    return false;
  }
  lines = std::move(*read);
  return true;
}

// Numbers are compared exactly, without the tolerance of AddUnique. When a number occurs twice,
// the first electrode is found.
int SwitchImport::FindElectrode(double number) const {
  for (std::size_t i = 0; i < SwitchElectrodes.size(); ++i)
    if (SwitchElectrodes[i].number == number) return static_cast<int>(i);
  return -1;
}

// The index returned holds only until SortAndRenumber moves the electrodes.
int SwitchImport::FindOrAddElectrode(double number) {
  const int found = FindElectrode(number);
  if (found >= 0) return found;
  // The open x marks the electrode for ApplySpacing(true), which places it by its number.
  SwitchElectrodes.push_back({NoValue, 0.0, number});
  return static_cast<int>(SwitchElectrodes.size()) - 1;
}

// Callers pass the smaller index first, so that A-B and B-A share one pair. A new pair starts with
// a current of 1.
int SwitchImport::FindOrAddCurrentPair(int low, int high) {
  for (std::size_t i = 0; i < CurrentPairs.size(); ++i)
    if (CurrentPairs[i].low == low && CurrentPairs[i].high == high) return static_cast<int>(i);
  CurrentPairs.push_back({low, high, 1.0});
  return static_cast<int>(CurrentPairs.size()) - 1;
}

// Protocol lines hold electrode indices, so every sort has to rewrite them. CurrentPairs is not
// rewritten here, which is why BuildCurrentPairs has to run afterwards.
void SwitchImport::SortAndRenumber() {
  std::vector<int> order(SwitchElectrodes.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Stable, so electrodes with the same number keep their file order and the first one stays the
  // one found.
  std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
    return SwitchElectrodes[static_cast<std::size_t>(l)].number <
           SwitchElectrodes[static_cast<std::size_t>(r)].number;
  });
  std::vector<int> newIndex(order.size());
  std::vector<SwitchElectrode> sorted;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Inverts the order: electrodes numbered 5 and 2 at indices 0 and 1 give the order 1, 0, so
    // old index 0 becomes 1 and old index 1 becomes 0.
    newIndex[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    sorted.push_back(SwitchElectrodes[static_cast<std::size_t>(order[k])]);
  }
  SwitchElectrodes = std::move(sorted);
  auto renumber = [&](int& index) {
    // An index of -1 is no electrode and stays as it is.
    if (index >= 0) index = newIndex[static_cast<std::size_t>(index)];
  };
  for (ProtocolLine& line : ProtocolLines) {
    renumber(line.a);
    renumber(line.b);
    renumber(line.m);
    renumber(line.n);
  }
}

// Works from the distinct known positions, so it has to run before ApplySpacing fills the open
// ones from the spacing itself.
void SwitchImport::EstimateSpacing() {
  std::vector<double> xs;
  for (const SwitchElectrode& e : SwitchElectrodes) AddUnique(xs, e.x);
  // With fewer than two positions there is no step to measure, and the spacing text already there
  // stays in force. This is the normal case for Polares files, which give electrode numbers
  // without positions.
  if (xs.size() < 2) return;
  std::sort(xs.begin(), xs.end());
  arofdoubleM steps;
  for (std::size_t i = 1; i < xs.size(); ++i) steps.Append(xs[i] - xs[i - 1]);
  // The trimmed mean keeps a few unusual gaps in the line from shifting the spacing.
  spacingText = FormatValue(TrimmedMeanValid(steps), 0, true);
}

// Needs the final electrode indices, so it comes after SortAndRenumber. A remote electrode takes
// part as -1 and is then the low end of its pair.
void SwitchImport::BuildCurrentPairs() {
  CurrentPairs.clear();
  for (ProtocolLine& line : ProtocolLines) {
    line.pair = FindOrAddCurrentPair(std::min(line.a, line.b), std::max(line.a, line.b));
    // When several lines use the same pair, the current of the last of them stands for the pair.
    CurrentPairs[static_cast<std::size_t>(line.pair)].current = line.current;
  }
}

// The old protocol is dropped only once the new file has been read. Readings are left alone, so a
// protocol can be loaded after them.
bool SwitchImport::ReadProtocol(const std::string& fileName, ReaderLog& log) {
  std::vector<std::string> lines;
  if (!ReadLinesFor(fileName, log, lines)) return false;
  SwitchElectrodes.clear();
  ProtocolLines.clear();
  std::size_t k = 0;
  // Finds the next line holding "#" from a given index, or lines.size() when there is none, which
  // then also serves as the end of the electrode table.
  auto header = [&](std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (Contains(lines[i], "#")) return i;
    return lines.size();
  };
  k = header(0);
  if (k == lines.size()) {
    log.Fail("no line holds \"#\" (the header of the electrodes or of the protocol)");
    return false;
  }
  std::string head = LowerCaseAscii(lines[k]);
  // The electrode table is optional: a first header without both letters is tried as the protocol
  // header below.
  if (Contains(head, "x") && Contains(head, "y")) {
    const std::size_t next = header(k + 1);
    for (std::size_t i = k + 1; i < next; ++i) {
      const std::vector<double> n = Numbers(lines[i]);
      // The file counts electrodes from 1, the list from 0. A line "3 10 0 1.5" becomes electrode
      // 2 at x 10 and z 1.5; the third number is not used.
      if (n.size() >= 4)
        SwitchElectrodes.push_back({n[1], n[3], n[0] - 1.0});
      else if (!IsBlankField(lines[i]))
        log.Note(static_cast<int>(i) + 1, "an electrode line needs four numbers");
    }
    k = next;
    // Without a second header the heading is empty, the protocol block is skipped and the reader
    // fails at its end for want of protocol lines.
    head = k < lines.size() ? LowerCaseAscii(lines[k]) : std::string();
  }
  if (k < lines.size() && Contains(head, "a") && Contains(head, "b")) {
    for (std::size_t i = k + 1; i < lines.size(); ++i) {
      const std::vector<double> n = Numbers(lines[i]);
      if (n.size() < 5) {
        if (!IsBlankField(lines[i]))
          log.Note(static_cast<int>(i) + 1, "a protocol line needs five numbers");
        continue;
      }
      const std::optional<int> number = RoundedInt(n[0]);
      if (!number) continue;
      ProtocolLine line;
      line.lineNumber = *number;
      line.current = 1.0;
      // Electrode 0 (and -1 after counting from 0) is no electrode: B and N then stay
      // open, which is a remote electrode.
      auto electrode = [&](double value) {
        return value - 1.0 < 0 ? -1 : FindOrAddElectrode(value - 1.0);
      };
      // An electrode named here but absent from the table is added without a position.
      line.a = electrode(n[1]);
      line.b = electrode(n[2]);
      line.m = electrode(n[3]);
      line.n = electrode(n[4]);
      ProtocolLines.push_back(line);
    }
  }
  // The order matters: indices are settled first, the spacing is measured from the table's
  // positions, then it fills the open ones, and the pairs come last. With table positions 0, 5 and
  // 10 the spacing is 5, and an unplaced electrode 7 goes to 35.
  SortAndRenumber();
  EstimateSpacing();
  ApplySpacing(true);
  BuildCurrentPairs();
  if (ProtocolLines.empty()) log.Fail("the file holds no protocol line");
  return !ProtocolLines.empty();
}

// Data set and line number together are the key: a repeated measurement replaces the earlier one
// in its place, so the last in the file counts.
void SwitchImport::AddReading(int dataSet, int lineNumber, double v, double s,
                              double chargeability) {
  auto same = std::find_if(Readings.begin(), Readings.end(), [&](const SwitchReading& r) {
    return r.dataSet == dataSet && r.lineNumber == lineNumber;
  });
  const SwitchReading reading{dataSet, lineNumber, v, s, chargeability};
  if (same != Readings.end())
    *same = reading;
  else
    Readings.push_back(reading);
  AddUnique(DataSets, dataSet);
}

// A first line without the tablet word returns false with no failure in the log and with the old
// readings intact. ReadMeryFile relies on this to try its own layout next.
bool SwitchImport::ReadTabletFile(const std::string& fileName, ReaderLog& log) {
  std::vector<std::string> lines;
  if (!ReadLinesFor(fileName, log, lines)) return false;
  if (lines.empty() || !(Contains(lines[0], kTabletCp1251) || Contains(lines[0], kTabletUtf8)))
    return false;
  Readings.clear();
  DataSets.clear();
  // Readings start at the third line.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    if (f.size() < 7) {
      if (!f.empty()) log.Note(static_cast<int>(i) + 1, "a reading needs seven fields");
      continue;
    }
    const std::optional<int> line = RoundedInt(FieldNumber(f[0]));
    const double v = FieldNumber(f[4]);
    if (!line || v == NoValue) {
      log.Note(static_cast<int>(i) + 1, "the line number or the value is no number");
      continue;
    }
    // This layout has no data-set number, so all readings go to set 0. Only the size of the value
    // is kept, and the missing second value later gives a weight of 1.
    AddReading(0, *line, std::abs(v), NoValue, NoValue);
  }
  return true;
}

bool SwitchImport::ReadMeryFile(const std::string& fileName, ReaderLog& log) {
  if (ReadTabletFile(fileName, log)) return true;
  // A failure already logged means the file could not be opened, and reading it again would only
  // report that twice.
  if (log.Failed()) return false;
  std::vector<std::string> lines;
  if (!ReadLinesFor(fileName, log, lines)) return false;
  std::size_t k = 0;
  while (k < lines.size() && !Contains(LowerCaseAscii(lines[k]), "x64")) ++k;
  if (k == lines.size()) {
    log.Fail("no line holds \"x64\"");
    return false;
  }
  Readings.clear();
  DataSets.clear();
  for (std::size_t i = k + 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(LowerCaseAscii(lines[i]));
    // Only rows whose last field holds the switched-on word are readings; the others are passed
    // over without a note.
    if (f.empty() || !(Contains(f.back(), kOnCp1251) || Contains(f.back(), kOnUtf8))) continue;
    if (f.size() < 11) {
      log.Note(static_cast<int>(i) + 1, "a reading needs eleven fields");
      continue;
    }
    const std::optional<int> line = RoundedInt(FieldNumber(f[2]));
    const std::optional<int> set = RoundedInt(FieldNumber(f[3]));
    if (!line || !set) {
      log.Note(static_cast<int>(i) + 1, "the line or data-set number is no number");
      continue;
    }
    // These three may be NoValue. The reading is kept all the same, and WriteImportFile leaves it
    // out when v is missing.
    AddReading(*set, *line, FieldNumber(f[7]), FieldNumber(f[8]), FieldNumber(f[10]));
  }
  return true;
}

// One file supplies both electrodes and readings, so everything loaded before is replaced.
bool SwitchImport::ReadPolaresFile(const std::string& fileName, ReaderLog& log) {
  std::vector<std::string> lines;
  if (!ReadLinesFor(fileName, log, lines)) return false;
  std::size_t k = 0;
  while (k < lines.size() && !Contains(LowerCaseAscii(lines[k]), "scan")) ++k;
  if (k == lines.size()) {
    log.Fail("no line holds \"scan\"");
    return false;
  }
  SwitchElectrodes.clear();
  ProtocolLines.clear();
  Readings.clear();
  DataSets = {0.0};
  for (std::size_t i = k + 1; i < lines.size(); ++i) {
    const std::vector<double> p = Numbers(lines[i]);
    if (p.size() < 11) {
      if (!IsBlankField(lines[i]))
        log.Note(static_cast<int>(i) + 1, "a reading needs eleven numbers");
      continue;
    }
    ProtocolLine line;
    // The numbers are taken as they stand, without the step down by one made in ReadProtocol.
    line.a = FindOrAddElectrode(p[1]);
    line.b = FindOrAddElectrode(p[2]);
    line.m = FindOrAddElectrode(p[3]);
    line.n = FindOrAddElectrode(p[4]);
    line.scale = p[6] * 1000.0;
    line.current = p[5];
    // Each reading gets a protocol line of its own, numbered by its place among the accepted rows,
    // so skipped rows leave no gap and the join by number is one to one.
    line.lineNumber = static_cast<int>(Readings.size());
    ProtocolLines.push_back(line);
    const double v = p[5] * p[6] * 1000.0;
    // With p[5] = 100, p[6] = 0.002 and p[10] = 0.4, v is 200 and s is 100 * 0.4 / 2 + 200 = 220.
    Readings.push_back({0, line.lineNumber, v, p[5] * p[10] / 2.0 + v, p[9]});
  }
  SortAndRenumber();
  EstimateSpacing();
  ApplySpacing(true);
  BuildCurrentPairs();
  return true;
}

// With onlyUnset false, positions read from a file are overwritten too. Electrode 0 lands at x 0.
void SwitchImport::ApplySpacing(bool onlyUnset) {
  const double spacing = StrToValue(spacingText);
  // A spacing text that is no number changes no position.
  if (spacing == NoValue) return;
  for (SwitchElectrode& e : SwitchElectrodes)
    if (!onlyUnset || e.x == NoValue) e.x = spacing * e.number;
}

// Uses the half-space formula with distances along x only; z plays no part. For A, M, N, B at 0,
// 1, 2, 3 the sum is 1 - 1/2 - 1/2 + 1 = 1, so a resistance of 1 gives 2 pi, about 6.28. The
// absolute value makes the result independent of electrode polarity. A sum of 0 gives an infinite
// result, which WriteImportFile drops.
double SwitchImport::ApparentResistivity(const ProtocolLine& line, double resistance) const {
  auto x = [&](int index) {
    return index >= 0 && index < static_cast<int>(SwitchElectrodes.size())
               ? SwitchElectrodes[static_cast<std::size_t>(index)].x
               : NoValue;
  };
  auto distance = [&](int from, int to) {
    const double a = x(from), b = x(to);
    // A missing electrode and one without a position are both treated as remote.
    return a == NoValue || b == NoValue ? kFar : std::abs(a - b);
  };
  const double k = 1.0 / distance(line.a, line.m) - 1.0 / distance(line.a, line.n) -
                   1.0 / distance(line.b, line.m) + 1.0 / distance(line.b, line.n);
  return std::abs(2.0 * std::numbers::pi / k * resistance);
}

std::optional<std::string> SwitchImport::WriteImportFile() const {
  if (ProtocolLines.empty() || Readings.empty()) return std::nullopt;
  // Looks at the readings of all data sets, so the chargeability column can appear even when the
  // chosen set has none.
  const bool ip = std::any_of(Readings.begin(), Readings.end(), [](const SwitchReading& r) {
    return r.chargeability != 0.0 && r.chargeability != NoValue;
  });
  std::string t = "c1 c2 p1 p2 res weights ";
  if (ip) t += " eta_a ";
  t += "\n";
  const std::optional<int> set = RoundedInt(StrToValue(dataSetText));
  // A limit text that is no number leaves that side of the window open.
  const double lower = StrToValue(minResistivityText), upper = StrToValue(maxResistivityText);
  auto x = [&](int index) {
    if (index < 0 || index >= static_cast<int>(SwitchElectrodes.size())) return std::string("* ");
    const double v = SwitchElectrodes[static_cast<std::size_t>(index)].x;
    return v == NoValue ? std::string("* ") : Real(v) + " ";
  };
  bool written = false;
  for (const SwitchReading& r : Readings) {
    // When the data-set text is no number, no reading matches and the result is std::nullopt.
    if (!set || r.dataSet != *set) continue;
    // If the protocol repeats a line number, its first line is used.
    auto line = std::find_if(ProtocolLines.begin(), ProtocolLines.end(),
                             [&](const ProtocolLine& l) { return l.lineNumber == r.lineNumber; });
    if (line == ProtocolLines.end() || r.v == NoValue || r.v == 0.0) continue;
    if (line->pair < 0 || line->pair >= static_cast<int>(CurrentPairs.size())) continue;
    // The current comes from the pair, not from the protocol line, so that values set through
    // SetCurrentFrom take effect.
    const double current = CurrentPairs[static_cast<std::size_t>(line->pair)].current;
    if (current == 0.0 || current == NoValue) continue;
    const double resistance = r.v / current;
    const double rho = ApparentResistivity(*line, resistance);
    // A value that is no number passes no window.
    if (!std::isfinite(rho)) continue;
    if (lower != NoValue && rho < lower) continue;
    if (upper != NoValue && rho > upper) continue;
    t += x(line->a) + x(line->b) + x(line->m) + x(line->n);
    t += Real(resistance) + " ";
    // The weight falls as v and s differ: 200 and 220 give 1 - sqrt(20 / 220), about 0.70. Values
    // of opposite sign can push it below 0, as 100 and -100 do, and it is then cut to 0.
    if (r.s != NoValue && r.s != 0.0)
      t +=
          Real(std::max(
              1.0 - std::sqrt(std::abs(r.v - r.s) / std::max(std::abs(r.v), std::abs(r.s))), 0.0)) +
          " ";
    else
      t += "1 ";
    if (ip) t += r.chargeability == NoValue ? std::string("*") : Real(-2.5 * r.chargeability);
    t += "\n";
    written = true;
  }
  if (!written) return std::nullopt;
  t += "topo^\n";
  // Electrodes without a position are left out, since a terrain point needs an x.
  for (const SwitchElectrode& e : SwitchElectrodes)
    if (e.x != NoValue) t += Real(e.x) + " " + Real(e.z) + "\n";
  return t;
}

// Each x builds on the one just set: with row 2 at 10 and an increment of 5, row 3 becomes 15 and
// row 4 becomes 20. After an electrode without a position the next keeps its own x, and the chain
// goes on from there. A negative row counts as 0.
void SwitchImport::SetIncrementFrom(int row, double increment) {
  for (std::size_t i = static_cast<std::size_t>(std::max(row, 0)) + 1; i < SwitchElectrodes.size();
       ++i)
    if (SwitchElectrodes[i - 1].x != NoValue)
      SwitchElectrodes[i].x = SwitchElectrodes[i - 1].x + increment;
}

// The values last until BuildCurrentPairs runs again for a newly read file.
void SwitchImport::SetCurrentFrom(int row, double current) {
  for (std::size_t i = static_cast<std::size_t>(std::max(row, 0)); i < CurrentPairs.size(); ++i)
    CurrentPairs[i].current = current;
}

EraConversion ConvertEraMultimax(const std::vector<std::string>& lines,
                                 const std::function<std::optional<double>()>& askSpacing,
                                 ReaderLog& log) {
  EraConversion out;
  std::size_t k = 0;
  while (k < lines.size() && !Contains(LowerCaseAscii(lines[k]), "requenc")) ++k;
  if (k == lines.size()) {
    log.Fail("no line holds \"frequency\"");
    return out;
  }
  // Asked only once the header is found, so a file of another kind raises no question. A cancel
  // returns unconverted with no failure logged.
  const std::optional<double> spacing = askSpacing();
  if (!spacing) return out;
  // Electrode numbers times a spacing of 0 put every electrode at one place: no reading
  // would have a geometry.
  if (*spacing == 0.0 || !std::isfinite(*spacing)) {
    log.Fail("the electrode spacing " + NumberToken(*spacing) +
             " puts every electrode at one place; give the distance between neighbours");
    return out;
  }
  out.text = "c1 c2 p1 p2 res\n";
  for (std::size_t i = k + 1; i < lines.size(); ++i) {
    std::string line = LowerCaseAscii(lines[i]);
    if (!Contains(line, "method 2")) continue;
    // Turns the blank before the word into an underscore, so "out of range" becomes "out_of_range"
    // after both calls. This has to happen before the split, or the extra words would shift the
    // fields that are read by position.
    auto join = [&](std::string_view word) {
      const std::size_t at = line.find(std::string(" ") + std::string(word));
      if (at != std::string::npos) line[at] = '_';
    };
    join("of range");
    join("range");
    const arofstrM split = SplitToStrings(line, 0);
    std::vector<std::string> f(split.begin(), split.end());
    // Used when no field carries "ma"; otherwise the last field that does is the current.
    int currentColumn = 4;
    for (std::size_t c = 0; c < f.size(); ++c) {
      if (!Contains(f[c], "ma")) continue;
      std::string field = f[c];
      // Each unit is overwritten with blanks, so the search ends, and "100ma" leaves "100".
      for (std::size_t at = field.find("ma"); at != std::string::npos; at = field.find("ma"))
        field.replace(at, 2, "  ");
      const arofstrM parts = SplitToStrings(field, 0);
      f[c] = parts.IsEmpty() ? std::string() : parts[0];
      currentColumn = static_cast<int>(c);
    }
    const int lineNumber = static_cast<int>(i) + 1;
    if (f.size() < 9) {
      log.Note(lineNumber, "a reading needs nine fields");
      continue;
    }
    const double value = FieldNumber(f[3]);
    const double current = FieldNumber(f[static_cast<std::size_t>(currentColumn)]);
    // Field 4 has to be a number even when the current was found in another column.
    if (value == NoValue || FieldNumber(f[4]) == NoValue || current == NoValue) {
      log.Note(lineNumber, "the value or the current is no number");
      continue;
    }
    if (current == 0.0) {
      log.Note(lineNumber, "the current is 0");
      continue;
    }
    std::string electrodes;
    bool usable = true;
    // The electrodes are the last four fields, so they are counted from the end. The minimum of
    // nine fields keeps them clear of the value in field 3 and of field 4.
    for (std::size_t e = f.size() - 4; e < f.size(); ++e) {
      const double n = FieldNumber(f[e]);
      if (n == NoValue) {
        usable = false;
        break;
      }
      // 255 is written as an electrode without a place. Any other number is multiplied by the
      // spacing: 3 at a spacing of 5 gives 15.
      electrodes += n == 255.0 ? std::string("* ") : NumberToken(n * *spacing) + " ";
    }
    if (!usable) {
      log.Note(lineNumber, "an electrode is no number");
      continue;
    }
    // The row is added only when all four electrodes were read, so a bad line leaves no partial
    // row behind.
    out.text += electrodes + NumberToken(value / current) + " \n";
  }
  // Set even when every row was left out; the text is then the heading line alone.
  out.converted = true;
  return out;
}

}  // namespace qv
