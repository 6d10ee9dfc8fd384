/*
 * Turns a survey file whose readings name electrodes by number into own-format text, then passes
 * that text to the hand-off reader. The geometry section fills a table first, because every
 * measurement line looks its four electrodes up there to get positions. A line that cannot be used
 * is noted in the log and dropped by itself, while a missing section or an empty table ends the
 * conversion. The numbers of a line and its field texts are kept side by side at equal indices, so
 * that a note can quote the text that was no number.
 */
#include "dataio/readers/urf_reader.h"

#include <array>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/error_weight.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/text_lines.h"
#include "dataio/readers/water_files.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Indices 0 to 3 are the electrodes and 4 is the resistance. Index 5 counts towards the six, but
// its value is not used.
constexpr int kMinimumNumbers = 6;
const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

// The line must already be in lower case. The name may stand anywhere in it after a colon and at
// most one blank, and it is matched as a beginning, so "measurement" also finds ":Measurements".
bool IsSection(const std::string& lower, const char* name) {
  return Contains(lower, std::string(": ") + name) || Contains(lower, std::string(":") + name);
}

arofdoubleM LineNumbers(const std::string& line) {
  return SplitToDoubles(CommasToBlanks(LowerCaseAscii(line)), 0);
}

// The fields of a line as numbers in their places; a field that is not a number is
// NoValue, so that it moves no number after it. Lines with commas are cut at every
// comma (an empty field keeps its place), others at blanks.
std::vector<double> FieldValues(const std::string& line, std::vector<std::string>& fields) {
  if (Contains(line, ",")) {
    fields = SplitKeepingEmpty(line, ',');
    for (std::string& f : fields) f = std::string(TrimmedField(f));
    // A comma at the end of the line leaves one empty field behind it, which is no column: "1,,3,"
    // gives "1", "" and "3".
    if (!fields.empty() && fields.back().empty()) fields.pop_back();
  } else {
    const arofstrM split = SplitToStrings(line, 0);
    fields.assign(split.begin(), split.end());
  }
  std::vector<double> values;
  for (const std::string& f : fields) values.push_back(FieldNumber(f));
  return values;
}

// An electrode number: a whole number within the integer range.
bool AsElectrodeNumber(double v, int& number) {
  // The limit of 1e9 keeps the cast below within the range of int; comparing with trunc refuses
  // 3.5.
  if (v == NoValue || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 1e9) return false;
  number = static_cast<int>(v);
  return true;
}

// Counts the numbers, not the fields: "a,1,2" has three fields but two numbers.
int NumberCount(const std::vector<double>& values) {
  int count = 0;
  for (double v : values)
    if (v != NoValue) ++count;
  return count;
}

}  // namespace

UrfElectrode FindUrfElectrode(const std::vector<UrfElectrode>& table, int number, bool& found) {
  found = true;
  // A negative number counts as found, so the caller keeps the reading and writes "*" for this
  // electrode's coordinates.
  if (number < 0) return {number, NoValue, NoValue, NoValue};
  // When the table lists a number twice, the first entry is used.
  for (const UrfElectrode& e : table)
    if (e.number == number) return e;
  found = false;
  return {};
}

UrfConversion ConvertUrfFile(const std::string& fileName, ReaderLog& log) {
  UrfConversion conversion;
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    log.Fail("the file cannot be opened");
    return conversion;
  }
  // Both section searches leave i on the section's own line, so the loops that follow begin with
  // ++i.
  std::size_t i = 0;
  while (i < lines->size() && !IsSection(LowerCaseAscii((*lines)[i]), "geometry")) ++i;
  if (i == lines->size()) {
    log.Fail("no \":Geometry\" section");
    return conversion;
  }
  std::vector<UrfElectrode> table;
  for (++i; i < lines->size() && !IsSection(LowerCaseAscii((*lines)[i]), "measurement"); ++i) {
    std::vector<std::string> fields;
    const std::vector<double> n = FieldValues((*lines)[i], fields);
    // Titles, blank lines and the like are passed over without a note.
    if (NumberCount(n) < 3) continue;
    const int lineNo = static_cast<int>(i) + 1;
    int number = 0;
    // Three numbers somewhere in the line are not enough: "a,1,2,3" passes the count above but has
    // no electrode number in its first field.
    if (n.size() < 3 || n[1] == NoValue || n[2] == NoValue || !AsElectrodeNumber(n[0], number)) {
      log.Note(lineNo, "an electrode needs a whole number, x and y; left out");
      continue;
    }
    double z = 0.0;
    if (n.size() >= 4) {
      z = n[3];
      if (z == NoValue) {
        log.Note(lineNo, "the elevation \"" + fields[3] + "\" is not a number; read as 0");
        z = 0.0;
      }
    }
    table.push_back({number, n[1], n[2], z});
  }
  if (i == lines->size()) {
    log.Fail("no \":Measurements\" section after the electrodes");
    return conversion;
  }
  if (table.empty()) {
    log.Fail("the \":Geometry\" section lists no electrode");
    return conversion;
  }
  // The y and z columns are written when at least one electrode has a value other than 0 there.
  // The header and every reading line must follow the same two flags, or the columns would no
  // longer match.
  bool withY = false, withZ = false;
  for (const UrfElectrode& e : table) {
    withY = withY || e.y != 0.0;
    withZ = withZ || e.z != 0.0;
  }

  std::string out = "c1 c2 p1 p2 ";
  if (withY) out += "c1y c2y p1y p2y ";
  if (withZ) out += "c1z c2z p1z p2z ";
  out += "res weight eta_a\n";

  for (++i; i < lines->size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    std::vector<std::string> fields;
    const std::vector<double> n = FieldValues((*lines)[i], fields);
    const int numbers = NumberCount(n);
    if (numbers < kMinimumNumbers || n.size() < static_cast<std::size_t>(kMinimumNumbers)) {
      // A line without a single number is skipped silently; one with some numbers was probably
      // meant as a reading and is noted.
      if (numbers > 0)
        log.Note(lineNo, std::to_string(numbers) + " numbers, a reading has at least " +
                             std::to_string(kMinimumNumbers) + "; left out");
      continue;
    }
    // An electrode number that the table does not hold gives no position: the reading
    // is left out rather than given another electrode's place.
    std::array<UrfElectrode, 4> e{};
    bool usable = true;
    // The loop stops at the first bad electrode, so a reading gets one such note at most.
    for (int k = 0; k < 4 && usable; ++k) {
      int number = 0;
      bool found = false;
      if (!AsElectrodeNumber(n[k], number)) {
        log.Note(lineNo, "electrode " + std::string(kElectrodeNames[k]) + " (\"" + fields[k] +
                             "\") is no electrode number; left out");
        usable = false;
        continue;
      }
      e[k] = FindUrfElectrode(table, number, found);
      if (!found) {
        log.Note(lineNo, "electrode " + std::string(kElectrodeNames[k]) + " (" +
                             std::to_string(number) + ") is not in the electrode table; left out");
        usable = false;
      }
    }
    if (!usable) continue;
    // Notes a field that is present but not a number. A line that ends before the field gets no
    // note, since the error and the chargeability may be absent.
    auto noteText = [&](std::size_t k, const char* what) {
      if (k < n.size() && n[k] == NoValue)
        log.Note(lineNo, "the " + std::string(what) + " \"" + fields[k] +
                             "\" is not a number; read as missing");
    };
    noteText(4, "resistance");
    noteText(6, "error");
    noteText(7, "chargeability");
    std::string text;
    // The order C1, C2, P1, P2 of the header is the order A, B, M, N of the file, so the
    // electrodes are written as they were read.
    for (const UrfElectrode& el : e) text += (el.x == NoValue ? "*" : NumberToken(el.x)) + " ";
    if (withY)
      for (const UrfElectrode& el : e) text += (el.y == NoValue ? "*" : NumberToken(el.y)) + " ";
    if (withZ)
      for (const UrfElectrode& el : e) text += (el.z == NoValue ? "*" : NumberToken(el.z)) + " ";
    const double r = n[4];
    const double error = n.size() > 6 ? n[6] : NoValue;
    const double eta = n.size() > 7 ? n[7] : NoValue;
    text += (r == NoValue ? std::string("*") : NumberToken(r)) + " ";
    // The weight needs both the error and the resistance; without either it is 1.
    text +=
        NumberToken(r != NoValue && error != NoValue ? ErrorWeight(false, error, r) : 1.0) + " ";
    // A chargeability of 25 in the file is written as 2.5.
    text += eta == NoValue ? std::string("*") : NumberToken(eta / 10.0);
    out += text + "\n";
  }

  const std::string terrain = SiblingFile(fileName, ".trn");
  if (!terrain.empty()) {
    out += "topo^\n";
    if (const auto trn = ReadTextLines(terrain))
      for (const std::string& line : *trn) {
        const arofdoubleM n = LineNumbers(line);
        // The first two numbers of a terrain line make a topography point; lines with fewer are
        // passed over.
        if (n.Length() >= 2) out += NumberToken(n[0]) + " " + NumberToken(n[1]) + "\n";
      }
  }

  conversion.text = std::move(out);
  conversion.converted = true;
  return conversion;
}

// The log is reported on success and failure alike, so that notes about dropped lines are shown
// even when the rest was read. The session gets the file name only after the hand-off has not
// failed.
int ReadUrfFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const UrfConversion conversion = ConvertUrfFile(fileName, log);
  int result = readresult::Failed;
  if (conversion.converted) {
    result = ReadHandOff(session, conversion.text, log);
    if (result == readresult::Failed)
      log.Fail("no measurement line holds a usable reading");
    else
      session.raw.DataFileName = fileName;
  }
  log.Report(session, ReaderName(ReaderId::Urf));
  return result;
}

}  // namespace qv
