/*
 * Checks the text drawn on a polygon, chosen by its caption type and the surveys present, and the
 * conversion of surface heights into depths below the highest point.
 */
#include "modeltools/polygon_labels.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PolygonLabels, CaptionTypesAndSurveys) {
  aaa p = EditorDefaultPolygonParams();
  p[polyparam::Resistivity] = 150.0;
  p[polyparam::Polarizability] = 2.0;
  p[polyparam::Density] = 2.5;
  p[polyparam::Susceptibility] = 0.0;
  p[polyparam::Caption] = std::string("clay lens");
  const PolygonLabelSurveys all{true, 1.0, true, true};
  struct Case {
    int type;
    bool show;
    PolygonLabelSurveys surveys;
    const char* text;
  };
  // The survey's number scales polarizability: 2 with factor 1 prints 2, with factor 10 it prints
  // 20. With show off, the caption is used even for type 2.
  for (const Case& c : {Case{2, true, all, "150, 2, 2.50, 0"}, Case{2, true, {}, "150"},
                        Case{2, true, {true, 10.0, false, false}, "150, 20"},
                        Case{1, true, all, "150"}, Case{0, true, all, " "},
                        Case{3, true, all, "clay lens"}, Case{2, false, all, "clay lens"}}) {
    p[polyparam::CaptionType] = c.type;
    EXPECT_EQ(PolygonLabelText(p, c.show, c.surveys), c.text) << c.type;
  }
  p[polyparam::Resistivity] = 12.25;
  p[polyparam::CaptionType] = 1;
  EXPECT_EQ(PolygonLabelText(p, true, all), "12.25");
}

TEST(PolygonLabels, TopographyBecomesDepthsBelowTheSummit) {
  const arofcomplexM depths = TopographyDepths(arofcomplexM{{0, 100}, {50, 110}, {100, 100}});
  ASSERT_EQ(depths.Length(), 3);
  EXPECT_EQ(depths[0].im, 10);
  EXPECT_EQ(depths[1].im, 0);
  EXPECT_EQ(depths[2].im, 10);
  // A single point keeps its value; subtracting it from itself as the summit would give 0 instead
  // of 42.
  EXPECT_EQ(TopographyDepths(arofcomplexM{{5, 42}})[0].im, 42);
}

}  // namespace
}  // namespace qv
