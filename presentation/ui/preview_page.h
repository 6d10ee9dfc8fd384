#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "presentation/preview_page_geometry.h"

class QPrinter;

// The page of the print preview: a sheet in the proportions of the printer page with
// page items laid on it by their margins. The user selects an item by clicking it, moves
// it by dragging its inside and resizes it by its edges and corners; Print puts every
// item into its rectangle on the printer page.

namespace qv::platform {
class Chart;
class SettingsFile;
}  // namespace qv::platform

namespace qv {

enum PreviewItemKind : int {
  kItemChart = 0,
  kItemTable = 2,
  kItemPlaceholder = 3,
  kItemBitmapChart = 6,
};

// One item of the page: a chart or an overlay picture. Pictures are plain records, not
// widgets; a chart item does not own its chart.
struct PreviewItem {
  platform::Chart* chart = nullptr;
  int ItemId = 0;
  int ItemKind = kItemChart;
  PageMargins PrintMargins;
  bool PrintProportional = true;
  // Print detail, -100..0: negative values render larger and shrink.
  int PrintResolution = 0;
  bool IsPicture = false;
  bool StretchPicture = false;
  std::string PictureFileName;
  QImage Picture;
  PageRect DrawnRect;
};

// The picture chosen in the preview window's picture menu, for the item that asked.
struct PendingPictureRequest {
  QImage PendingPicture;
  // 0 user logo; 1..8 compass N, NE, E, SE, S, SW, W, NW; 9 map; -1 none chosen yet.
  int PendingPictureKind = -1;
  std::string PendingPictureFile;
  int PendingItemIndex = 0;
};
PendingPictureRequest& PendingPicture();

// The preview settings of the whole program, kept between preview windows.
struct ChartPreviewSettings {
  // Charts print as vectors (in place of metafiles) rather than through a bitmap.
  bool PrintAsMetafile = false;
  // The resolution stamped into pictures saved from the preview.
  int PreviewSaveDpi = 300;
  bool PreviewLandscape = true;
  // The printer chosen last, which the next preview window selects again; empty: the
  // system's default printer.
  std::string CurrentPrinter;
  // The map of the survey line for a placeholder, when the line has coordinates.
  std::function<QImage(int width, int height)> MapPictureProvider;
};
ChartPreviewSettings& PreviewSettings();

class TTeePreviewPanel : public QWidget {
 public:
  explicit TTeePreviewPanel(QWidget* parent = nullptr);

  // Item 0 is the current item and lies on top. The list does not own the items.
  std::vector<PreviewItem*> Items;
  bool AllowResize = true;
  bool AllowMove = true;
  bool AsBitmap = false;
  bool ShowImage = true;
  bool SmoothBitmap = true;
  bool MarginsVisible = true;
  QColor PaperColor = Qt::white;
  QColor ShadowColor = Qt::gray;
  int ShadowSize = 4;
  std::string Title;
  // The printer page in printer pixels; the screen's size until the owner sets it.
  QSize PageSize;

  std::function<void(PreviewItem&, bool disableProportional, const PageMargins&)> OnChangeMargins;
  std::function<void(PreviewItem&)> OnBeforePictureDraw;
  // A right click on a placeholder: the window opens its picture menu at `at` (global).
  std::function<void(const QPoint& at)> OnPlaceholderMenu;
  // A double click on an item (after the press made it the current one).
  std::function<void(PreviewItem&)> OnItemDoubleClick;

  PreviewItem* Panel() const { return Items.empty() ? nullptr : Items.front(); }
  PageRect PaperRect() const;
  PageRect ItemRect(const PreviewItem* item) const;
  int WhereIsCursor(int x, int y) const;
  void DrawItem(QPainter& painter, PreviewItem& item);
  void PrintItem(QPainter& painter, PreviewItem& item, const QRect& rect) const;
  // The page as a picture `dpi` dots per inch large, for a page `pageInches` large (the
  // printer's): the items laid out as on the screen, charts drawn as vectors (as
  // bitmaps for bitmap items or with "Smooth"), so that their texts keep their size on
  // paper. Pictures are asked for at the item's size on paper at the screen's
  // resolution (DrawnRect during OnBeforePictureDraw) and drawn scaled to it.
  QImage RenderPage(const QSizeF& pageInches, int dpi);
  // False, with nothing printed, when the page has no items or the printer fails.
  bool Print(QPrinter& printer);
  // Puts the pending picture into its item; a request without a picture leaves the
  // item's picture empty.
  void ApplyOverlayPicture();
  void SaveOverlays(platform::SettingsFile& settings, const std::string& name) const;
  // Margins that are out of range in the file are not applied: the item keeps its own.
  void LoadOverlays(const platform::SettingsFile& settings, const std::string& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void SetCursorFor(int mode);
  // An item in its rectangle of `paper`: the screen's page (`output` false, with the
  // placeholders' frames) or a page drawn for output, `pictureScale` times the screen's
  // paper (the size of a picture shown at its own size).
  void DrawItemOn(QPainter& painter, PreviewItem& item, const PageRect& paper, bool output,
                  double pictureScale);
  void SetItemMargins(PreviewItem& item, const PageRect& rect);

  PageRect dragRect_;
  PageDrag drag_;
};

// The program's compass rose pointing to `direction` (1 N ... 8 NW), 37 × 49 pixels.
QImage CompassRose(int direction);

}  // namespace qv
