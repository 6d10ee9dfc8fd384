/*
 * Keeps a small text table in an editable grid, loads and saves it as a file, and puts it on a
 * print-preview page below charts. The three page methods only describe their page as a list of
 * parts; RunPreviewOf turns the parts into items, runs the preview and draws the table item from
 * the grid at the size it has on the page. The grid is the only store of the text, so an open cell
 * editor is committed before the table is saved or previewed. A right click leaves its cell in
 * ClickedRow and ClickedColumn for the menu commands.
 */
#include "modeltools/ui/information_form.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/messages.h"
#include "platform/settings_file.h"
#include "platform/ui/string_grid.h"
#include "presentation/ui/chart_preview.h"
#include "presentation/ui/preview_page.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

constexpr int kColumnWidth = 380;
constexpr QRgb kGridLineColor = 0xFF808080;  // grey (8421504)

QString ChooseTableFileWithDialog(QWidget& parent, bool save) {
  const QString filter = QStringLiteral("Table files (*.tbl)");
  return save ? QFileDialog::getSaveFileName(&parent, {}, {}, filter)
              : QFileDialog::getOpenFileName(&parent, {}, {}, filter);
}

void ExecPreview(TChartPreview& preview) {
  preview.exec();
}

void ExecInformationWindow(Tinfofrm& window) {
  window.exec();
}

// The grid's right presses on cells reach the window through this filter.
class CellPressFilter : public QObject {
 public:
  // The form is also the filter's parent and so frees it; nobody else has to keep the pointer.
  CellPressFilter(Tinfofrm& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons go on to the grid, which selects and edits as usual. A right press is used up
    // here, and one beside the cells is reported as row -1, column -1.
    if (mouse->button() != Qt::RightButton) return false;
    const QModelIndex index = form_.AdvStringGrid1->indexAt(mouse->position().toPoint());
    form_.CellRightPressed(index.isValid() ? index.row() : -1,
                           index.isValid() ? index.column() : -1,
                           mouse->globalPosition().toPoint());
    return true;
  }

 private:
  Tinfofrm& form_;
};

}  // namespace

// The file choice and both modal loops are called through these pointers, so a replacement can run
// the code around them without a dialog on the screen.
QString (*Tinfofrm::ChooseTableFile)(QWidget& parent, bool save) = &ChooseTableFileWithDialog;
void (*Tinfofrm::RunPreview)(TChartPreview& preview) = &ExecPreview;
void (*Tinfofrm::RunInformationWindow)(Tinfofrm& window) = &ExecInformationWindow;

Tinfofrm::Tinfofrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tinfofrm");
  setWindowTitle("Information");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  SpeedButton1 = new QToolButton(bar);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("Open");
  SpeedButton1->setToolTip("Load table");
  SpeedButton2 = new QToolButton(bar);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText("Save");
  SpeedButton2->setToolTip("Save table");
  bar->addWidget(SpeedButton1);
  bar->addWidget(SpeedButton2);
  layout->addWidget(bar);
  AdvStringGrid1 = new QTableWidget(4, 2, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  for (int c = 0; c < AdvStringGrid1->columnCount(); ++c)
    AdvStringGrid1->setColumnWidth(c, kColumnWidth);
  layout->addWidget(AdvStringGrid1, 1);
  // Mouse presses on cells arrive at the viewport, not at the table widget, so the filter sits
  // there; their positions are then in the coordinates indexAt expects.
  AdvStringGrid1->viewport()->installEventFilter(new CellPressFilter(*this));

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Geographyinfo1 = PopupMenu1->addAction("Geography info");
  Surveyinfo1 = PopupMenu1->addAction("Survey info");
  connect(Geographyinfo1, &QAction::triggered, this, [this] { Geographyinfo1Click(); });
  connect(Surveyinfo1, &QAction::triggered, this, [this] { Surveyinfo1Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  resize(2 * kColumnWidth + 20, 200);
}

TableCells Tinfofrm::Table() const {
  TableCells cells(AdvStringGrid1->rowCount(),
                   std::vector<std::string>(AdvStringGrid1->columnCount()));
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < AdvStringGrid1->columnCount(); ++c)
      cells[r][c] = platform::GridCellText(*AdvStringGrid1, r, c).toStdString();
  return cells;
}

// The first row sets the number of columns. With rows of 2, 3 and 1 cells the grid gets 2 columns:
// the third cell of the second row is dropped and the second cell of the last row stays empty. No
// rows give an empty grid.
void Tinfofrm::SetTable(const TableCells& cells) {
  const int rows = static_cast<int>(cells.size());
  const int columns = rows > 0 ? static_cast<int>(cells[0].size()) : 0;
  AdvStringGrid1->clearContents();
  AdvStringGrid1->setRowCount(rows);
  AdvStringGrid1->setColumnCount(columns);
  for (int c = 0; c < columns; ++c) AdvStringGrid1->setColumnWidth(c, kColumnWidth);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns && c < static_cast<int>(cells[r].size()); ++c) {
      platform::SetGridCellText(*AdvStringGrid1, r, c, QString::fromStdString(cells[r][c]));
      // Alignment belongs to the cell's item, and clearContents has deleted the old items, so the
      // text is set before the item is used.
      AdvStringGrid1->item(r, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// The file is read into a separate table first, so a failed load leaves the grid as it was.
bool Tinfofrm::LoadTable(const std::string& fileName) {
  TableCells cells;
  std::string error;
  if (!LoadTableFile(fileName, cells, error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return false;
  }
  SetTable(cells);
  return true;
}

bool Tinfofrm::SaveTable(const std::string& fileName) {
  // Without this, text still being typed in a cell would be missing from the file.
  CommitEditor();
  const std::string name = TableFileName(fileName);
  if (SaveTableFile(name, Table())) return true;
  platform::ShowMessage("Cannot write " + name, platform::MessageKind::Error);
  return false;
}

void Tinfofrm::SpeedButton1Click() {
  const QString file = ChooseTableFile(*this, false);
  if (!file.isEmpty()) LoadTable(file.toStdString());
}

void Tinfofrm::SpeedButton2Click() {
  const QString file = ChooseTableFile(*this, true);
  if (!file.isEmpty()) SaveTable(file.toStdString());
}

// popup returns at once and the command comes later, so the cell is kept in the members. A miss is
// stored as well, so that the commands cannot act on an earlier cell.
void Tinfofrm::CellRightPressed(int row, int column, const QPoint& global) {
  ClickedColumn = column;
  ClickedRow = row;
  if (row >= 0 && column >= 0) PopupMenu1->popup(global);
}

// Replaces the whole text of the cell that was right-clicked, which need not be the current one.
// Nothing happens without such a cell or when no GeographyInfo callback is set.
void Tinfofrm::Geographyinfo1Click() {
  if (ClickedRow < 0 || ClickedColumn < 0 || !GeographyInfo) return;
  platform::SetGridCellText(*AdvStringGrid1, ClickedRow, ClickedColumn,
                            QString::fromStdString(GeographyInfo()));
}

void Tinfofrm::Surveyinfo1Click() {
  if (ClickedRow < 0 || ClickedColumn < 0 || !SurveyInfo) return;
  platform::SetGridCellText(*AdvStringGrid1, ClickedRow, ClickedColumn,
                            QString::fromStdString(SurveyInfo()));
}

void Tinfofrm::ShowInformationTable() {
  RunInformationWindow(*this);
}

void Tinfofrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  AdvStringGrid1->setFocus();
}

void Tinfofrm::CommitEditor() {
  // As Enter in the editor would, but at once (Enter commits through a queued call):
  // the cell being edited takes its text and the editor closes. The open cell editors
  // are the viewport's children.
  QAbstractItemDelegate* delegate = AdvStringGrid1->itemDelegate();
  const QList<QWidget*> editors =
      AdvStringGrid1->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* editor : editors) {
    // The order matters: commitData makes the grid take the editor's text, while closeEditor alone
    // would throw it away.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  AdvStringGrid1->viewport()->update();
}

// Accepting, rejecting and closing the window all come through here, so text in an open cell is
// kept even when the dialog is left with Escape.
void Tinfofrm::done(int result) {
  CommitEditor();
  QDialog::done(result);
}

// Fits the grid's own row heights and column widths to the page rectangle, so the proportions come
// from the grid on the screen and the sizes from the page. The font is 0.66 of the first row's
// height there: a row of 30 pixels gives 19.8, rounded to 20. A grid without rows leaves
// fontPixels at its initial value.
GridRenderLayout GridItemLayout(const QTableWidget& grid, const QSize& size) {
  GridRenderLayout layout;
  std::vector<int> rows, columns;
  for (int r = 0; r < grid.rowCount(); ++r) rows.push_back(grid.rowHeight(r));
  for (int c = 0; c < grid.columnCount(); ++c) columns.push_back(grid.columnWidth(c));
  layout.rowHeights = ShareSizes(rows, std::abs(size.height()) + 1, 3);
  layout.columnWidths = ShareSizes(columns, std::abs(size.width()) + 1, 2);
  // The font follows the first row as it is on the page, so that the text fits its cells.
  if (!layout.rowHeights.empty())
    layout.fontPixels = static_cast<int>(std::nearbyint(layout.rowHeights[0] * 0.66));
  return layout;
}

QImage RenderGridToBitmap(const QTableWidget& grid, const QSize& size) {
  QImage picture(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_ARGB32);
  picture.fill(Qt::white);
  const GridRenderLayout layout = GridItemLayout(grid, size);
  if (!layout.rowHeights.empty() && !layout.columnWidths.empty()) {
    QPainter painter(&picture);
    QFont font = grid.font();
    // A very low first row can round to 0, and Qt accepts only pixel sizes above 0.
    font.setPixelSize(std::max(layout.fontPixels, 1));
    painter.setFont(font);
    int y = 0;
    for (size_t r = 0; r < layout.rowHeights.size(); ++r) {
      int x = 0;
      const int h = layout.rowHeights[r];
      for (size_t c = 0; c < layout.columnWidths.size(); ++c) {
        const int w = layout.columnWidths[c];
        const QRect cell(x, y, w, h);
        painter.setPen(QColor::fromRgb(kGridLineColor));
        // drawRect's right and bottom lines fall one pixel outside the cell's width and height, so
        // neighbours share a line: a cell at x = 0 of width 100 draws lines at 0 and 100, and the
        // next one starts at 100.
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QString text = platform::GridCellText(grid, static_cast<int>(r), static_cast<int>(c));
        // One line: no wrapping, a line break shown as a blank.
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        painter.drawText(cell.adjusted(2, 0, -2, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        x += w;
      }
      y += h;
    }
  }
  // White shows the page through.
  for (int y = 0; y < picture.height(); ++y) {
    // The pixels can be handled as QRgb because the picture is Format_ARGB32. The comparison
    // leaves out alpha and matches pure white only: 0xFFFFFFFF becomes 0x00FFFFFF, while a light
    // grey 0xFFFEFEFE at the edge of a letter stays opaque.
    QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF) line[x] = qRgba(255, 255, 255, 0);
  }
  return picture;
}

void Tinfofrm::DrawTableItem(const QSize& itemSize, PreviewItem& item) const {
  item.Picture = RenderGridToBitmap(*AdvStringGrid1, itemSize);
}

// Builds the items from the parts, lends them to the preview panel, blocks until the preview is
// closed and takes them back. A part without a chart becomes a picture item; a non-empty layout
// names the settings entry that keeps the page's overlays.
void Tinfofrm::RunPreviewOf(QWidget* owner, const std::vector<PreviewPart>& parts,
                            const std::string& layout) {
  CommitEditor();
  TChartPreview preview(owner);
  preview.setWindowTitle("Print preview");
  TTeePreviewPanel& panel = *preview.TeePreviewPanel1;
  panel.AsBitmap = false;
  panel.SmoothBitmap = false;
  panel.MarginsVisible = false;
  // Given its full size at once: the panel holds pointers to these elements, and growing the
  // vector later would move them.
  std::vector<PreviewItem> items(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const PreviewPart& part = parts[i];
    PreviewItem& item = items[i];
    item.chart = part.chart;
    item.ItemId = part.id;
    item.ItemKind = part.kind;
    item.PrintMargins =
        PageMargins{part.margins[0], part.margins[1], part.margins[2], part.margins[3]};
    item.PrintProportional = false;
    item.PrintResolution = -100;
    item.IsPicture = part.chart == nullptr;
  }
  for (PreviewItem& item : items) panel.Items.push_back(&item);
  // The table is drawn anew for each drawing of its item, so it suits the current rectangle and
  // shows edits made meanwhile. Other picture items, such as the placeholder, are left alone.
  panel.OnBeforePictureDraw = [this](PreviewItem& item) {
    if (item.ItemKind != kItemTable) return;
    // The rectangle it is drawn in: on the screen's page or on a saved one.
    const PageRect& r = item.DrawnRect;
    DrawTableItem(QSize(std::max(1, r.Width()), std::max(1, r.Height())), item);
  };
  // The table opens for editing from its item.
  panel.OnItemDoubleClick = [this](PreviewItem& item) {
    if (item.ItemKind == kItemTable) ShowInformationTable();
  };
  preview.PrepareShow();
  preview.Landscape->setChecked(true);
  // The page is laid out here: no orientation, page margins or detail to set.
  preview.Portrait->parentWidget()->hide();
  preview.UDTopMa->parentWidget()->hide();
  preview.Resolution->parentWidget()->hide();
  if (!layout.empty()) {
    const platform::SettingsFile settings(platform::ProgramSettingsFileName());
    panel.LoadOverlays(settings, layout);
  }
  panel.update();
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  RunPreview(preview);
  // RunPreview reports no result, so the overlays are saved however the preview was closed.
  if (!layout.empty()) {
    platform::SettingsFile settings(platform::ProgramSettingsFileName());
    panel.SaveOverlays(settings, layout);
    settings.Save();
  }
  // The items are destroyed before the preview, being declared after it, so the panel must let go
  // of its pointers to them here.
  panel.OnBeforePictureDraw = nullptr;
  panel.OnItemDoubleClick = nullptr;
  panel.Items.clear();
}

void Tinfofrm::PreviewTwoSectionsAndChart(QWidget* owner, TPseudoSection2d& first,
                                          TPseudoSection2d& second, platform::Chart& chart) {
  // For the three charts the second and fourth margins add up to 75 (5 + 70, 32 + 43, 59 + 16), so
  // changing one alone makes that chart's size differ from the others.
  RunPreviewOf(owner,
               {{&first, 0, kItemChart, {5, 5, 5, 70}},
                {&second, 5, kItemChart, {5, 32, 5, 43}},
                {&chart, 6, kItemBitmapChart, {5, 59, 5, 16}},
                {nullptr, 2, kItemTable, {1, 87, 1, 1}},
                {nullptr, 3, kItemPlaceholder, {96, 1, 1, 94}}},
               "sectdata");
}

void Tinfofrm::PreviewSectionAndChart(QWidget* owner, TPseudoSection2d& section,
                                      platform::Chart& chart) {
  // Both charts' second and fourth margins add up to 60 (5 + 55, 47 + 13). The layout name differs
  // from the three-chart page's, so the overlays of the two pages are kept apart.
  RunPreviewOf(owner,
               {{&section, 0, kItemChart, {5, 5, 5, 55}},
                {&chart, 5, kItemBitmapChart, {5, 47, 5, 13}},
                {nullptr, 2, kItemTable, {1, 87, 1, 1}},
                {nullptr, 3, kItemPlaceholder, {96, 1, 1, 94}}},
               "sectdata1");
}

void Tinfofrm::PreviewFourSections(QWidget* owner,
                                   const std::array<TPseudoSection2d*, 4>& sections) {
  // The second margin grows by 20 from section to section while the fourth shrinks by 20, so each
  // pair adds up to 80. The empty layout name means that this page's overlays are neither loaded
  // nor saved.
  RunPreviewOf(owner,
               {{sections[0], 0, kItemBitmapChart, {5, 5, 5, 75}},
                {sections[1], 5, kItemBitmapChart, {5, 25, 5, 55}},
                {sections[2], 6, kItemBitmapChart, {5, 45, 5, 35}},
                {sections[3], 7, kItemBitmapChart, {5, 65, 5, 15}},
                {nullptr, 2, kItemTable, {1, 87, 1, 1}},
                {nullptr, 3, kItemPlaceholder, {96, 1, 1, 94}}},
               {});
}

}  // namespace qv
