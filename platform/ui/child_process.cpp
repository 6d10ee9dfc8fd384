/*
 * Runs one program at a time by spinning a local event loop until the process has finished or
 * failed to start. The process object lives in the running call's frame, and a member pointer
 * lends it to the other methods, so a handler served by that loop can end the program.
 */
#include "platform/ui/child_process.h"

#include <QDir>
#include <QEventLoop>
#include <QStringList>

namespace qv::platform {

ChildProcess::~ChildProcess() {
  Terminate();
}

bool ChildProcess::Running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

// Only asks for the end and does not wait: the `finished` signal later stops the loop in Run,
// which then reports `crashed`.
bool ChildProcess::Terminate() {
  if (!Running()) return false;
  terminated_ = true;
  process_->kill();
  return true;
}

ChildProcessResult ChildProcess::Run(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& workingFolder,
                                     const OutputHandler& onOutput) {
  ChildProcessResult result;
  const QString path = QString::fromStdString(program);
  // Tests the pointer, not Running(): a handler may call Run again after the program has ended but
  // before the first call has returned.
  if (process_) {
    result.error = "a program is running already";
    return result;
  }
  if (!QDir::isAbsolutePath(path)) {
    result.error = "not an absolute path: " + program;
    return result;
  }
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);

  QProcess process;
  process.setProgram(path);
  process.setArguments(args);
  process.setWorkingDirectory(QString::fromStdString(workingFolder));
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setInputChannelMode(QProcess::ForwardedInputChannel);
  process_ = &process;
  terminated_ = false;
  // Whatever happens in the handlers, the object forgets the process with this frame.
  struct Forget {
    QProcess*& p;
    // Declared after `process`, so it clears the pointer before the process is destroyed, on every
    // return.
    ~Forget() { p = nullptr; }
  } forget{process_};

  QEventLoop loop;
  bool failedToStart = false;
  auto readAll = [&] {
    const QByteArray bytes = process.readAllStandardOutput();
    if (!bytes.isEmpty() && onOutput)
      onOutput(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  };
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, readAll);
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // A program that never started emits no `finished`, so this must stop the loop; a crash is
  // followed by `finished`.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    failedToStart = true;
    loop.quit();
  });
  process.start();
  // A start that failed at once has nothing to wait for (a quit before exec is lost).
  if (!failedToStart) loop.exec();
  if (failedToStart) {
    result.error = process.errorString().toStdString();
    return result;
  }
  // Takes output still buffered when the loop stopped.
  readAll();
  result.started = true;
  result.crashed = terminated_ || process.exitStatus() == QProcess::CrashExit;
  result.exitCode = process.exitCode();
  return result;
}

}  // namespace qv::platform
