/*
 * Checks the runner's path, then starts it detached with its streams on the null device. Only a
 * failure to start is reported; how the script ends is not seen here.
 */
#include "platform/ui/script_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace qv::platform {

bool IsExistingFile(const std::string& path) {
  if (path.empty()) return false;
  const QFileInfo info(QString::fromStdString(path));
  // `isFile` follows symbolic links, so a link to a file counts.
  return info.exists() && info.isFile();
}

std::string StartScriptRunner(const std::string& runnerPath, const std::string& scriptPath) {
  const QString program = QString::fromStdString(runnerPath);
  if (!QFileInfo(program).isAbsolute()) return "the script runner's path is not absolute";
  if (!IsExistingFile(runnerPath)) return "the script runner " + runnerPath + " does not exist";
  QProcess process;
  process.setProgram(program);
  process.setArguments({QStringLiteral("-x"), QString::fromStdString(scriptPath)});
  // The folder without the file name: /a/b/plot.txt gives /a/b.
  process.setWorkingDirectory(QFileInfo(QString::fromStdString(scriptPath)).absolutePath());
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  // A detached program outlives `process`, which is destroyed on return.
  if (!process.startDetached()) return process.errorString().toStdString();
  return {};
}

}  // namespace qv::platform
