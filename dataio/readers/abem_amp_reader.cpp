/*
 * Turns an ABEM table into direct rows of the raw table, finding its columns by header name
 * instead of by fixed place. ReadAbemAmpFile looks for the first line with "a(x)", closes up its
 * names with JoinHeaderNames, lets MatchHeader turn them into column indexes, and then builds one
 * row from each line below. A line that cannot be used is noted in the log and skipped, so one bad
 * line does not end the import. The session's raw data is replaced only after at least one reading
 * was kept.
 */
#include "dataio/readers/abem_amp_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/direct_rows.h"
#include "dataio/readers/reader_fields.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/text_lines.h"
#include "dataio/reading_acceptance.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

struct AmpColumns {
  std::array<int, 4> x{-1, -1, -1, -1};  // C1, C2, P1, P2
  int apparentResistivity = -1;
  int chargeability = -1;
  int windowStart = -1;
  int windowEnd = -1;

  // Counts the matched reading columns as the least number of fields in a line. The window columns
  // are left out of the count, so a line may lack them.
  int Found() const {
    int n = 0;
    for (int c : {x[0], x[1], x[2], x[3], apparentResistivity, chargeability})
      if (c >= 0) ++n;
    return n;
  }
  // The last column a reading cannot do without.
  int LastRequired() const { return std::max({x[0], x[1], x[2], x[3], apparentResistivity}); }
};

// Expects lower-case names with their inner blanks already removed. When several names match one
// role, the last of them wins. The order of kPositions has to stay that of the row's first four
// columns, because the reader uses the same index for both.
AmpColumns MatchHeader(const arofstrM& names) {
  static const char* const kPositions[4] = {"a(x)", "b(x)", "m(x)", "n(x)"};
  AmpColumns c;
  for (int i = 0; i < names.Length(); ++i) {
    const std::string& f = names[i];
    for (int e = 0; e < 4; ++e)
      if (Contains(f, kPositions[e])) c.x[e] = i;
    if (Contains(f, "app.r")) c.apparentResistivity = i;
    if (Contains(f, "app.ch")) c.chargeability = i;
    if (Contains(f, "t(0")) c.windowStart = i;
    if (Contains(f, "t(n")) c.windowEnd = i;
  }
  return c;
}

// Gives NoValue both for a column the header lacks (-1) and for one past the end of a short line,
// so optional columns need no test by the caller.
double Cell(const arofstrM& f, int column) {
  return column >= 0 && column < f.Length() ? FieldNumber(f[column]) : NoValue;
}

const char* const kElectrodeNames[4] = {"A", "B", "M", "N"};

}  // namespace

std::string JoinHeaderNames(const std::string& header) {
  std::string out;
  for (std::size_t i = 0; i < header.size(); ++i) {
    // A blank goes only when both neighbours are neither blank nor tab. In a run of two, each
    // blank has the other as neighbour, so both stay and still part the names.
    const bool single = header[i] == ' ' && i > 0 && i + 1 < header.size() &&
                        header[i - 1] != ' ' && header[i - 1] != '\t' && header[i + 1] != ' ' &&
                        header[i + 1] != '\t';
    if (!single) out += header[i];
  }
  return out;
}

int ReadAbemAmpFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    log.Fail("the file cannot be opened");
    log.Report(session, ReaderName(ReaderId::AbemAmp));
    return readresult::Failed;
  }
  std::size_t header = 0;
  while (header < lines->size() && !Contains(LowerCaseAscii((*lines)[header]), "a(x)")) ++header;
  if (header == lines->size()) {
    log.Fail("no header line with the column \"A(x)\"");
    log.Report(session, ReaderName(ReaderId::AbemAmp));
    return readresult::Failed;
  }
  const AmpColumns c =
      MatchHeader(SplitToStrings(JoinHeaderNames(LowerCaseAscii((*lines)[header])), 0));
  // One electrode of each pair is enough, so pole arrays pass.
  if ((c.x[0] < 0 && c.x[1] < 0) || (c.x[2] < 0 && c.x[3] < 0) || c.apparentResistivity < 0) {
    log.Fail("line " + std::to_string(header + 1) +
             ": the header needs a column of A(x) or B(x), of M(x) or N(x) and of App.R");
    log.Report(session, ReaderName(ReaderId::AbemAmp));
    return readresult::Failed;
  }
  const int minimum = c.Found();
  const bool window = c.windowStart >= 0 && c.windowEnd >= 0;

  ararofdoubleM rows;
  LeftOutReadings leftOut;
  for (std::size_t i = header + 1; i < lines->size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const arofstrM f = SplitToStrings((*lines)[i], 0);
    // Blank lines are skipped without a note; other lines that are too short are noted.
    if (f.Length() < minimum) {
      if (!f.IsEmpty())
        log.Note(lineNo, std::to_string(f.Length()) + " fields, a reading has at least " +
                             std::to_string(minimum) + "; left out");
      continue;
    }
    // A line that ends early, or a position that is text, would make a pole reading of
    // a four-electrode one: left out.
    if (f.Length() <= c.LastRequired()) {
      log.Note(lineNo, std::to_string(f.Length()) + " fields, a reading has " +
                           std::to_string(c.LastRequired() + 1) + "; left out");
      continue;
    }
    arofdoubleM row = NewDirectRow();
    bool usable = true;
    for (int e = 0; e < 4 && usable; ++e) {
      // A missing column or a "*" leaves the electrode without a position; the test for each pair
      // below decides whether the reading can do without it.
      if (c.x[e] < 0 || f[c.x[e]] == "*") continue;
      row[e] = Cell(f, c.x[e]);
      // Written as a negated "less than" so that a NaN is refused too.
      if (row[e] == NoValue || !(std::fabs(row[e]) < LargestLinePosition)) {
        log.Note(lineNo, "the position of " + std::string(kElectrodeNames[e]) + " (\"" + f[c.x[e]] +
                             "\") is no place on the line; left out");
        usable = false;
      }
    }
    if (!usable) continue;
    const double rho = Cell(f, c.apparentResistivity);
    if ((row[rawcol::C1] == NoValue && row[rawcol::C2] == NoValue) ||
        (row[rawcol::P1] == NoValue && row[rawcol::P2] == NoValue)) {
      log.Note(lineNo, "no current or no potential electrode position; left out");
      continue;
    }
    if (rho == NoValue || rho == 0) {
      log.Note(lineNo, "the apparent resistivity is missing or 0; left out");
      continue;
    }
    row[rawcol::ApparentResistivity] = rho;
    row[rawcol::Weight] = 1.0;
    double m = Cell(f, c.chargeability);
    if (m != NoValue && window) {
      const double t0 = Cell(f, c.windowStart);
      const double tn = Cell(f, c.windowEnd);
      if (t0 != NoValue && tn != NoValue) {
        // Divides by the window's length and by 10: a value of 50 with a window from 10 to 110
        // becomes 50 / 100 / 10 = 0.05. A window of length 0 gives an infinity or a NaN, which the
        // next test turns into an empty value while the reading itself is kept.
        m = m / std::fabs(tn - t0) / 10.0;
        if (!std::isfinite(m)) {
          log.Note(lineNo, "the IP window has no length; its chargeability is left empty");
          m = NoValue;
        }
      }
    }
    row[rawcol::Chargeability] = m;
    const ReadingVerdict verdict = JudgeReading(row, false);
    if (verdict == ReadingVerdict::Kept) {
      rows.Append(row);
    } else {
      log.Note(lineNo, std::string(verdict == ReadingVerdict::UnexplainedSign
                                       ? "a negative apparent resistivity"
                                   : verdict == ReadingVerdict::ImpossiblePosition
                                       ? "an impossible electrode position"
                                       : "an impossible apparent resistivity") +
                           "; left out");
      // Only readings refused by JudgeReading are counted here; lines dropped earlier appear in
      // the log alone.
      CountLeftOut(leftOut, verdict);
    }
  }
  if (rows.IsEmpty()) {
    log.Fail("no line below the header holds a usable reading");
    log.Report(session, ReaderName(ReaderId::AbemAmp));
    return readresult::Failed;
  }
  RawImport& raw = session.raw;
  raw.RawDataTable = rows;
  // Follows from the header alone, so it is true even when the chargeability of every reading is
  // empty.
  raw.HasIP = c.chargeability >= 0;
  // Emptied so that no topography of an earlier import stays beside the new readings.
  raw.TopoPoints = arofcomplexM();
  raw.DataFileName = fileName;
  raw.LeftOut = leftOut;
  log.Report(session, ReaderName(ReaderId::AbemAmp));
  return readresult::Data;
}

}  // namespace qv
