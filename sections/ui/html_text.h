#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>
#include <stdexcept>

// The mini-markup of titles and axis captions: text drawn left to right and line by
// line, the font changing as tags open and close. Tags: <BR> <P> <BIG> <SMALL> <SUB>
// <SUPER> <H1>..<H6> <PRE> <CENTER> <B> <BOLD> <STRONG> <I> <U> <STRIKE> and their
// closing forms, <FONT name= size= color= weight=> and </FONT>, "</>" (closes the last
// opening), <HR>, <IMG src= width= height=>; entities &lt; &gt; &amp; &quot;. Text in
// the font "symbol" is shown as the Greek letters that font draws for Latin ones
// ("<font name=symbol>r" is rho). Unknown tags are drawn as text.
namespace qv {

// Raised for a FONT weight word outside BOLD, ITALIC, UNDERLINE, STRIKE, NORMAL; the
// message is "Unknown field in FONT WEIGHT=" and the value. The painter's font and pen
// are restored first.
class HtmlMarkupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Draws `text` starting at (x, y) with the painter's font and pen colour as the
// starting font; y is the baseline of the first line.
void HtmlTextOut(QPainter& canvas, int x, int y, const QString& text);

// The renderer: draws when `draw`, and returns in `size` the largest x reached and the
// largest line height. The painter's font and pen are the same afterwards.
void HtmlTextOutEx(QPainter& canvas, int x, int y, QSize& size, bool draw, const QString& text);

// As HtmlTextOutEx, returning the rectangle that the drawn texts and pictures cover.
QRect HtmlTextDraw(QPainter& canvas, int x, int y, bool draw, const QString& text);

// Where <IMG> pictures come from: the picture of a source (file name, resource), null
// when there is none. Without a loader (the default) images show as placeholders.
using HtmlImageLoader = std::function<QImage(const QString& source)>;
void SetHtmlImageLoader(HtmlImageLoader loader);

// The Greek letter the symbol font draws for a Latin letter; other characters as given.
QChar SymbolFontCharacter(QChar c);

}  // namespace qv
