/*
 * Checks the way of polygon parameters into dialog texts and back: ShowBodyParameters and
 * ShowBodyBounds format them, ApplyBodyParameters and StoreBodyBounds take the edited texts. The
 * cases cover the unit factor of the polarizability, texts that are no numbers, blank captions,
 * the copied pattern and refused bounds. ThreePolygons supplies the nested groups that the group
 * and polygon indices address.
 */
#include "modeltools/body_parameters.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

AllSpolygon ThreePolygons() {
  AllSpolygon all;
  for (int g = 0; g < 2; ++g) {
    SPolygon group;
    for (int i = 0; i < 2 - g; ++i)
      group.Append(Polygon{arofintM{0, 1, 2}, EditorDefaultPolygonParams()});
    all.Append(group);
  }
  return all;  // the frame and one more in group 0, one in group 1
}

TEST(BodyParameters, PolarizabilityInTheChosenUnitAndTextsWrittenBack) {
  AllSpolygon all = ThreePolygons();
  // The last argument multiplies the held polarizability for display: a held 1 shows as 10 with
  // factor 10, and a typed 20 is held as 2.
  BodyParameterTexts t = ShowBodyParameters(all[1][0].params, 10);
  EXPECT_EQ(t.polarizability, "10");
  EXPECT_EQ(t.polarizabilityUnit, "mV/V");
  EXPECT_EQ(t.resistivity, "100");
  EXPECT_EQ(ShowBodyParameters(all[1][0].params, 1).polarizabilityUnit, "%");

  t.polarizability = "20";
  t.resistivity = "abc";  // no number: the parameter stays
  t.density = "2.5";
  t.caption = "";
  t.electronic = true;
  ASSERT_TRUE(ApplyBodyParameters(all, 1, 0, t, 10));
  const aaa& p = all[1][0].params;
  EXPECT_EQ(std::get<double>(p[polyparam::Polarizability]), 2.0);
  EXPECT_EQ(std::get<double>(p[polyparam::Resistivity]), 100.0);
  EXPECT_EQ(std::get<double>(p[polyparam::Density]), 2.5);
  // An empty caption is held as one blank, not as an empty string.
  EXPECT_EQ(std::get<std::string>(p[polyparam::Caption]), " ");
  EXPECT_EQ(std::get<std::int32_t>(p[polyparam::ConductorType]), kUnsetPolygonParam);
  // Group 2 does not exist, since the groups are numbered 0 and 1.
  EXPECT_FALSE(ApplyBodyParameters(all, 2, 0, t, 10));
}

// A new polygon's caption is the blank of "no caption": the dialog shows it empty, so
// that a typed caption does not start with it.
TEST(BodyParameters, TheNoCaptionBlankIsNotShownAndTypedCaptionsAreTrimmed) {
  AllSpolygon all = ThreePolygons();
  all[1][0].params[polyparam::Caption] = std::string(" ");
  BodyParameterTexts t = ShowBodyParameters(all[1][0].params, 1);
  EXPECT_EQ(t.caption, "");
  // Trimming takes the outer blanks and leaves the one between the words.
  t.caption = " Clay lens ";
  ASSERT_TRUE(ApplyBodyParameters(all, 1, 0, t, 1));
  EXPECT_EQ(std::get<std::string>(all[1][0].params[polyparam::Caption]), "Clay lens");
  EXPECT_EQ(ShowBodyParameters(all[1][0].params, 1).caption, "Clay lens");
}

TEST(BodyParameters, TickedPatternGoesToEveryPolygonButTheFrame) {
  AllSpolygon all = ThreePolygons();
  all[1][0].params[polyparam::Brush] = std::string("255#6");
  BodyParameterTexts t = ShowBodyParameters(all[1][0].params, 1);
  t.copyPattern = true;
  ASSERT_TRUE(ApplyBodyParameters(all, 1, 0, t, 1));
  EXPECT_EQ(std::get<std::string>(all[0][1].params[polyparam::Brush]), "255#6");
  // Polygon 0 of group 0 is the frame and keeps its default brush although the copy was ticked.
  EXPECT_EQ(std::get<std::string>(all[0][0].params[polyparam::Brush]), kDefaultPolygonBrushText);
}

TEST(BodyParameters, BoundsStoredOnlyFromOkAndARangeHoldingTheValue) {
  aaa p = EditorDefaultPolygonParams();
  EXPECT_EQ(ShowBodyBounds(p, BodyValue::Resistivity, 1).minimum, "*");
  struct Case {
    BoundsTexts texts;
    bool accepted;
    bool stored;
  };
  for (const Case& c : {Case{{"200", "300"}, true, false},  // the range misses 100
                        Case{{"*", "300"}, true, false},    // no minimum: nothing
                        Case{{"10", "*"}, false, false},    // closed without OK
                        Case{{"10", "*"}, true, true}}) {
    aaa q = p;
    EXPECT_EQ(StoreBodyBounds(q, BodyValue::Resistivity, "100", c.texts, c.accepted, 1), c.stored);
    // A refused entry must leave the whole parameter set as it was, not just the two bounds.
    if (!c.stored) EXPECT_EQ(q, p);
    if (c.stored) {
      EXPECT_EQ(std::get<double>(q[polyparam::ResistivityLow]), 10.0);
      // The upper bound sits in the slot right after the lower one; a "*" there is stored as the
      // unset value.
      EXPECT_EQ(std::get<std::int32_t>(q[polyparam::ResistivityLow + 1]), kUnsetPolygonParam);
      EXPECT_EQ(ShowBodyBounds(q, BodyValue::Resistivity, 1).minimum, "10");
    }
  }
  // Polarizability bounds are entered in the shown unit.
  ASSERT_TRUE(StoreBodyBounds(p, BodyValue::Polarizability, "10", {"5", "20"}, true, 10));
  // The typed 5 is divided by the factor 10. The value text "10" is in the same unit, so the range
  // 5 .. 20 holds it.
  EXPECT_EQ(std::get<double>(p[polyparam::PolarizabilityLow]), 0.5);
  EXPECT_EQ(ShowBodyBounds(p, BodyValue::Polarizability, 10).maximum, "20");
}

}  // namespace
}  // namespace qv
