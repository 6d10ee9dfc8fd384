// The a-priori boundaries of the main window: the "Set boundaries" tool window, drawing
// the lines over the model views with the mouse (or taking over an isoline of the
// contour view), the ".bnd" files, the smoothing between boundaries, and the isoline
// table the contour view puts on the clipboard outside the boundary mode.

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dataprep/topography_operations.h"
#include "mainwindow/apriori_boundaries.h"
#include "mainwindow/boundary_smoothing.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/boundary_view_host.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "platform/chart/series_style_text.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Compares exactly, without a tolerance, because it serves to find out whether an operation
// changed the points at all.
bool SamePairs(const arofcomplexM& a, const arofcomplexM& b) {
  if (a.Length() != b.Length()) return false;
  for (int i = 0; i < a.Length(); ++i)
    if (a[i].re != b[i].re || a[i].im != b[i].im) return false;
  return true;
}

// The look of a new boundary line: point marks of one pixel, black, in drawing order.
void NewBoundaryLook(platform::LineSeries& series) {
  series.Pointer.visible = true;
  series.Pointer.horizSize = 1;
  series.Pointer.vertSize = 1;
  series.Active = true;
  series.Color = platform::kBlack;
  series.XOrder = platform::ValueOrder::None;
  series.ShowInLegend = false;
}

// A look text a boundary line's series can take.
bool LookReadable(std::string_view look) {
  // The style is applied to a throwaway series, since just the success of reading it matters. The
  // file reader takes this function as its test for the look texts.
  platform::LineSeries scratch;
  return platform::SeriesStyleFromText(scratch, look);
}

bool RunBoundaryFileDialogWindow(TMainForm& form, TMainForm::ModelFileDialog& dialog) {
  // With no dialog function set, the answer is the same as for a cancelled dialog.
  return TMainForm::RunModelFileDialog && TMainForm::RunModelFileDialog(form, dialog);
}

// The window must have its layout before the first call, because the button is added to it here.
// The window owns the button.
QToolButton* ToolButton(QWidget* window, const char* name, const char* text, const char* hint,
                        bool checkable) {
  auto* button = new QToolButton(window);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  button->setCheckable(checkable);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  window->layout()->addWidget(button);
  return button;
}

}  // namespace

bool (*TBoundaryMenus::RunBoundaryFileDialog)(TMainForm&, TMainForm::ModelFileDialog&) =
    &RunBoundaryFileDialogWindow;

TBoundaryMenus::TBoundaryMenus(TMainForm& form) : QObject(&form), form_(form) {
  abcToolWindow1 = new QWidget(&form_, Qt::Tool);
  abcToolWindow1->setObjectName("abcToolWindow1");
  abcToolWindow1->setWindowTitle("Boundaries");
  auto* layout = new QVBoxLayout(abcToolWindow1);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  abcToolbarButton2 = ToolButton(abcToolWindow1, "abcToolbarButton2", "Mode",
                                 "Enable/Disable apriori boundaries mode\nBetter to use in "
                                 "combination with Occam inversion, smoothness=median",
                                 true);
  abcToolbarButton3 = ToolButton(abcToolWindow1, "abcToolbarButton3", "Add",
                                 "Add new boundary.\nUse left mouse button to add boundary node.\n"
                                 "Right button to close current boundary.",
                                 true);
  abcToolbarButton4 = ToolButton(abcToolWindow1, "abcToolbarButton4", "Remove all",
                                 "Remove all  boundaries", false);
  abcToolbarButton5 =
      ToolButton(abcToolWindow1, "abcToolbarButton5", "Save", "Save boundaries to file", false);
  abcToolbarButton6 =
      ToolButton(abcToolWindow1, "abcToolbarButton6", "Load", "Load boundaries from file", false);
  abcToolbarButton8 = ToolButton(abcToolWindow1, "abcToolbarButton8", "Smooth",
                                 "Smooth cells between boundaries", false);
  abcToolWindow1->hide();
  // The buttons' looks are the state they show: the handlers set them.
  connect(abcToolbarButton2, &QToolButton::clicked, this, [this] { abcToolbarButton2Click(); });
  // A checkable button has already flipped when `clicked` arrives, and abcToolbarButton3Click
  // flips it too. Undoing the first flip lets the command work the same from a press and from the
  // direct calls elsewhere in this class. The Mode button needs no such step, as its command sets
  // the look from the flag.
  connect(abcToolbarButton3, &QToolButton::clicked, this, [this] {
    // The press toggles the look; the command decides it.
    abcToolbarButton3->setChecked(!abcToolbarButton3->isChecked());
    abcToolbarButton3Click();
  });
  connect(abcToolbarButton4, &QToolButton::clicked, this, [this] { abcToolbarButton4Click(); });
  connect(abcToolbarButton5, &QToolButton::clicked, this, [this] { abcToolbarButton5Click(); });
  connect(abcToolbarButton6, &QToolButton::clicked, this, [this] { abcToolbarButton6Click(); });
  connect(abcToolbarButton8, &QToolButton::clicked, this, [this] { abcToolbarButton8Click(); });

  viewHost_ = std::make_unique<BoundaryViewHost>(form_);
  // From here on, presses on the contour view come to this object, which hands plain right clicks
  // outside the plot back to the section.
  form_.PseudoSection2d3->OnMouseDown = [this](QMouseEvent& event) {
    PseudoSection2d3MouseDown(event);
  };
  form_.BoundaryDrawSeries->Active = false;
}

TBoundaryMenus::~TBoundaryMenus() = default;

// The chart that carries the boundary lines. Series do not follow a change of ModelType by
// themselves; ChangeBModelmode moves them to the chart returned here.
platform::Chart* TMainForm::CurrentModelChart() const {
  if (display.ModelType == 1) return TModelSection2d1;
  return PseudoSection2d3;
}

// The look of the "Add" button is the record of whether a line is being drawn; this class keeps no
// separate flag for it.
bool TBoundaryMenus::BoundaryDrawing() const {
  return abcToolbarButton3 && abcToolbarButton3->isChecked();
}

// Brings the chart series in step with the stored lines, so that BoundaryLines[i] shows Lines[i].
// Call it after each change to the list or its points. Points are compared and refreshed, but a
// look is read just once, when its series is made. Replacing the list by lines with other looks
// therefore needs the old series deleted first, as loading a file does.
void TBoundaryMenus::SyncBoundarySeries() {
  const DynArray<BoundaryLine>& lines = form_.boundaries.Lines;
  // Surplus series go from the end: with 5 series and 3 lines, the last two are deleted. This
  // suits the callers, which shorten the list at its end.
  while (static_cast<int>(BoundaryLines.size()) > lines.Length()) {
    delete BoundaryLines.back();
    BoundaryLines.pop_back();
  }
  for (int i = 0; i < lines.Length(); ++i) {
    if (i == static_cast<int>(BoundaryLines.size())) {
      auto* series = new platform::LineSeries(form_.CurrentModelChart());
      series->setObjectName(QString("BoundaryLine%1").arg(i));
      NewBoundaryLook(*series);
      if (!lines[i].seriesText.empty()) platform::SeriesStyleFromText(*series, lines[i].seriesText);
      // Set again because the look text is applied after NewBoundaryLook; a boundary has to keep
      // its drawing order even if it runs back in x.
      series->XOrder = platform::ValueOrder::None;
      BoundaryLines.push_back(series);
    }
    platform::LineSeries& series = *BoundaryLines[static_cast<std::size_t>(i)];
    const arofcomplexM& points = lines[i].points;
    // Untouched lines are left alone, so adding a point to one boundary does not refill the
    // others.
    bool same = series.Count() == points.Length();
    for (int k = 0; same && k < points.Length(); ++k)
      same = series.X(k) == points[k].re && series.Y(k) == points[k].im;
    if (!same) {
      series.BeginUpdate();
      series.Clear();
      for (const complex& p : points) series.AddXY(p.re, p.im);
      series.EndUpdate();
    }
    series.Active = form_.flags.BoundaryMode;
  }
}

void TBoundaryMenus::Setboundaries1Click() {
  if (!form_.flags.HasData) return;
  // Opens at the main window's corner, but not at negative coordinates when that window reaches
  // past the left or top screen edge.
  abcToolWindow1->move(std::max(0, form_.x()), std::max(0, form_.y()));
  abcToolWindow1->show();
}

void TBoundaryMenus::abcToolbarButton2Click() {
  // The flag changes first because SyncBoundarySeries and ChangeBModelmode both read it.
  form_.flags.BoundaryMode = !form_.flags.BoundaryMode;
  SyncBoundarySeries();
  for (platform::LineSeries* series : BoundaryLines) {
    series->Active = form_.flags.BoundaryMode;
    series->Changed();
  }
  abcToolbarButton2->setChecked(form_.flags.BoundaryMode);
  form_.BoundaryDrawSeries->Active = form_.flags.BoundaryMode;
  form_.BoundaryDrawSeries->Changed();
  // Does nothing when the mode has just gone off; the series are hidden by then and stay on their
  // chart.
  ChangeBModelmode();
}

// Puts the boundary lines and the rubber band on the chart now in view. It also serves after
// loading a file, when the series have to be made anew.
void TBoundaryMenus::ChangeBModelmode() {
  if (!form_.flags.BoundaryMode) return;
  SyncBoundarySeries();
  platform::Chart* chart = form_.CurrentModelChart();
  for (platform::LineSeries* series : BoundaryLines) series->SetChart(chart);
  form_.BoundaryDrawSeries->SetChart(chart);
  form_.BoundaryDrawSeries->Clear();
  chart->Invalidate();
}

void TBoundaryMenus::abcToolbarButton3Click() {
  if (!form_.flags.BoundaryMode) {
    // Outside the boundary mode the button is forced up, so drawing cannot begin.
    abcToolbarButton3->setChecked(false);
    return;
  }
  // The command is a toggle: up to down starts a new line, down to up ends the current one.
  abcToolbarButton3->setChecked(!abcToolbarButton3->isChecked());
  if (!abcToolbarButton3->isChecked()) {
    // The line keeps its points; the rubber band goes.
    form_.BoundaryDrawSeries->Clear();
    return;
  }
  // The new line goes in empty and last, which is where AddBoundaryPoint and TrackBoundaryLine
  // look for the line being drawn. Its look is stored as text at once, so the line has one when it
  // is written to a file.
  BoundaryLine line;
  platform::LineSeries look;
  NewBoundaryLook(look);
  line.seriesText = platform::SeriesStyleToText(look);
  form_.boundaries.Lines.Append(line);
  SyncBoundarySeries();
  BoundaryLines.back()->SetChart(form_.CurrentModelChart());
}

// Adds a node to the last line; with `finish` it also ends the line. In "Set by mouse" the
// finished line is then handed over as the new surface and removed from the boundaries.
void TBoundaryMenus::AddBoundaryPoint(double x, double z, bool finish) {
  // The list can be empty while drawing is on, for instance after "Remove all", and then there is
  // no line to extend.
  if (!form_.flags.BoundaryMode || !BoundaryDrawing() || form_.boundaries.Lines.IsEmpty()) return;
  BoundaryLine& line = form_.boundaries.Lines[form_.boundaries.Lines.High()];
  line.points.Append(complex{x, z});
  SyncBoundarySeries();
  if (!finish) return;
  // The button is known to be down here, so the toggle ends the line.
  abcToolbarButton3Click();
  TopographyTools& topography = form_.Hosts().topoTools;
  if (!topography.MouseTopographyMode) return;
  // The line was the surface drawn by "Set by mouse", not a boundary: it leaves the
  // boundaries, and the boundary mode the command switched on goes off.
  const arofcomplexM drawn = line.points.Clone();
  // `line` refers into the list and must not be used after this, which is why its points were
  // cloned above.
  form_.boundaries.Lines.SetLength(form_.boundaries.Lines.Length() - 1);
  SyncBoundarySeries();
  if (form_.flags.BoundaryMode) abcToolbarButton2Click();
  form_.ShowStatus(7, {});
  // Cloned so that the comparison below sees the old points even if the call changes the array in
  // place.
  const arofcomplexM surfaceBefore = form_.raw.TopoPoints.Clone();
  FinishTopographyByMouse(form_, form_.Hosts(), drawn);
  // With fewer than three points or an unchanged surface the depths still count from the same
  // level, so the picture must not move.
  if (drawn.Length() < 3 || SamePairs(surfaceBefore, form_.raw.TopoPoints)) return;
  // A background picture placed by its corners stays where it was on the ground: the
  // section's depths now count from the drawn line's highest point.
  double zmin = drawn[0].im;
  // Depth grows downwards, so the smallest value is the highest point. For a line drawn at depths
  // 1, 3 and 2 it is 1, and picture corners at 1 and 11 move to 0 and 10.
  for (const complex& p : drawn) zmin = std::min(zmin, p.im);
  platform::PointSeries* corners = form_.BackgroundCorners;
  // A picture is placed by exactly two corners; any other count means there is nothing to shift.
  if (!corners || corners->Count() != 2) return;
  for (int i = 0; i < 2; ++i) corners->SetXY(i, corners->X(i), corners->Y(i) - zmin);
  form_.TModelSection2d1->RepaintImage();
  form_.TModelSection2d1->update();
}

// Drops a surface line that is still being drawn. Returns false when no such drawing is under way,
// and then changes nothing.
bool TBoundaryMenus::CancelTopographyDrawing() {
  TopographyTools& topography = form_.Hosts().topoTools;
  if (!topography.MouseTopographyMode) return false;
  topography.MouseTopographyMode = false;
  if (BoundaryDrawing()) {
    abcToolbarButton3Click();  // "Add new boundary" up
    // The unfinished surface is the last line, since abcToolbarButton3Click appends at the end. It
    // is removed only while drawing is on; otherwise the last line could be a real boundary.
    form_.boundaries.Lines.SetLength(form_.boundaries.Lines.Length() - 1);
    SyncBoundarySeries();
  }
  if (form_.flags.BoundaryMode) abcToolbarButton2Click();
  form_.BoundaryDrawSeries->Clear();
  form_.ShowStatus(7, "The surface was left as it was.");
  return true;
}

// Prepares the line for the surface but does not set MouseTopographyMode itself. AddBoundaryPoint
// treats a finished line as a surface only while that flag is set.
bool TBoundaryMenus::StartTopographyDrawing() {
  if (!form_.flags.HasModel) return false;
  // The mode has to be on before the next step, because abcToolbarButton3Click refuses to start a
  // line without it.
  if (!form_.flags.BoundaryMode) abcToolbarButton2Click();
  if (!BoundaryDrawing()) abcToolbarButton3Click();  // "Add new boundary"
  form_.ShowStatus(7,
                   "Draw the surface on the model section: a left click adds a point, a right "
                   "click ends the line.");
  return true;
}

// Draws the rubber band from the last node to the given position. Returns false when there is no
// node to start from, as right after "Add".
bool TBoundaryMenus::TrackBoundaryLine(double x, double z) {
  if (form_.boundaries.Lines.IsEmpty()) return false;
  const arofcomplexM& points = form_.boundaries.Lines[form_.boundaries.Lines.High()].points;
  if (points.IsEmpty()) return false;
  // Clearing and adding both ends inside one update spares the chart a redraw for each step.
  form_.BoundaryDrawSeries->BeginUpdate();
  form_.BoundaryDrawSeries->Clear();
  form_.BoundaryDrawSeries->AddXY(points[points.High()].re, points[points.High()].im);
  form_.BoundaryDrawSeries->AddXY(x, z);
  form_.BoundaryDrawSeries->EndUpdate();
  return true;
}

// Deletes the series together with the lines. Loading relies on this: with no series left,
// SyncBoundarySeries makes new ones that take the looks from the file.
void TBoundaryMenus::abcToolbarButton4Click() {
  if (!form_.flags.BoundaryMode) return;
  while (!BoundaryLines.empty()) {
    delete BoundaryLines.back();
    BoundaryLines.pop_back();
  }
  form_.boundaries.Lines = DynArray<BoundaryLine>();
  form_.BoundaryDrawSeries->Clear();
}

void TBoundaryMenus::abcToolbarButton5Click() {
  if (!form_.flags.BoundaryMode) return;
  // The last field is true here for saving and false in the load command.
  TMainForm::ModelFileDialog dialog{"Boundary files (*.bnd)", 1, {}, true};
  if (!RunBoundaryFileDialog || !RunBoundaryFileDialog(form_, dialog)) return;
  const std::string fileName = BoundaryFileName(dialog.fileName);
  WriteBoundaryFile(fileName, form_.boundaries.Lines);
}

void TBoundaryMenus::abcToolbarButton6Click() {
  if (!form_.flags.BoundaryMode) return;
  TMainForm::ModelFileDialog dialog{"Boundary files (*.bnd)", 1, {}, false};
  if (!RunBoundaryFileDialog || !RunBoundaryFileDialog(form_, dialog)) return;
  // The lines drawn so far give way only to a file read whole.
  DynArray<BoundaryLine> read;
  std::string error;
  // LookReadable is passed in so that look texts are tested during reading, before the present
  // lines are given up.
  if (!ReadBoundaryFile(dialog.fileName, &LookReadable, read, error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  // The order matters: the old series must be gone before the new list is set, and
  // ChangeBModelmode then builds series for it and puts them on the current chart.
  abcToolbarButton4Click();
  form_.boundaries.Lines = read;
  ChangeBModelmode();
}

void TBoundaryMenus::abcToolbarButton8Click() {
  // The last argument is true in resistivity mode. A false result means there is no change to
  // show, so the view is not refreshed.
  if (!SmoothBetweenBoundaries(*form_.TModelSection2d1, GetBoundaryPoints(),
                               form_.view.ParamMode == 0))
    return;
  form_.RefreshModelView();
}

ararofcomplexM TBoundaryMenus::GetBoundaryPoints() const {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments.
  return qv::GetBoundaryPoints(form_.boundaries.Lines);
}

// `value` is expected without the display factor, because the factor is passed on to the text
// function separately.
void TBoundaryMenus::CopyIsolineToClipboard(const arofcomplexM& polyline,
                                            const std::vector<PlanPoint>& geo, double value) {
  const std::string text =
      IsolineClipboardText(polyline, geo, value, form_.PseudoSection2d3->ValueFactor,
                           form_.TModelSection2d1->LeftAxis().LabelOffset);
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// Sorts presses on the contour view. While a boundary is drawn, a plain press adds a node and Ctrl
// offers the isoline under the mouse as the boundary. Otherwise Ctrl copies that isoline to the
// clipboard and other presses inside the plot do nothing here.
void TBoundaryMenus::PseudoSection2d3MouseDown(QMouseEvent& event) {
  TPseudoSection2d& section = *form_.PseudoSection2d3;
  const QPointF at = event.position();
  const bool rightOnly = event.button() == Qt::RightButton && event.modifiers() == Qt::NoModifier;
  if (rightOnly && !section.PlotRectF().contains(at)) {
    section.HandleRightClick(event);
    return;
  }
  const QPointF click = section.ImageTool->PixelToValue(at);
  const bool ctrl = event.modifiers() & Qt::ControlModifier;
  const double factor = section.ValueFactor;
  // The traced isoline shown on the contour view with its value at the last point.
  auto showIsoline = [&](const arofcomplexM& polyline, double label) {
    // Made on first use and then refilled, so at most one traced isoline is on the view.
    if (!IsolineSeries) {
      IsolineSeries = new platform::LineSeries(&section);
      IsolineSeries->setObjectName("IsolineSeries");
      IsolineSeries->ShowInLegend = false;
    }
    IsolineSeries->XOrder = platform::ValueOrder::None;
    IsolineSeries->Color = platform::kBlack;
    IsolineSeries->Marks.style = platform::MarkStyle::Label;
    IsolineSeries->Marks.transparent = true;
    IsolineSeries->Marks.font.name = "small fonts";
    IsolineSeries->Marks.font.size = 7;
    IsolineSeries->Marks.font.color = platform::kBlack;
    IsolineSeries->Marks.frame.visible = false;
    IsolineSeries->Marks.arrowLength = 0;
    IsolineSeries->Marks.visible = true;
    IsolineSeries->BeginUpdate();
    IsolineSeries->Clear();
    for (int i = 0; i < polyline.Length(); ++i)
      IsolineSeries->AddXY(
          polyline[i].re, polyline[i].im,
          i == polyline.High() ? QString::fromStdString(FormatValue(label, 1, true)) : QString());
    IsolineSeries->EndUpdate();
    // Paints at once instead of waiting for the event loop, so the line is visible before the
    // question that may follow is asked.
    section.repaint();
  };

  if (form_.flags.BoundaryMode && BoundaryDrawing()) {
    if (form_.boundaries.Lines.IsEmpty()) return;
    if (!ctrl) {
      // The right click both adds its own position as the last node and ends the line.
      AddBoundaryPoint(click.x(), click.y(), event.button() == Qt::RightButton);
      return;
    }
    double value = 0.0;
    arofcomplexM polyline;
    // The depth goes in before the horizontal position, the reverse of the order used for points
    // elsewhere here.
    section.TraceIsolineAtPoint(value, polyline, click.y(), click.x(), true);
    // Fewer than two points make no line, so nothing is shown or asked.
    if (polyline.Length() < 2) return;
    showIsoline(polyline, value);
    if (platform::AskYesNo("Use this boundary?")) {
      // The isoline replaces the nodes clicked so far instead of extending them. After a "no"
      // those nodes stay and drawing goes on.
      form_.boundaries.Lines[form_.boundaries.Lines.High()].points = polyline.Clone();
      SyncBoundarySeries();
      abcToolbarButton3Click();
    }
    // The preview goes whatever the answer. The pointer must be cleared, since showIsoline tests
    // it to decide whether to make a new series.
    delete IsolineSeries;
    IsolineSeries = nullptr;
    section.Invalidate();
    return;
  }
  if (!ctrl) return;
  double value = 0.0;
  arofcomplexM polyline;
  section.TraceIsolineAtPoint(value, polyline, click.y(), click.x(), false);
  if (polyline.Length() < 2) return;
  // The label shows the value in display units, while the clipboard call below gets the bare
  // value: with a factor of 1000, a value of 0.02 is labelled as 20. This line stays on the view
  // until another trace replaces it.
  showIsoline(polyline, value * factor);
  const std::vector<PlanPoint> geo =
      IsolineGeographicPoints(polyline, form_.raw.GeoCoords, form_.TModelSection2d1->XNodes);
  CopyIsolineToClipboard(polyline, geo, value);
}

}  // namespace qv
