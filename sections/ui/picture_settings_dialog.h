#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/chart/chart.h"

// "Picture settings": the scales, resolution and font increase with which a chart is
// saved as a bitmap to scale. The values live in the controls; the program keeps one
// dialog for its whole run.
namespace qv {

class Tprntset : public QDialog {
  Q_OBJECT

 public:
  explicit Tprntset(QWidget* parent = nullptr);

  QLineEdit* Edit1;      // vertical scale, metres per centimetre of image
  QLineEdit* Edit2;      // horizontal scale, metres per centimetre of image
  QLineEdit* Edit3;      // resolution, dots per inch
  QSpinBox* SpinEdit1;   // points added to every font while the chart is saved
  QCheckBox* CheckBox1;  // "Automatic": the chart's screen size
  QPushButton* BitBtn1;  // "Ok"

  // The settings as numbers; a text that is not a positive number counts as the
  // control's default ("20", "50", "300").
  double VerticalScale() const;
  double HorizontalScale() const;
  double Resolution() const;

  // Saves the chart as a bitmap file (the extension of `fileName` becomes ".bmp"):
  // with "Automatic" at its screen size, otherwise with its plot area scaled to the
  // axis ranges, the scales and the resolution, its fonts raised for the time of
  // drawing, and the resolution stamped into the file. False when the picture is too
  // large or the file cannot be written.
  bool SavePictureBmp(const QString& fileName, platform::Chart& chart);
  // Stamps the resolution of Edit3 into a bitmap file.
  bool StampResolution(const QString& fileName);
};

}  // namespace qv
