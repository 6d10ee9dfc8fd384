/*
 * Checks that ShowMessage, the question functions and the input boxes go to the handler installed
 * by the innermost ScopedMessageHandler, and what the scripted, batch and console handlers answer.
 * The scripted handler takes its replies from lists filled beforehand, so these must be queued
 * before the call that uses them up.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

TEST(Messages, ScriptedHandlerRecordsAndAnswersFromItsList) {
  ScriptedMessages script;
  ScopedMessageHandler scope(script);
  script.AnswerNext(Answer::No);
  script.InputNext("2.5");
  // A queued nullopt is a reply of its own and is returned as such; only when the list is used up
  // does the box return its default "0", as in the third call below.
  script.InputNext(std::nullopt);

  ShowMessage("Error in data file!", MessageKind::Error);
  EXPECT_FALSE(AskYesNo("Remote to infinite?"));
  EXPECT_TRUE(AskYesNo("Remote to infinite?"));  // list used up: the default
  EXPECT_EQ(InputBox("Shift", "First electrode position shift", "0"), "2.5");
  EXPECT_EQ(InputBox("Shift", "First electrode position shift", "0"), std::nullopt);
  EXPECT_EQ(InputBox("Shift", "First electrode position shift", "0"), "0");

  EXPECT_EQ(script.Messages(), std::vector<std::string>{"Error in data file!"});
  EXPECT_EQ(script.Count("Remote to infinite?"), 2);
  // The log holds every kind of call: one message, two questions and three inputs.
  EXPECT_EQ(script.Log().size(), 6u);
}

TEST(Messages, ScopeRestoresThePreviousHandler) {
  ScriptedMessages outer, inner;
  ScopedMessageHandler a(outer);
  {
    ScopedMessageHandler b(inner);
    ShowMessage("inner");
  }
  ShowMessage("outer");
  EXPECT_EQ(inner.Messages(), std::vector<std::string>{"inner"});
  EXPECT_EQ(outer.Messages(), std::vector<std::string>{"outer"});
}

TEST(Messages, BatchAnswersWithDefaultsAndCancelNeedsACancelButton) {
  BatchMessages batch;
  {
    ScopedMessageHandler scope(batch);
    EXPECT_EQ(AskQuestion("Save changes to project?", true, Answer::Cancel), Answer::Cancel);
    EXPECT_EQ(InputBox("c", "p", "7"), "7");
  }
  ScriptedMessages script;
  ScopedMessageHandler scope(script);
  script.AnswerNext(Answer::Cancel);
  // The question offers no cancel button, so the scripted Cancel comes back as No, not as the
  // default Yes.
  EXPECT_EQ(AskQuestion("Continue?", false, Answer::Yes), Answer::No);
}

// A secret is neither printed by the engines' console handler nor recorded by the
// scripted one; where nobody can type it, it stays as it was.
TEST(Messages, SecretInputShowsAndRecordsNoSecret) {
  ConsoleMessages console;
  BatchMessages batch;
  for (MessageHandler* handler : std::initializer_list<MessageHandler*>{&console, &batch}) {
    ScopedMessageHandler scope(*handler);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SecretInputBox("API_KEY", "", "s3cret-key"), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("s3cret"), std::string::npos);
  }
  ScriptedMessages script;
  ScopedMessageHandler scope(script);
  script.InputNext("new-key");
  EXPECT_EQ(SecretInputBox("API_KEY", "", "s3cret-key"), "new-key");
  // Unlike InputBox, an unanswered secret box does not return the value passed in; nullopt tells
  // the caller that nothing was entered.
  EXPECT_EQ(SecretInputBox("API_KEY", "", "s3cret-key"), std::nullopt);  // list used up
  ASSERT_EQ(script.Log().size(), 2u);
  for (const ScriptedMessages::Entry& e : script.Log()) EXPECT_EQ(e.text, "API_KEY");
}

}  // namespace
}  // namespace qv::platform
