/*
 * Converts a data file of the borehole form into text of the own table format and hands that text
 * to the import. Convert runs ReadHead, FindData and ReadRecords in this order over one cursor,
 * each going on from where the step before it stopped; Text then builds the table from the members
 * they filled. A step that returns false has already put its reason in the log, while a data line
 * or surface electrode that cannot be used costs only a note. ReadGeneralArrayFile tells a file of
 * another form apart from one of this form that failed.
 */
#include "dataio/readers/res2dinv_general_array.h"

#include <cmath>
#include <vector>

#include "dataio/data_table_header.h"
#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/hand_off.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/res2dinv_lines.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr double kPointTolerance = 0.00001;
// Coordinates beyond this are no place on a survey line (and would read as remote).
constexpr double kLargestCoordinate = 1e7;

// One data line: (x, z) of C1, C2, P1, P2, NoValue where absent.
struct BoreholeRecord {
  // Slot s has its x at index 2s and its z at 2s + 1. A slot for which the line gives no electrode
  // keeps NoValue.
  double xz[8];
  double value = NoValue;
  std::vector<double> sections;  // time sections 2 .. T
  double ip = NoValue;
};

bool UsableCoordinate(double v) {
  return std::isfinite(v) && std::fabs(v) < kLargestCoordinate;
}

std::string Coordinate(double v) {
  return v == NoValue ? std::string("*") : FormatValue(v, 1, true);
}

// Serves one file once: Convert moves the cursor on and fills the members, so a second call would
// not start afresh.
class GeneralArrayReader {
 public:
  GeneralArrayReader(std::vector<std::string> lines, ReaderLog& log)
      : c_(std::move(lines), std::string()), log_(log) {}

  GeneralArrayConversion Convert() {
    GeneralArrayConversion out;
    const std::vector<std::string>& lines = c_.Lines();
    if (lines.size() < 3) {
      log_.Fail("the file ends before its array type (line 3)");
      return out;
    }
    const arofdoubleM type = Res2dInvNumbers(lines[2]);
    const int t = type.IsEmpty() ? 0 : RoundedInt(type[0]);
    if (t != 12 && t != 13) {
      log_.Fail("line 3: no array type of the borehole form (12 or 13)");
      return out;
    }
    // Set before the remaining steps, so that a later failure is reported as this file's own and
    // not as a file of another form.
    out.ownFormat = true;
    resistances_ = t == 13;
    if (!ReadHead() || !FindData() || !ReadRecords()) return out;
    out.text = Text();
    out.converted = true;
    return out;
  }

 private:
  // Lines 4 to 6: the number of data lines and whether they carry an IP value.
  bool ReadHead() {
    const std::vector<std::string>& lines = c_.Lines();
    if (lines.size() < 6) {
      log_.Fail("the file ends before its data (" + std::to_string(lines.size()) + " lines)");
      return false;
    }
    const arofdoubleM count = Res2dInvNumbers(lines[3]);
    count_ = count.IsEmpty() ? -1 : RoundedInt(count[0], -1);
    if (count_ < 0) {
      log_.Fail("line 4: the number of data lines is missing or negative");
      return false;
    }
    const arofdoubleM ip = Res2dInvNumbers(lines[5]);
    hasIP_ = !ip.IsEmpty() && RoundedInt(ip[0]) != 0;
    std::string skipped;
    for (int i = 0; i < 6; ++i) c_.Next(skipped);
    return true;
  }

  // A line naming the time sections: the next line's integer is their count.
  bool TakeTimeSections(const std::string& lower) {
    if (!Contains(lower, "umber of time sections")) return true;
    std::string next;
    // The count line is used up here, so the calling loop does not see it. A file that ends at the
    // heading is left to FindData, which then reports that no data were announced.
    if (!c_.Next(next)) return true;
    const arofdoubleM n = Res2dInvNumbers(next);
    // A missing or negative count becomes 0, which Text treats as a single value column without a
    // number.
    sectionCount_ = n.IsEmpty() ? 0 : std::max(0, RoundedInt(n[0]));
    if (sectionCount_ > MaxChannelSlots) {
      log_.Fail(c_.Where(c_.LineNumber()) + std::to_string(sectionCount_) +
                " time sections; at most " + std::to_string(MaxChannelSlots) + " can be read");
      return false;
    }
    return true;
  }

  // Up to the line that announces the data, through the surface electrodes.
  bool FindData() {
    std::string lower;
    bool surface = false;
    bool found = false;
    while (c_.NextLower(lower)) {
      if (!TakeTimeSections(lower)) return false;
      // Tested before "measured" alone, or a heading that holds both "measured" and "surface"
      // would be taken for the start of the data.
      if (Contains(lower, "measur") && Contains(lower, "surface")) {
        surface = true;
        break;
      }
      if (Contains(lower, "measured")) {
        found = true;
        break;
      }
    }
    if (surface) {
      if (!ReadSurfaceElectrodes()) return false;
      while (c_.NextLower(lower)) {
        if (!TakeTimeSections(lower)) return false;
        if (Contains(lower, "measur")) {
          found = true;
          break;
        }
      }
    }
    if (!found) {
      log_.Fail("the file ends before its data: no line announces the measured data");
      return false;
    }
    return true;
  }

  bool ReadSurfaceElectrodes() {
    std::string reason;
    const std::optional<double> s = c_.ReadNumber("number of surface electrodes", reason);
    if (!s) {
      log_.Fail(reason);
      return false;
    }
    const int count = RoundedInt(*s, -1);
    if (count < 0) {
      log_.Fail(c_.Where(c_.LineNumber()) + "the number of surface electrodes is negative");
      return false;
    }
    std::string line;
    // A line left out still uses up one of the count, so the cursor ends behind the list.
    for (int i = 0; i < count && c_.Next(line); ++i) {
      std::string bad;
      const auto n = StrictNumbers(line, &bad);
      if (!n) {
        log_.Note(c_.LineNumber(), bad + " is no number; surface electrode left out");
        continue;
      }
      if (n->IsEmpty()) {
        log_.Note(c_.LineNumber(), "no position of a surface electrode; left out");
        continue;
      }
      if (!UsableCoordinate((*n)[0]) || (n->Length() > 1 && !UsableCoordinate((*n)[1]))) {
        log_.Note(c_.LineNumber(), "the surface electrode lies off the line; left out");
        continue;
      }
      // The x is kept for every usable electrode, the point only when the line also gives a second
      // number. Text chooses between the two lists.
      surface_.push_back((*n)[0]);
      if (n->Length() >= 2) topography_.Add((*n)[0], (*n)[1]);
    }
    return true;
  }

  bool ReadRecords() {
    std::string line;
    int taken = 0;
    while (taken < count_ && c_.Next(line)) {
      if (IsBlankField(line)) continue;
      // Blank lines do not count towards the announced number, but lines left out do.
      ++taken;
      const int lineNo = c_.LineNumber();
      std::string bad;
      const auto n = StrictNumbers(line, &bad);
      if (!n) {
        log_.Note(lineNo, bad + " is no number; left out");
        continue;
      }
      const int m = n->IsEmpty() ? 0 : RoundedInt((*n)[0]);
      if (m < 2 || m > 4) {
        log_.Note(lineNo, "the electrode count must be 2, 3 or 4; left out");
        continue;
      }
      // v is the index of the reading's value, after the electrode count and 2m coordinates. With
      // m = 4 the coordinates are at 1 to 8 and the value at 9, so the line needs ten numbers.
      const int v = 2 * m + 1;
      if (n->Length() <= v) {
        log_.Note(lineNo, std::to_string(n->Length()) + " numbers, a line of " + std::to_string(m) +
                              " electrodes has " + std::to_string(v + 1) + "; left out");
        continue;
      }
      BoreholeRecord r;
      for (double& c : r.xz) c = NoValue;
      // Slots of C1, C2, P1, P2 in the order the line gives them.
      static const int kTwo[] = {0, 2};
      static const int kThree[] = {0, 2, 3};
      static const int kFour[] = {0, 1, 2, 3};
      const int* slots = m == 2 ? kTwo : m == 3 ? kThree : kFour;
      bool usable = true;
      // A line of three electrodes gives C1, P1 and P2. Its third electrode, at indices 5 and 6 of
      // the line, goes to slot 3 and so to xz[6] and xz[7]; C2 stays NoValue and is written as
      // "*".
      for (int e = 0; e < m; ++e) {
        const double x = (*n)[1 + 2 * e];
        const double z = (*n)[2 + 2 * e];
        usable = usable && UsableCoordinate(x) && UsableCoordinate(z);
        r.xz[2 * slots[e]] = x;
        r.xz[2 * slots[e] + 1] = z;
      }
      if (!usable) {
        log_.Note(lineNo, "an electrode lies off the line; left out");
        continue;
      }
      r.value = (*n)[v];
      // The value at v is section 1, so section 2 stands at v + 1. A section beyond the end of the
      // line becomes NoValue, which keeps the row in step with the header.
      for (int k = 2; k <= sectionCount_; ++k)
        r.sections.push_back(v + k - 1 < n->Length() ? (*n)[v + k - 1] : NoValue);
      if (v + 1 < n->Length()) r.ip = (*n)[v + 1];
      records_.push_back(std::move(r));
    }
    if (taken < count_)
      log_.Note(0, "the file ends after " + std::to_string(taken) + " of " +
                       std::to_string(count_) + " announced data lines");
    return true;
  }

  std::string Text() const {
    const char* value = resistances_ ? "res" : "ro_a";
    std::string out = "c1x c1z c2x c2z p1x p1z p2x p2z ";
    if (sectionCount_ > 0) {
      // With three sections the header names ro_a1, ro_a2 and ro_a3, and a record fills them with
      // its value and its two further sections.
      for (int k = 1; k <= sectionCount_; ++k) out += value + std::to_string(k) + " ";
    } else {
      out += std::string(value) + " ";
    }
    if (hasIP_) out += "eta_a";
    out += "\n";
    for (const BoreholeRecord& r : records_) {
      for (double c : r.xz) out += Coordinate(c) + " ";
      out += NumberToken(r.value) + " ";
      for (double s : r.sections) out += (s == NoValue ? std::string("*") : NumberToken(s)) + " ";
      if (hasIP_) out += Coordinate(r.ip) + " ";
      out += "\n";
    }
    const arofcomplexM& topo = topography_.Points();
    // Bare electrode positions are written only when no topography point was collected; topography
    // is written from two points up.
    if (topo.IsEmpty()) {
      for (double x : surface_) out += "*** " + NumberToken(x) + "\n";
    } else if (topo.Length() >= 2) {
      out += "topo^\n";
      for (const complex& p : topo) out += NumberToken(p.re) + " " + NumberToken(p.im) + "\n";
    }
    return out;
  }

  Res2dInvCursor c_;
  ReaderLog& log_;
  bool resistances_ = false;
  bool hasIP_ = false;
  int count_ = 0;
  int sectionCount_ = 0;
  std::vector<double> surface_;
  XZPointSet topography_{kPointTolerance};
  std::vector<BoreholeRecord> records_;
};

}  // namespace

GeneralArrayConversion ConvertGeneralArrayFile(const std::string& fileName, ReaderLog& log) {
  auto lines = ReadTextLines(fileName);
  if (!lines) {
    log.Fail("the file cannot be opened");
    return {};
  }
  GeneralArrayReader reader(std::move(*lines), log);
  return reader.Convert();
}

int ReadGeneralArrayFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const GeneralArrayConversion conversion = ConvertGeneralArrayFile(fileName, log);
  if (!conversion.ownFormat) {
    // Most files are of the keyword form, which the Res2dInv reader reads next: the
    // reason is told only when no reader takes the file.
    ReportRefusal(session, ReaderName(ReaderId::GeneralArray), log.Failure());
    return readresult::Failed;
  }
  int result = readresult::Failed;
  if (conversion.converted) {
    result = ReadHandOff(session, conversion.text, log, GeneralArrayHandOffName);
    // Fail keeps an earlier reason, so this general one counts only when the hand-off has logged
    // none.
    if (result == readresult::Failed)
      log.Fail("no data line holds a usable reading");
    else
      session.raw.DataFileName = fileName;
  }
  // A failed conversion also comes here, with its reason already in the log. After a success this
  // shows the notes, if there are any.
  log.Report(session, ReaderName(ReaderId::GeneralArray));
  return result;
}

}  // namespace qv
