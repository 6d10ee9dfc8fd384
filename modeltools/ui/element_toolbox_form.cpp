#include "modeltools/ui/element_toolbox_form.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/chart/line_series.h"
#include "platform/chart/series_style_text.h"
#include "platform/chart/shape_series.h"

namespace qv {

namespace {

QToolButton* Tool(QWidget* parent, QLayout* layout, const char* hint, const char* text) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  layout->addWidget(b);
  return b;
}

}  // namespace

Tmrkfrm::Tmrkfrm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setWindowTitle("Element's toolbox");
  auto* layout = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  AddButton = Tool(this, tools, "Add new element. Right click for element's choice. ", "+");
  AddButton->setCheckable(true);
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

  Toolbox.AskText = [this](std::string& text) {
    bool ok = false;
    text = QInputDialog::getText(this, "Input text", "", QLineEdit::Normal, {}, &ok).toStdString();
    return ok;
  };
  connect(AddButton, &QToolButton::clicked, this, [this] { StartAdding(Toolbox.NewElementKind); });
  connect(EditButton, &QToolButton::clicked, this, [this] { StartEditing(); });
  connect(NoActionButton, &QToolButton::clicked, this, [this] { NoActions(); });
  connect(RemoveButton, &QToolButton::clicked, this, [this] {
    const int i = ElementList->currentRow();
    if (i < 0 || i >= Toolbox.Elements.Length()) return;
    FreeSeries(Toolbox.Elements[i]);
    Toolbox.RemoveElement(i);
    RefreshList();
  });
  connect(RemoveAllButton, &QToolButton::clicked, this, [this] { RemoveAllElements(); });
  connect(ShowButton, &QToolButton::toggled, this, [this](bool hidden) {
    for (comments& c : Toolbox.Elements)
      if (c.series) static_cast<platform::ChartSeries*>(c.series)->Active = !hidden;
    if (chart_) chart_->Invalidate();
  });
  connect(ElementList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < Toolbox.Elements.Length()) {
      StoreElements(Toolbox.ActiveElement);
      Toolbox.ActiveElement = row;
    }
  });
}

Tmrkfrm::~Tmrkfrm() {
  RestoreHandlers();
}

void Tmrkfrm::AttachToChart(platform::Chart* chart) {
  if (chart == chart_) return;
  const bool installed = handlersInstalled_;
  RestoreHandlers();
  StoreElements();
  for (comments& c : Toolbox.Elements) FreeSeries(c);
  chart_ = chart;
  RedrawElements();
  if (installed || Toolbox.ToolMode != toolmode::None) InstallHandlers();
}

void Tmrkfrm::InstallHandlers() {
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

void Tmrkfrm::SetElements(const CommentList& elements) {
  RemoveAllElements();
  Toolbox.Elements = UsableElements(elements);
  RedrawElements();
  RefreshList();
}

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
      QPolygonF points;
      for (const complex& p : c.points) points << QPointF(p.re, p.im);
      const int s = shapes->AddShape(points, platform::kBlack);
      shapes->Shape(s).brush = {platform::kBlack, platform::BrushStyle::Cross};
      series = shapes;
    } else {
      auto* line = new platform::LineSeries(chart_);
      line->XOrder = platform::ValueOrder::None;
      line->Color = platform::kBlack;
      line->Pointer.visible = c.kind == elementkind::Text;
      line->Pointer.horizSize = line->Pointer.vertSize = 1;
      for (const complex& p : c.points) line->AddXY(p.re, p.im);
      if (c.kind == elementkind::Text && line->Count() > 0) {
        line->SetLabel(0, QString::fromStdString(c.text));
        line->Marks.visible = true;
        line->Marks.transparent = true;
        line->Marks.arrowLength = 0;
      }
      series = line;
    }
    series->ShowInLegend = false;
    if (!c.style.empty()) platform::SeriesStyleFromText(*series, c.style);
    c.series = series;
  }
  chart_->Invalidate();
}

void Tmrkfrm::StoreElements(int index) {
  for (int i = 0; i < Toolbox.Elements.Length(); ++i) {
    if (index >= 0 && i != index) continue;
    comments& c = Toolbox.Elements[i];
    if (c.series)
      c.style = platform::SeriesStyleToText(*static_cast<platform::ChartSeries*>(c.series));
  }
}

void Tmrkfrm::StartAdding(int kind) {
  Toolbox.StartAdding(kind);
  InstallHandlers();
  AddButton->setChecked(true);
}

void Tmrkfrm::StartEditing() {
  if (Toolbox.Elements.IsEmpty()) return;
  Toolbox.StartEditing();
  InstallHandlers();
  AddButton->setChecked(false);
}

void Tmrkfrm::NoActions() {
  StoreElements();
  RestoreHandlers();
  Toolbox.StopActions();
  delete drawing_;
  drawing_ = nullptr;
  AddButton->setChecked(false);
}

void Tmrkfrm::RefreshList() {
  ElementList->clear();
  int counts[3] = {0, 0, 0};
  const char* names[3] = {"Poly ", "Line ", "Text "};
  for (const comments& c : Toolbox.Elements) {
    const int k = std::clamp(c.kind, 0, 2);
    ElementList->addItem(QString(names[k]) + QString::number(++counts[k]));
  }
  ElementList->setEnabled(Toolbox.Elements.Length() >= 2);
  if (Toolbox.Elements.IsEmpty()) {
    RestoreHandlers();
    Toolbox.StopActions();
    AddButton->setChecked(false);
  }
}

QPointF Tmrkfrm::ValueOf(QMouseEvent& e) const {
  return QPointF(chart_->BottomAxis().PixelToValue(e.position().x()),
                 chart_->LeftAxis().PixelToValue(e.position().y()));
}

void Tmrkfrm::Down(QMouseEvent& e) {
  chart_->CancelMouse = true;
  const QPointF v = ValueOf(e);
  Toolbox.axes = PixelMapping{{[this](double x) { return chart_->BottomAxis().ValueToPixel(x); },
                               [this](double p) { return chart_->BottomAxis().PixelToValue(p); }},
                              {[this](double z) { return chart_->LeftAxis().ValueToPixel(z); },
                               [this](double p) { return chart_->LeftAxis().PixelToValue(p); }}};
  if (Toolbox.ToolMode == toolmode::Editing) {
    if (e.button() != Qt::LeftButton) return;
    for (int i = Toolbox.Elements.High(); i >= 0; --i) {
      auto* s = static_cast<platform::ChartSeries*>(Toolbox.Elements[i].series);
      if (s && s->HitTest(e.position()).Hit()) {
        Toolbox.ClickElement(i, v.x(), v.y());
        break;
      }
    }
    return;
  }
  const int before = Toolbox.Elements.Length();
  Toolbox.MouseDown(v.x(), v.y(), e.button() == Qt::RightButton);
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
  if (Toolbox.Elements.Length() != before) {
    RedrawElements(Toolbox.Elements.High());
    RefreshList();
  }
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
    StoreElements(Toolbox.ActiveElement);
    RedrawElements(Toolbox.ActiveElement);
  }
  chart_->Invalidate();
}

void Tmrkfrm::Up(QMouseEvent& e) {
  Toolbox.MouseUp(e.button() == Qt::LeftButton);
}

}  // namespace qv
