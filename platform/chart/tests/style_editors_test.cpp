/*
 * Checks the fill patterns by painting them into small images and looking at the pixels, and the
 * pen, brush and gradient editors by setting their public controls directly. No dialog is run: an
 * editor is built, its controls are changed, and the result is read from its getters or from the
 * edited object after Apply. The pen and gradient tests take the object's text form before
 * touching a control and compare it again just before Apply, so an early write to a field in that
 * text is noticed.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSet>
#include <QSpinBox>

#include "platform/chart/style_text.h"
#include "platform/chart/ui/fill_patterns.h"
#include "platform/chart/ui/style_editors.h"
#include "platform/ui/color_combo_box.h"

namespace qv::platform {
namespace {

// Paints one pattern over mid grey, a colour that neither the tested patterns nor their white
// background use, so untouched pixels can be told from painted ones. At 16 by 16 the image holds
// two repeats of an 8-pixel bitmap each way.
QImage Filled(int pattern, ChartColor color) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(128, 128, 128));
  QPainter painter(&image);
  FillPattern(painter, QRectF(0, 0, 16, 16), pattern, color);
  painter.end();
  return image;
}

TEST(FillPatterns, EveryPatternIsItsOwnAndDrawsInItsColourOnWhite) {
  ASSERT_GT(BitmapPatternCount(), 0);
  EXPECT_LE(PatternCount(), 128);  // pattern numbers travel in 7 bits
  QSet<QString> seen;
  for (int p = 0; p < PatternCount(); ++p) {
    const QImage image = Filled(p, kRed);
    if (p == static_cast<int>(BrushStyle::Clear)) {
      EXPECT_EQ(image.pixelColor(3, 3), QColor(128, 128, 128)) << "clear draws nothing";
      continue;
    }
    // One character per pixel, 256 in all, row by row: the string is the pattern's shape, and
    // finding it in the set means that two numbers look alike.
    QString bits;
    int red = 0, white = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QColor c = image.pixelColor(x, y);
        red += c == QColor(Qt::red);
        white += c == QColor(Qt::white);
        bits += c == QColor(Qt::red) ? '1' : '0';
        EXPECT_TRUE(c == QColor(Qt::red) || c == QColor(Qt::white)) << PatternName(p).toStdString();
      }
    EXPECT_GT(red, 0) << PatternName(p).toStdString();
    // Solid covers the white completely, so only the others must show some of it.
    if (p != static_cast<int>(BrushStyle::Solid))
      EXPECT_GT(white, 0) << PatternName(p).toStdString();
    EXPECT_FALSE(seen.contains(bits)) << PatternName(p).toStdString() << " repeats a pattern";
    seen.insert(bits);
  }
  // A number past the table fills solid rather than nothing.
  EXPECT_EQ(Filled(127, kBlue).pixelColor(5, 5), QColor(Qt::blue));
}

TEST(BrushEditor, OffersTheBrushStylesOrTheWholeTable) {
  BrushEditor styles(static_cast<int>(BrushStyle::Cross), kGreen, false);
  EXPECT_EQ(styles.PatternTable->count(), kBrushStyleCount);
  EXPECT_EQ(styles.Pattern(), static_cast<int>(BrushStyle::Cross));
  EXPECT_EQ(styles.Color(), kGreen);
  styles.SetPattern(kFirstBitmapPattern);  // not offered: solid
  EXPECT_EQ(styles.Pattern(), 0);

  // With the bitmaps offered, rows and pattern numbers coincide: kFirstBitmapPattern + 2 is 10,
  // and row 10 carries the third bitmap's name.
  BrushEditor table(kFirstBitmapPattern + 2, kBlack, true);
  EXPECT_EQ(table.PatternTable->count(), PatternCount());
  EXPECT_EQ(table.Pattern(), kFirstBitmapPattern + 2);
  EXPECT_EQ(table.PatternTable->item(kFirstBitmapPattern + 2)->text(),
            PatternName(kFirstBitmapPattern + 2));
}

TEST(PenEditor, StartsFromThePenAndWritesOnlyWhenApplied) {
  ChartPen pen;
  pen.color = kColorDefault;
  pen.width = 3;
  pen.style = PenStyle::Dot;
  const std::string before = PenToText(pen);
  PenEditor editor(pen, kBlue);
  EXPECT_EQ(editor.PenColor->SelectedColor(), kBlue);  // "default" shows the owner's colour
  EXPECT_EQ(editor.Width->value(), 3);
  EXPECT_EQ(editor.Style->currentIndex(), static_cast<int>(PenStyle::Dot));
  editor.PenColor->SetSelectedColor(RgbColor(10, 20, 30));
  editor.Width->setValue(5);
  editor.Style->setCurrentIndex(static_cast<int>(PenStyle::DashDot));
  editor.Ends->setCurrentIndex(static_cast<int>(PenEnd::Flat));
  editor.Visible->setChecked(false);
  EXPECT_EQ(PenToText(pen), before);
  editor.Apply();
  EXPECT_EQ(pen.color, RgbColor(10, 20, 30));
  EXPECT_EQ(pen.width, 5);
  EXPECT_EQ(pen.style, PenStyle::DashDot);
  EXPECT_EQ(pen.end, PenEnd::Flat);
  EXPECT_FALSE(pen.visible);
}

TEST(GradientEditor, TwoOrThreeColoursAndNothingUntilApplied) {
  ChartGradient g;
  // A middle colour other than kColorNone is what makes the editor open with its middle box
  // ticked.
  g.midColor = kRed;
  g.balance = 30;
  const std::string before = GradientToText(g);
  GradientEditor editor(g);
  EXPECT_TRUE(editor.MiddleUsed->isChecked());
  EXPECT_EQ(editor.MiddleColor->SelectedColor(), kRed);
  editor.Visible->setChecked(true);
  editor.Direction->setCurrentIndex(static_cast<int>(GradientDirection::LeftRight));
  editor.MiddleUsed->setChecked(false);
  editor.EndColor->SetSelectedColor(RgbColor(0, 0, 128));
  editor.Balance->setValue(70);
  EXPECT_EQ(GradientToText(g), before);
  editor.Apply();
  EXPECT_TRUE(g.visible);
  EXPECT_EQ(g.direction, GradientDirection::LeftRight);
  EXPECT_EQ(g.midColor, kColorNone);  // unticked: a two-colour gradient
  EXPECT_EQ(g.endColor, RgbColor(0, 0, 128));
  EXPECT_EQ(g.balance, 70);
}

}  // namespace
}  // namespace qv::platform
