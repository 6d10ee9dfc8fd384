/*
 * Passes converted text to the own-format reader by way of a private file. LoadConvertedText
 * closes a reader's work: it calls ReadHandOff, which writes, parses and then removes or lists the
 * file, and finally reports the log.
 */
#include "dataio/readers/hand_off.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "dataio/data_table_reader.h"
#include "dataio/reading_acceptance.h"
#include "platform/private_folder.h"

namespace qv {

bool IsHandOffFile(std::string_view path) {
  const std::filesystem::path file{std::string(path)};
  std::string stem = file.stem().string();
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (stem == "tmp") return true;
  const std::string& folder = platform::PrivateFolder();
  if (folder.empty() || !file.has_parent_path()) return false;
  std::error_code ec;
  // Compares the folders on disk, not their spelling, so a linked path matches too; an error
  // counts as no match.
  return std::filesystem::equivalent(file.parent_path(), std::filesystem::path(folder), ec);
}

int ReadHandOff(ImportSession& session, const std::string& text, ReaderLog& log, const char* name) {
  std::string error;
  // A file of a series keeps its converted text until the whole series is read.
  std::vector<std::string>* series = session.seriesHandOffs;
  // Gives "series1_tmp.tmp", then "series2_tmp.tmp", so that a later file does not overwrite one
  // still listed.
  const std::string own =
      series ? "series" + std::to_string(series->size() + 1) + "_" + name : std::string(name);
  const auto path = platform::WritePrivateFile(own, text, &error);
  if (!path) {
    log.Fail("the converted data cannot be written to the temporary folder (" + error + ")");
    return readresult::Failed;
  }
  // Saved before the dialog is redirected, because a failed parse has to put the user's list back.
  const OpenFileList before = session.dialog;
  session.dialog.files = {*path};
  session.dialog.fileName = *path;
  LeftOutReadings leftOut;
  const int result = ParseDataTable(session, *path, nullptr, &leftOut);
  // A series file that failed is removed like a single one, and its number is used again.
  if (series && result != readresult::Failed)
    series->push_back(*path);
  else
    ::unlink(path->c_str());
  if (result == readresult::Failed) {
    session.dialog = before;
    if (leftOut.Total() > 0) log.Note(0, LeftOutText(leftOut) + " left out");
  }
  return result;
}

int LoadConvertedText(ImportSession& session, const std::string& fileName, bool converted,
                      const std::string& text, ReaderLog& log, std::string_view readerName) {
  int result = readresult::Failed;
  if (converted) {
    result = ReadHandOff(session, text, log);
    if (result == readresult::Failed)
      log.Fail("no line holds a usable reading");
    else
      session.raw.DataFileName = fileName;
  }
  log.Report(session, readerName);
  return result;
}

}  // namespace qv
