/*
 * Runs a tool window in which the user adds, edits, styles and removes polygon, line and text
 * elements drawn over a chart. Toolbox holds the elements and the current mode; the form passes it
 * mouse positions in axis values and turns its elements into chart series. While an action runs,
 * the form's mouse handlers stand in for the chart's own, which are saved and put back afterwards.
 * An element's look lives in its series until StoreElements writes it into the element as text, so
 * storing must come before a series is freed and rebuilt.
 */
#include "modeltools/ui/element_toolbox_form.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/chart/line_series.h"
#include "platform/chart/series_style_text.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/ui/style_editors.h"

namespace qv {

namespace {

QToolButton* Tool(QWidget* parent, QLayout* layout, const char* hint, const char* text) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  layout->addWidget(b);
  return b;
}

// A polygon element's look lives in its series' default pen and brush; its one shape
// follows them.
void SyncShape(platform::ShapeSeries& shapes) {
  // A polygon with no shape yet has nothing to update, and Shape(0) below needs one.
  if (shapes.Count() == 0) return;
  shapes.Shape(0).brush = shapes.DefaultBrush;
  shapes.Shape(0).pen = shapes.DefaultPen;
  shapes.Changed();
}

}  // namespace

Tmrkfrm::Tmrkfrm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle("Element's toolbox");
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  AddButton = Tool(this, tools, "Add new element. Right click for element's choice. ", "+");
  AddButton->setCheckable(true);
  AddButton->installEventFilter(this);
  KindMenu = new QMenu(this);
  const char* kinds[] = {"Polygon", "Line", "Text"};
  for (int kind = elementkind::Polygon; kind <= elementkind::Text; ++kind) {
    QAction* item = KindMenu->addAction(kinds[kind]);
    item->setCheckable(true);
    // Only records the kind for the next element; adding itself begins in eventFilter once the
    // menu has closed.
    connect(item, &QAction::triggered, this, [this, kind] {
      Toolbox.NewElementKind = kind;
      if (chart_) chart_->CancelMouse = true;
    });
  }
  RunKindMenu = [this](const QPoint& at) { KindMenu->exec(at); };
  EditButton = Tool(this, tools, "Edit element's geometry", "E");
  NoActionButton = Tool(this, tools, "No actions applied", "0");
  RemoveButton = Tool(this, tools, "Remove active element", "-");
  RemoveAllButton = Tool(this, tools, "Remove all elements", "x");
  ShowButton = Tool(this, tools, "Show or hide elements", "S");
  ShowButton->setCheckable(true);
  layout->addLayout(tools);
  ElementList = new QListWidget(this);
  ElementList->setToolTip("Element's list");
  layout->addWidget(ElementList);
  auto* looks = new QHBoxLayout;
  LineButton = new QPushButton("Line", this);
  PatternButton = new QPushButton("Pattern", this);
  for (QPushButton* b : {LineButton, PatternButton}) {
    b->setToolTip("Graphics settings");
    looks->addWidget(b);
  }
  layout->addLayout(looks);
  Edit1 = new QLineEdit(this);
  layout->addWidget(Edit1);
  EditPen = [this](platform::ChartPen& pen, platform::ChartColor shown) {
    return platform::EditPen(pen, shown, this);
  };
  // The brush is edited in place. A brush that does not fill has no colour worth offering, so the
  // editor then opens on black.
  EditBrush = [this](platform::ChartBrush& brush) {
    return platform::EditBrush(brush, brush.Fills() ? brush.color : platform::kBlack, this);
  };
  EditMarksFormat = [this](platform::ChartFont& font) { return platform::EditFont(font, this); };
  connect(LineButton, &QPushButton::clicked, this, [this] { LineClick(); });
  connect(PatternButton, &QPushButton::clicked, this, [this] { PatternClick(); });
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) { TextEdited(t); });

  // Cancelling also overwrites text, with an empty string; the returned flag is what tells a
  // cancelled dialog from an empty text that was accepted.
  Toolbox.AskText = [this](std::string& text) {
    bool ok = false;
    text = QInputDialog::getText(this, "Input text", "", QLineEdit::Normal, {}, &ok).toStdString();
    return ok;
  };
  connect(AddButton, &QToolButton::clicked, this, [this] { StartAdding(Toolbox.NewElementKind); });
  connect(EditButton, &QToolButton::clicked, this, [this] { StartEditing(); });
  // The button acts only while the toolbox shows (closing it acts so by itself).
  connect(NoActionButton, &QToolButton::clicked, this, [this] {
    if (isVisible()) NoActions();
  });
  connect(RemoveButton, &QToolButton::clicked, this, [this] {
    const int i = ElementList->currentRow();
    if (i < 0 || i >= Toolbox.Elements.Length()) return;
    // The series goes first: once the element has left the list, its pointer can no longer be
    // reached from here.
    FreeSeries(Toolbox.Elements[i]);
    Toolbox.RemoveElement(i);
    RefreshList();
  });
  connect(RemoveAllButton, &QToolButton::clicked, this, [this] { RemoveAllElements(); });
  // The checked state means hidden: pressing the button in switches the series off, releasing it
  // switches them on again. The elements themselves stay in the list.
  connect(ShowButton, &QToolButton::toggled, this, [this](bool hidden) {
    for (comments& c : Toolbox.Elements)
      if (c.series) static_cast<platform::ChartSeries*>(c.series)->Active = !hidden;
    if (chart_) chart_->Invalidate();
  });
  connect(ElementList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < Toolbox.Elements.Length()) {
      // Saves the look of the element being left, before ActiveElement moves to the new row.
      StoreElements(Toolbox.ActiveElement);
      Toolbox.ActiveElement = row;
      RefreshStyleControls();
    }
  });
  RefreshStyleControls();
}

// The chart can outlive the form, so both the destroyed connection and the mouse handlers, which
// capture this, have to be taken off it.
Tmrkfrm::~Tmrkfrm() {
  QObject::disconnect(chartGone_);
  RestoreHandlers();
}

// A right press on the add button opens the kind menu and then starts adding, even when the menu
// was dismissed; the earlier kind is then used. Returning true keeps the press from the button.
bool Tmrkfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AddButton && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    const QList<QAction*> items = KindMenu->actions();
    // Checkable actions toggle when chosen, so the ticks are set afresh each time to leave one on
    // the current kind.
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == Toolbox.NewElementKind);
    if (RunKindMenu) RunKindMenu(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    StartAdding(Toolbox.NewElementKind);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Tmrkfrm::showEvent(QShowEvent* event) {
  if (Toolbox.Elements.IsEmpty()) {
    Toolbox.ActiveElement = 0;
    RefreshList();
  }
  QWidget::showEvent(event);
}

void Tmrkfrm::closeEvent(QCloseEvent* event) {
  if (isVisible()) StoreElements();
  NoActions();
  QWidget::closeEvent(event);
}

// Moves the elements to another chart, or to none when chart is null. The order matters: handlers
// are given back and looks stored while chart_ is still the old chart, then its series are freed
// and new ones are built on the new chart.
void Tmrkfrm::AttachToChart(platform::Chart* chart) {
  if (chart == chart_) return;
  const bool installed = handlersInstalled_;
  RestoreHandlers();
  StoreElements();
  for (comments& c : Toolbox.Elements) FreeSeries(c);
  QObject::disconnect(chartGone_);
  chart_ = chart;
  if (chart_)
    chartGone_ = connect(chart_, &QObject::destroyed, this, [this] {
      // The series pointers are dropped without a delete, so a later FreeSeries cannot touch
      // objects of a chart that is gone. No handlers are left to restore either.
      for (comments& c : Toolbox.Elements) c.series = nullptr;
      drawing_ = nullptr;
      chart_ = nullptr;
      handlersInstalled_ = false;
    });
  RedrawElements();
  // A running action carries over to the new chart. The mode is checked too because an action
  // started without a chart installs nothing, and its handlers go in here once a chart arrives.
  if (installed || Toolbox.ToolMode != toolmode::None) InstallHandlers();
}

void Tmrkfrm::InstallHandlers() {
  // A second installation would save the form's own handlers as the chart's, and the originals
  // could no longer be restored.
  if (!chart_ || handlersInstalled_) return;
  savedDown_ = chart_->OnMouseDown;
  savedMove_ = chart_->OnMouseMove;
  savedUp_ = chart_->OnMouseUp;
  chart_->OnMouseDown = [this](QMouseEvent& e) { Down(e); };
  chart_->OnMouseMove = [this](QMouseEvent& e) { Move(e); };
  chart_->OnMouseUp = [this](QMouseEvent& e) { Up(e); };
  handlersInstalled_ = true;
}

void Tmrkfrm::RestoreHandlers() {
  if (!chart_ || !handlersInstalled_) return;
  chart_->OnMouseDown = savedDown_;
  chart_->OnMouseMove = savedMove_;
  chart_->OnMouseUp = savedUp_;
  handlersInstalled_ = false;
}

// Deleting null does nothing and the pointer is cleared, so repeated calls on one element are
// harmless. The look is lost unless StoreElements ran before.
void Tmrkfrm::FreeSeries(comments& c) {
  delete static_cast<platform::ChartSeries*>(c.series);
  c.series = nullptr;
}

void Tmrkfrm::RemoveAllElements() {
  RestoreHandlers();
  for (comments& c : Toolbox.Elements) FreeSeries(c);
  Toolbox.Elements.Clear();
  Toolbox.StopActions();
  delete drawing_;
  drawing_ = nullptr;
  RefreshList();
  if (chart_) chart_->Invalidate();
}

// Replaces the whole list and ends any running action. Series are built before RefreshList, whose
// style controls show only for an element that has one. ElementsChanged fires twice, first for the
// emptied list and then for the new one.
void Tmrkfrm::SetElements(const CommentList& elements) {
  RemoveAllElements();
  Toolbox.Elements = UsableElements(elements);
  RedrawElements();
  RefreshList();
}

// Rebuilds series from the elements' kind, points, text and style; a negative index takes all of
// them. With three elements, index 1 rebuilds just the second. Looks not yet stored are lost,
// because the old series is deleted first.
void Tmrkfrm::RedrawElements(int index) {
  if (!chart_) return;
  for (int i = 0; i < Toolbox.Elements.Length(); ++i) {
    if (index >= 0 && i != index) continue;
    comments& c = Toolbox.Elements[i];
    FreeSeries(c);
    platform::ChartSeries* series = nullptr;
    if (c.kind == elementkind::Polygon) {
      auto* shapes = new platform::ShapeSeries(chart_);
      shapes->DefaultBrush = {platform::kBlack, platform::BrushStyle::Cross};
      shapes->DefaultPen.color = platform::kBlack;
      QPolygonF points;
      for (const complex& p : c.points) points << QPointF(p.re, p.im);
      shapes->AddShape(points, platform::kBlack);
      series = shapes;
    } else {
      auto* line = new platform::LineSeries(chart_);
      // Keeps the points in the order they were drawn; sorting them by x would change the figure
      // of a line that doubles back.
      line->XOrder = platform::ValueOrder::None;
      line->Color = platform::kBlack;
      line->Pointer.visible = c.kind == elementkind::Text;
      line->Pointer.horizSize = line->Pointer.vertSize = 1;
      for (const complex& p : c.points) line->AddXY(p.re, p.im);
      // A text element is a line series whose first point carries the text as its mark, so without
      // a point there is nothing to label.
      if (c.kind == elementkind::Text && line->Count() > 0) {
        line->SetLabel(0, QString::fromStdString(c.text));
        line->Marks.visible = true;
        line->Marks.transparent = true;
        line->Marks.arrowLength = 0;
      }
      series = line;
    }
    series->ShowInLegend = false;
    // Applied after the defaults above, so a stored style overrides them; an element without one
    // keeps the defaults.
    if (!c.style.empty()) platform::SeriesStyleFromText(*series, c.style);
    // The shape was added before the stored style was read, so its own pen and brush have to be
    // brought up to date.
    if (auto* shapes = dynamic_cast<platform::ShapeSeries*>(series)) SyncShape(*shapes);
    c.series = series;
  }
  RefreshStyleControls();
  chart_->Invalidate();
}

// Copies looks from the series back into the elements, for one index or, when it is negative, for
// all. Elements without a series keep the style they had. For text elements the label is read back
// as well, so label and text must be changed together.
void Tmrkfrm::StoreElements(int index) {
  for (int i = 0; i < Toolbox.Elements.Length(); ++i) {
    if (index >= 0 && i != index) continue;
    comments& c = Toolbox.Elements[i];
    if (!c.series) continue;
    c.style = platform::SeriesStyleToText(*static_cast<platform::ChartSeries*>(c.series));
    if (c.kind == elementkind::Text)
      if (auto* line = dynamic_cast<platform::LineSeries*>(static_cast<platform::ChartSeries*>(c.series));
          line && line->Count() > 0)
        c.text = line->Label(0).toStdString();
  }
}

void Tmrkfrm::StartAdding(int kind) {
  Toolbox.StartAdding(kind);
  InstallHandlers();
  // Set explicitly because a click on an already pressed button has just released it, and a right
  // press never reaches the button at all.
  AddButton->setChecked(true);
  RefreshStyleControls();
}

void Tmrkfrm::StartEditing() {
  if (Toolbox.Elements.IsEmpty()) return;
  Toolbox.StartEditing();
  InstallHandlers();
  AddButton->setChecked(false);
  RefreshStyleControls();
}

// Ends adding or editing: stores the looks, returns the mouse to the chart and discards the
// half-drawn figure. ElementsChanged is called even if nothing was altered.
void Tmrkfrm::NoActions() {
  StoreElements();
  RestoreHandlers();
  Toolbox.StopActions();
  delete drawing_;
  drawing_ = nullptr;
  AddButton->setChecked(false);
  RefreshStyleControls();
  if (ElementsChanged) ElementsChanged();
}

void Tmrkfrm::RefreshList() {
  // Rebuilding the list would otherwise run the currentRowChanged handler, which stores an element
  // and moves ActiveElement.
  const QSignalBlocker quiet(ElementList);
  ElementList->clear();
  int counts[3] = {0, 0, 0};
  const char* names[3] = {"Poly ", "Line ", "Text "};
  for (const comments& c : Toolbox.Elements) {
    // Each kind is numbered separately: kinds 0, 2, 0 give "Poly 1", "Text 1", "Poly 2". The clamp
    // keeps an unexpected kind inside both arrays.
    const int k = std::clamp(c.kind, 0, 2);
    ElementList->addItem(QString(names[k]) + QString::number(++counts[k]));
  }
  ElementList->setEnabled(Toolbox.Elements.Length() >= 2);
  if (Toolbox.Elements.IsEmpty()) {
    RestoreHandlers();
    Toolbox.StopActions();
    AddButton->setChecked(false);
  } else {
    // Keeps the active index valid after removals: index 2 with two elements left becomes 1.
    Toolbox.ActiveElement = std::clamp(Toolbox.ActiveElement, 0, Toolbox.Elements.High());
    ElementList->setCurrentRow(Toolbox.ActiveElement);
  }
  RefreshStyleControls();
  if (ElementsChanged) ElementsChanged();
}

// Null when the index is out of range, and also when the element has no series, as happens without
// a chart.
platform::ChartSeries* Tmrkfrm::ActiveSeries() const {
  const int i = Toolbox.ActiveElement;
  if (i < 0 || i >= Toolbox.Elements.Length()) return nullptr;
  return static_cast<platform::ChartSeries*>(Toolbox.Elements[i].series);
}

// Shows the controls that suit the active element's kind. Without an active series the kind counts
// as -1, which hides them all.
void Tmrkfrm::RefreshStyleControls() {
  const bool any = ActiveSeries() != nullptr;
  const int kind = any ? Toolbox.Elements[Toolbox.ActiveElement].kind : -1;
  LineButton->setVisible(any);
  LineButton->setText(kind == elementkind::Text ? "Format" : "Line");
  PatternButton->setVisible(kind == elementkind::Polygon);
  Edit1->setVisible(kind == elementkind::Text);
  if (kind == elementkind::Text) {
    const QString text = QString::fromStdString(Toolbox.Elements[Toolbox.ActiveElement].text);
    // Setting the same text again would still move the cursor to the end.
    if (Edit1->text() != text) Edit1->setText(text);
  }
  // Vertex markers: the active line's only, and none without an action.
  for (int i = 0; i < Toolbox.Elements.Length(); ++i) {
    const comments& c = Toolbox.Elements[i];
    if (c.kind != elementkind::Line || !c.series) continue;
    auto* line = static_cast<platform::LineSeries*>(c.series);
    line->Pointer.visible = Toolbox.ToolMode != toolmode::None && i == Toolbox.ActiveElement;
    line->Changed();
  }
}

// Opens the editor for the active kind: font for text, outline pen for a polygon, line pen for a
// line. A cancelled dialog or an unset editor function counts as no change, and nothing is stored
// or reported.
void Tmrkfrm::LineClick() {
  platform::ChartSeries* series = ActiveSeries();
  if (!series) return;
  const int kind = Toolbox.Elements[Toolbox.ActiveElement].kind;
  bool changed = false;
  if (kind == elementkind::Text) {
    changed = EditMarksFormat && EditMarksFormat(series->Marks.font);
  } else if (auto* shapes = dynamic_cast<platform::ShapeSeries*>(series)) {
    changed = EditPen && EditPen(shapes->DefaultPen, shapes->Color);
    if (changed) SyncShape(*shapes);
  } else if (auto* line = dynamic_cast<platform::LineSeries*>(series)) {
    changed = EditPen && EditPen(line->LinePen, line->Color);
    // The line is drawn in the series colour: it follows the pen.
    if (changed && line->LinePen.color != platform::kColorDefault) line->Color = line->LinePen.color;
  }
  if (!changed) return;
  series->Changed();
  // Stored before ElementsChanged, so that its handler finds the new look in the element.
  StoreElements(Toolbox.ActiveElement);
  if (ElementsChanged) ElementsChanged();
  if (chart_) chart_->Invalidate();
}

void Tmrkfrm::PatternClick() {
  // The cast yields null both for no active series and for a series that is not a polygon, so one
  // test below covers both.
  auto* shapes = dynamic_cast<platform::ShapeSeries*>(ActiveSeries());
  if (!shapes || !EditBrush || !EditBrush(shapes->DefaultBrush)) return;
  SyncShape(*shapes);
  StoreElements(Toolbox.ActiveElement);
  if (ElementsChanged) ElementsChanged();
  if (chart_) chart_->Invalidate();
}

void Tmrkfrm::TextEdited(const QString& text) {
  const int i = Toolbox.ActiveElement;
  if (i < 0 || i >= Toolbox.Elements.Length() || Toolbox.Elements[i].kind != elementkind::Text)
    return;
  comments& c = Toolbox.Elements[i];
  // Text and label are written together, since StoreElements later copies the label over the text
  // and would bring back the old wording.
  c.text = text.toStdString();
  if (auto* line = static_cast<platform::LineSeries*>(c.series); line && line->Count() > 0)
    line->SetLabel(0, text);
  if (ElementsChanged) ElementsChanged();
  if (chart_) chart_->Invalidate();
}

// Needs a chart; it is called from the mouse handlers, which are installed only on one.
QPointF Tmrkfrm::ValueOf(QMouseEvent& e) const {
  return QPointF(chart_->BottomAxis().PixelToValue(e.position().x()),
                 chart_->LeftAxis().PixelToValue(e.position().y()));
}

// Handles a press in either mode. Editing looks for the element under the mouse; otherwise the
// press goes to Toolbox, and the form compares its state before and after to see whether a figure
// was begun, ended or completed.
void Tmrkfrm::Down(QMouseEvent& e) {
  chart_->CancelMouse = true;
  const QPointF v = ValueOf(e);
  // The conversions look up the chart's axes when called, so they follow later changes of scale.
  Toolbox.axes = PixelMapping{{[this](double x) { return chart_->BottomAxis().ValueToPixel(x); },
                               [this](double p) { return chart_->BottomAxis().PixelToValue(p); }},
                              {[this](double z) { return chart_->LeftAxis().ValueToPixel(z); },
                               [this](double p) { return chart_->LeftAxis().PixelToValue(p); }}};
  if (Toolbox.ToolMode == toolmode::Editing) {
    if (e.button() != Qt::LeftButton) return;
    // Searched from the last element back, so the later one wins where several overlap; only the
    // first hit is used.
    for (int i = Toolbox.Elements.High(); i >= 0; --i) {
      auto* s = static_cast<platform::ChartSeries*>(Toolbox.Elements[i].series);
      if (s && s->HitTest(e.position()).Hit()) {
        const int before = Toolbox.ActiveElement;
        Toolbox.ClickElement(i, v.x(), v.y());
        if (Toolbox.ActiveElement != before) {
          // ActiveElement has already moved, so the list is only brought into line, without
          // running its row handler.
          const QSignalBlocker quiet(ElementList);
          ElementList->setCurrentRow(Toolbox.ActiveElement);
          RefreshStyleControls();
        }
        break;
      }
    }
    return;
  }
  const int before = Toolbox.Elements.Length();
  Toolbox.MouseDown(v.x(), v.y(), e.button() == Qt::RightButton);
  // The red preview line is made once per figure and kept while Drawing lasts.
  if (!drawing_ && Toolbox.Drawing) {
    auto* line = new platform::LineSeries(chart_);
    line->XOrder = platform::ValueOrder::None;
    line->Color = platform::kRed;
    line->ShowInLegend = false;
    drawing_ = line;
  }
  if (!Toolbox.Drawing) {
    delete drawing_;
    drawing_ = nullptr;
  }
  // A changed count means the press completed an element: its series is built first, then the list
  // shows it.
  if (Toolbox.Elements.Length() != before) {
    RedrawElements(Toolbox.Elements.High());
    RefreshList();
  }
  // Fills the preview at once, rather than at the next mouse movement.
  Move(e);
}

void Tmrkfrm::Move(QMouseEvent& e) {
  const QPointF v = ValueOf(e);
  Toolbox.MouseMove(v.x(), v.y());
  if (auto* line = dynamic_cast<platform::LineSeries*>(drawing_)) {
    line->Clear();
    for (const complex& p : Toolbox.Drawn) line->AddXY(p.re, p.im);
  }
  if (Toolbox.ToolMode == toolmode::Editing && Toolbox.DragIndex != -1) {
    // The look is stored first because the redraw deletes the series and rebuilds it from the
    // element at its dragged points.
    StoreElements(Toolbox.ActiveElement);
    RedrawElements(Toolbox.ActiveElement);
  }
  chart_->Invalidate();
}

void Tmrkfrm::Up(QMouseEvent& e) {
  // Read before MouseUp, which may end the drag; ElementsChanged is thus called once at the end of
  // a drag, not on every move.
  const bool dragged = Toolbox.ToolMode == toolmode::Editing && Toolbox.DragIndex != -1;
  Toolbox.MouseUp(e.button() == Qt::LeftButton);
  if (dragged && ElementsChanged) ElementsChanged();
}

}  // namespace qv
