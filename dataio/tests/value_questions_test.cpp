/*
 * Drives the repeated value question with scripted answers and with a batch handler, and checks
 * both the value returned and how often the question was put.
 */
#include "dataio/value_questions.h"

#include <gtest/gtest.h>

#include "platform/messages.h"

namespace qv {
namespace {

TEST(AskValueUntilValidTest, AsksAgainUntilANumberAndStopsOnCancel) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  messages.InputNext("abc");
  messages.InputNext("20000");  // outside the limits
  // The comma counts as a decimal point, so this third answer is the first one accepted.
  messages.InputNext("2,5");
  EXPECT_EQ(AskValueUntilValid("f.qxm", "Set horisontal scale", "1", 0.001, 10000, true), 2.5);
  EXPECT_EQ(messages.Count("Set horisontal scale"), 3);

  messages.Reset();
  messages.InputNext("x");
  messages.InputNext(std::nullopt);
  EXPECT_EQ(AskValueUntilValid("f.qxm", "Set horisontal scale", "1", 0.001, 10000, true),
            std::nullopt);

  // Nobody to ask: an unusable default ends the question instead of repeating it.
  platform::BatchMessages batch;
  platform::ScopedMessageHandler batchScope(batch);
  // With the last argument false, the limits 0 and 0 do not bind: the default 3 is accepted below.
  EXPECT_EQ(AskValueUntilValid("f", "Minimal spacing", "", 0, 0, false), std::nullopt);
  EXPECT_EQ(AskValueUntilValid("f", "Minimal spacing", "3", 0, 0, false), 3);
}

}  // namespace
}  // namespace qv
