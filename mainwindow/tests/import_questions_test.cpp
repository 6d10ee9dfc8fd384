#include "mainwindow/import_questions.h"

#include <optional>
#include <string>

#include "platform/messages.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Without a window every edit is one input box of the scripted handler.
TEST(ImportQuestions, DistancesFromTheMidpoint) {
  struct Case {
    std::optional<std::string> gps, echo, meter;  // nullopt: Cancel
    std::array<double, 3> distances;
  };
  const Case cases[] = {
      {"1.5", "-2,5", "0.25", {1.5, -2.5, 0.25}},
      {"x", "", "3", {0.0, 0.0, 3.0}},            // no number counts as 0
      {"4", std::nullopt, "9", {4.0, 0.0, 0.0}},  // read as far as answered
  };
  for (const Case& c : cases) {
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scoped(messages);
    messages.InputNext(c.gps);
    messages.InputNext(c.echo);
    messages.InputNext(c.meter);
    EXPECT_EQ(AskDistancesFromMidpoint(), c.distances) << c.gps.value_or("(cancel)");
    EXPECT_EQ(messages.Count(" To GPS channel"), 1);
  }
}

}  // namespace
}  // namespace qv
