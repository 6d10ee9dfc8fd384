#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include "numeric/arrays.h"
#include "platform/chart/chart.h"
#include "sections/grad_palette.h"

// "Color palette": edits one palette in place (there is no cancel). Presets, stepped
// mode, palette files, and a colour bar on which ticks are added (Ctrl+click),
// removed (Ctrl+click on a tick, or Delete), moved (drag) and recoloured (a cell of
// the colour grid). The first and the last tick can be recoloured only.
//
// Opening it: set EditedPalette (and PaletteHistogram, value counts per bin, if
// wanted), call ShowPalette, exec(); afterwards rebuild the colour table.
namespace qv {

class PaletteBar;
class TickColorGridWidget;

class Tgradfrmsetup : public QDialog {
  Q_OBJECT

 public:
  explicit Tgradfrmsetup(QWidget* parent = nullptr);

  TGradPalette* EditedPalette = nullptr;  // not owned
  arofintM PaletteHistogram;              // drawn over the bar when it has > 11 bins
  int SelectedTick = 0;
  int DraggedTick = -1;

  // Controls (open to the opener and to tests).
  QComboBox* PresetBox;
  QCheckBox* ContinuousBox;
  QLabel* StepLabel;
  QSpinBox* StepEdit;
  QToolButton* OpenButton;
  QToolButton* SaveButton;
  PaletteBar* Bar;
  TickColorGridWidget* ColorGrid;
  // A value axis under the bar; hidden unless the opener sets its bottom axis and
  // shows it.
  platform::Chart* ValueChart;

  // Takes the stepping of the edited palette into the controls and redraws.
  void ShowPalette();
  // Redraws the colour bar.
  void DrawPreview();
  const QImage& PreviewImage() const { return preview_; }

  // Loads a ".csf" or ".clr" file into the edited palette, or saves it as ".csf".
  bool OpenPaletteFile(const QString& fileName);
  bool SavePaletteFile(const QString& fileName);

  // The bar's mouse handling (pixel positions on the bar).
  void BarMouseMove(const QPoint& position, Qt::KeyboardModifiers modifiers);
  void BarMouseDown(const QPoint& position, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers);
  void BarMouseUp();
  // The selected tick takes the colour of grid cell `index`.
  void GridCellClicked(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void UpdateStepControls();
  void TakeStepSettings();
  void SelectTick(int index);
  bool ValidTick(int index) const;
  bool InnerTick(int index) const;
  void RemoveTick(int index);
  void SortTicks();

  QImage preview_;
  arofintM tickColorGrid_;
  double mousePercent_ = 0.0;
  QPoint mousePixel_;
};

}  // namespace qv
