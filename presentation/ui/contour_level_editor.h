#pragma once

#include <QDialog>
#include <QTableWidget>
#include <QToolButton>
#include <cstdint>
#include <optional>
#include <string>

#include "numeric/arrays.h"
#include "sections/contour_level_text.h"
#include "sections/grad_palette.h"

// "Edit levels": the contour levels of a pseudosection as a table of one row per level:
// the interval colours below and above it, its isoline colour, its value and whether
// its isoline is drawn. Right clicks pick colours, open the palette editor on either
// palette (header of a colour column) or spread the levels between two limits (header
// of the value column); levels are loaded from level or colour files and saved as
// level files. The opener sets the fields, calls FillGrid, shows the form and reads the
// fields back.
namespace qv {

class Tmimalevfrm;
class Tgradfrmsetup;

class Tcontsetfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tcontsetfrm(QWidget* parent = nullptr);
  ~Tcontsetfrm() override;

  // The levels in stored units (shown, typed, read and written × ValueFactor).
  arofdoubleM Levels;
  arofintM IntervalColors;  // one more than levels: index 0 below the first level
  arofintM IsolineColors;
  arofboolM LevelVisible;
  int LevelCount = 0;
  // The section's two palettes, edited in place (not owned).
  TGradPalette* IsolinePalette = nullptr;
  TGradPalette* ImagePalette = nullptr;
  const scr* ColorNames = nullptr;
  double ValueFactor = 1.0;
  // The user changed values or loaded a file.
  bool Changed = false;
  // The section's values, shown as a histogram in the palette editor, in the
  // logarithm when HistogramLog.
  arofdoubleM HistogramValues;
  bool HistogramLog = false;

  QToolButton* LoadButton;  // "Load levels from file"
  QToolButton* SaveButton;  // "Save levels to file"
  QTableWidget* AdvStringGrid1;

  // The table from the fields.
  void FillGrid();
  // Reads a level (".lvl") or colour (".clr") file; a file that gives no level changes
  // nothing. What could not be read is shown in a message naming the file and line.
  bool LoadLevelsFile(const std::string& fileName);
  // Writes the levels as a level file under the name with the extension ".lvl".
  bool SaveLevelsFile(const std::string& chosenName);
  arofintM BuildLevelHistogram() const;
  void RebuildPalettes();

  // A mouse press on the table: `row` 0 is the header, data rows from 1; `upperHalf`
  // tells where in the cell the press was.
  void GridMouseDown(int row, int column, Qt::MouseButton button, bool upperHalf);
  void SpeedButton1Click();  // save
  void SpeedButton2Click();  // load

 protected:
  // The dialogs, replaced in tests.
  virtual std::optional<std::int32_t> PickColor(std::int32_t current);
  virtual bool RunAutomatic(Tmimalevfrm& form);
  virtual void RunPaletteEditor(Tgradfrmsetup& editor);
  virtual std::string AskOpenFileName();
  virtual std::string AskSaveFileName();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ValueFactor, or 1 where it is 0 or no number (nothing to divide by).
  double Factor() const;
  void CellChanged(QTableWidgetItem* item);
  void EditPalette(TGradPalette* palette, arofintM& colors);
  bool filling_ = false;
};

// The editor the program keeps for its whole run, or nullptr before it is made.
Tcontsetfrm* ContourLevelEditorInstance();

}  // namespace qv
