/*
 * Keeps a set of chart curves in step with a wanted count, a shared style text and per-curve
 * colours. Rebuild does the work: it trims or extends Series, applies the style, then the colours,
 * and puts the curves on Chart. Changed parameters or loaded settings reach the curves only
 * through SetCurveCount or RestyleSeries. Each curve points back to its multigraph through Owner,
 * which lets a chart's setup request find the right form.
 */
#include "sections/ui/multigraph.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "platform/chart/repaint_switch.h"
#include "platform/chart/series_style_text.h"
#include "platform/settings_file.h"
#include "sections/ui/setup_mg.h"

namespace qv {

namespace {

// Drops the result of exec() so that the function fits the type of RunSetupForm.
void ExecForm(TsetMG& form) {
  form.exec();
}

// The curve every style starts from: black, small white circles, the point labels
// beside the points, the points in the order they are added.
std::string TemplateStyle() {
  platform::LineSeries curve;
  curve.Color = platform::kBlack;
  curve.XOrder = platform::ValueOrder::None;
  curve.YOrder = platform::ValueOrder::None;
  curve.Pointer.visible = true;
  curve.Pointer.style = platform::PointerStyle::Circle;
  curve.Pointer.horizSize = curve.Pointer.vertSize = 2;
  curve.Pointer.brush = {platform::kWhite, platform::BrushStyle::Solid};
  curve.Pointer.pen.color = platform::kBlack;
  curve.Marks.visible = true;
  curve.Marks.transparent = true;
  curve.Marks.style = platform::MarkStyle::Label;
  curve.Marks.font.name = "small fonts";
  curve.Marks.font.size = 7;
  curve.Marks.font.color = platform::kBlack;
  curve.Marks.frame.visible = false;
  curve.Marks.arrowLength = 0;
  // The style travels as text, so the same form serves for the default, the settings file and
  // every curve.
  return platform::SeriesStyleToText(curve);
}

// The curve belongs to no chart yet; Rebuild attaches it. Two lists share the error name, while
// the record list has its own, by which RecordNumber finds it.
platform::LineSeries* NewCurve(multigraph& owner) {
  auto* curve = new platform::LineSeries(nullptr);
  curve->XOrder = platform::ValueOrder::None;
  curve->YOrder = platform::ValueOrder::None;
  curve->ErrorGates = true;
  curve->AddValueList(kStdErrorList);
  curve->AddValueList(kStdErrorList);
  curve->AddValueList(kRecordList);
  curve->Owner = &owner;
  return curve;
}

// For the name "profile" the section is "profile_multigraph".
std::string SectionOf(const std::string& name) {
  return name + "_multigraph";
}

}  // namespace

// A replaceable hook: whatever is assigned here runs the form in place of the modal loop.
void (*multigraph::RunSetupForm)(TsetMG&) = &ExecForm;

// Curves on a chart are left to it, but their Owner is cleared so that a later setup request does
// not reach a destroyed object.
multigraph::~multigraph() {
  for (platform::LineSeries* curve : Series) {
    if (!curve) continue;
    if (curve->ParentChart()) {
      if (curve->Owner == this) curve->Owner = nullptr;
    } else {
      delete curve;  // on no chart, nothing else would free it
    }
  }
}

void multigraph::SetDefaults() {
  MultigraphParams::SetDefaults();
  DefaultSeriesStyle = TemplateStyle();
  SeriesStyle = DefaultSeriesStyle;
}

// Tries the text on a throwaway curve, so bad text never touches a real one.
bool multigraph::StyleApplies(const std::string& style) {
  platform::LineSeries scratch;
  return platform::SeriesStyleFromText(scratch, style);
}

void multigraph::SaveSettings(const std::string& name) const {
  platform::SettingsFile file(platform::ProgramSettingsFileName());
  file.WriteString(SectionOf(name), "mgparams", ParamsToText());
  file.WriteString(SectionOf(name), "seroptions", SeriesStyle);
  file.Save();
}

// A missing style falls back to the current one, and a text that cannot be applied is ignored. The
// curves themselves are not restyled here.
void multigraph::LoadSettings(const std::string& name) {
  const platform::SettingsFile file(platform::ProgramSettingsFileName());
  ParamsFromText(file.ReadString(SectionOf(name), "mgparams", ""));
  const std::string style = file.ReadString(SectionOf(name), "seroptions", SeriesStyle);
  if (StyleApplies(style)) SeriesStyle = style;
}

void multigraph::ClearSeries() {
  for (platform::LineSeries* curve : Series)
    if (curve) curve->Clear();
}

// Empties the curves that remain, unlike RestyleSeries, which keeps their points.
void multigraph::SetCurveCount() {
  Rebuild(true);
}

void multigraph::RestyleSeries() {
  Rebuild(false);
}

// A negative count is taken as 0. Going from 5 curves to 3 deletes the last two; going from 3 to 5
// adds two empty slots, which the loop fills. A slot whose curve was destroyed elsewhere is filled
// the same way.
void multigraph::Rebuild(bool clear) {
  {
    // Lives only in this inner block, so repainting is allowed again before Invalidate is called.
    platform::ScopedRepaintSuppression quiet;
    const size_t count = static_cast<size_t>(std::max(0, CurveCount));
    while (Series.size() > count) {
      delete Series.back().data();
      Series.pop_back();
    }
    if (clear) ClearSeries();
    Series.resize(count);
    // Must come before the loop, which reads one entry of CurveColors per curve.
    BuildColors();
    for (size_t i = 0; i < count; ++i) {
      if (!Series[i]) Series[i] = NewCurve(*this);
      platform::LineSeries& curve = *Series[i];
      const platform::ChartColor color = CurveColors[i];
      curve.BeginUpdate();
      // The style sets colours too, so it goes first and the curve's own or the fixed colours then
      // override them.
      platform::SeriesStyleFromText(curve, SeriesStyle);
      curve.Title = QString::number(i + 1);
      curve.Color = ApplyLineColor ? LineColor : color;
      curve.Pointer.pen.color = ApplyPointerBorder ? PointerBorder : color;
      curve.Pointer.brush.color = ApplyPointerFill ? PointerFill : color;
      if (curve.ParentChart() != Chart) curve.SetChart(Chart);
      curve.EndUpdate();
    }
  }
  if (Chart) {
    // Captures nothing and finds the multigraph through the series, so it also works when several
    // share one chart.
    Chart->OnSeriesSetup = [](platform::ChartSeries& series) { ShowSeriesSetup(series); };
    Chart->Invalidate();
  }
}

void multigraph::ShowSetup() {
  QWidget* parent = Chart ? Chart->window() : QApplication::activeWindow();
  TsetMG form(parent);
  form.SetGraph(this);
  form.LoadFromGraph();
  RunSetupForm(form);
  if (OnSetupClosed) OnSetupClosed();
}

// A series with no owner, or with one of another kind, is ignored.
void multigraph::ShowSeriesSetup(platform::ChartSeries& series) {
  if (auto* owner = dynamic_cast<multigraph*>(series.Owner)) owner->ShowSetup();
}

int multigraph::IndexOf(const platform::ChartSeries* series) const {
  // Needed because an emptied slot holds null and would otherwise match a null argument.
  if (!series) return -1;
  for (size_t i = 0; i < Series.size(); ++i)
    if (Series[i].data() == series) return static_cast<int>(i);
  return -1;
}

void multigraph::SetActive(bool active) {
  for (platform::LineSeries* curve : Series)
    if (curve) curve->Active = active;
}

// Returns -1 for a curve without the record list, an index out of range or a value that is not
// finite. Records are stored as doubles and rounded to the nearest integer: 11.6 gives 12.
int multigraph::RecordNumber(const platform::LineSeries& curve, int index) {
  const int list = curve.FindValueList(kRecordList);
  if (list < 0 || index < 0 || index >= curve.Count()) return -1;
  const double v = curve.Value(list, index);
  return std::isfinite(v) ? static_cast<int>(std::lround(v)) : -1;
}

}  // namespace qv
