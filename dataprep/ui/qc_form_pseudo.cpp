// The "Pseudo" page of the QC window: the rows as forward and backward pseudosections,
// with a marker per row on which points are picked and marked.
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "dataprep/qc/qc_editing.h"
#include "dataprep/qc/qc_point_table.h"
#include "dataprep/ui/qc_form.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {
namespace {

constexpr platform::ChartColor kRed = platform::RgbColor(255, 0, 0);
constexpr platform::ChartColor kBlue = platform::RgbColor(0, 0, 255);
constexpr platform::ChartColor kElectrodeGrey = platform::RgbColor(128, 128, 128);

platform::PointSeries* NewMarkers(TPseudoSection2d* section, const char* title) {
  auto* s = new platform::PointSeries(section);
  s->Title = title;
  // Without sorting, a point keeps the index at which it was added. The click and mark code uses
  // that index to address the matching entry of PseudoContent.overlay.
  s->XOrder = platform::ValueOrder::None;
  s->ShowInLegend = false;
  s->Pointer.style = platform::PointerStyle::Circle;
  s->Pointer.horizSize = s->Pointer.vertSize = 3;
  return s;
}

}  // namespace

void Tqcform::CreatePseudoPage() {
  auto* layout = new QVBoxLayout(TabSheet3);
  layout->setContentsMargins(0, 0, 0, 0);
  // Without stretch factors the split hands a change of its size to the sections in
  // proportion to the sizes the user gave them, so a resize keeps the user's share.
  auto* split = new QSplitter(Qt::Horizontal, TabSheet3);
  layout->addWidget(split);
  PseudoSplitter = split;
  TPseudoSection2d* sections[2];
  const char* names[2] = {"PseudoSection2d1", "PseudoSection2d2"};
  const char* hints[2] = {"Forward array", "Backward array"};
  for (int i = 0; i < 2; ++i) {
    auto* s = new TPseudoSection2d(split);
    s->setObjectName(names[i]);
    s->setToolTip(hints[i]);
    s->PointSeries->Active = false;
    s->BottomAxis().Title.text = "X,m";
    s->LeftAxis().Title.text = "sp,m";
    s->setMinimumSize(200, 150);
    split->addWidget(s);
    sections[i] = s;
  }
  PseudoSection2d1 = sections[0];
  PseudoSection2d2 = sections[1];
  Series4 = NewMarkers(PseudoSection2d1, "Series4");
  Series5 = NewMarkers(PseudoSection2d2, "Series5");
  Series2 = NewMarkers(PseudoSection2d1, "Series2");
  Series3 = NewMarkers(PseudoSection2d2, "Series3");
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the forward section with Series2 and ChartTool4, index 1 the backward one with
    // Series3 and ChartTool5. The handlers below receive this index.
    platform::PointSeries* overlay = i == 0 ? Series2 : Series3;
    overlay->Color = platform::kWhite;
    // A clear brush leaves the coloured section visible inside each circle.
    overlay->Pointer.brush.style = platform::BrushStyle::Clear;
    overlay->OnPointerStyle = [this, i](int index, platform::SeriesPointer& p) {
      SectionPointStyle(i, index, p);
    };
    TPseudoSection2d* section = sections[i];
    auto* selector = new platform::ChartCursorTool(section);
    selector->Style = platform::CursorStyle::Circle;
    selector->Radius = 30;
    selector->Active = false;
    (i == 0 ? ChartTool4 : ChartTool5) = selector;
    section->installEventFilter(this);
    section->OnMouseDown = [this, i](QMouseEvent& e) { PseudoSectionMouseDown(i, e); };
    section->OnClickSeries = [this, i, overlay](platform::ChartSeries& s, int index,
                                                QMouseEvent& e) {
      // A click may hit another series of the section, such as the electrode markers, whose index
      // would not address the overlay points.
      if (&s != overlay) return;
      PseudoSectionClickSeries(i, index, e.button(), e.modifiers() & Qt::ShiftModifier);
    };
  }
  DrawPseudosections = [](Tqcform& f, bool rebuild) { f.DrawPseudosectionPage(rebuild); };
  // Showing the page draws the sections while they are still empty.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (PageControl1->widget(index) == TabSheet3 && PseudoSection2d1->PointCount < 3 &&
        PseudoSection2d2->PointCount < 3)
      DrawPseudosections(*this, true);
  });
}

// Markers, titles, x range and visibility are renewed on each call. Only with rebuild are the
// section values reloaded and the colour scale worked out again, which the calls from DrawGraphics
// leave alone.
void Tqcform::DrawPseudosectionPage(bool rebuild) {
  std::array<bool, QcKindSlots> kinds{};
  for (int i = 0; i < QcKindSlots; ++i)
    kinds[static_cast<size_t>(i)] = KindBoxes[static_cast<size_t>(i)]->isChecked();
  const bool marksShown = SpeedButton5->isChecked();
  PseudoContent = FillPseudosections(qc, kinds, marksShown);
  const double factor = qc.DataKind == qcdata::Eta && state_ ? state_->display.IPUnitFactor : 1.0;
  TPseudoSection2d* sections[2] = {PseudoSection2d1, PseudoSection2d2};
  platform::PointSeries* overlays[2] = {Series2, Series3};
  int before[2];
  for (int i = 0; i < 2; ++i) {
    TPseudoSection2d& s = *sections[i];
    s.ValueFactor = factor;
    platform::PointSeries& o = *overlays[i];
    o.Clear();
    // The hide list differs per section: vis99 forward, vis100 backward. The mouse handlers look
    // up the same names, so a rename must be made in all these places.
    o.SkipList = marksShown ? QString() : QString(i == 0 ? "vis99" : "vis100");
    // Looked up before it is added, so repeated draws reuse one list. The row list is t2 for the
    // forward and t1 for the backward section, as SectionPointStyle expects.
    const int rowList = o.FindValueList(i == 0 ? "t2" : "t1") >= 0
                            ? o.FindValueList(i == 0 ? "t2" : "t1")
                            : o.AddValueList(i == 0 ? "t2" : "t1");
    const int hideList = o.FindValueList(i == 0 ? "vis99" : "vis100") >= 0
                             ? o.FindValueList(i == 0 ? "vis99" : "vis100")
                             : o.AddValueList(i == 0 ? "vis99" : "vis100");
    for (const QcOverlayPoint& p : PseudoContent.overlay[static_cast<size_t>(i)]) {
      const int k = o.AddXY(p.x, p.z);
      o.SetValue(rowList, k, p.row);
      o.SetValue(hideList, k, p.hidden);
    }
    before[i] = s.PointCount;
    if (rebuild) {
      s.PointCount = 1;
      for (const QcSectionValue& v : PseudoContent.values[static_cast<size_t>(i)])
        s.AddPoint(v.x, v.z, v.value, false);
    }
    // Fewer than three markers hide the section. The later steps test this through isVisibleTo,
    // which also gives the right answer while the tab itself is not in front.
    s.setVisible(o.Count() > 2);
    s.Title.text = QString::fromStdString(PseudoContent.title);
    // A minimum above the maximum means there is no range, and the axis stays as it was. Otherwise
    // both sections get the same limits, so equal x positions line up.
    if (PseudoContent.xmin <= PseudoContent.xmax) {
      s.BottomAxis().SetAutomatic(false);
      s.BottomAxis().SetMinMax(PseudoContent.xmin, PseudoContent.xmax);
    }
  }
  if (rebuild) {
    const bool linear = qc.DataKind == qcdata::Eta || qc.ShowCalculated;
    for (int i = 0; i < 2; ++i) {
      TPseudoSection2d& s = *sections[i];
      s.LogScale = !linear;
      if (s.isVisibleTo(TabSheet3)) s.RebuildSection(s.PointCount != before[i]);
    }
    TPseudoSection2d &a = *PseudoSection2d1, &b = *PseudoSection2d2;
    // Two visible sections share one colour scale, so equal colours mean equal values: 10 to 200
    // and 5 to 150 both become 5 to 200. Limits set by the user in either section prevent the
    // merge.
    if (a.isVisibleTo(TabSheet3) && b.isVisibleTo(TabSheet3) && !a.UserLimits && !b.UserLimits) {
      const double lo = std::min(a.ScaleMin, b.ScaleMin), hi = std::max(a.ScaleMax, b.ScaleMax);
      a.ScaleMin = b.ScaleMin = lo;
      a.ScaleMax = b.ScaleMax = hi;
    }
    for (TPseudoSection2d* s : sections)
      if (s->isVisibleTo(TabSheet3) && s->PointCount > 3) {
        s->UpdateColorScaleLimits();
        s->RefreshPoints();
      }
  }
  // One electrode marker per electrode, on the surface line.
  for (platform::PointSeries* e : {Series4, Series5}) {
    // Refilling turns all electrodes grey again, which drops the colours set by ShowRecordDecay.
    // Remote electrodes are not left out, so marker k is electrode k.
    e->Clear();
    e->Color = kElectrodeGrey;
    if (state_)
      for (int k = 0; k < state_->data.Electrodes.Length(); ++k)
        e->AddXY(state_->data.Electrodes[k].x, 0.0, {}, kElectrodeGrey);
  }
  for (TPseudoSection2d* s : sections) s->Invalidate();
}

void Tqcform::SectionPointStyle(int section, int index, platform::SeriesPointer& pointer) const {
  const platform::PointSeries& o = section == 0 ? *Series2 : *Series3;
  const int list = o.FindValueList(section == 0 ? "t2" : "t1");
  if (list < 0 || index < 0 || index >= o.Count()) return;
  const int row = static_cast<int>(o.Value(list, index));
  if (row < 0 || row >= static_cast<int>(qc.PointTable.size())) return;
  const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  // Exactly 1 is drawn as an enlarged cross, and exactly 0 as a marker sized from its MN value;
  // any other mark value keeps the size it came with.
  if (r[qc.MarkColumn()] == 1.0) {
    pointer.horizSize += 2;
    pointer.vertSize += 2;
    pointer.style = platform::PointerStyle::DiagonalCross;
  } else if (r[qc.MarkColumn()] == 0.0) {
    pointer.horizSize = pointer.vertSize = SectionMarkerSize(r[qccol::MN], qc.MinDipoleLength);
  }
  const int last = section == 0 ? LastPickedForward : LastPickedBackward;
  pointer.pen.color = index == last ? kRed : platform::kBlack;
}

// The left button clears and the right button sets the mark, but only without Shift and with
// SpeedButton7 checked. Otherwise the click merely chooses a marker and shows its record.
void Tqcform::PseudoSectionClickSeries(int section, int index, Qt::MouseButton button, bool shift) {
  std::vector<QcOverlayPoint>& pts = PseudoContent.overlay[static_cast<size_t>(section)];
  if (index < 0 || index >= static_cast<int>(pts.size())) return;
  // A reference to the form's own field, so the pick outlives the call and SectionPointStyle can
  // draw it in red.
  int& last = section == 0 ? LastPickedForward : LastPickedBackward;
  int target = index;
  if (button == Qt::LeftButton) target = last = NextPick(pts, last, index);
  if ((button == Qt::LeftButton || button == Qt::RightButton) && !shift) {
    // Markers can lie exactly on top of each other. If marker 9 was picked last and the click
    // reports marker 4 at the same x and z, marker 9 stays the target, so the right button marks
    // the one the user picked.
    if (last >= 0 && last < static_cast<int>(pts.size()) &&
        pts[static_cast<size_t>(last)].x == pts[static_cast<size_t>(index)].x &&
        pts[static_cast<size_t>(last)].z == pts[static_cast<size_t>(index)].z)
      target = last;
    last = target;
    if (SpeedButton7->isChecked()) {
      SetMark(qc, pts[static_cast<size_t>(target)].row, button == Qt::RightButton ? 1.0 : 0.0);
      if (!SpeedButton5->isChecked()) {
        platform::PointSeries& o = section == 0 ? *Series2 : *Series3;
        const int hide = o.FindValueList(section == 0 ? "vis99" : "vis100");
        if (hide >= 0) o.SetValue(hide, target, button == Qt::RightButton ? 1.0 : 0.0);
      }
    }
  }
  ShowRecordDecay(pts[static_cast<size_t>(target)].row, section);
  (section == 0 ? PseudoSection2d1 : PseudoSection2d2)->Invalidate();
}

void Tqcform::PseudoSectionMouseDown(int section, QMouseEvent& event) {
  TPseudoSection2d& s = section == 0 ? *PseudoSection2d1 : *PseudoSection2d2;
  platform::ChartCursorTool& tool = section == 0 ? *ChartTool4 : *ChartTool5;
  s.setFocus();
  // Copied at each press, before the test below, so the sections follow the state of ChartTool2.
  // The radius is not copied; the wheel sets it for each section separately.
  tool.Active = ChartTool2->Active;
  tool.Style = ChartTool2->Style;
  const bool left = event.button() == Qt::LeftButton, right = event.button() == Qt::RightButton;
  if (tool.Active && (left || right) && !(event.modifiers() & Qt::ShiftModifier) &&
      SpeedButton7->isChecked()) {
    platform::PointSeries& o = section == 0 ? *Series2 : *Series3;
    const int hide = o.FindValueList(section == 0 ? "vis99" : "vis100");
    const std::vector<QcOverlayPoint>& pts = PseudoContent.overlay[static_cast<size_t>(section)];
    // Each marker inside the cursor shape is marked or cleared, including ones that cover each
    // other. The loop stops at the shorter list, since the marker index also addresses pts.
    for (int i = 0; i < o.Count() && i < static_cast<int>(pts.size()); ++i) {
      if (!tool.ShapeContains(event.position(), o.ToPixel(o.X(i), o.Y(i)))) continue;
      SetMark(qc, pts[static_cast<size_t>(i)].row, right ? 1.0 : 0.0);
      if (!SpeedButton5->isChecked() && hide >= 0) o.SetValue(hide, i, right ? 1.0 : 0.0);
    }
    s.Invalidate();
  }
  if (!s.PlotRect().contains(event.position().toPoint())) s.HandleRightClick(event);
}

void Tqcform::PseudoSectionMouseWheel(int section, bool down) {
  platform::ChartCursorTool& tool = section == 0 ? *ChartTool4 : *ChartTool5;
  // Asks ChartTool2 rather than the section's own tool, which is only brought up to date on a
  // mouse press.
  if (!ChartTool2->Active) return;
  // Steps of 2 within 10 to 150: a radius of 11 turned down gives 9 and is held at 10.
  tool.Radius = std::clamp(tool.Radius + (down ? -2 : 2), 10, 150);
  (section == 0 ? PseudoSection2d1 : PseudoSection2d2)->Invalidate();
}

void Tqcform::ShowRecordDecay(int row, int section) {
  if (!state_ || !host_ || row < 0 || row >= static_cast<int>(qc.PointTable.size())) return;
  platform::PointSeries& e = section == 0 ? *Series4 : *Series5;
  // Marker and electrode indices must match; if the counts differ, nothing is coloured or shown.
  if (e.Count() != state_->data.Electrodes.Length()) return;
  const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  for (int k = 0; k < e.Count(); ++k) e.SetPointColor(k, kElectrodeGrey);
  // Electrode numbers outside the marker range, such as negative ones, are passed over.
  auto paint = [&](double electrode, platform::ChartColor c) {
    const int k = static_cast<int>(electrode);
    if (k >= 0 && k < e.Count()) e.SetPointColor(k, c);
  };
  paint(r[qccol::A], kRed);
  paint(r[qccol::B], kRed);
  paint(r[qccol::M], kBlue);
  paint(r[qccol::N], kBlue);
  const auto [source, receiver] = RecordOfRow(*state_, row);
  if (source >= 0) host_->ShowRecord(source, receiver);
}

}  // namespace qv
