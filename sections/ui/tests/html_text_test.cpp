/*
 * Checks the markup text drawing by what reaches the paint device. Draw runs HtmlTextOut on a
 * recording device from a fixed start font and keeps the text primitives, and the tests look these
 * up by their text to compare font, pen colour and position. Where metrics, errors or painting on
 * real pixels matter, a QImage is used instead. Expected pixel sizes follow from points at 96 dots
 * per inch, so 8 points are 8 * 96 / 72 = 10.67, rounded to 11.
 */
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "platform/chart/chart_style.h"
#include "platform/chart/recording_device.h"
#include "sections/ui/html_text.h"
#include "sections/ui/markup_text_drawer.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using platform::RecordedPrimitive;

// Draws markup onto a recording device and returns the texts as drawn.
struct Recorded {
  std::vector<RecordedPrimitive> texts;
  // Compares trimmed text, so a run recorded with a space at its edge is still found, and the
  // first match wins. The result refers into this object, so a test that keeps it must also keep
  // the Recorded in a variable.
  const RecordedPrimitive& Find(const QString& text) const {
    for (const auto& t : texts)
      if (t.text.trimmed() == text) return t;
    // This marks the test as failed without stopping it, so a valid object still has to be
    // returned; it is static to outlive the call.
    ADD_FAILURE() << "no text " << text.toStdString();
    static RecordedPrimitive none;
    return none;
  }
};

QFont StartFont() {
  QFont f("DejaVu Sans");
  f.setPixelSize(11);  // 8 points
  return f;
}

Recorded Draw(const QString& markup, QFont* fontAfter = nullptr) {
  // The device is declared outside the block so that it outlives the painter, which has finished
  // before the primitives are read.
  platform::RecordingPaintDevice device(QSize(400, 200));
  {
    QPainter painter(&device);
    painter.setFont(StartFont());
    painter.setPen(Qt::black);
    HtmlTextOut(painter, 10, 20, markup);
    // Read while the painter is still active, to show which font HtmlTextOut leaves behind.
    if (fontAfter) *fontAfter = painter.font();
  }
  Recorded r;
  for (const auto& p : device.Primitives())
    if (p.kind == RecordedPrimitive::Kind::Text) r.texts.push_back(p);
  return r;
}

TEST(HtmlText, BoldWordThenThePriorFont) {
  QFont after;
  const Recorded r = Draw("<B>a</B> b", &after);
  // A fatal check on the count, so that an extra or missing run stops the test before the
  // look-ups.
  ASSERT_EQ(r.texts.size(), 2u);
  const auto& a = r.Find("a");
  const auto& b = r.Find("b");
  EXPECT_TRUE(a.font.bold());
  EXPECT_FALSE(b.font.bold());
  EXPECT_EQ(b.font.family(), a.font.family());
  EXPECT_EQ(b.font.pixelSize(), 11);
  EXPECT_EQ(a.position.y(), 20);  // the first line's baseline is the given y
  EXPECT_GT(b.position.x(), a.position.x());
  EXPECT_EQ(after, StartFont());  // the canvas font is restored
}

TEST(HtmlText, EntitiesAndUnknownTags) {
  // The decoded brackets must stay text and not be read again as a tag.
  EXPECT_EQ(Draw("&lt;x&gt;").Find("<x>").text, "<x>");
  EXPECT_EQ(Draw("&quot;a &amp; b&quot;").Find("\"a & b\"").text, "\"a & b\"");
  // An unknown tag is text like any other.
  const Recorded r = Draw("<FOO>bar");
  EXPECT_EQ(r.Find("<FOO>").text, "<FOO>");
  EXPECT_EQ(r.Find("bar").text, "bar");
}

TEST(HtmlText, UnknownWeightWordIsReportedAndTheFontRestored) {
  QImage image(200, 50, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(StartFont());
  try {
    // The error comes after the valid text "a", so the font has to be restored on the way out of a
    // drawing that has already begun.
    HtmlTextOut(painter, 10, 20, "a<FONT weight=heavy>b");
    ADD_FAILURE() << "no error";
  } catch (const HtmlMarkupError& e) {
    EXPECT_STREQ(e.what(), "Unknown field in FONT WEIGHT=heavy");
  }
  EXPECT_EQ(painter.font(), StartFont());
  // Through the chart's text drawer the text is still drawn, as it stands.
  MarkupTextDrawer drawer;
  platform::ChartFont font;
  // The drawer must not let the error out: an exception here or in DrawText would fail the test,
  // and the width above 0 shows that the text was still measured.
  EXPECT_GT(drawer.TextSize("a<FONT weight=heavy>b", font).width(), 0);
  drawer.DrawText(painter, QPointF(5, 5), "a<FONT weight=heavy>b", font);
}

TEST(HtmlText, SubscriptIsSmallerOneLineLowerThenBackOnTheBaseline) {
  const Recorded r = Draw("H<SUB>2</SUB>O");
  const auto& h = r.Find("H");
  const auto& two = r.Find("2");
  const auto& o = r.Find("O");
  // Half of 8 points is 4, and 4 * 96 / 72 = 5.33 gives 5 pixels. The drop of 11 checked next
  // equals the pixel size of the start font.
  EXPECT_EQ(two.font.pixelSize(), 5);  // 4 points
  EXPECT_EQ(two.position.y(), h.position.y() + 11);
  EXPECT_EQ(o.position.y(), h.position.y());
  EXPECT_EQ(o.font.pixelSize(), 11);
}

TEST(HtmlText, FontTagsCloseWithEitherForm) {
  for (const QString close : {"</FONT>", "</>"}) {
    const Recorded r = Draw("<FONT color=#FF8000 size=+4>big" + close + "small");
    const auto& big = r.Find("big");
    const auto& small = r.Find("small");
    // The signed size is a change to the current one: 8 + 4 = 12 points, which are 16 pixels.
    EXPECT_EQ(big.font.pixelSize(), 16);  // 12 points
    EXPECT_EQ(big.penColor, QColor(255, 128, 0));
    EXPECT_EQ(small.font.pixelSize(), 11);
    EXPECT_EQ(small.penColor, QColor(Qt::black));
  }
  // The unquoted name contains a space, so its value has to run on to the next attribute instead
  // of ending at the first blank.
  const Recorded named = Draw("<FONT name=Courier New size=10 color=red>x");
  EXPECT_EQ(named.Find("x").font.family(), QFont("Courier New").family());
  EXPECT_EQ(named.Find("x").penColor, QColor(255, 0, 0));
}

TEST(HtmlText, CloseAnyPopsTheLastStyle) {
  const Recorded r = Draw("<I>a</>b");
  EXPECT_TRUE(r.Find("a").font.italic());
  EXPECT_FALSE(r.Find("b").font.italic());
}

TEST(HtmlText, LineBreakStartsALowerLineAtTheLineStart) {
  const Recorded r = Draw("first<BR>second");
  const auto& first = r.Find("first");
  const auto& second = r.Find("second");
  // 10 is the x that Draw passes to HtmlTextOut, so the new line goes back to the start of the
  // text and not to the edge of the device.
  EXPECT_EQ(second.position.x(), 10);
  EXPECT_GT(second.position.y(), first.position.y());
}

TEST(HtmlText, SymbolFontShowsGreekLetters) {
  // The inner font tag must also end the Greek mapping, since "m" is looked up below as a Latin
  // letter. Its size is 8 - 3 = 5 points, or 6.67 pixels rounded to 7.
  const Recorded r = Draw("<font name=symbol>r<font name=arial size=-3>m");
  EXPECT_EQ(r.Find(QString(QChar(0x03C1))).text, QString(QChar(0x03C1)));  // rho
  EXPECT_EQ(r.Find("m").font.pixelSize(), 7);                              // 5 points
  EXPECT_EQ(SymbolFontCharacter('W'), QChar(0x03A9));
  EXPECT_EQ(SymbolFontCharacter('1'), QChar('1'));
}

TEST(HtmlText, SizeReportsTheFarthestXAndTheTallestLine) {
  QImage image(300, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setFont(StartFont());
  QSize size;
  HtmlTextOutEx(painter, 10, 20, size, false, "ab<H4>cd");
  const int ab = QFontMetrics(StartFont()).horizontalAdvance("ab");
  QFont h4 = StartFont();
  h4.setPixelSize(24);  // 18 points
  // The width is an x coordinate and so includes the starting 10. Both expectations are taken from
  // QFontMetrics, which keeps them independent of the fonts installed.
  EXPECT_EQ(size.width(), 10 + ab + QFontMetrics(h4).horizontalAdvance("cd"));
  EXPECT_EQ(size.height(), QFontMetrics(h4).height());
}

// Relies on no image loader being set. The placeholder is recognised as a filled polygon with a
// red pen; it keeps the given width of 30 and gets a height of 40, which the markup leaves out.
TEST(HtmlText, ImagesWithoutASourceShowPlaceholders) {
  platform::RecordingPaintDevice device(QSize(200, 200));
  {
    QPainter painter(&device);
    painter.setFont(StartFont());
    HtmlTextOut(painter, 0, 20, "<IMG src=logo.png width=30>");
  }
  int framed = 0;
  for (const auto& p : device.Primitives())
    if (p.kind == RecordedPrimitive::Kind::Polygon && p.filled && p.penColor == QColor(Qt::red)) {
      EXPECT_EQ(p.points.boundingRect().size(), QSizeF(30, 40));
      ++framed;
    }
  EXPECT_EQ(framed, 1);
}

// A saved font comes back with its own size also when the markup made it negative
// (the saved "size=-12" is that size, not a change by −12).
TEST(HtmlText, ANegativeSizeComesBackAfterASubscript) {
  const Recorded r = Draw("<FONT size=-20>a<SUB>c</SUB>d</FONT>");
  EXPECT_EQ(r.Find("a").font.pixelSize(), 16);  // |8 − 20| points
  // The enclosing text has 12 points, so the subscript has 6, which are exactly 8 pixels.
  EXPECT_EQ(r.Find("c").font.pixelSize(), 8);
  EXPECT_EQ(r.Find("d").font.pixelSize(), 16);
}

// Numbers of the markup at the ends of the int range and beyond: sizes are taken at the
// largest font or picture, the text after a closed tag is drawn in the font from
// before it, and nothing lies beyond a bounded distance.
TEST(HtmlText, ExtremeSizesAreBoundedAndClosingTagsRestoreTheFont) {
  // Each markup ends in "b" outside the sized tags, which lets one check on that letter serve all
  // 8 * 4 = 32 combinations. arg() replaces every %1 in a string, so width and height get the same
  // number.
  const char* markups[] = {
      "<FONT size=%1>a</FONT>b",
      "<FONT size=+%1>a<BIG>c</FONT></FONT>b",
      "<FONT size=-%1>a<SUB>c</SUB><SMALL>d</></FONT>b",
      "<FONT color=%1 size=%1>a</>b",
      "<CENTER><FONT size=+%1><H1>a</FONT></FONT></CENTER>b",
      "<SUPER><FONT size=%1>a</FONT></SUPER><HR>b",
      "<IMG width=%1 height=%1>b",
      "<IMG src=dot width=%1 height=7>b",
  };
  // Combined with the signs in the markups, the negative number also yields doubled signs such as
  // "+-2147483648".
  const char* numbers[] = {"2147483647", "-2147483648", "1e300", "123456789"};
  // Supplies a real picture for "dot" and a null one for other sources, so scaling a loaded image
  // is covered besides the tag without a source.
  SetHtmlImageLoader([](const QString& source) {
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    return source == "dot" ? dot : QImage();
  });
  platform::ChartFont largest;
  largest.size = platform::kLargestFontSize;
  const int largestFont = largest.PixelHeight();
  for (const char* markup : markups) {
    for (const char* number : numbers) {
      const QString text = QString(markup).arg(number);
      const Recorded r = Draw(text);
      EXPECT_EQ(r.Find("b").font.pixelSize(), 11) << text.toStdString();
      for (const auto& t : r.texts) {
        EXPECT_LE(t.font.pixelSize(), largestFont) << text.toStdString();
        // 1 << 29 is 536870912, a quarter of the int range above zero, so a position that had run
        // to the limits would be caught.
        EXPECT_LT(std::abs(t.position.y()), 1 << 29) << text.toStdString();
      }
      QImage image(400, 200, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(StartFont());
      const QRect bounds = HtmlTextDraw(painter, 10, 20, true, text);
      EXPECT_LE(bounds.width(), 30000 + 2 * largestFont) << text.toStdString();
      EXPECT_LE(bounds.height(), 30000 + 2 * largestFont) << text.toStdString();
    }
  }
  // The loader is shared beyond this test, so it is cleared again; the placeholder test depends on
  // there being none.
  SetHtmlImageLoader({});
}

}  // namespace
}  // namespace qv
