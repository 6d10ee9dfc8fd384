/*
 * Draws or measures text with a small HTML-like markup on a QPainter. Render saves the painter,
 * lets a Renderer split the text into tags and text pieces, and returns either the size or the
 * bounds it gathered. Tags change the current font and position, and text pieces are measured,
 * optionally drawn, and advance the position. The layout runs the same way with drawing switched
 * off, so a measuring call predicts a drawing one. The image loader is shared by all calls.
 */
#include "sections/ui/html_text.h"

#include <QColor>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/chart/chart_style.h"
#include "platform/picture_limits.h"

namespace qv {
namespace {

// Sizes and positions of the markup stay within these bounds whatever the text says
// ("<FONT size=+2147483647>", "<IMG width=2147483647>"): sizes in points as the chart's
// fonts, picture sides as the picture files, and positions well inside the int range,
// far beyond any canvas.
constexpr int kLargestSize = platform::kLargestFontSize;
constexpr int kLargestImageSide = platform::kLargestPictureSide;
// Two such positions add up to 2^29, which still fits an int.
constexpr long long kFarthest = 1 << 28;

// Takes a long long so that callers can add a change to a size first and have the sum clamped
// without int overflow.
int BoundedSize(long long size) {
  return static_cast<int>(std::clamp<long long>(size, -kLargestSize, kLargestSize));
}

// Moves a position by `by` pixels, held within ±kFarthest.
void Move(int& position, long long by) {
  // The sum is formed in long long, so it cannot wrap before it is clamped.
  position = static_cast<int>(std::clamp<long long>(position + by, -kFarthest, kFarthest));
}

HtmlImageLoader& ImageLoader() {
  static HtmlImageLoader loader;
  return loader;
}

// The font as the markup changes it: sizes in points, colour as R + 256·G + 65536·B.
struct MarkupFont {
  QString name;
  // May be negative; Height uses the magnitude, so -12 and 12 give the same letters.
  int size = 8;
  int color = 0;
  bool bold = false, italic = false, underline = false, strike = false;

  // The absolute height of the font in pixels.
  int Height() const {
    const double points = std::min(std::abs(double(size)), double(kLargestSize));
    // Points are 1/72 inch, so a size of 72 gives exactly kChartDpi pixels.
    return static_cast<int>(std::lround(points * platform::kChartDpi / 72.0));
  }
  bool IsSymbol() const { return name.trimmed().compare("symbol", Qt::CaseInsensitive) == 0; }
  QFont ToQFont() const {
    // The symbol font is shown through its Greek letters in an ordinary font.
    QFont f = IsSymbol() ? QFont() : QFont(name);
    // Qt does not accept a pixel size of 0, which a size of 0 would otherwise produce.
    f.setPixelSize(std::max(Height(), 1));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    return f;
  }
  // Writes the styles as the comma-separated list that the WEIGHT attribute reads back. NORMAL
  // stands for no style, because an empty word would be refused there.
  QString Weight() const {
    QStringList words;
    if (bold) words << "BOLD";
    if (italic) words << "ITALIC";
    if (underline) words << "UNDERLINE";
    if (strike) words << "STRIKE";
    return words.isEmpty() ? QStringLiteral("NORMAL") : words.join(", ");
  }
};

MarkupFont FontOfPainter(const QPainter& p) {
  MarkupFont f;
  const QFont q = p.font();
  f.name = q.family();
  // pointSize is -1 for a font set in pixels; its pixel size is then converted by the inverse of
  // MarkupFont::Height.
  f.size = BoundedSize(q.pointSize() > 0 ? q.pointSize()
                                         : std::lround(q.pixelSize() * 72.0 / platform::kChartDpi));
  const QColor c = p.pen().color();
  f.color = c.red() | c.green() << 8 | c.blue() << 16;
  f.bold = q.bold();
  f.italic = q.italic();
  f.underline = q.underline();
  f.strike = q.strikeOut();
  return f;
}

// Leaves value untouched when the text is no number, so callers can preset a default.
bool ToInt(const QString& s, int& value) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

QString Unquote(QString s) {
  s = s.trimmed();
  // The length test keeps a lone quote, which both starts and ends the string, from being cut as a
  // pair.
  if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"')) s = s.mid(1, s.size() - 2);
  return s;
}

// name=value pairs of a tag body: a value runs to the last blank before the next "=",
// so that names with blanks ("Courier New") need no quotes.
std::vector<std::pair<QString, QString>> Attributes(const QString& body) {
  // For "size=12 name=Courier New color=255", the last blank before the second "=" ends the value
  // 12, and the one before the third "=" ends Courier New. The last value takes the rest of the
  // body.
  std::vector<std::pair<QString, QString>> result;
  const int count = static_cast<int>(body.count('='));
  int pos = 0;
  for (int k = 0; k < count; ++k) {
    const int eq = body.indexOf('=', pos);
    if (eq < 0) break;
    const QString name = body.mid(pos, eq - pos).trimmed().toUpper();
    const int next = body.indexOf('=', eq + 1);
    QString value;
    if (next < 0) {
      value = body.mid(eq + 1);
      pos = static_cast<int>(body.size());
    } else {
      int blank = body.lastIndexOf(' ', next);
      if (blank <= eq) blank = next;  // no blank: the value runs into the next name
      value = body.mid(eq + 1, blank - eq - 1);
      // Without a blank, as in "a=b=c", the next search starts on the second "=" itself, giving A
      // with b and then an empty name with c.
      pos = std::min(blank + 1, next);
    }
    result.emplace_back(name, Unquote(value));
  }
  return result;
}

// Tries the fixed names, then "#RRGGBB", then numbers, then Qt's colour names. The colour is
// written only on success, so an unknown one keeps the current colour.
bool ParseColor(const QString& value, int& color) {
  const QString v = value.trimmed().toUpper();
  static const std::pair<const char*, int> kNames[] = {
      {"BLACK", 0},        {"RED", 0x0000FF},   {"BLUE", 0xFF0000}, {"YELLOW", 0x00FFFF},
      {"WHITE", 0xFFFFFF}, {"GREEN", 0x008000}, {"LIME", 0x00FF00}};
  for (const auto& [name, c] : kNames) {
    if (v == name) {
      color = c;
      return true;
    }
  }
  if (v.startsWith('#') && v.size() == 7) {
    bool ok = false;
    const uint rgb = v.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    // The markup has red in the high byte and the result has it in the low one: "#FF8000" becomes
    // 0x0080FF.
    color = static_cast<int>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
  }
  // A number (decimal, or hexadecimal after "$") as R + 256·G + 65536·B.
  bool ok = false;
  const int number = v.startsWith('$') ? v.mid(1).toInt(&ok, 16) : v.toInt(&ok);
  if (ok) {
    color = number;
    return true;
  }
  // The colour names of the platform, "cl" names included.
  QString name = value.trimmed();
  // "clNavy" is looked up as "Navy".
  if (name.startsWith("cl", Qt::CaseInsensitive)) name = name.mid(2);
  const QColor c = QColor::fromString(name);
  if (!c.isValid()) return false;
  color = c.red() | c.green() << 8 | c.blue() << 16;
  return true;
}

// Holds the state of one pass over a text: the position, the current font, and what the closing
// tags need to undo. An instance serves one Run, after which Size or Bounds is read.
class Renderer {
 public:
  Renderer(QPainter& canvas, int x, int y, bool draw) : canvas_(canvas), draw_(draw) {
    // Move starts from 0 here, which clamps the caller's coordinates like every later position.
    Move(lineStart_, x);
    Move(y_, y);
    x_ = lineStart_;
    font_ = FontOfPainter(canvas);
    // A line height other than 0 makes the first text piece use y as its baseline instead of
    // dropping a line first.
    lineHeight_ = font_.Height();
  }

  void Run(QString text) {
    while (!text.isEmpty()) {
      QString token;
      const int open = static_cast<int>(text.indexOf('<'));
      if (open < 0) {
        token = text;
        text.clear();
      } else if (open == 0) {
        const int close = static_cast<int>(text.indexOf('>'));
        // A "<" that is never closed takes the whole rest of the text as one token.
        token = close < 0 ? text : text.left(close + 1);
        text = close < 0 ? QString() : text.mid(close + 1);
      } else {
        token = text.left(open);
        text = text.mid(open);
      }
      if (token.startsWith("\r\n")) {
        NewLine();
        token = token.mid(2);
      }
      // Only tags pass on whether they saved the font: "</>" after a font tag and its
      // text restores that font.
      if (Handle(token)) previousTagSavedFont_ = tagSavedFont_;
    }
  }

  // The width is the rightmost text position on the canvas, starting x included, and the height is
  // that of the tallest line, not the sum of the lines.
  QSize Size() const { return {maxX_, maxLineHeight_}; }
  QRect Bounds() const { return bounds_; }

 private:
  void NewLine() {
    x_ = lineStart_;
    lineHeight_ = 0;
    Move(y_, font_.Height());
  }

  void SaveFont() {
    // The font is saved as a FONT tag and restored by the same parser that reads the markup. It
    // must be saved before the font is changed.
    fontStack_.push_back(QStringLiteral("<FONT size=%1 name=%2 color=%3 weight=%4>")
                             .arg(font_.size)
                             .arg(font_.name)
                             .arg(font_.color)
                             .arg(font_.Weight()));
    tagSavedFont_ = true;
  }

  void RestoreFont() {
    // A closing tag without a saved font leaves the current font as it is.
    if (fontStack_.empty()) return;
    const QString tag = fontStack_.back();
    fontStack_.pop_back();
    ApplyFontAttributes(tag, true);
  }

  // `saved`: a font saved by SaveFont, whose size is the size itself even when it is
  // negative (a "-" would otherwise read as a change, and the font not come back).
  void ApplyFontAttributes(const QString& tag, bool saved = false) {
    // Cuts the six leading characters, the tag name with its blank, and the closing bracket.
    const QString body = tag.mid(6, tag.size() - 7);
    for (const auto& [name, value] : Attributes(body)) {
      if (name == "NAME" || name == "FAMILY") {
        font_.name = value;
      } else if (name == "SIZE") {
        int v = 0;
        // The plus sign is dropped before the conversion, while a minus stays as the sign of the
        // change: from size 8, "+2" gives 10, "-2" gives 6 and "12" gives 12.
        if (!ToInt(value.startsWith('+') ? value.mid(1) : value, v)) continue;
        const bool relative = !saved && (value.startsWith('+') || value.startsWith('-'));
        font_.size = BoundedSize(relative ? static_cast<long long>(font_.size) + v : v);
      } else if (name == "COLOR") {
        ParseColor(value, font_.color);
      } else if (name == "WEIGHT") {
        // WEIGHT replaces all four styles instead of adding to them. The copy is taken over only
        // once every word is recognised.
        MarkupFont styled = font_;
        styled.bold = styled.italic = styled.underline = styled.strike = false;
        for (const QString& word : value.split(',')) {
          const QString w = word.trimmed().toUpper();
          if (w == "BOLD")
            styled.bold = true;
          else if (w == "ITALIC")
            styled.italic = true;
          else if (w == "UNDERLINE")
            styled.underline = true;
          else if (w == "STRIKE")
            styled.strike = true;
          else if (w != "NORMAL")
            throw HtmlMarkupError(("Unknown field in FONT WEIGHT=" + value).toStdString());
        }
        font_ = styled;
      } else {
        break;  // any other attribute ends the list
      }
    }
  }

  void SetStyle(const QString& tag, bool on) {
    if (tag == "B" || tag == "BOLD" || tag == "STRONG")
      font_.bold = on;
    else if (tag == "I")
      font_.italic = on;
    else if (tag == "U")
      font_.underline = on;
    else if (tag == "STRIKE")
      font_.strike = on;
  }

  // Handles one token; false when it was drawn as text.
  bool Handle(const QString& token) {
    // Only SaveFont sets this again, so after the call it tells whether this very token saved a
    // font.
    tagSavedFont_ = false;
    // Tags are matched in upper case, but the original token goes to the attribute and text code,
    // so that font names, file names and text keep their case.
    const QString t = token.toUpper();
    static const QStringList kStyles = {"B", "BOLD", "STRONG", "I", "U", "STRIKE"};
    if (t == "<BR>" || t == "<P>") {
      NewLine();
    } else if (t == "<BIG>" || t == "<SMALL>") {
      SaveFont();
      font_.size = BoundedSize(font_.size + (t == "<BIG>" ? 2 : -2));
    } else if (t == "<SUB>") {
      SaveFont();
      // The height is taken before the size is halved. The closing tag restores the font before it
      // measures, so both moves use the full-size font and cancel out.
      const int height = font_.Height();
      font_.size /= 2;
      Move(y_, height);
    } else if (t == "</SUB>") {
      RestoreFont();
      Move(y_, -font_.Height());
    } else if (t == "<SUPER>") {
      SaveFont();
      // Integer division truncates towards zero on both sides: a height of 11 moves up 5 here and
      // down 5 at the closing tag.
      Move(y_, -font_.Height() / 2);
    } else if (t == "</SUPER>") {
      RestoreFont();
      Move(y_, font_.Height() / 2);
    } else if (t.size() == 4 && t.startsWith("<H") && t[2] >= '1' && t[2] <= '6' && t[3] == '>') {
      static const int kSizes[] = {48, 36, 24, 18, 12, 8};
      SaveFont();
      // The digit is the index: H3 takes entry 2, a size of 24.
      font_.size = kSizes[t[2].unicode() - '1'];
    } else if (t == "<PRE>") {
      SaveFont();
      ApplyFontAttributes("<FONT NAME=\"COURIER NEW\">");
    } else if (t == "</PRE>") {
      RestoreFont();
    } else if (t == "<CENTER>" || t == "</CENTER>") {
      centre_ = t == "<CENTER>";
    } else if (t.startsWith('<') && t.endsWith('>') && kStyles.contains(t.mid(1, t.size() - 2))) {
      SetStyle(t.mid(1, t.size() - 2), true);
      // Remembered so that the short closing tag can switch off the style opened last.
      tagStack_.push_back(t);
    } else if (t.startsWith("</") && t.endsWith('>') && kStyles.contains(t.mid(2, t.size() - 3))) {
      SetStyle(t.mid(2, t.size() - 3), false);
    } else if (t.startsWith("<FONT ")) {
      SaveFont();
      ApplyFontAttributes(token);
    } else if (t.startsWith("</FONT")) {
      RestoreFont();
    } else if (t == "</>") {
      // The short closing tag undoes a font only if the tag just before it saved one; otherwise it
      // closes the latest style by handling the matching long closing tag.
      if (previousTagSavedFont_) {
        RestoreFont();
      } else if (!tagStack_.empty()) {
        const QString last = tagStack_.back();
        tagStack_.pop_back();
        Handle("</" + last.mid(1));
        tagSavedFont_ = false;
      }
    } else if (t == "<HR>") {
      x_ = lineStart_;
      if (draw_) {
        canvas_.setPen(QPen(QColor(128, 128, 128), 1));
        canvas_.drawLine(x_, y_, x_ + 100, y_);
      }
      Move(y_, font_.Height());
    } else if (t.startsWith("<IMG ")) {
      Image(token);
    } else {
      // Whatever is not recognised, unknown tags included, is shown as plain text.
      Text(token);
      return false;
    }
    return true;
  }

  void Text(QString s) {
    // Entities are replaced only after the text was split at the tags, so an escaped bracket never
    // opens a tag.
    s.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&").replace("&quot;", "\"");
    const bool lineEnd = s.endsWith("\r\n");
    if (lineEnd) s.chop(2);
    if (!s.isEmpty()) {
      // The letters are exchanged before measuring, so the width is that of the Greek text.
      if (font_.IsSymbol())
        for (QChar& c : s) c = SymbolFontCharacter(c);
      const QFont font = font_.ToQFont();
      const QFontMetrics metrics(font);
      const int w = metrics.horizontalAdvance(s);
      // At x = 100, a piece 40 wide is placed from 80 to 120.
      if (centre_) Move(x_, -w / 2);
      // Zero marks a line without text so far: the baseline drops by the height of the first font
      // used on it.
      if (lineHeight_ == 0) {
        lineHeight_ = font_.Height();
        Move(y_, lineHeight_);
      }
      // y_ is the baseline, so the box reaches from the ascent above it to the descent below.
      bounds_ |= QRect(x_, y_ - metrics.ascent(), w, metrics.ascent() + metrics.descent());
      if (draw_) {
        canvas_.setFont(font);
        canvas_.setPen(
            QColor(font_.color & 0xFF, (font_.color >> 8) & 0xFF, (font_.color >> 16) & 0xFF));
        canvas_.drawText(QPoint(x_, y_), s);
      }
      Move(x_, w);
      lineHeight_ = std::max(lineHeight_, metrics.height());
      maxX_ = std::max(maxX_, x_);
      maxLineHeight_ = std::max(maxLineHeight_, lineHeight_);
    }
    // Only the start of the line is reset here. The move down waits for the next text, so a line
    // end at the very end adds no height.
    if (lineEnd) {
      x_ = lineStart_;
      lineHeight_ = 0;
    }
  }

  void Image(const QString& token) {
    // Cuts the tag name and its blank, five characters.
    QString body = token.mid(5);
    if (body.startsWith("\r\n")) body = body.mid(2);
    if (body.endsWith('>')) body.chop(1);
    int width = -1, height = -1;
    QString source;
    for (const auto& [name, value] : Attributes(body)) {
      if (name == "WIDTH")
        ToInt(value, width);
      else if (name == "HEIGHT")
        ToInt(value, height);
      else if (name == "SRC")
        source = value.trimmed();
    }
    // A negative size counts as missing; a huge one is taken at the largest picture.
    width = std::min(width, kLargestImageSide);
    height = std::min(height, kLargestImageSide);
    QImage picture;
    // Without a source or an installed loader the picture stays null and the crossed box below is
    // shown.
    if (!source.isEmpty() && ImageLoader()) picture = ImageLoader()(source);
    if (!picture.isNull()) {
      // Each missing side comes from the picture on its own, without keeping proportions: a 200 by
      // 100 picture with only width=50 is drawn 50 by 100.
      if (width < 0) width = picture.width();
      if (height < 0) height = picture.height();
      bounds_ |= QRect(x_, y_, width, height);
      if (draw_) {
        if (QSize(width, height) != picture.size())
          canvas_.drawImage(QRect(x_, y_, width, height), picture);
        else
          canvas_.drawImage(QPoint(x_, y_), picture);
      }
      Move(x_, width);
      Move(y_, height);
      return;
    }
    if (width < 0) width = 40;
    if (height < 0) height = 40;
    bounds_ |= QRect(x_, y_, width, height);
    if (draw_) {
      const QRect r(x_, y_, width, height);
      canvas_.setPen(QPen(Qt::red, 1));
      canvas_.setBrush(Qt::white);
      canvas_.drawRect(r);
      canvas_.drawLine(r.topLeft(), r.bottomRight());
      canvas_.drawLine(r.topRight(), r.bottomLeft());
    }
  }

  QPainter& canvas_;
  bool draw_;
  // lineStart_ is where x_ returns to on each new line; y_ is the text baseline and the top edge
  // of images.
  int lineStart_ = 0, x_ = 0, y_ = 0;
  int lineHeight_ = 0;
  bool centre_ = false;
  bool tagSavedFont_ = false;
  bool previousTagSavedFont_ = false;
  int maxX_ = 0, maxLineHeight_ = 0;
  // Starts as a null rectangle, which a union ignores, so the first piece alone sets the bounds.
  QRect bounds_;
  MarkupFont font_;
  // Styles and fonts are undone separately: this stack holds the opened style tags, the next one
  // whole fonts.
  std::vector<QString> tagStack_;
  std::vector<QString> fontStack_;
};

}  // namespace

QChar SymbolFontCharacter(QChar c) {
  static const char16_t kLower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
  static const char16_t kUpper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
  const char16_t u = c.unicode();
  // The tables follow the alphabet, so the letter's offset is the index: "c" is entry 2, χ.
  // Digits, blanks and other characters pass unchanged.
  if (u >= 'a' && u <= 'z') return QChar(kLower[u - 'a']);
  if (u >= 'A' && u <= 'Z') return QChar(kUpper[u - 'A']);
  return c;
}

void SetHtmlImageLoader(HtmlImageLoader loader) {
  ImageLoader() = std::move(loader);
}

namespace {

// The member pointer selects which result of the finished pass is returned, so both public
// functions share one layout run.
template <typename Result>
Result Render(QPainter& canvas, int x, int y, bool draw, const QString& text,
              Result (Renderer::*result)() const) {
  // The font and pen come back whatever happens, also when a tag is refused.
  canvas.save();
  // The destructor also runs when a FONT tag throws HtmlMarkupError, which keeps the painter's
  // save and restore calls paired.
  struct Restore {
    QPainter& p;
    ~Restore() { p.restore(); }
  } restore{canvas};
  Renderer renderer(canvas, x, y, draw);
  renderer.Run(text);
  return (renderer.*result)();
}

}  // namespace

void HtmlTextOutEx(QPainter& canvas, int x, int y, QSize& size, bool draw, const QString& text) {
  // Assigned only after a complete pass, so size keeps its old value when the markup is refused.
  size = Render(canvas, x, y, draw, text, &Renderer::Size);
}

// The rectangle is in canvas coordinates and covers text and images, but not the line drawn by HR.
QRect HtmlTextDraw(QPainter& canvas, int x, int y, bool draw, const QString& text) {
  return Render(canvas, x, y, draw, text, &Renderer::Bounds);
}

void HtmlTextOut(QPainter& canvas, int x, int y, const QString& text) {
  QSize size;
  HtmlTextOutEx(canvas, x, y, size, true, text);
}

}  // namespace qv
