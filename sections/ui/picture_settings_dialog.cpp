/*
 * Asks for scales, resolution and a font increase, and writes a chart as a BMP file. In automatic
 * mode the chart is saved at its present size. Otherwise the fonts are raised, the layout is
 * redone, the picture size is worked out from the axis ranges, and the saved file is stamped with
 * the resolution. The fields are read when they are used, so unusable text falls back to a default
 * instead of stopping the user.
 */
#include "sections/ui/picture_settings_dialog.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/arrays.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "sections/bitmap_resolution.h"

namespace qv {
namespace {

// The largest side of a picture written to scale; beyond it the scales are surely
// wrong and the picture would not fit in memory.
constexpr double kLargestSide = 30000.0;

// Text that gives no value, zero, a negative or an infinite number yields the fallback, so callers
// can divide by the result.
double PositiveOr(const QLineEdit* edit, double fallback) {
  const double v = StrToValue(edit->text().toStdString());
  return v != NoValue && v > 0 && std::isfinite(v) ? v : fallback;
}

// Only the last suffix is replaced: "a.b.png" becomes "a.b.bmp", and "plot" becomes "plot.bmp".
QString BmpName(const QString& fileName) {
  const QFileInfo info(fileName);
  const QString base = info.suffix().isEmpty()
                           ? fileName
                           : fileName.left(fileName.size() - info.suffix().size() - 1);
  return base + ".bmp";
}

// Raises the chart's fonts for its lifetime.
class RaisedFonts {
 public:
  RaisedFonts(platform::Chart& chart, int points) : chart_(chart), points_(points) {
    if (points_) chart_.RaiseFontSizes(points_);
  }
  // Restores the fonts on every way out of the scope, including the early return for a bad size.
  // The chart must outlive this object.
  ~RaisedFonts() {
    if (points_) chart_.RaiseFontSizes(-points_);
    chart_.UpdateLayout();
    chart_.Invalidate();
  }

 private:
  platform::Chart& chart_;
  int points_;
};

}  // namespace

Tprntset::Tprntset(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Picture settings");
  Edit1 = new QLineEdit("20", this);
  Edit2 = new QLineEdit("50", this);
  Edit3 = new QLineEdit("300", this);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setRange(-20, 100);
  SpinEdit1->setValue(0);
  CheckBox1 = new QCheckBox("Automatic", this);
  BitBtn1 = new QPushButton("Ok", this);
  Edit1->setToolTip("meters in cm of image");
  Edit2->setToolTip("meters in cm of image");
  Edit3->setToolTip("image DPI");
  SpinEdit1->setToolTip("Increase font size for imported image");
  CheckBox1->setToolTip("Keep image sizes as is  if ON");
  BitBtn1->setToolTip("These settings applied to bmp format only");

  auto* form = new QFormLayout;
  form->addRow("Vertical scale           1:", Edit1);
  form->addRow("Horizontal scale       1:", Edit2);
  form->addRow("Print resolution", Edit3);
  form->addRow("Font size                  +", SpinEdit1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(CheckBox1);
  layout->addWidget(BitBtn1);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// The fallbacks here and below repeat the initial texts of the fields.
double Tprntset::VerticalScale() const {
  return PositiveOr(Edit1, 20.0);
}
double Tprntset::HorizontalScale() const {
  return PositiveOr(Edit2, 50.0);
}
double Tprntset::Resolution() const {
  return PositiveOr(Edit3, 300.0);
}

// Works on an existing file by name, so the bitmap has to be written first.
bool Tprntset::StampResolution(const QString& fileName) {
  return StampBitmapPixelsPerMetre(fileName.toStdString(), PixelsPerMetre(Resolution()));
}

bool Tprntset::SavePictureBmp(const QString& fileName, platform::Chart& chart) {
  const QString name = BmpName(fileName);
  // Returns before the scales, the font increase and the resolution stamp come into play.
  if (CheckBox1->isChecked()) return platform::SaveChartImage(chart, name, chart.size(), "BMP");

  QSize size;
  bool saved = false;
  {
    RaisedFonts raised(chart, SpinEdit1->value());
    // The axis pixels read below must come from a layout made with the raised fonts.
    chart.UpdateLayout();
    const platform::ChartAxis& bottom = chart.BottomAxis();
    const platform::ChartAxis& left = chart.LeftAxis();
    // 300 dots per inch are 118.11 per centimetre. A bottom axis from 0 to 1000 at 1:50 is then 20
    // cm, or 2362 pixels, plus what lies beside the plot area.
    const double dotsPerCm = Resolution() / 2.54;
    const double axisWidth =
        std::abs(bottom.ValueToPixel(bottom.Maximum()) - bottom.ValueToPixel(bottom.Minimum()));
    const double axisHeight =
        std::abs(left.ValueToPixel(left.Maximum()) - left.ValueToPixel(left.Minimum()));
    // Only the plot area is scaled; titles, labels and margins keep their pixels.
    const double w = (bottom.Maximum() - bottom.Minimum()) / HorizontalScale() * dotsPerCm +
                     (chart.width() - axisWidth);
    const double h = (left.Maximum() - left.Minimum()) / VerticalScale() * dotsPerCm +
                     (chart.height() - axisHeight);
    // Written as a negated whole so that a NaN size, for which every comparison is false, is
    // refused too.
    if (!(w >= 1 && h >= 1 && w <= kLargestSide && h <= kLargestSide)) return false;
    size = QSize(static_cast<int>(std::nearbyint(w)), static_cast<int>(std::nearbyint(h)));
    saved = platform::SaveChartImage(chart, name, size, "BMP");
  }
  // The stamp goes to the name with the .bmp suffix, and only after a successful save.
  return saved && StampResolution(name);
}

}  // namespace qv
