/*
 * Decides which reader gets a file. DispatchReaders walks the rule table from top to bottom,
 * testing each rule against the dialog's filter, the file's extension and the result so far, and
 * runs each matching reader through RunOnSelection. The rule's effect then says how its result
 * changes the outcome, so the order of the rules is part of their meaning. Refusals are collected
 * in the session as reader name and reason. The registry holds the functions, and a reader may
 * have a rule without having a function.
 */
#include "dataio/reader_table.h"

#include <algorithm>

#include "dataio/data_table_reader.h"
#include "dataio/reader_series.h"
#include "dataio/readers/instrument_readers.h"
#include "dataio/text_filters.h"

namespace qv {

namespace {

using Rule = DispatchRule;
using C = DispatchRule::Condition;
using E = DispatchRule::Effect;

bool ContainsInt(const std::vector<int>& values, int v) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

}  // namespace

std::string_view ReaderName(ReaderId id) {
  // Indexed by the enum's value, so the names must stand in the order of ReaderId; a new reader
  // needs its name at the matching place.
  static constexpr std::array<std::string_view, ReaderCount> kNames{
      "project reader",
      "Skala reader",
      "GDD reader",
      "Geosoft reader",
      "Zonge reader",
      "Zonge averaged-file reader",
      "LGM reader",
      "Scintrex reader",
      "PASI reader",
      "Omega reader",
      "SmartTEM reader",
      "ABEM .amp reader",
      "Terrameter reader",
      "SuperSting reader",
      "URF reader",
      "ProfileR reader",
      "ARES reader",
      "Res2dInv borehole reader",
      "Res2dInv reader",
      "MAE reader",
      "sounding-file converter",
      "program configuration reader",
      "Sens2dInv reader",
  };
  return kNames[static_cast<std::size_t>(id)];
}

int ReaderRegistry::Run(ReaderId id, ImportSession& session, const std::string& fileName) const {
  const ReaderFunction& reader = readers_[Index(id)];
  // An empty slot gives Failed instead of calling an empty std::function, which would throw.
  return reader ? reader(session, fileName) : readresult::Failed;
}

ReaderRegistry StandardReaders() {
  ReaderRegistry readers;
  // The lambda fits ParseDataTable to the two-argument reader signature; no reason string is
  // requested here.
  readers.Set(ReaderId::Project, [](ImportSession& session, const std::string& fileName) {
    return ParseDataTable(session, fileName);
  });
  RegisterInstrumentReaders(readers);
  return readers;
}

// The patterns only choose what the dialog lists. The reader is chosen by DispatchRules, so a new
// pattern usually needs a rule as well: "*.2dm" is listed under the first filter, yet the rule
// that takes it is the ARES one.
const std::array<OpenFilter, OpenFilterCount>& OpenDialogFilters() {
  static const std::array<OpenFilter, OpenFilterCount> filters{{
      {"Vesk data file [*.qvd]", "*.qvd;*.qqvd;*.2dm"},
      {"ProfileR data file [*.in]", "*.in"},
      {"ABEM/AGI/SYSCAL text file", "*.amp;*.txt;*stg;*.csv;*.urf"},
      {"Res2dInv [*.dat], ARES", "*.dat;*.seq;*.2dm;*.inv"},
      {"Sens2dInv [*.gem,*.imp,*.sen]", "*.gem;*.imp;*.sen"},
      {"Vesk1d file convertion [*.qxm]", "*.qxm"},
      {"Program configuration [*.cfg]", "*.cfg"},
      {"Omega-48 data files", "*.*"},
      {"Skala-48/64 csv files", "*.csv"},
      {"SmartTEM-24 file [*.ip]", "*.ip"},
      {"GDD instruments [*.gdd]", "*.dat;*.gdd"},
      {"MAE instruments [*.tsv]", "*.tsv"},
      {"GeoSoft data[*.dat] ", "*.dat;*.txt"},
      {"Zonge data", "*.fld;*.avg"},
      {"LGM device", "*.tx0"},
      {"Scientrix ERT", "*.*"},
      {"PASI gpd", "*gpd"},
  }};
  return filters;
}

// An empty filter or extension list accepts everything, while an empty exclusion list excludes
// nothing. The extension is compared exactly, so it must arrive lower-cased and with its dot.
bool DispatchRule::Matches(int filterIndex, std::string_view extension, int codeSoFar) const {
  if (!filters.empty() && !ContainsInt(filters, filterIndex)) return false;
  if (ContainsInt(excludedFilters, filterIndex)) return false;
  if (!extensions.empty() &&
      std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
    return false;
  // WhileFailed lets a rule act as a fallback: it is skipped once an earlier rule has set any code
  // other than Failed.
  return condition == Condition::Always || codeSoFar == readresult::Failed;
}

const std::vector<DispatchRule>& DispatchRules() {
  namespace f = openfilter;
  const std::vector<int> any;
  // With these two filters a ".dat" file goes to the GDD or Geosoft reader alone, not to the ARES
  // and Res2dInv rules further down.
  const std::vector<int> notGddGeosoft{f::Geosoft, f::Gdd};
  // Built on the first call. The rules copy the lists above, so these need not outlive it. A
  // ".dat" file under the Res2dInv filter meets ARES first, then the general-array reader, then
  // plain Res2dInv, and the last two are skipped once one before them succeeds.
  static const std::vector<DispatchRule> rules{
      Rule{ReaderId::Project, any, any, {".qvd", ".qqvd"}},
      Rule{ReaderId::Skala, {f::Skala}, any, {".csv"}},
      Rule{ReaderId::Gdd, {f::Gdd}, any, {".dat", ".gdd"}},
      Rule{ReaderId::Geosoft, {f::Geosoft}, any, {".dat", ".txt"}},
      Rule{ReaderId::Zonge, {f::Zonge}, any, {".fld"}},
      Rule{ReaderId::ZongeAveraged, {f::Zonge}, any, {".avg"}},
      Rule{ReaderId::Lgm, {f::Lgm}, any, {".tx0"}},
      Rule{ReaderId::Scintrex, {f::Scintrex}, any, {}},
      Rule{ReaderId::Pasi, {f::Pasi}, any, {".gpd"}},
      Rule{ReaderId::Omega, {f::Omega}, any, {}},
      Rule{ReaderId::SmartTem, {f::SmartTem}, any, {}},
      Rule{ReaderId::AbemAmp, any, any, {".amp"}},
      Rule{ReaderId::Terrameter, {f::AbemAgiSyscal}, any, {".txt", ".csv"}},
      Rule{ReaderId::SuperSting, {f::AbemAgiSyscal}, any, {".stg"}},
      Rule{ReaderId::Urf, {f::AbemAgiSyscal}, any, {".urf"}},
      Rule{ReaderId::ProfileR, any, any, {".in"}},
      Rule{ReaderId::Ares, any, notGddGeosoft, {".dat", ".2dm"}, C::Always, E::DataOnSuccess},
      // The general-array reader first; the plain Res2dInv reader when it refuses.
      Rule{ReaderId::GeneralArray, any, notGddGeosoft, {".dat", ".seq", ".inv"}, C::WhileFailed},
      Rule{ReaderId::Res2dInv, any, notGddGeosoft, {".dat", ".seq", ".inv"}, C::WhileFailed},
      Rule{ReaderId::Mae, any, any, {".tsv"}},
      Rule{ReaderId::Qxm, any, any, {".qxm"}, C::Always, E::EndDispatch},
      Rule{ReaderId::Configuration, any, any, {".cfg"}, C::Always, E::EndDispatch},
      Rule{ReaderId::Sens2dInv, any, any, {".gem", ".imp", ".sen"}},
  };
  return rules;
}

DispatchOutcome DispatchReaders(ImportSession& session, const ReaderRegistry& readers,
                                const std::string& fileName) {
  DispatchOutcome outcome;
  const std::string extension = LowerExtension(fileName);
  const int filter = session.dialog.filterIndex;
  bool matched = false;
  for (const DispatchRule& rule : DispatchRules()) {
    // Passes the current code, so each rule sees the effect of those before it.
    if (!rule.Matches(filter, extension, outcome.code)) continue;
    // Set even when the reader turns out to be unavailable, so that the "no reader" message is not
    // added to that refusal.
    matched = true;
    if (!readers.Has(rule.reader)) {
      ReportRefusal(session, ReaderName(rule.reader), "not available in this version");
      continue;
    }
    const int result = RunOnSelection(readers, rule.reader, session, fileName);
    switch (rule.effect) {
      case E::Replace:
        // Replaces the earlier code even with a failure.
        outcome.code = result;
        break;
      case E::DataOnSuccess:
        // A refusal leaves the code as it was, and any success is reported as Data whatever the
        // reader returned.
        if (result != readresult::Failed) outcome.code = readresult::Data;
        break;
      case E::EndDispatch:
        outcome.code = result;
        // Set after a failure as well: no later rule is tried once such a reader has run.
        outcome.ended = true;
        return outcome;
    }
  }
  // Without this message, a file that fits no rule would leave no reason for the user to read.
  if (!matched)
    ReportRefusal(session, "no reader",
                  "with this filter no reader takes " +
                      (extension.empty() ? std::string("files without an extension")
                                         : "\"" + extension + "\" files") +
                      "; is it the filter of the file's kind?");
  return outcome;
}

}  // namespace qv
