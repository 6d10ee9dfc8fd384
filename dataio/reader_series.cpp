/*
 * Runs one reader on a selection of several files. RunOnSelection asks SelectionUseOf how the
 * reader treats a list, then passes the list on, converts file by file, or opens the first file
 * alone. In the converting case each run leaves a temporary hand-off file, and ParseDataTable then
 * reads these as one list. The session's dialog is changed along the way and put back before
 * returning. OrderSelection sorts the names separately, so callers apply it before the files are
 * read.
 */
#include "dataio/reader_series.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>

#include "dataio/data_table_reader.h"
#include "dataio/raw_import.h"
#include "dataio/text_filters.h"
#include "platform/messages.h"

namespace qv {

namespace {

// The list is emptied too, so a second call does nothing; a failed unlink is ignored.
void RemoveFiles(std::vector<std::string>& paths) {
  for (const std::string& p : paths) ::unlink(p.c_str());
  paths.clear();
}

// Names compared with runs of digits as numbers, then as text.
bool NaturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // Leading zeros do not count; then the longer number is the larger.
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // "s2" sorts before "s010": without zeros the runs are "2" and "10", and one digit is less
      // than two. Comparing lengths first also avoids converting long runs to integers that could
      // overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    // Outside digit runs the comparison ignores case.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[j]));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  // Reached when the names differ at most in case or leading zeros, such as "a01" and "a1"; plain
  // text order then decides, so only identical names count as equal.
  return a < b;
}

// Each file converted by the reader into a hand-off file of its own, then the hand-off
// files read as one list by the own-format reader.
int ReadEachFile(const ReaderRegistry& readers, ReaderId id, ImportSession& session) {
  // A copy, because the loop overwrites session.dialog; every way out restores it from here.
  const OpenFileList selection = session.dialog;
  std::vector<std::string> handOffs;
  RawImport first;
  int result = readresult::Failed;
  for (std::size_t f = 0; f < selection.files.size(); ++f) {
    const std::string& file = selection.files[f];
    session.dialog.files = {file};
    session.dialog.fileName = file;
    session.dialog.shownNames.clear();
    // The list's growth during the run shows whether this file produced a hand-off.
    const std::size_t before = handOffs.size();
    session.seriesHandOffs = &handOffs;
    const int code = readers.Run(id, session, file);
    // Reset at once, since the pointer refers to a local vector that must not be reached after
    // this function.
    session.seriesHandOffs = nullptr;
    // One bad file ends the whole series: the hand-offs made so far are deleted and nothing is
    // read. A file that converts without a hand-off counts as failed too.
    if (code == readresult::Failed || handOffs.size() == before) {
      if (code != readresult::Failed)
        ReportRefusal(session, ReaderName(id), NameWithoutFolder(file) + " gave no readings");
      else if (f > 0)
        ReportRefusal(session, ReaderName(id),
                      NameWithoutFolder(file) + " (selected with " +
                          NameWithoutFolder(selection.files[0]) + ") cannot be read");
      RemoveFiles(handOffs);
      session.dialog = selection;
      return readresult::Failed;
    }
    // A reader that handed over twice (one offer refused after its hand-off) counts once.
    while (handOffs.size() > before + 1) {
      ::unlink(handOffs[before].c_str());
      // Drops the older hand-off and keeps the last, so that handOffs[f] still belongs to
      // selection.files[f].
      handOffs.erase(handOffs.begin() + static_cast<std::ptrdiff_t>(before));
    }
    // What the reader set beside its hand-off (instrument, water, file name) is the
    // first file's.
    if (f == 0) first = CloneRawImport(session.raw);
  }
  // Both values are taken before `first` is moved from, and before ParseDataTable can change the
  // water resistivity in session.raw.
  const double waterResistivity = first.WaterResistivity;
  const bool waterMeasured = !first.ImportedWaterResistivity.IsEmpty();
  session.raw = std::move(first);
  session.dialog.files = handOffs;
  // front() exists here: the selection has at least two files and each has left exactly one
  // hand-off.
  session.dialog.fileName = handOffs.front();
  // The user's own names, in the same order as the hand-offs.
  session.dialog.shownNames = selection.files;
  std::string reason;
  result = ParseDataTable(session, selection.files.front(), &reason);
  if (result == readresult::Failed) ReportRefusal(session, ReaderName(id), reason);
  // The water resistivity the Syscal reader measured along the line, not its hand-off's.
  if (result != readresult::Failed && waterMeasured)
    session.raw.WaterResistivity = waterResistivity;
  // Only now, after parsing, can the temporary files go, whether or not the parse succeeded.
  RemoveFiles(handOffs);
  session.dialog = selection;
  return result;
}

}  // namespace

// The switch has no default, so compilers that check enum switches can point out a new ReaderId;
// the return after it covers values outside the enum.
SelectionUse SelectionUseOf(ReaderId id) {
  switch (id) {
    case ReaderId::Project:  // a binary project says itself that it opens alone
    case ReaderId::Skala:
    case ReaderId::Omega:
    case ReaderId::SmartTem:
    case ReaderId::SuperSting:
    case ReaderId::Res2dInv:
    case ReaderId::Mae:
      return SelectionUse::List;
    case ReaderId::Gdd:
    case ReaderId::Geosoft:
    case ReaderId::Zonge:
    case ReaderId::ZongeAveraged:
    case ReaderId::Lgm:
    case ReaderId::Scintrex:
    case ReaderId::Pasi:
    case ReaderId::Terrameter:
    case ReaderId::Urf:
    case ReaderId::Ares:
    case ReaderId::GeneralArray:
      return SelectionUse::EachFile;
    case ReaderId::AbemAmp:
    case ReaderId::ProfileR:
    case ReaderId::Qxm:
    case ReaderId::Configuration:
    case ReaderId::Sens2dInv:
      return SelectionUse::FirstOnly;
  }
  return SelectionUse::FirstOnly;
}

int RunOnSelection(const ReaderRegistry& readers, ReaderId id, ImportSession& session,
                   const std::string& fileName) {
  const std::size_t count = session.dialog.files.size();
  // An empty list also goes straight to the reader, which then works from fileName; below this
  // line front() is valid.
  if (count <= 1) return readers.Run(id, session, fileName);
  switch (SelectionUseOf(id)) {
    case SelectionUse::List:
      return readers.Run(id, session, fileName);
    case SelectionUse::EachFile:
      return ReadEachFile(readers, id, session);
    case SelectionUse::FirstOnly:
      break;
  }
  const OpenFileList selection = session.dialog;
  session.dialog.files = {selection.files.front()};
  session.dialog.fileName = selection.files.front();
  const int code = readers.Run(id, session, selection.files.front());
  session.dialog = selection;
  // The warning appears only after a successful read, because it says that the first file was
  // opened.
  if (code != readresult::Failed)
    platform::ShowMessage(std::string(ReaderName(id)) + " reads one file at a time: " +
                              NameWithoutFolder(selection.files.front()) + " was opened, the " +
                              std::to_string(count - 1) + " other selected file" +
                              (count == 2 ? " was" : "s were") + " not read.",
                          platform::MessageKind::Warning);
  return code;
}

// Folders are ignored; files of the same name from different folders keep the order in which they
// came.
void OrderSelection(std::vector<std::string>& files) {
  std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return NaturalLess(NameWithoutFolder(a), NameWithoutFolder(b));
  });
}

}  // namespace qv
