/*
 * Checks how menu hints become the single line of the help window, and how an item without a
 * stored hint gets a sentence built from its caption.
 */
#include <gtest/gtest.h>

#include "mainwindow/menu_hints.h"

namespace qv {
namespace {

TEST(MenuHints, TheHelpWindowShowsOneLineWithSingleBlanks) {
  const struct {
    const char* hint;
    const char* line;
  } cases[] = {
      {"Shows set of tools for model and mesh editing.",
       "Shows set of tools for model and mesh editing."},
      {"a|b!  c", "a b c"},
      {" lead|  x", " lead x"},
      {"for exchanging between |softwares", "for exchanging between softwares"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuHintLine(c.hint), c.line) << c.hint;
}

// A doubled ampersand in a caption stands for one literal ampersand. The two flags choose the
// sentence: neither gives "Runs", the first "Commands of", the second "Switches".
TEST(MenuHints, ItemsWithoutAHintOfTheirOwnGetOneFromTheirCaption) {
  EXPECT_EQ(MenuHintText("ModelEditortoolbar1"), "Shows set of tools for model and mesh editing.");
  EXPECT_TRUE(MenuHintText("NoSuchItem1").empty());
  EXPECT_EQ(CaptionHint("Resistivity&&IP summary plot", false, false),
            "Runs \"Resistivity&IP summary plot\".");
  EXPECT_EQ(CaptionHint("Cutting", true, false), "Commands of \"Cutting\".");
  EXPECT_EQ(CaptionHint("Semitransparent", false, true), "Switches \"Semitransparent\" on or off.");
}

}  // namespace
}  // namespace qv
