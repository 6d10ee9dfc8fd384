#pragma once

#include "platform/tests/test_paths.h"
#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mainwindow/ui/main_form.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/settings_file.h"

#include <gtest/gtest.h>

namespace qv::testing {

// A settings file of the given text in the build folder.
inline std::string WriteSettingsFile(const std::string& name, const std::string& text) {
  const std::string file = std::string(QV_BINARY_DIR) + "/" + name;
  std::ofstream(file, std::ios::trunc) << text;
  return file;
}

// The network of the tests: nothing is reachable unless a test says otherwise.
class OfflineHttpClient : public platform::HttpClient {
 public:
  platform::HttpResponse Fetch(const platform::HttpRequest&) override { return {}; }
};

class ScopedHttpClient {
 public:
  explicit ScopedHttpClient(platform::HttpClient& client)
      : previous_(platform::InstallHttpClient(&client)) {}
  ~ScopedHttpClient() { platform::InstallHttpClient(previous_); }
  ScopedHttpClient(const ScopedHttpClient&) = delete;
  ScopedHttpClient& operator=(const ScopedHttpClient&) = delete;

 private:
  platform::HttpClient* previous_;
};

// No test waits on a modal save dialog: while one lives, the dialog is cancelled (so a
// "yes" to the save question saves nothing unless a test says otherwise).
class ScopedCancelledSaveDialog {
 public:
  ScopedCancelledSaveDialog() : previous_(TMainForm::RunSaveDialog) {
    TMainForm::RunSaveDialog = [](TMainForm&, SaveDialogState&) { return false; };
  }
  ~ScopedCancelledSaveDialog() { TMainForm::RunSaveDialog = previous_; }
  ScopedCancelledSaveDialog(const ScopedCancelledSaveDialog&) = delete;
  ScopedCancelledSaveDialog& operator=(const ScopedCancelledSaveDialog&) = delete;

 private:
  bool (*previous_)(TMainForm&, SaveDialogState&);
};

// A main window on its own settings file, with a scripted message handler, no network
// and no save dialog.
class MainFormTest : public ::testing::Test {
 protected:
  void Create(const std::string& settingsText = {}, std::vector<std::string> arguments = {}) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    settingsFile = WriteSettingsFile("mainform_" + name + ".in", settingsText);
    Open(std::move(arguments));
  }
  // A new window on the settings file the last one used (a restart).
  void Open(std::vector<std::string> arguments = {}) {
    form.reset();
    platform::SetProgramSettingsFileName(settingsFile);
    MainFormOptions options;
    options.settingsFileName = settingsFile;
    options.arguments = std::move(arguments);
    form = std::make_unique<TMainForm>(std::move(options));
  }
  void TearDown() override {
    form.reset();
    platform::SetProgramSettingsFileName({});
  }

  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
  OfflineHttpClient offline;
  ScopedHttpClient scopedNetwork{offline};
  ScopedCancelledSaveDialog noSaveDialog;
  std::unique_ptr<TMainForm> form;
  std::string settingsFile;
};

}  // namespace qv::testing
