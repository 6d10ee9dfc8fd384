#pragma once

#include <QDialog>
#include <QImage>
#include <QTableWidget>
#include <QToolButton>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "modeltools/information_table.h"

class QMenu;
class QAction;

// "Information": the free table of survey and site texts that prints on the page
// beside the sections, and the landscape print previews of one, two or four sections
// with that table and a corner picture.
namespace qv {

namespace platform {
class Chart;
}
class TChartPreview;
class TPseudoSection2d;
struct PreviewItem;

// The table's rows and columns stretched over a page item, and the text size.
struct GridRenderLayout {
  std::vector<int> rowHeights;
  std::vector<int> columnWidths;
  int fontPixels = 0;
};

class Tinfofrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tinfofrm(QWidget* parent = nullptr);

  QTableWidget* AdvStringGrid1;
  QToolButton* SpeedButton1;  // load a table
  QToolButton* SpeedButton2;  // save it
  QMenu* PopupMenu1;
  QAction* Geographyinfo1;
  QAction* Surveyinfo1;
  // The cell last right-clicked; -1 when none.
  int ClickedColumn = -1;
  int ClickedRow = -1;

  // The texts of "Geography info" and "Survey info"; the main window sets them.
  std::function<std::string()> GeographyInfo;
  std::function<std::string()> SurveyInfo;

  // The file dialogs ("Table files|*.tbl"); an empty name: cancelled. Tests replace it.
  static QString (*ChooseTableFile)(QWidget& parent, bool save);
  // Shows a preview window modally; tests replace it.
  static void (*RunPreview)(TChartPreview& preview);
  // Shows the information window modally; tests replace it.
  static void (*RunInformationWindow)(Tinfofrm& window);

  TableCells Table() const;
  void SetTable(const TableCells& cells);
  // Loads a .tbl file into the grid; a damaged file leaves the grid as it was and
  // says why.
  bool LoadTable(const std::string& fileName);
  // Saves the grid under the name with ".tbl" when it has none.
  bool SaveTable(const std::string& fileName);

  void SpeedButton1Click();
  void SpeedButton2Click();
  void Geographyinfo1Click();
  void Surveyinfo1Click();
  // A right press on a cell remembers it and opens the popup menu at `global`.
  void CellRightPressed(int row, int column, const QPoint& global);

  // Modal, the table filling the window; a double click on the table item of a preview
  // opens it.
  void ShowInformationTable();

  void PreviewTwoSectionsAndChart(QWidget* owner, TPseudoSection2d& first, TPseudoSection2d& second,
                                  platform::Chart& chart);
  void PreviewSectionAndChart(QWidget* owner, TPseudoSection2d& section, platform::Chart& chart);
  void PreviewFourSections(QWidget* owner, const std::array<TPseudoSection2d*, 4>& sections);

  // Renders the table into the item's picture at the item's size on the page.
  void DrawTableItem(const QSize& itemSize, PreviewItem& item) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  struct PreviewPart {
    platform::Chart* chart;  // none: the table or the corner item
    int id;
    int kind;
    std::array<int, 4> margins;  // left, top, right, bottom
  };
  void RunPreviewOf(QWidget* owner, const std::vector<PreviewPart>& parts,
                    const std::string& layout);
  void CommitEditor();
};

// The layout of the grid over a W × H item: row heights max(R(share·(H + 1) − 3), 3),
// column widths max(R(share·(W + 1) − 2), 3), the text R(0.66 · height of row 0)
// pixels high. Empty sizes for a grid without rows or columns.
GridRenderLayout GridItemLayout(const QTableWidget& grid, const QSize& size);

// The grid painted cell by cell into a W × H picture on white, with grey lines, every
// text left-aligned and centred vertically on one line; white is transparent, so the
// page shows through. A table without rows or columns gives a white picture.
QImage RenderGridToBitmap(const QTableWidget& grid, const QSize& size);

}  // namespace qv
