#pragma once

#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <cstdint>

// "Model setup": the display settings of one model section (colours of the mesh, the
// object borders, the selection and the fixed cells, the tools' percentages, the
// transparency, the chart margins, the colour-bar font and, through the palette
// editor, the colour scale). One dialog serves every section; it is made on first use
// and kept.
namespace qv {

class TTModelSection2d;
class Tgradfrmsetup;

// A button showing a colour; a click asks for another. With an alternative set, its
// menu offers that colour under its own caption ("Inverted").
class ColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ColorButton(const QString& text, QWidget* parent = nullptr);
  void SetColor(std::int32_t color);
  std::int32_t Color() const { return color_; }
  // The alternative colour and its caption; the button shows the caption while it
  // holds the alternative.
  void SetAlternative(std::int32_t color, const QString& caption);
  void ShowAlternative(bool shown);
  bool ShowsAlternative() const { return alternativeShown_; }

 private:
  void Redraw();
  void PickColor();
  QString text_;
  std::int32_t color_ = 0;
  std::int32_t alternative_ = 0xFFFFFF;
  QString alternativeCaption_;
  bool hasAlternative_ = false;
  bool alternativeShown_ = false;
};

class TSetupfrm : public QDialog {
  Q_OBJECT

 public:
  explicit TSetupfrm(QWidget* parent = nullptr);

  TTModelSection2d* Section = nullptr;  // not owned

  QPushButton* ApplyButton;
  QPushButton* CancelButton;
  QPushButton* DefaultButton;
  ColorButton* MeshColorButton;
  ColorButton* BorderColorButton;
  ColorButton* SelectionColorButton;
  ColorButton* FixedColorButton;
  QPushButton* PaletteButton;
  QSpinBox* BorderThresholdEdit;
  QSpinBox* WandToleranceEdit;
  QSpinBox* AlterationEdit;
  QSpinBox* TransparencyEdit;
  QSpinBox* LeftMarginEdit;
  QSpinBox* TopMarginEdit;
  QSpinBox* RightMarginEdit;
  QSpinBox* BottomMarginEdit;
  QPushButton* FontButton;

  void LoadFromSection(TTModelSection2d& section);
  void StoreToSection();
  // "Default": the section's default colour-scale line, then the controls anew.
  void LoadDefault();
  // The palette editor set up for the section's palette and values (the opener shows
  // it and releases it).
  static void PreparePaletteEditor(Tgradfrmsetup& editor, TTModelSection2d& section);
};

// The one dialog of the program, made on first use.
TSetupfrm& ModelSetupDialog();

}  // namespace qv
