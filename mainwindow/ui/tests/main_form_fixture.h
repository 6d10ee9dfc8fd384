#pragma once

#include <QApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mainwindow/ui/main_form.h"
#include "platform/messages.h"
#include "sections/settings_file.h"

#include <gtest/gtest.h>

namespace qv::testing {

// A settings file of the given text in the build folder.
inline std::string WriteSettingsFile(const std::string& name, const std::string& text) {
  const std::string file = std::string(QV_BINARY_DIR) + "/" + name;
  std::ofstream(file, std::ios::trunc) << text;
  return file;
}

// A main window on its own settings file, with a scripted message handler.
class MainFormTest : public ::testing::Test {
 protected:
  void Create(const std::string& settingsText = {}, std::vector<std::string> arguments = {}) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string settings = WriteSettingsFile("mainform_" + name + ".in", settingsText);
    SetProgramSettingsFileName(settings);
    MainFormOptions options;
    options.settingsFileName = settings;
    options.arguments = std::move(arguments);
    form = std::make_unique<TMainForm>(std::move(options));
  }
  void TearDown() override {
    form.reset();
    SetProgramSettingsFileName({});
  }

  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
  std::unique_ptr<TMainForm> form;
};

}  // namespace qv::testing
