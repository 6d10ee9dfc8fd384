// The borehole editor's chart: the boreholes of the editor's list drawn along the profile
// (columns painted layer by layer, curves as lines inside their column), the background
// section picture, a press on a column, and the import of logging curves.

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "modeltools/logging_import.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/borehole_editor_form.h"
#include "modeltools/ui/log_table_form.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/ui/logging_plot_settings_form.h"

namespace qv {

namespace {

std::string Lower(std::string s) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can give for non-ASCII letters.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Null both for an index out of range and for a borehole whose objects have not been built, so
// callers test the result before use.
platform::LineSeries* Tbhfrm1::BoreholeSeries(int i) const {
  return i >= 0 && i < static_cast<int>(objects_.size())
             ? objects_[static_cast<size_t>(i)].series.data()
             : nullptr;
}

platform::ChartImageTool* Tbhfrm1::BoreholePicture(int i) const {
  return i >= 0 && i < static_cast<int>(objects_.size())
             ? objects_[static_cast<size_t>(i)].picture.data()
             : nullptr;
}

void Tbhfrm1::FreeBoreholeSeries() {
  for (Objects& o : objects_) {
    delete o.picture.data();
    delete o.series.data();
  }
  objects_.clear();
}

// Replaces the chart objects of one borehole. It makes both a series and an image tool whatever
// the display kind, inactive and on no chart; DrawBoreholes later attaches them and switches on
// what the kind needs. The vector only grows here, so the other boreholes keep their objects.
void Tbhfrm1::BuildBoreholeSeries(int index) {
  if (index < 0 || index >= Boreholes.Length()) return;
  if (objects_.size() < static_cast<size_t>(Boreholes.Length()))
    objects_.resize(static_cast<size_t>(Boreholes.Length()));
  Objects& o = objects_[static_cast<size_t>(index)];
  delete o.picture.data();
  delete o.series.data();
  carotagedata& b = Boreholes[index];
  auto* series = new platform::LineSeries();
  series->Pointer.visible = false;
  series->Marks.visible = false;
  series->Marks.font.size = 6;
  series->Marks.arrowLength = 0;
  series->Marks.clip = false;
  series->XOrder = platform::ValueOrder::None;
  series->YOrder = platform::ValueOrder::None;
  series->ShowInLegend = false;
  series->Active = false;
  series->Color = b.ints[2];
  o.series = series;
  auto* tool = new platform::ChartImageTool();
  tool->TransparentColor = platform::kWhite;
  tool->Active = false;
  o.picture = tool;
  // A width of 0 means not set: it becomes the default width, or 2 percent when there is no
  // default either.
  if (b.columnWidth == 0) b.columnWidth = DefaultBoreholeWidth != 0 ? DefaultBoreholeWidth : 2;
}

// The editor's common refresh: fits the depth axis to the boreholes and the background, then
// redraws. With no depth range at all it returns without drawing.
void Tbhfrm1::SpeedButton6Click(bool fromButton) {
  std::optional<complex> background;
  // Only the depths of the two background corners count; the position axis is not fitted here.
  if (backgroundSeries_ && backgroundSeries_->Count() >= 2)
    background = complex{backgroundSeries_->Y(0), backgroundSeries_->Y(1)};
  const std::optional<complex> range = EditorDepthRange(Boreholes, background);
  if (!range) return;
  // The button itself keeps a user's depth zoom unless there is just one borehole.
  if (!fromButton || Boreholes.Length() == 1) {
    // The axis needs a bottom below its top: a range of 0 to 0 becomes 0 to 1.
    const double top = range->re, bottom = range->im > range->re ? range->im : range->re + 1;
    Chart1->LeftAxis().SetMinMax(top, bottom);
  }
  RedrawBoreholes();
}

// Redraws for the position range now on the axis and leaves the depth axis alone, so a user's zoom
// survives.
void Tbhfrm1::RedrawBoreholes() {
  const platform::ChartAxis& x = Chart1->BottomAxis();
  double a = x.Minimum(), b = x.Maximum();
  // Column widths are a share of this range, so an empty one would give columns without width. A
  // range of 100 to 100 is taken as 99 to 101, while the axis itself is not changed.
  if (std::fabs(b - a) < 1e-7) {
    a -= 1;
    b += 1;
  }
  DrawBoreholes(a, b);
}

// Works in two passes, curves first and then columns. Both set columnSpan from the range a to b,
// so every borehole with something to draw gets its width anew after a zoom.
void Tbhfrm1::DrawBoreholes(double a, double b) {
  const double w = b - a;
  if (objects_.size() < static_cast<size_t>(Boreholes.Length()))
    objects_.resize(static_cast<size_t>(Boreholes.Length()));
  const auto top = [this](const carotagedata& h) { return Surface ? Surface(h.position) : 0.0; };
  // The width is a percentage of the range applied to each side. With a range of 500 and a width
  // of 2 a borehole at 100 spans 90 to 110.
  const auto extent = [w](const carotagedata& h) {
    return complex{h.position - w * h.columnWidth / 100, h.position + w * h.columnWidth / 100};
  };
  // PaintColumn turns depths into pixels, which needs the axes laid out with their present limits.
  Chart1->UpdateLayout();
  for (int i = 0; i < Boreholes.Length(); ++i) {
    carotagedata& h = Boreholes[i];
    Objects& o = objects_[static_cast<size_t>(i)];
    if (h.displayKind != 0 && !o.picture) break;
    if (o.picture) o.picture->Active = h.displayKind != 0;
    if (h.displayKind != 0 || !o.series) continue;
    const complex range = EditorCurveRange(Boreholes, i, a, b);
    h.columnSpan = extent(h);
    o.series->Active = true;
    o.series->Color = h.ints[2];
    o.series->SetChart(nullptr);  // back at the end of the list: drawn over the others
    o.series->SetChart(Chart1);
    o.series->Clear();
    const arofcomplexM points = LogCurvePoints(h, h.columnSpan, range, top(h));
    for (int k = 0; k < points.Length(); ++k)
      o.series->AddXY(points[k].re, points[k].im,
                      k == 0 ? QString::fromStdString(h.caption) : QString(), h.ints[2]);
  }
  for (int i = 0; i < Boreholes.Length(); ++i) {
    carotagedata& h = Boreholes[i];
    Objects& o = objects_[static_cast<size_t>(i)];
    if (h.displayKind == 0 || !o.picture || !o.series || h.layerDepths.IsEmpty()) continue;
    h.columnSpan = extent(h);
    o.series->Active = false;  // only spans the picture
    o.series->SetChart(Chart1);
    o.picture->SetChart(Chart1);
    o.picture->SetSeries(o.series);
    o.series->Clear();
    const double t = top(h);
    // The left corner lies at the head and the right one at the bottom. With the head at 5 and a
    // last layer depth of 40 the depths are 5 and 45.
    o.series->AddXY(h.columnSpan.re, t, {}, platform::kColorNone);
    o.series->AddXY(h.columnSpan.im, t + h.layerDepths.back(), {}, platform::kColorNone);
    // An inclined column turns about its head.
    o.picture->RotationAngle = InclinedBorehole(h) ? h.inclination : 0.0;
    o.picture->RotationCentre = QPointF(h.position, t);
    // Needs the tool attached and the series filled, since it takes the pixel rectangle and the
    // head from them.
    PaintColumn(i);
  }
  Chart1->Invalidate();
}

// Paints a column layer by layer as outlined rectangles. The index must have both chart objects,
// which DrawBoreholes checks before calling.
void Tbhfrm1::PaintColumn(int index) {
  carotagedata& h = Boreholes[index];
  platform::ChartImageTool* tool = objects_[static_cast<size_t>(index)].picture;
  const QRectF rect = tool->ImageRect();
  const int w = std::clamp(static_cast<int>(std::lround(rect.width())), 1, kMaxColumnBitmapSide);
  const int hgt = std::clamp(static_cast<int>(std::lround(rect.height())), 1, kMaxColumnBitmapSide);
  QImage picture(w, hgt, QImage::Format_RGB32);
  // White is the tool's transparent colour, so what stays white in the picture lets the chart show
  // through.
  picture.fill(Qt::white);
  QPainter p(&picture);
  const double t = objects_[static_cast<size_t>(index)].series->Y(0);
  // Turns a depth below the head into a bitmap row by way of the chart pixel. With the rectangle's
  // top at 50, a height of 200 and 100 bitmap rows, pixel 150 is row 50. A rectangle without
  // height gives row 0 instead of a division by zero.
  const auto row = [&](double depth) {
    const double y = tool->ValueToPixel(QPointF(h.position, t + depth)).y();
    return rect.height() > 0 ? (y - rect.top()) * hgt / rect.height() : 0.0;
  };
  // The outline marks the current borehole, so the columns must be repainted when Current changes.
  p.setPen(index == Current ? Qt::red : Qt::black);
  for (int j = 0; j < h.layerDepths.Length(); ++j) {
    // layerDepths holds the layer bottoms, so a layer starts at the depth before it and the first
    // one at the head.
    const double r0 = row(j == 0 ? 0.0 : h.layerDepths[j - 1]), r1 = row(h.layerDepths[j]);
    // The pattern and colour lists may be shorter than the depths; a missing entry counts as 0.
    const std::int32_t pattern = j < h.layerPatterns.Length() ? h.layerPatterns[j] : 0;
    const std::int32_t colour = j < h.layerColors.Length() ? h.layerColors[j] : 0;
    const QRectF layer(0, r0, w - 1, r1 - r0);
    p.fillRect(layer, Qt::white);
    p.setBrushOrigin(0, 0);
    p.setBrush(LayerBrush(pattern, colour, true));
    p.drawRect(layer);
  }
  p.end();
  tool->SetPicture(picture);
}

// Selects the pressed borehole and the layer under the mouse. The right button also opens the
// pattern editor, if the layers can be edited.
void Tbhfrm1::PressColumn(int index, QMouseEvent& event) {
  if (index != Current) {
    Current = index;
    FillLayerGrid(Current);
    SpeedButton6Click();
  }
  platform::LineSeries* series = BoreholeSeries(index);
  platform::ChartImageTool* tool = BoreholePicture(index);
  if (!series || !tool || series->Count() < 1) return;
  // The press is turned back to the upright column first. With the head at 5, a press at axis
  // value 17 is depth 12.
  const double depth =
      tool->PixelToValue(tool->UnrotatedPixel(event.position())).y() - series->Y(0);
  const int layer = LayerAtDepth(Boreholes[index], depth);
  // Moving the current cell also stores the row just left in PickRow, through the grid's signal.
  if (layer >= 0) AdvStringGrid1->setCurrentCell(layer, 1);
  if (event.button() == Qt::RightButton && layer >= 0 && LayersEditable(Boreholes[index])) {
    EditLayerPattern(layer);
    Chart1->CancelMouse = true;
  }
}

// Replaces any earlier background. The two points hold the picture's corners, between which the
// tool stretches it, and SpeedButton6Click reads their depths when it fits the axis.
void Tbhfrm1::SetBackground(const QImage& picture, complex topLeft, complex bottomRight) {
  delete backgroundTool_.data();
  delete backgroundSeries_.data();
  backgroundSeries_ = new platform::PointSeries(Chart1);
  backgroundSeries_->Pointer.visible = false;
  backgroundSeries_->ShowInLegend = false;
  backgroundSeries_->AddXY(topLeft.re, topLeft.im);
  backgroundSeries_->AddXY(bottomRight.re, bottomRight.im);
  backgroundTool_ = new platform::ChartImageTool(Chart1, backgroundSeries_);
  backgroundTool_->SetPicture(picture);
  backgroundTool_->Active = true;
}

// Reads two lines: the picture's file name, then four numbers for the left, top, right and bottom.
// "0 0 500 80" spans positions 0 to 500 and depths 0 to 80. If a step fails, the old background
// stays and no message appears; the chart is redrawn in either case.
void Tbhfrm1::LoadBackground(const std::string& path) {
  namespace fs = std::filesystem;
  std::ifstream in(path);
  std::string name, corners;
  if (in && std::getline(in, name)) {
    // A carriage return from a Windows line end or a UTF-8 byte order mark would become part of
    // the name and the file would not be found.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.size() >= 3 && name.compare(0, 3, "\xEF\xBB\xBF") == 0) name.erase(0, 3);
    fs::path picture = fs::u8path(name);
    std::error_code ec;
    // A path that no longer exists is tried beside the section file: "C:/work/line1.png" named in
    // "/data/a.sec" becomes "/data/line1.png".
    if (!fs::is_regular_file(picture, ec))
      picture = fs::path(path).parent_path() / picture.filename();
    if (fs::is_regular_file(picture, ec) && std::getline(in, corners)) {
      const arofdoubleM v = SplitToDoubles(corners, 0);
      QImage image(QString::fromStdString(picture.string()));
      if (v.Length() == 4 && !image.isNull()) SetBackground(image, {v[0], v[1]}, {v[2], v[3]});
    }
  }
  SpeedButton6Click();
}

// Only switches the picture. The corner points stay, so a hidden background still counts in the
// depth range.
void Tbhfrm1::ShowBackground(bool show) {
  if (!backgroundTool_) return;
  backgroundTool_->Active = show;
  Chart1->Invalidate();
}

// The title is passed apart from the borehole so that an import can offer another one than the
// caption. The clamp keeps the index within the three choices.
void Tbhfrm1::FillSettings(const carotagedata& b, const std::string& title) {
  Settings->ToLogarithm->setChecked(b.logScale);
  Settings->NormingType->setCurrentIndex(std::clamp(b.ints[0], 0, 2));
  Settings->TitleEdit->setText(QString::fromStdString(title));
  Settings->SetGraphColor(b.ints[2]);
  Settings->DataIndex->setValue(b.ints[1]);
}

// The counterpart of FillSettings; the title comes back as the caption. The depth unit is handled
// by neither, only by the import itself.
void Tbhfrm1::ReadSettings(carotagedata& b) {
  b.logScale = Settings->ToLogarithm->isChecked();
  b.ints[0] = Settings->NormingType->currentIndex();
  b.caption = Settings->TitleEdit->text().toStdString();
  b.ints[2] = Settings->GraphColor();
  b.ints[1] = Settings->DataIndex->value();
}

void Tbhfrm1::SpeedButton13Click() {
  if (!HasBoreholes() || !LayersEditable(Hole())) return;
  if (SpeedButton13->isChecked() && !LithologicalMode()) {
    FillSettings(Hole(), Hole().caption);
    RunModal(*Settings);
    ReadSettings(Hole());
  } else {
    const std::string path = ChooseFile(this, false, "Carotage files (*.txt *.dat *.las)", nullptr);
    if (!path.empty()) {
      const std::string ext = Lower(std::filesystem::path(path).extension().string());
      // The extension was put in lower case, so ".LAS" is recognised too. Every other file is read
      // as a text log.
      if (ext.find("las") != std::string::npos) {
        Texpdfrmlog table(this);
        const double lasNull = ReadLasNull(path);
        const std::string refusal = table.LoadTextTable(path);
        if (!refusal.empty()) {
          platform::ShowMessage(
              "The logging file " + path + " cannot be imported: " + refusal + ".",
              platform::MessageKind::Error);
          // The click has already toggled the checkable button, so leaving early must set both
          // mode buttons back to the borehole's kind.
          SetEditMode(Hole().displayKind != 0);
          return;
        }
        if (RunModal(table) != QDialog::Accepted) {
          SetEditMode(Hole().displayKind != 0);
          return;
        }
        const std::vector<BuiltCurve> curves = table.BuildCurves(lasNull);
        // The unit choice is locked because this path applies no unit factor to the depths, unlike
        // the text log below. It is unlocked after the last curve.
        Settings->DepthUnits->setEnabled(false);
        Settings->DepthUnits->setCurrentIndex(0);
        const int before = Boreholes.Length();
        const int last = TakeLoggingCurves(Boreholes, Current, curves, path);
        std::vector<int> filled;
        if (!curves.empty()) filled.push_back(Current);
        // Boreholes from index "before" on were added by the import. With 3 boreholes, Current 1
        // and two added, the settings are asked for 1, 3 and 4.
        for (int i = before; i < Boreholes.Length(); ++i) filled.push_back(i);
        for (const int i : filled) {
          BuildBoreholeSeries(i);
          carotagedata& b = Boreholes[i];
          // The offered title joins the caption and the data index: "GK" with index 2 gives "GK2".
          FillSettings(b, b.caption + std::to_string(b.ints[1]));
          RunModal(*Settings);
          ReadSettings(b);
        }
        Current = last;
        Settings->DepthUnits->setEnabled(true);
      } else {
        const arofcomplexM pairs = ReadTextLog(path, 1.0);
        if (TakeTextLog(Hole(), pairs, path)) {
          FillSettings(Hole(), Hole().caption);
          RunModal(*Settings);
          ReadSettings(Hole());
          // The unit is known only after the dialog, so the file is read with factor 1 and the
          // depths are scaled afterwards. A factor of 0.5 turns depth 100 into 50.
          const double f = DepthUnitFactor(Settings->DepthUnits->currentText().toStdString());
          for (complex& p : Hole().curve) p.re *= f;
        }
      }
    }
    SetEditMode(false);
  }
  if (!LithologicalMode()) {
    // Runs after the depths and settings are final and before anything is drawn. FillLayerGrid
    // then sets the mode from the borehole's kind again, so a column that took no curve returns to
    // the layer mode.
    PrepareLogCurves(Boreholes);
    BuildBoreholeSeries(Current);
    FillLayerGrid(Current);
    SpeedButton6Click();
  }
}

}  // namespace qv
