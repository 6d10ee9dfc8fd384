/*
 * Shows a page with movable chart and picture items, and puts the same items on a printer or into
 * a page image. Positions are stored as margins relative to the paper, so one set serves the
 * widget, the image and the printer. Painting runs from the last item to the first, which ends on
 * top, and records the rectangles that the mouse handlers test. A left press starts a drag, moves
 * turn the dragged rectangle back into margins, and the release ends it. Overlay pictures arrive
 * through the shared PendingPicture() request.
 */
#include "presentation/ui/preview_page.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_style.h"
#include "platform/messages.h"
#include "platform/picture_limits.h"
#include "platform/settings_file.h"
#include "sections/ui/picture_files.h"

namespace qv {

namespace {

// PageRect's right and bottom lie just outside the area, while QRect's corner points belong to it:
// left 10 and right 20 give a width of 10.
QRect ToQRect(const PageRect& r) {
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The bitmap size of a chart rendered for a rectangle: never smaller than the chart on
// screen (a chart laid out in a rectangle smaller than its fonts and margins has no
// room left for its data), with the rectangle's proportions; negative print detail
// (`withDetail`) renders larger still, so the chart's fonts and lines come out finer
// once shrunk.
QSize RenderSize(const PreviewItem& item, const QSize& target, bool withDetail = true) {
  // For a chart of 800 x 600 on screen and a target of 400 x 300 the scale is 2, so it is rendered
  // at 800 x 600. A PrintResolution of -100 doubles that to 1600 x 1200; positive values are
  // clamped to 0 and change nothing.
  double scale = 1.0;
  if (item.chart && target.width() > 0 && target.height() > 0)
    scale = std::max({1.0, double(item.chart->width()) / target.width(),
                      double(item.chart->height()) / target.height()});
  if (withDetail) scale *= 1.0 - std::clamp(item.PrintResolution, -100, 0) / 100.0;
  return QSize(std::max(1, qRound(target.width() * scale)),
               std::max(1, qRound(target.height() * scale)));
}

}  // namespace

// One instance for the whole program, created on the first call; a change made through the
// reference is seen by all panels.
ChartPreviewSettings& PreviewSettings() {
  static ChartPreviewSettings settings;
  return settings;
}

// Also a single shared instance: a right click on a placeholder names the item here, and
// ApplyOverlayPicture reads the request later.
PendingPictureRequest& PendingPicture() {
  static PendingPictureRequest request;
  return request;
}

TTeePreviewPanel::TTeePreviewPanel(QWidget* parent) : QWidget(parent) {
  resize(432, 312);
  // Without tracking, Qt sends move events only while a button is held, and the cursor shape and
  // hints could not follow the pointer.
  setMouseTracking(true);
  // Until another PageSize is set, the paper has the proportions of the primary screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) PageSize = screen->size();
}

PageRect TTeePreviewPanel::PaperRect() const {
  return CalcPaperRect(PageSize.width(), PageSize.height(), width(), height());
}

PageRect TTeePreviewPanel::ItemRect(const PreviewItem* item) const {
  return qv::ItemRect(PaperRect(), item ? item->PrintMargins : PageMargins{});
}

int TTeePreviewPanel::WhereIsCursor(int x, int y) const {
  return qv::WhereIsCursor(dragRect_, x, y, AllowMove, AllowResize);
}

void TTeePreviewPanel::DrawItem(QPainter& painter, PreviewItem& item) {
  DrawItemOn(painter, item, PaperRect(), false, 1.0);
}

// Draws one item for the screen or, with `output`, for paper. It also sets DrawnRect in the
// coordinates of `paper`, so after output those rectangles do not fit the widget until the next
// repaint.
void TTeePreviewPanel::DrawItemOn(QPainter& painter, PreviewItem& item, const PageRect& paper,
                                  bool output, double pictureScale) {
  PageRect r = qv::ItemRect(paper, item.PrintMargins);
  // An unstretched placeholder takes its size from its picture, whatever its right and bottom
  // margins say. With a paper twice as wide as on screen, pictureScale is 2 and a picture 100 wide
  // takes 200, the same share of the page.
  if (item.ItemKind == kItemPlaceholder && !item.Picture.isNull() && !item.StretchPicture) {
    r.right = r.left + qRound(item.Picture.width() * pictureScale);
    r.bottom = r.top + qRound(item.Picture.height() * pictureScale);
  }
  item.DrawnRect = r;
  const QRect rect = ToQRect(r);
  painter.save();
  // Charts are also cut at the paper's edge; pictures only at their own rectangle.
  painter.setClipRect(item.IsPicture ? rect : ToQRect(paper).intersected(rect));
  if (item.IsPicture) {
    if (item.ItemKind != kItemPlaceholder) {
      // The handler may supply or renew the picture at this moment, so the null test has to come
      // after it.
      if (OnBeforePictureDraw) OnBeforePictureDraw(item);
      if (!item.Picture.isNull()) {
        if (output)
          painter.drawImage(QRectF(rect.topLeft(), QSizeF(item.Picture.size())), item.Picture);
        else
          painter.drawImage(rect.topLeft(), item.Picture);
      }
    } else {
      // On paper a placeholder shows its picture only: no frame and no "pic".
      if (!output) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("pic"));
      }
      if (!item.Picture.isNull()) {
        if (item.StretchPicture || output)
          painter.drawImage(rect, item.Picture);
        else
          painter.drawImage(rect.topLeft(), item.Picture);
      }
    }
  } else if (output && item.chart && rect.width() > 0 && rect.height() > 0 &&
             item.ItemKind != kItemBitmapChart && !AsBitmap) {
    // As vectors, laid out for the rectangle: the painter's scale makes the texts and
    // lines as large on paper as the chart's are on the screen.
    item.chart->SetPrinting(true);
    item.chart->Draw(painter, rect);
    item.chart->SetPrinting(false);
    // Draw has laid the chart out for the page rectangle; with printing mode off again, the layout
    // is renewed for the screen.
    item.chart->UpdateLayout();
  } else if ((ShowImage || output) && item.chart && rect.width() > 0 && rect.height() > 0) {
    item.chart->SetPrinting(true);
    // On paper the texts keep their size: no finer detail that would shrink them.
    const QImage image =
        platform::RenderChartImage(*item.chart, RenderSize(item, rect.size(), !output));
    item.chart->SetPrinting(false);
    if (output)
      painter.drawImage(QRectF(rect), image);  // the painter's scale keeps its pixels
    else if (SmoothBitmap)
      painter.drawImage(rect.topLeft(),
                        image.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
      painter.drawImage(rect, image);
  }
  painter.restore();
}

void TTeePreviewPanel::PrintItem(QPainter& painter, PreviewItem& item, const QRect& rect) const {
  if (item.IsPicture) {
    // Placeholders print their picture only: no frame and no "pic".
    if (!item.Picture.isNull()) painter.drawImage(rect, item.Picture);
    return;
  }
  if (!item.chart) return;
  // Vector output needs the metafile setting, and both the item and the panel may overrule it in
  // favour of a bitmap.
  if (PreviewSettings().PrintAsMetafile && item.ItemKind != kItemBitmapChart && !AsBitmap) {
    item.chart->SetPrinting(true);
    painter.save();
    painter.setClipRect(rect);
    item.chart->Draw(painter, rect);
    painter.restore();
    item.chart->SetPrinting(false);
    item.chart->UpdateLayout();
    return;
  }
  item.chart->SetPrinting(true);
  // The bitmap is sized from the chart on screen, not from the printer rectangle, and then
  // stretched. A chart of 600 x 400 with PrintResolution -50 is rendered at 900 x 600.
  const QImage image =
      platform::RenderChartImage(*item.chart, RenderSize(item, item.chart->size()));
  item.chart->SetPrinting(false);
  painter.drawImage(rect, image);
}

QImage TTeePreviewPanel::RenderPage(const QSizeF& pageInches, int dpi) {
  // The paper in the screen's units (its pixels at the charts' resolution), drawn `scale`
  // times larger.
  const QSize logical(std::max(1, qRound(pageInches.width() * platform::kChartDpi)),
                      std::max(1, qRound(pageInches.height() * platform::kChartDpi)));
  // At a dpi of twice kChartDpi the scale is 2: the items are laid out in the same logical units,
  // and their texts and lines grow with the page.
  const double scale = std::max(1, dpi) / platform::kChartDpi;
  const QSize size(std::max(1, qRound(logical.width() * scale)),
                   std::max(1, qRound(logical.height() * scale)));
  // A page too large gives a null image, as does a failed allocation, so callers must test for it.
  if (!platform::PictureSizeAllowed(size.width(), size.height())) return {};
  QImage page(size, QImage::Format_RGB32);
  if (page.isNull()) return page;
  page.fill(PaperColor);
  const PageRect paper{0, 0, logical.width(), logical.height()};
  const PageRect shown = PaperRect();
  // Pictures shown at their own size were judged by the user against the previewed paper; this
  // ratio keeps that share of the page.
  const double pictureScale = shown.Width() > 0 ? double(paper.Width()) / shown.Width() : 1.0;
  {
    // The inner block ends the painter before the finished image is returned.
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(scale, scale);
    for (auto it = Items.rbegin(); it != Items.rend(); ++it)
      DrawItemOn(painter, **it, paper, true, pictureScale);
  }
  // The items' rectangles and pictures are the screen's again at the next repaint.
  update();
  return page;
}

bool TTeePreviewPanel::Print(QPrinter& printer) {
  // An empty page is refused before the painter begins, so no print job is started.
  if (Items.empty()) return false;
  printer.setDocName(QString::fromStdString(Title));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The painter's origin is the corner of the printable area, so only its width and height are
  // used and the paper starts at 0, 0.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const PageRect paper{0, 0, page.width(), page.height()};
  for (auto it = Items.rbegin(); it != Items.rend(); ++it)
    PrintItem(painter, **it, ToQRect(qv::ItemRect(paper, (*it)->PrintMargins)));
  return painter.end();
}

void TTeePreviewPanel::ApplyOverlayPicture() {
  PendingPictureRequest& request = PendingPicture();
  // The index is checked at the time of use, since the request is shared and need not fit this
  // panel's items.
  if (request.PendingItemIndex < 0 || request.PendingItemIndex >= static_cast<int>(Items.size()))
    return;
  PreviewItem& item = *Items[static_cast<size_t>(request.PendingItemIndex)];
  const QImage picture = request.PendingPicture;
  // The old picture goes first; if the new one cannot be fitted below, the item stays empty.
  item.Picture = QImage();
  const int kind = request.PendingPictureKind;
  // Kind 9 stretches without asking and a positive kind other than 9 keeps the picture's size. For
  // 0 and below the user decides, and any answer but Yes stretches.
  const bool stretch =
      kind == 9 || (kind <= 0 && !picture.isNull() &&
                    platform::AskQuestion("Would you like to keep real image dimensions?") !=
                        platform::Answer::Yes);
  const std::optional<PageRect> fitted =
      FitOverlayPicture(item.DrawnRect, picture.width(), picture.height(), stretch);
  if (!fitted) {
    update();
    return;
  }
  item.StretchPicture = stretch;
  item.Picture = picture;
  // The file name is stored for kinds 0 and 9 alone, as it is what LoadOverlays uses to find the
  // picture again.
  if (kind == 0 || kind == 9) item.PictureFileName = request.PendingPictureFile;
  SetItemMargins(item, *fitted);
  update();
}

void TTeePreviewPanel::SaveOverlays(platform::SettingsFile& settings,
                                    const std::string& name) const {
  for (const PreviewItem* item : Items) {
    // The section is the name followed by the item's id, such as "page3" for "page" and 3, so ids
    // must differ within a page and stay the same between sessions.
    const std::string section = name + std::to_string(item->ItemId);
    settings.WriteInteger(section, "left", item->PrintMargins.left);
    settings.WriteInteger(section, "right", item->PrintMargins.right);
    settings.WriteInteger(section, "top", item->PrintMargins.top);
    settings.WriteInteger(section, "bottom", item->PrintMargins.bottom);
    settings.WriteString(section, "filename", item->PictureFileName);
    settings.WriteBool(section, "stre", item->StretchPicture);
  }
}

void TTeePreviewPanel::LoadOverlays(const platform::SettingsFile& settings,
                                    const std::string& name) {
  for (PreviewItem* item : Items) {
    const std::string section = name + std::to_string(item->ItemId);
    const PageMargins& m = item->PrintMargins;
    // The order here is left, top, right, bottom, as PageMargins is initialised. A missing key
    // falls back to the current margin.
    const PageMargins stored{settings.ReadInteger(section, "left", m.left),
                             settings.ReadInteger(section, "top", m.top),
                             settings.ReadInteger(section, "right", m.right),
                             settings.ReadInteger(section, "bottom", m.bottom)};
    // Stored margins are taken or refused as a set of four, never mixed.
    if (MarginsUsable(stored)) item->PrintMargins = stored;
    item->StretchPicture = settings.ReadBool(section, "stre", item->StretchPicture);
    item->PictureFileName = settings.ReadString(section, "filename");
    const QString file = QString::fromStdString(item->PictureFileName);
    // When the file is gone the name is kept and the item's present picture stays.
    if (file.isEmpty() || !QFileInfo::exists(file)) continue;
    QImage picture;
    // The ending decides the reader, in upper or lower case; any other file is read as BMP
    // whatever it is called.
    const bool read = file.toLower().endsWith(QStringLiteral("png"))
                          ? LoadPngIntoBitmap(picture, file)
                          : picture.load(file, "BMP");
    if (read) item->Picture = picture;
  }
  update();
}

void TTeePreviewPanel::SetItemMargins(PreviewItem& item, const PageRect& rect) {
  // Storing margins instead of the rectangle lets the item keep its place on the paper when the
  // widget is resized.
  item.PrintMargins = MarginsFromRect(PaperRect(), rect);
}

void TTeePreviewPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient gradient(0, 0, width(), height());
  gradient.setColorAt(0, QColor(235, 235, 240));
  gradient.setColorAt(1, QColor(150, 155, 170));
  painter.fillRect(rect(), gradient);
  const QRect paper = ToQRect(PaperRect());
  painter.fillRect(paper.translated(ShadowSize, ShadowSize), ShadowColor);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(PaperColor);
  painter.drawRect(paper);
  // Worked out anew from the margins at each repaint, so the grab areas follow a resized widget or
  // margins set elsewhere.
  dragRect_ = ItemRect(Panel());
  // Reverse order paints Items[0] last and so on top, which matches the hit tests that search from
  // the front.
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) DrawItem(painter, **it);
  if (MarginsVisible && Panel()) {
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    const PageRect& d = dragRect_;
    const PageRect p = PaperRect();
    // The guides run just outside the item: one pixel before left and top, and on right and
    // bottom, which no longer belong to it.
    painter.drawLine(d.left - 1, p.top + 1, d.left - 1, p.bottom);
    painter.drawLine(d.right, p.top + 1, d.right, p.bottom);
    painter.drawLine(p.left + 1, d.top - 1, p.right, d.top - 1);
    painter.drawLine(p.left + 1, d.bottom, p.right, d.bottom);
  }
}

void TTeePreviewPanel::mousePressEvent(QMouseEvent* event) {
  const int x = qRound(event->position().x());
  const int y = qRound(event->position().y());
  dragRect_ = ItemRect(Panel());
  // A left press on the current item or its edges keeps it, even where another lies under the
  // pointer. A right press searches again in any case.
  if (WhereIsCursor(x, y) == kDragNone || event->button() == Qt::RightButton) {
    for (size_t i = 0; i < Items.size(); ++i) {
      const PageRect& r = Items[i]->DrawnRect;
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        // The two items trade places, so the former front item takes the other's depth; the
        // remaining order is unchanged. dragRect_ must then be taken from the new front item.
        std::swap(Items[0], Items[i]);
        dragRect_ = ItemRect(Items[0]);
        update();
        break;
      }
    }
  }
  if (event->button() == Qt::RightButton && Panel() && Panel()->ItemKind == kItemPlaceholder &&
      OnPlaceholderMenu) {
    const PageRect& r = Panel()->DrawnRect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      // The clicked item has just come to the front, hence index 0. The request is reset before
      // the menu opens, so that its handler can fill it.
      PendingPicture().PendingPictureKind = -1;
      PendingPicture().PendingItemIndex = 0;
      OnPlaceholderMenu(event->globalPosition().toPoint());
    }
  }
  if (event->button() != Qt::LeftButton) return;
  // The zone is determined again, because the swap above may have changed dragRect_.
  drag_.mode = WhereIsCursor(x, y);
  drag_.startX = x;
  drag_.startY = y;
  drag_.startRect = dragRect_;
}

void TTeePreviewPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  PreviewItem* item = Panel();
  if (!item || !OnItemDoubleClick || event->button() != Qt::LeftButton) return;
  const int x = qRound(event->position().x());
  const int y = qRound(event->position().y());
  const PageRect& r = item->DrawnRect;
  // Testing the front item is enough, as the first press of the pair has already brought an item
  // under the pointer forward.
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return;
  // The press of the click began a drag; the item stays where it is.
  drag_.mode = kDragNone;
  OnItemDoubleClick(*item);
  update();
}

void TTeePreviewPanel::mouseMoveEvent(QMouseEvent* event) {
  const int x = qRound(event->position().x());
  const int y = qRound(event->position().y());
  const PageRect paper = PaperRect();
  // Moves outside the paper are ignored: a drag stops at its last rectangle and goes on when the
  // pointer returns.
  if ((event->buttons() & Qt::RightButton) || x < paper.left || x > paper.right || y < paper.top ||
      y > paper.bottom)
    return;
  PreviewItem* item = Panel();
  if (drag_.mode == kDragNone || !item) {
    dragRect_ = ItemRect(item);
    SetCursorFor(WhereIsCursor(x, y));
    QString hint;
    // The first match is the topmost item, so its hint wins where items overlap.
    for (const PreviewItem* it : Items) {
      const PageRect& r = it->DrawnRect;
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      hint = it->ItemKind == kItemPlaceholder ? QStringLiteral("Upload your logo here(right click)")
             : it->ItemKind == kItemTable     ? QStringLiteral("Use right click for  table editing")
                                              : QStringLiteral("Use mouse to move or change size");
      break;
    }
    setToolTip(hint);
    return;
  }
  dragRect_ = DragRect(drag_, dragRect_, paper, x, y, event->modifiers() & Qt::ControlModifier);
  // Moving or sizing by hand ends proportional placement for this item.
  item->PrintProportional = false;
  SetItemMargins(*item, dragRect_);
  // Called after the margins are stored, so the handler sees the new position.
  if (OnChangeMargins) OnChangeMargins(*item, true, item->PrintMargins);
  update();
}

void TTeePreviewPanel::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the right button must not end a drag still held with the left one.
  if (event->button() == Qt::RightButton) return;
  drag_.mode = kDragNone;
  update();
}

void TTeePreviewPanel::SetCursorFor(int mode) {
  // Indexed by the zone that WhereIsCursor returns, so the order must match the drag mode
  // constants; 5, for example, gives the hand.
  static const Qt::CursorShape shapes[] = {
      Qt::ArrowCursor,     Qt::SplitHCursor,       Qt::SplitVCursor,    Qt::SplitHCursor,
      Qt::SplitVCursor,    Qt::PointingHandCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
      Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
  setCursor(shapes[std::clamp(mode, 0, 9)]);
}

QImage CompassRose(int direction) {
  QImage image(37, 49, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  const QPointF centre(18.5, 30.5);
  painter.drawEllipse(centre, 16, 16);
  painter.translate(centre);
  // Directions 1 to 8 turn the needle clockwise in steps of 45 degrees: 1 points up, 3 is turned
  // by 90 degrees and points right. The origin was moved to the circle's centre first, so the
  // needle turns about it.
  painter.rotate(45.0 * (std::clamp(direction, 1, 8) - 1));
  QPainterPath north;
  north.moveTo(0, -15);
  north.lineTo(5, 0);
  north.lineTo(-5, 0);
  north.closeSubpath();
  painter.fillPath(north, Qt::black);
  painter.drawLine(QPointF(0, 0), QPointF(0, 15));
  // Undoes the shift and the turn, so the "N" stands upright at the top for every direction.
  painter.resetTransform();
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 37, 13), Qt::AlignCenter, QStringLiteral("N"));
  return image;
}

}  // namespace qv
