/*
 * Reads a data set spread over three sibling files and fills the session's raw table directly,
 * without a converted text. The ".gem" file gives electrode positions, the ".sen" file the
 * electrodes of each measurement and the ".imp" file the resistances. Electrodes are matched by
 * number, but resistances only by their order, so the count of measurements must stay in step with
 * the ".imp" values. Unusable measurements are noted and left out. The session's raw data is set
 * only once at least one row has been kept.
 */
#include "dataio/readers/sens2dinv_reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "dataio/readers/direct_rows.h"
#include "dataio/readers/reader_log.h"
#include "dataio/readers/res2dinv_lines.h"
#include "dataio/readers/text_lines.h"
#include "dataio/readers/water_files.h"
#include "dataio/reading_acceptance.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Filled by position as number, x, z, so the member order matters.
struct Electrode {
  int number = 0;
  double x = 0.0;
  double z = 0.0;
};

// Slots of the electrodes a measurement names, by its electrode count.
const int kTwo[] = {rawcol::C1, rawcol::P1};
// Three electrodes mean there is no second current electrode; the C2 slot keeps what NewDirectRow
// put there.
const int kThree[] = {rawcol::C1, rawcol::P1, rawcol::P2};
const int kFour[] = {rawcol::C1, rawcol::C2, rawcol::P1, rawcol::P2};

// Each name has its own list of lines; FindFiles fills both.
struct SensFiles {
  std::string gem, imp, sen;
  std::vector<std::string> gemLines, impLines, senLines;
};

// Gathers the names of all missing files before failing, so that one message lists them together.
bool FindFiles(const std::string& fileName, SensFiles& files, ReaderLog& log) {
  files.gem = SiblingFile(fileName, ".gem");
  files.imp = SiblingFile(fileName, ".imp");
  files.sen = SiblingFile(fileName, ".sen");
  std::string missing;
  if (files.gem.empty()) missing += " " + NameWithoutFolder(ChangeExtension(fileName, ".gem"));
  if (files.imp.empty()) missing += " " + NameWithoutFolder(ChangeExtension(fileName, ".imp"));
  if (files.sen.empty()) missing += " " + NameWithoutFolder(ChangeExtension(fileName, ".sen"));
  if (!missing.empty()) {
    log.Fail("a Sens2dInv data set needs three files; missing:" + missing);
    return false;
  }
  // The pairs hold pointers, so the loop writes into `files` although the pairs themselves are
  // temporary.
  for (auto [name, lines] :
       {std::pair{&files.gem, &files.gemLines}, std::pair{&files.imp, &files.impLines},
        std::pair{&files.sen, &files.senLines}}) {
    auto read = ReadTextLines(*name);
    if (!read) {
      log.Fail(NameWithoutFolder(*name) + " cannot be opened");
      return false;
    }
    *lines = std::move(*read);
  }
  return true;
}

// Electrodes of the ".gem" file, sorted by number; of two with one number the first.
std::vector<Electrode> ReadElectrodes(const SensFiles& files, ReaderLog& log) {
  const std::string label = NameWithoutFolder(files.gem);
  std::vector<Electrode> electrodes;
  for (std::size_t i = 0; i < files.gemLines.size(); ++i) {
    const arofdoubleM n = SplitToDoubles(files.gemLines[i], 0);
    // Only lines of exactly three numbers describe an electrode; others are skipped without a
    // note.
    if (n.Length() != 3) continue;
    const int number = RoundedInt(n[0], -1);
    // Written as "not less than" so that a NaN position is turned down too.
    if (number < 0 || !(std::fabs(n[1]) < LargestLinePosition) ||
        !(std::fabs(n[2]) < LargestLinePosition)) {
      log.Note(static_cast<int>(i) + 1, "no electrode number or a position off the line; left out",
               label);
      continue;
    }
    electrodes.push_back({number, n[1], n[2]});
  }
  // FindElectrode searches by halves and needs this order. A stable sort keeps equal numbers in
  // file order, so the search meets the first one.
  std::stable_sort(electrodes.begin(), electrodes.end(),
                   [](const Electrode& a, const Electrode& b) { return a.number < b.number; });
  return electrodes;
}

// Needs the list sorted by number. The result points into the list, or is null if no electrode has
// the number.
const Electrode* FindElectrode(const std::vector<Electrode>& electrodes, int number) {
  const auto it = std::lower_bound(electrodes.begin(), electrodes.end(), number,
                                   [](const Electrode& e, int n) { return e.number < n; });
  return it != electrodes.end() && it->number == number ? &*it : nullptr;
}

// The topography: the first electrode along the line and every one whose elevation
// differs from the electrode before it.
arofcomplexM Topography(std::vector<Electrode> electrodes) {
  std::stable_sort(electrodes.begin(), electrodes.end(),
                   [](const Electrode& a, const Electrode& b) { return a.x < b.x; });
  XPointList topo(0.00001);  // no two points at one x, as the raw table keeps it
  for (std::size_t i = 0; i < electrodes.size(); ++i)
    if (i == 0 || electrodes[i].z != electrodes[i - 1].z)
      topo.Add(electrodes[i].x, electrodes[i].z);
  return topo.Points();
}

}  // namespace

int ReadSens2dInvFile(ImportSession& session, const std::string& fileName) {
  ReaderLog log(fileName);
  SensFiles files;
  if (!FindFiles(fileName, files, log)) {
    log.Report(session, ReaderName(ReaderId::Sens2dInv));
    return readresult::Failed;
  }
  const std::vector<Electrode> electrodes = ReadElectrodes(files, log);
  std::vector<double> resistances;
  for (const std::string& line : files.impLines) {
    const arofdoubleM n = SplitToDoubles(line, 0);
    // A value's place in this list is its measurement's index, so any line holding a single number
    // takes up a place.
    if (n.Length() == 1) resistances.push_back(n[0]);
  }

  const std::string label = NameWithoutFolder(files.sen);
  ararofdoubleM rows;
  LeftOutReadings leftOut;
  int measurement = 0;
  bool ipValues = false;
  for (std::size_t i = 0; i < files.senLines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const arofdoubleM n = SplitToDoubles(files.senLines[i], 0);
    if (n.IsEmpty()) continue;
    const int m = RoundedInt(n[0], -1);
    // A measurement is its electrode count followed by that many electrode numbers: "4 1 4 2 3"
    // qualifies, while a lone "20" does not and is not counted.
    if (m < 0 || n.Length() < m + 1) continue;
    // Counted before the checks below, so a measurement that is left out still uses up its
    // resistance and the later ones keep theirs.
    const int index = measurement++;  // the ".imp" value of this measurement
    if (n.Length() > m + 1) ipValues = true;
    if (m < 2 || m > 4) {
      log.Note(lineNo, "the electrode count must be 2, 3 or 4; left out", label);
      continue;
    }
    const int* slots = m == 2 ? kTwo : m == 3 ? kThree : kFour;
    arofdoubleM row = NewDirectRow();
    bool named = true;
    for (int e = 0; e < m && named; ++e) {
      // The sign of an electrode number is ignored: -5 names electrode 5.
      const int number = RoundedInt(std::fabs(n[1 + e]), -1);
      const Electrode* electrode = FindElectrode(electrodes, number);
      if (!electrode) {
        log.Note(lineNo,
                 "electrode " + std::to_string(number) + " is not in " +
                     NameWithoutFolder(files.gem) + "; left out",
                 label);
        named = false;
        continue;
      }
      // Only the position along the line goes into the row; elevations reach the session through
      // Topography.
      row[slots[e]] = electrode->x;
    }
    if (!named) continue;
    // Happens when the ".imp" file has fewer single-number lines than there are measurements.
    if (index >= static_cast<int>(resistances.size())) {
      log.Note(lineNo,
               "measurement " + std::to_string(index + 1) + " has no resistance in " +
                   NameWithoutFolder(files.imp) + "; left out",
               label);
      continue;
    }
    row[rawcol::Resistance] = resistances[static_cast<std::size_t>(index)];
    row[rawcol::Weight] = 1.0;
    // The verdict needs the complete row, so positions, resistance and weight are set first.
    const ReadingVerdict verdict = JudgeReading(row, false);
    if (verdict != ReadingVerdict::Kept) {
      log.Note(lineNo,
               verdict == ReadingVerdict::UnexplainedSign
                   ? "the resistance is negative where the electrodes' geometric factor is "
                     "positive; left out"
               : verdict == ReadingVerdict::ImpossibleValue
                   ? "the resistance is impossible; left out"
               : verdict == ReadingVerdict::ImpossiblePosition
                   ? "an electrode position is impossible; left out"
                   : "the resistance is 0; left out",
               label);
      // Only readings turned down by JudgeReading enter this count; the earlier rejections appear
      // just in the log.
      CountLeftOut(leftOut, verdict);
      continue;
    }
    rows.Append(row);
  }
  // One note for the whole file instead of one per measurement.
  if (ipValues)
    log.Note(0,
             "the IP values of the measurements are not read: the files do not tell which "
             "values of " +
                 NameWithoutFolder(files.imp) + " belong to them",
             label);
  if (rows.IsEmpty()) {
    log.Fail("no measurement of " + label + " can be used");
    log.Report(session, ReaderName(ReaderId::Sens2dInv));
    return readresult::Failed;
  }

  RawImport& raw = session.raw;
  raw.RawDataTable = rows;
  // Uses every electrode that was read, including those no kept measurement names.
  raw.TopoPoints = Topography(electrodes);
  raw.HasIP = false;
  raw.DataFileName = fileName;
  raw.LeftOut = leftOut;
  log.Report(session, ReaderName(ReaderId::Sens2dInv));
  return readresult::Data;
}

}  // namespace qv
