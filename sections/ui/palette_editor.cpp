/*
 * Edits a gradient palette in place through a colour bar, a 16 × 16 colour grid and a few
 * controls. The bar and the grid pass mouse events to the dialog, which changes EditedPalette and
 * redraws the preview image that the bar paints. A press uses the position stored by the last
 * move, so the bar reports a move before each press. Tick colours and tick positions are parallel
 * arrays; SelectedTick and DraggedTick are indices into them and are handed to the sort so that
 * they can follow their ticks.
 */
#include "sections/ui/palette_editor.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/array_helpers.h"
#include "sections/palette_files.h"
#include "sections/ui/palette_preview.h"

namespace qv {

// The colour bar: shows the dialog's preview picture and hands the mouse to it.
class PaletteBar : public QWidget {
 public:
  // The size equals that of the dialog's preview image: the picture is painted unscaled, and mouse
  // positions are converted with the image's width.
  explicit PaletteBar(Tgradfrmsetup* editor) : QWidget(editor), editor_(editor) {
    setFixedSize(344, 49);
    setMouseTracking(true);
    setToolTip("Use ctrl+click on colorscale to add or remove color ticks.");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), editor_->PreviewImage());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    editor_->BarMouseMove(e->position().toPoint(), e->modifiers());
  }
  void mousePressEvent(QMouseEvent* e) override {
    // BarMouseDown ignores the position it is given and reads the one BarMouseMove stores, so this
    // call has to come first.
    editor_->BarMouseMove(e->position().toPoint(), e->modifiers());
    editor_->BarMouseDown(e->position().toPoint(), e->button(), e->modifiers());
  }
  void mouseReleaseEvent(QMouseEvent*) override { editor_->BarMouseUp(); }

 private:
  Tgradfrmsetup* editor_;
};

// The 16 × 16 colour grid; the current cell is framed.
class TickColorGridWidget : public QWidget {
 public:
  static constexpr int kCell = 14;
  TickColorGridWidget(Tgradfrmsetup* editor, const arofintM& colors)
      : QWidget(editor), editor_(editor), colors_(colors) {
    setFixedSize(16 * kCell + 1, 16 * kCell + 1);
    setToolTip("Choose color from table for color ticks");
  }
  int Current() const { return current_; }
  // Moves the frame without telling the dialog, so SelectTick can show a tick's colour here
  // without recolouring the tick.
  void SetCurrent(int index) {
    current_ = index;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int i = 0; i < colors_.Length(); ++i) {
      const int c = colors_[i];
      const QRect cell((i % 16) * kCell, (i / 16) * kCell, kCell, kCell);
      // Red is in the lowest byte: 0x0000FF is pure red.
      painter.fillRect(cell, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
    if (current_ >= 0) {
      painter.setPen(QPen(Qt::black, 2));
      painter.drawRect((current_ % 16) * kCell + 1, (current_ / 16) * kCell + 1, kCell - 2,
                       kCell - 2);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    // With cells of 14 pixels, a press at (30, 20) is in row 1, column 2, which gives index 18.
    const int index = (p.y() / kCell) * 16 + p.x() / kCell;
    if (index < 0 || index >= colors_.Length()) return;
    SetCurrent(index);
    editor_->GridCellClicked(index);
  }

 private:
  Tgradfrmsetup* editor_;
  arofintM colors_;
  int current_ = -1;
};

// The signals are connected after the controls have their first values, so no handler runs while
// the dialog is built. EditedPalette is set later by the opener, which is why the handlers test
// it.
Tgradfrmsetup::Tgradfrmsetup(QWidget* parent)
    : QDialog(parent),
      preview_(344, 49, QImage::Format_RGB32),
      tickColorGrid_(BuildTickColorGrid()) {
  setWindowTitle("Color palette");
  setWindowFlag(Qt::Tool);
  preview_.fill(Qt::white);

  PresetBox = new QComboBox(this);
  PresetBox->setToolTip("Set of predefined color palettes");
  for (int i = 0; i < PalettePresetCount; ++i) PresetBox->addItem(PalettePresetName(i));
  PresetBox->setCurrentIndex(DefaultPalettePreset);
  ContinuousBox = new QCheckBox("Continuous", this);
  ContinuousBox->setToolTip("Interpolated or stepped palette");
  StepLabel = new QLabel("N step", this);
  StepEdit = new QSpinBox(this);
  StepEdit->setRange(4, 50);
  StepEdit->setToolTip("Number of steps of stepped palette");
  OpenButton = new QToolButton(this);
  OpenButton->setText("Open");
  OpenButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  SaveButton = new QToolButton(this);
  SaveButton->setText("Save");
  SaveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  Bar = new PaletteBar(this);
  ColorGrid = new TickColorGridWidget(this, tickColorGrid_);
  ValueChart = new platform::Chart(this);
  ValueChart->setFixedSize(344, 48);
  ValueChart->Legend.visible = false;
  // The same side margins and width as the bar put the value axis exactly under the colour scale.
  ValueChart->MarginLeft = ValueChart->MarginRight = kPreviewMargin;
  ValueChart->MarginTop = 0;
  ValueChart->MarginBottom = 2;
  ValueChart->LeftAxis().Visible = false;
  ValueChart->BottomAxis().Grid.visible = false;
  ValueChart->PlotFrame.visible = false;
  ValueChart->ZoomEnabled = false;
  ValueChart->Panning = platform::PanMode::None;
  ValueChart->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(PresetBox);
  top->addWidget(ContinuousBox);
  top->addWidget(StepLabel);
  top->addWidget(StepEdit);
  top->addStretch();
  top->addWidget(OpenButton);
  top->addWidget(SaveButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Bar);
  layout->addWidget(ValueChart);
  layout->addWidget(ColorGrid);

  // The activated signal comes from the user's choice only, so setting the index in code does not
  // overwrite the palette.
  connect(PresetBox, &QComboBox::activated, this, [this](int index) {
    if (!EditedPalette) return;
    ApplyPalettePreset(*EditedPalette, index);
    DrawPreview();
  });
  connect(ContinuousBox, &QCheckBox::toggled, this, [this](bool continuous) {
    if (EditedPalette) EditedPalette->Stepped = !continuous;
    UpdateStepControls();
    DrawPreview();
  });
  connect(StepEdit, &QSpinBox::valueChanged, this, [this](int steps) {
    if (EditedPalette) EditedPalette->StepCount = steps;
    DrawPreview();
  });
  connect(OpenButton, &QToolButton::clicked, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, QString(), QString(), "Color scale files (*.csf *.clr)");
    if (!name.isEmpty()) OpenPaletteFile(name);
  });
  connect(SaveButton, &QToolButton::clicked, this, [this] {
    const QString name =
        QFileDialog::getSaveFileName(this, QString(), QString(), "Color scale files (*.csf)");
    if (!name.isEmpty()) SavePaletteFile(name);
  });
}

void Tgradfrmsetup::ShowPalette() {
  SelectedTick = 0;
  if (!EditedPalette) return;
  // Without the blockers the handlers would write back to the palette while it is being shown. The
  // spin box holds 4 to 50, so a StepCount of 60 shows as 50 and stays 60 in the palette until
  // TakeStepSettings runs.
  const QSignalBlocker blockBox(ContinuousBox), blockEdit(StepEdit);
  ContinuousBox->setChecked(!EditedPalette->Stepped);
  StepEdit->setValue(EditedPalette->StepCount);
  // The blocked check box cannot trigger this itself. It reads the box, so the box must be set
  // before.
  UpdateStepControls();
  DrawPreview();
}

void Tgradfrmsetup::UpdateStepControls() {
  const bool allow = EditedPalette && EditedPalette->AllowSteps;
  ContinuousBox->setVisible(allow);
  StepLabel->setVisible(allow && !ContinuousBox->isChecked());
  StepEdit->setVisible(allow && !ContinuousBox->isChecked());
}

// Drawing can change the palette too, as the preview repairs the tick positions. Without a palette
// the bar repaints its former picture.
void Tgradfrmsetup::DrawPreview() {
  if (EditedPalette) DrawPalettePreview(preview_, *EditedPalette, SelectedTick, PaletteHistogram);
  Bar->update();
}

bool Tgradfrmsetup::OpenPaletteFile(const QString& fileName) {
  const bool loaded = EditedPalette && LoadPaletteFile(*EditedPalette, fileName.toStdString());
  DrawPreview();
  return loaded;
}

bool Tgradfrmsetup::SavePaletteFile(const QString& fileName) {
  // The qualifier is needed: the method's own name hides the free function.
  return EditedPalette && qv::SavePaletteFile(*EditedPalette, fileName.toStdString());
}

bool Tgradfrmsetup::ValidTick(int index) const {
  return EditedPalette && index >= 0 && index < EditedPalette->TickColors.Length();
}

// The end ticks are excluded, so of five ticks only 1 to 3 can be moved or removed, and of two
// ticks none.
bool Tgradfrmsetup::InnerTick(int index) const {
  return ValidTick(index) && index > 0 && index < EditedPalette->TickColors.Length() - 1;
}

void Tgradfrmsetup::SortTicks() {
  SortPaletteTicks(*EditedPalette, SelectedTick, DraggedTick);
}

// Both arrays must lose the same index, or colours and positions would no longer belong together.
// The caller has checked the index.
void Tgradfrmsetup::RemoveTick(int index) {
  EditedPalette->TickColors = DeleteInt(EditedPalette->TickColors, index);
  EditedPalette->TickPositions = DeleteDouble(EditedPalette->TickPositions, index);
}

// Needs a valid index. The first cell with the tick's colour is framed; when the grid lacks the
// colour, the frame stays where it was.
void Tgradfrmsetup::SelectTick(int index) {
  SelectedTick = index;
  const int color = EditedPalette->TickColors[index];
  for (int i = 0; i < tickColorGrid_.Length(); ++i) {
    if (tickColorGrid_[i] == color) {
      ColorGrid->SetCurrent(i);
      break;
    }
  }
}

void Tgradfrmsetup::BarMouseMove(const QPoint& position, Qt::KeyboardModifiers) {
  // Stored even when nothing is dragged, for the next press. On the 344-pixel bar, x = 91 gives
  // (91 − 10) / 324 = 25 percent.
  mousePercent_ = PreviewPercent(preview_.width(), position.x());
  mousePixel_ = position;
  if (!EditedPalette || DraggedTick < 0) return;
  // The strict limits keep a dragged tick off 0 and 100. When the mouse leaves that range, the
  // tick stays at its last position.
  if (mousePercent_ > 0 && mousePercent_ < 100 && ValidTick(DraggedTick)) {
    EditedPalette->TickPositions[DraggedTick] = mousePercent_;
    SortTicks();
    DrawPreview();
  }
}

void Tgradfrmsetup::BarMouseDown(const QPoint&, Qt::MouseButton button,
                                 Qt::KeyboardModifiers modifiers) {
  // Only the strip with the pins reacts; a press on the colours below it does nothing.
  if (!EditedPalette || mousePixel_.y() >= kPreviewMargin) return;
  TGradPalette& p = *EditedPalette;
  p.EnsureTickPositions();
  const int n = p.TickColors.Length();
  const double x = mousePercent_;
  const int span = preview_.width() - 2 * kPreviewMargin;
  int nearest = -1;
  // The strict comparison keeps the lower index when two ticks are equally near.
  for (int i = 0; i < n; ++i)
    if (nearest < 0 || std::abs(p.TickPositions[i] - x) < std::abs(p.TickPositions[nearest] - x))
      nearest = i;
  // The distance is turned from percent into pixels. On a span of 324 pixels, 1.5 percent is 4.86
  // pixels and a hit, while 1.6 percent is 5.18 and a miss.
  const bool hit = nearest >= 0 && std::abs(p.TickPositions[nearest] - x) / 100.0 * span < 5.0;
  // The side margins give values below 0 or above 100. A press there can still select an end tick
  // but adds nothing.
  const bool onScale = x >= 0 && x <= 100;
  int tick = hit ? nearest : -1;

  if (modifiers & Qt::ControlModifier) {
    if (!hit && onScale) {
      // The colour is taken before the append, while the palette still has its old ticks.
      const std::int32_t color = ColorAtPosition(p, x);
      p.TickColors.Append(color);
      p.TickPositions.Append(x);
      tick = p.TickColors.Length() - 1;
      // The new tick sits at the end of the arrays, out of order. Making it the selected one lets
      // the sort update its index, which is then read back into `tick`.
      SelectedTick = tick;
      SortTicks();
      tick = SelectedTick;
    } else if (hit && onScale && InnerTick(tick)) {
      RemoveTick(tick);  // the following tick takes its index
      SelectedTick = tick;
      SortTicks();
    }
  } else if (button == Qt::LeftButton && hit && InnerTick(tick)) {
    DraggedTick = tick;
  }
  // A press that hit and added nothing leaves `tick` at −1 and so keeps the selection.
  if (ValidTick(tick)) SelectTick(tick);
  DrawPreview();
}

void Tgradfrmsetup::BarMouseUp() {
  DraggedTick = -1;
}

void Tgradfrmsetup::GridCellClicked(int index) {
  // ValidTick also rejects a missing palette and an index left over from a palette with more
  // ticks.
  if (!ValidTick(SelectedTick) || index < 0 || index >= tickColorGrid_.Length()) return;
  EditedPalette->TickColors[SelectedTick] = tickColorGrid_[index];
  DrawPreview();
}

void Tgradfrmsetup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && InnerTick(SelectedTick)) {
    RemoveTick(SelectedTick);
    int none = -1;
    SortPaletteTicks(*EditedPalette, none, DraggedTick);  // the index stays: the next tick
    DrawPreview();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Called from both closeEvent and done, so the step controls reach the palette however the dialog
// ends. Running twice only copies the same values again.
void Tgradfrmsetup::TakeStepSettings() {
  if (!EditedPalette) return;
  EditedPalette->Stepped = !ContinuousBox->isChecked();
  EditedPalette->StepCount = StepEdit->value();
}

void Tgradfrmsetup::closeEvent(QCloseEvent* event) {
  TakeStepSettings();
  QDialog::closeEvent(event);
}

void Tgradfrmsetup::done(int result) {
  TakeStepSettings();
  QDialog::done(result);
}

}  // namespace qv
