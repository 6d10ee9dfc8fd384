#include "dataio/readers/hand_off.h"

#include <unistd.h>

#include "dataio/data_table_reader.h"
#include "platform/private_folder.h"

namespace qv {

int ReadHandOff(ImportSession& session, const std::string& text, ReaderLog& log, const char* name) {
  std::string error;
  const auto path = platform::WritePrivateFile(name, text, &error);
  if (!path) {
    log.Fail("the converted data cannot be written to the temporary folder (" + error + ")");
    return readresult::Failed;
  }
  const OpenFileList before = session.dialog;
  session.dialog.files = {*path};
  session.dialog.fileName = *path;
  const int result = ParseDataTable(session, *path);
  ::unlink(path->c_str());
  if (result == readresult::Failed) session.dialog = before;
  return result;
}

}  // namespace qv
