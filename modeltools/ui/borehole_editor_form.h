#pragma once

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <functional>
#include <optional>
#include <vector>

#include "modeltools/borehole_editor.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"

// "Add borehole data": edits a borehole list in the per-layer form over a picture of the
// section. Lithological columns are edited layer by layer in the table (thickness,
// bottom depth, pattern and caption); logging curves are imported from LAS or text files.

namespace qv {

class Tcrsett;

class Tbhfrm1 : public QDialog {
  Q_OBJECT

 public:
  explicit Tbhfrm1(QWidget* parent = nullptr);
  ~Tbhfrm1() override;

  BoreholeList Boreholes;
  int Current = 0;
  int PickRow = -1;
  std::int32_t ClipPattern = 0;
  std::int32_t ClipColor = 0;
  PatternPalette Palette;
  static double DefaultBoreholeWidth;

  // What the editor needs of the main window.
  std::function<double(double)> Surface;  // surface depth at a position
  BoreholeFileContext FileContext;

  // Replaceable for tests: file choices ("" cancels; `filter` gets the index of the chosen
  // filter), the pattern picker, and the modal runs of the settings and table windows.
  static std::string (*ChooseFile)(QWidget* parent, bool save, const QString& filters, int* filter);
  static bool (*EditPattern)(QWidget* parent, std::int32_t& pattern, std::int32_t& colour);
  static int (*RunModal)(QDialog& dialog);

  // ---- Table and modes
  void FillLayerGrid(int index);
  void SetEditMode(bool lithological);
  bool LithologicalMode() const;
  void SpeedButton12Click();  // "Lithological сolumn mode"
  void SpeedButton13Click();  // "Logging mode(graphic)"
  void AddBorehole();
  void SpeedButton7Click();  // remove
  void InsertLayer();
  void DeleteLayer();
  void Previous();
  void Next();
  void SpeedButton11Click();  // sort
  void PasteLayers();
  void SetBoreholeWidth();
  void Exchange(PatternExchange what);
  void LoadFile();
  void SaveFile();
  void LoadBoreholes(const std::string& path);
  void LoadDefaultPalette();
  void SaveDefaultPalette();

  // ---- Chart
  void BuildBoreholeSeries(int index);
  void FreeBoreholeSeries();
  void SpeedButton6Click(bool fromButton = false);  // repaint
  void RedrawBoreholes();
  void DrawBoreholes(double a, double b);
  void LoadBackground(const std::string& path);
  void SetBackground(const QImage& picture, complex topLeft, complex bottomRight);
  void ShowBackground(bool show);
  void PressColumn(int index, QMouseEvent& event);

  platform::Chart* Chart1 = nullptr;
  platform::LineSeries* Series1 = nullptr;
  QTableWidget* AdvStringGrid1 = nullptr;
  QTableWidget* StringGrid1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QToolButton* SpeedButton12 = nullptr;
  QToolButton* SpeedButton13 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  Tcrsett* Settings = nullptr;

  platform::LineSeries* BoreholeSeries(int i) const;
  platform::ChartImageTool* BoreholePicture(int i) const;
  platform::PointSeries* BackgroundSeries() const { return backgroundSeries_; }
  platform::ChartImageTool* BackgroundTool() const { return backgroundTool_; }

 private:
  void BuildTools();
  void BuildTable();
  void BuildPaletteStrip();
  void PaintPaletteStrip();
  void CellEdited(int row, int column);
  void PatternCellClicked(int row, QMouseEvent* event);
  void EditLayerPattern(int layer);
  void AskHeadPosition();
  void ImportLogFile(const std::string& path);
  void FillSettings(const carotagedata& b, const std::string& title);
  void ReadSettings(carotagedata& b);
  void PaintColumn(int index);
  double LengthFactor() const;
  bool HasBoreholes() const {
    return !Boreholes.IsEmpty() && Current >= 0 && Current < Boreholes.Length();
  }
  carotagedata& Hole() { return Boreholes[Current]; }

  struct Objects {
    QPointer<platform::LineSeries> series;
    QPointer<platform::ChartImageTool> picture;
  };
  std::vector<Objects> objects_;
  QPointer<platform::PointSeries> backgroundSeries_;
  QPointer<platform::ChartImageTool> backgroundTool_;
  bool filling_ = false;
};

}  // namespace qv
