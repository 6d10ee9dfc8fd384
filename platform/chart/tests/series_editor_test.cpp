/*
 * Checks the series editor and its colour box without a user: the tests set the controls directly
 * and read the results from the series or the box. The editor copies the series into its controls
 * when built and writes back only in Apply, so the style text serves as a snapshot to show that
 * nothing changed in between. The colour box reports through a callback, and a replaced picker
 * function stands in for the colour dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include "platform/chart/line_series.h"
#include "platform/chart/series_editor.h"
#include "platform/chart/series_style_text.h"
#include "platform/ui/color_combo_box.h"

namespace qv::platform {
namespace {

TEST(SeriesEditor, StartsFromTheSeriesAndWritesOnlyWhenApplied) {
  LineSeries series;
  series.Color = RgbColor(0, 0, 128);
  series.Pointer.style = PointerStyle::Circle;
  series.Pointer.brush.color = kWhite;
  series.Pointer.pen.color = kColorDefault;  // drawn in the series colour
  series.LinePen.width = 2;
  const std::string before = SeriesStyleToText(series);

  SeriesEditor editor(series);
  EXPECT_EQ(editor.SeriesColor->SelectedColor(), RgbColor(0, 0, 128));
  // The list position is compared with the enum value, so the shapes in the box must keep the
  // order of PointerStyle.
  EXPECT_EQ(editor.PointerShape->currentIndex(), static_cast<int>(PointerStyle::Circle));
  EXPECT_EQ(editor.PointerBorder->SelectedColor(), RgbColor(0, 0, 128));
  EXPECT_EQ(editor.LineWidth->value(), 2);
  editor.PointerShape->setCurrentIndex(static_cast<int>(PointerStyle::Diamond));
  editor.PointerWidth->setValue(5);
  editor.PointerFill->SetSelectedColor(RgbColor(12, 34, 56));  // not a listed colour
  editor.MarksVisible->setChecked(true);
  EXPECT_EQ(SeriesStyleToText(series), before);  // nothing until applied

  editor.Apply();
  EXPECT_EQ(series.Pointer.style, PointerStyle::Diamond);
  EXPECT_EQ(series.Pointer.horizSize, 5);
  EXPECT_EQ(series.Pointer.brush.color, RgbColor(12, 34, 56));
  // The border was shown in the series colour because the pen had the default colour. Apply writes
  // that shown colour into the pen, so afterwards it is a fixed colour.
  EXPECT_EQ(series.Pointer.pen.color, RgbColor(0, 0, 128));
  EXPECT_TRUE(series.Marks.visible);
}

TEST(ColorComboBox, CustomColoursAreAskedForAndACancelKeepsTheColour) {
  ColorComboBox box;
  box.SetSelectedColor(kRed);
  ChartColor reported = kColorNone;
  box.OnColorChanged = [&](ChartColor c) { reported = c; };
  ChartColor answer = kColorNone;  // cancelled
  // The answer is captured by reference, so changing the variable below changes what the next pick
  // returns; kColorNone means cancelled.
  box.PickCustomColor = [&](ChartColor) { return answer; };
  const int custom = box.findText("Custom...");
  // Emitting the signal acts as the user's choice of the entry but does not itself move the
  // current index.
  emit box.activated(custom);
  EXPECT_EQ(box.SelectedColor(), kRed);
  EXPECT_EQ(reported, kColorNone);
  answer = RgbColor(1, 2, 3);
  emit box.activated(custom);
  EXPECT_EQ(box.SelectedColor(), RgbColor(1, 2, 3));
  EXPECT_EQ(reported, RgbColor(1, 2, 3));
  // Choosing the colour shown again is no change.
  reported = kColorNone;
  emit box.activated(box.currentIndex());
  EXPECT_EQ(reported, kColorNone);
}

}  // namespace
}  // namespace qv::platform
