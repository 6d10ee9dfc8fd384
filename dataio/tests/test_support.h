#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/headless_import_context.h"
#include "dataio/import_context.h"
#include "platform/messages.h"

namespace qv::testing {

// A folder of its own for each test, removed afterwards; messages are scripted.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id together with suite and test name keeps tests running in parallel processes
    // out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("qv_dataio_") + std::to_string(::getpid()) + "_" + info->test_suite_name() +
            "_" + info->name());
    // A run that ended before TearDown may have left a folder of the same name; its files must not
    // leak into this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes the bytes as they are (no line-end translation) and returns the path.
  std::string Write(const std::string& name, std::string_view bytes) {
    const std::string path = (dir_ / name).string();
    // An existing file of that name is replaced. The stream closes when the function returns, so
    // the caller can open the path at once.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Only builds the path and creates nothing, so it also serves for files that must be missing or
  // that the tested code writes.
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  platform::ScriptedMessages messages_;
  // Must stay declared after messages_: it refers to that object, and members are destroyed in
  // reverse order, so the handler goes first.
  platform::ScopedMessageHandler scope_{messages_};
};

// A host that records the calls the tests look at, in order.
class RecordingHost : public HeadlessImportContext {
 public:
  std::vector<std::string> calls;
  bool hasData = false;
  bool modelingMode = false;
  int scriptRunMode = 0;
  double quality = -1.0;
  int cells = 0;
  int layers = 0;
  std::vector<LayerGroup> groups;
  std::string caption;
  std::vector<std::pair<int, std::string>> status;

  bool HasData() const override { return hasData; }
  bool OpenInModelingMode() const override { return modelingMode; }
  void TickOpenInModelingMode() override { calls.push_back("TickOpenInModelingMode"); }
  int ScriptRunMode() const override { return scriptRunMode; }
  void ShowStatus(int panel, std::string_view text) override {
    // Copies the text, since the view need not outlive the call. Status texts and captions are
    // kept in their own fields and do not appear in calls.
    status.emplace_back(panel, std::string(text));
  }
  int ModelCellCount() const override { return cells; }
  int ModelLayerCount() const override { return layers; }
  void ClearForNewLoad() override { calls.push_back("ClearForNewLoad"); }
  void MarkDataLoaded(const arofcomplexM&) override {
    // Changes what HasData answers from here on, so code that asks after loading sees data even if
    // the test started with none. ClearForNewLoad does not set it back.
    hasData = true;
    calls.push_back("MarkDataLoaded");
  }
  void PrepareData(bool clearPolygon, bool reset) override {
    // Both flags become part of the entry: clearPolygon true and reset false give "PrepareData
    // 10".
    calls.push_back(std::string("PrepareData ") + (clearPolygon ? "1" : "0") + (reset ? "1" : "0"));
  }
  double EstimateDataQuality() override { return quality; }
  void RunMeshConstructor(bool, bool) override { calls.push_back("RunMeshConstructor"); }
  void ComputePseudoDepths() override { calls.push_back("ComputePseudoDepths"); }
  void TakeModelFromFile(const RawImport&) override { calls.push_back("TakeModelFromFile"); }
  void ShowProjectModel(const arofcomplexM&) override { calls.push_back("ShowProjectModel"); }
  void SetCaption(std::string_view text) override { caption = std::string(text); }
  void RunForwardCalculation(bool project) override {
    calls.push_back(project ? "RunForwardCalculation project" : "RunForwardCalculation");
  }
  void ArrangeForModelling() override { calls.push_back("ArrangeForModelling"); }
  void ArrangeForInterpretation() override { calls.push_back("ArrangeForInterpretation"); }
  void DecreaseParametersAuto(const std::vector<LayerGroup>& g) override {
    groups = g;
    calls.push_back("DecreaseParametersAuto");
  }
  void OpenCellGroupingSetup() override { calls.push_back("OpenCellGroupingSetup"); }

  // Compares whole entries, so arguments must be included: "PrepareData" alone does not match
  // "PrepareData 10".
  bool Called(std::string_view name) const {
    for (const auto& c : calls)
      if (c == name) return true;
    return false;
  }
  // The latest text shown on the panel, or an empty string if there was none.
  std::string Status(int panel) const {
    std::string last;
    for (const auto& [p, text] : status)
      if (p == panel) last = text;
    return last;
  }
};

}  // namespace qv::testing
