/*
 * Drives the menu handlers for cutting and for the editor's drawing mode against fake hosts.
 * RecordingCuttingHost logs the calls in order, so the tests can check which calculations run and
 * in what sequence, and FakeEditor exposes the drawing flags. Prompts are answered from a script,
 * which keeps the tests free of dialogs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "presentation/cutting_commands.h"
#include "presentation/cutting_host.h"
#include "presentation/sensitivity_view_commands.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Records the calls of the "Cut by sensitivity" handler into the calculation object.
class RecordingCuttingHost : public HeadlessCuttingHost {
 public:
  // The flags are what the host claims to have. The recorded calculations do not change them, so
  // each case fixes them beforehand.
  bool hasSensitivity = false, hasMesh = false;
  // The cancelled prompt must end with this starting level.
  double level = 10;
  std::vector<std::string> calls;

  void ResetSensitivity() override { calls.push_back("ResetSensitivity"); }
  double SensitivityCutLevel() const override { return level; }
  void SetSensitivityCutLevel(double value) override {
    level = value;
    calls.push_back("SetLevel");
  }
  void ClearStopRequest() override { calls.push_back("ClearStop"); }
  bool HasCumulativeSensitivity() const override { return hasSensitivity; }
  bool HasMeshNodes() const override { return hasMesh; }
  void RunForwardProblem() override { calls.push_back("Forward"); }
  void CalcSensitivitySection() override { calls.push_back("Sensitivity"); }
  void BuildSensitivityCutPolygon(int mode) override {
    calls.push_back("Build " + std::to_string(mode));
  }
  void RepaintModelViews() override { calls.push_back("Repaint"); }
};

TEST(CuttingCommands, CutByAngleTakesTheMode) {
  CuttingSettings cut;
  // Starting from another mode makes the switch to ByAngle visible.
  cut.Mode = CutMode::UserDefined;
  RecordingCuttingHost host;
  Cuttingangle1Click(cut, host);
  EXPECT_EQ(cut.Mode, CutMode::ByAngle);
  // Choosing the angle cut needs no calculation, so the repaint must be the only call.
  EXPECT_EQ(host.calls, std::vector<std::string>{"Repaint"});
}

TEST(CuttingCommands, CutBySensitivityComputesWhatIsMissingAndAsksTheLevel) {
  struct Case {
    const char* name;
    bool hasSensitivity, hasMesh;
    // An empty optional stands for a cancelled prompt, unlike text that is not a number.
    std::optional<std::string> answer;
    double level;
    std::vector<std::string> calls;
  };
  const std::vector<std::string> tail{"SetLevel", "Build 0", "Repaint"};
  // The cases differ only in the calls before the level is stored. Even a cancelled prompt goes on
  // to store, build and repaint. Without a mesh the forward problem must run before the
  // sensitivity.
  auto with = [&](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Case cases[] = {
      {"nothing computed yet", false, false, "25", 25,
       with({"ClearStop", "ResetSensitivity", "Forward", "Sensitivity"})},
      {"a mesh but no sensitivity", false, true, "2,5", 2.5,
       with({"ClearStop", "ResetSensitivity", "Sensitivity"})},
      {"sensitivity at hand", true, true, "150", 150, with({"ClearStop", "ResetSensitivity"})},
      {"cancelled: the level shown", true, true, std::nullopt, 10,
       with({"ClearStop", "ResetSensitivity"})},
      {"not a number is stored as such", true, true, "abc", NoValue,
       with({"ClearStop", "ResetSensitivity"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScriptedMessages messages;
    // The handler has to be in place, with its answer queued, before the click. Both objects live
    // for one case, so the log starts empty and the single prompt can be counted.
    platform::ScopedMessageHandler scope(messages);
    messages.InputNext(c.answer);
    RecordingCuttingHost host;
    host.hasSensitivity = c.hasSensitivity;
    host.hasMesh = c.hasMesh;
    CuttingSettings cut;
    Cutbysensitivity1Click(cut, host);
    EXPECT_EQ(cut.Mode, CutMode::BySensitivity);
    // The comma in 2,5 is read as a decimal sign, and 150 is stored unclamped although the prompt
    // names 0..100%.
    EXPECT_EQ(host.level, c.level);
    EXPECT_EQ(host.calls, c.calls);
    ASSERT_EQ(messages.Log().size(), 1u);
    EXPECT_EQ(messages.Log()[0].text, "0..100%");
  }
}

class FakeEditor : public EditorDrawHost {
 public:
  // A null pointer tells the handler that no data editor exists.
  EditorDrawMode* DataEditorDrawMode() override { return withEditor ? &mode : nullptr; }
  void OpenPotentialFieldEditor() override { ++opened; }
  EditorDrawMode mode;
  bool withEditor = true;
  int opened = 0;
};

TEST(EditorDrawCommands, EachItemSetsTheFlagsAndForgetsTheLastSource) {
  struct Case {
    // Plain function pointers let one loop run the three handlers.
    void (*handler)(EditorDrawHost&);
    bool sensitivity, contours;
  };
  const Case cases[] = {{Potentialdistribution1Click, false, false},
                        {Sensitivity2Click, true, false},
                        {Sensitivitycontour1Click, true, true}};
  for (const Case& c : cases) {
    FakeEditor editor;
    // The flags start as the opposite of the expected ones and the sources at 4 and 7, so a field
    // the handler leaves alone fails the test.
    editor.mode = {!c.sensitivity, !c.contours, 4, 7};
    c.handler(editor);
    EXPECT_EQ(editor.mode.DrawSensitivity, c.sensitivity);
    EXPECT_EQ(editor.mode.DrawContours, c.contours);
    EXPECT_EQ(editor.mode.LastSourceA, -1);
    EXPECT_EQ(editor.mode.LastSourceB, -1);
    EXPECT_EQ(editor.opened, 1);
  }
  FakeEditor none;  // no data editor yet: only the display switches
  none.withEditor = false;
  Sensitivity2Click(none);
  // The null mode is passed over, yet the request to open the potential field editor still goes
  // out once.
  EXPECT_EQ(none.opened, 1);
}

}  // namespace
}  // namespace qv
