#include "platform/repeated_messages.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// Kept while installed, each text once afterwards with its count; questions go through.
TEST(RepeatedMessages, EachTextOnceWithTheNumberOfRunsThatSaidIt) {
  ScriptedMessages script;
  ScopedMessageHandler scope(script);
  {
    RepeatedMessages repeated("windows");
    for (int i = 0; i < 3; ++i) ShowMessage("The mesh is not built.", MessageKind::Error);
    ShowMessage("Once only.");
    script.AnswerNext(Answer::No);
    EXPECT_EQ(AskQuestion("Go on?"), Answer::No);
    EXPECT_EQ(script.Messages().size(), 0u);
  }
  ASSERT_EQ(script.Messages().size(), 2u);
  EXPECT_EQ(script.Messages()[0], "The mesh is not built.\n\nThis was the case in 3 windows.");
  EXPECT_EQ(script.Log().back().messageKind, MessageKind::Information);
  EXPECT_EQ(script.Messages()[1], "Once only.");
  // The handler in force before is back.
  ShowMessage("After.");
  EXPECT_EQ(script.Messages().size(), 3u);
}

}  // namespace
}  // namespace qv::platform
