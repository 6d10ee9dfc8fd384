/*
 * Shows the gravity and magnetic curves above a model section and passes the user's gestures to
 * Host, which does the computing and drawing. Data come the other way through GMCurveSink: the
 * curves are cleared, then filled point by point under an index from 0 to 3. The window computes
 * nothing itself, and without a Host its gestures have no effect.
 */
#include "methods/ui/gm_window.h"

#include <QEvent>
#include <QSplitterHandle>
#include <QVBoxLayout>

namespace qv {

namespace {

// A double click on the chart goes to the window.
class ChartDoubleClicks : public QObject {
 public:
  // The window becomes the filter's parent, so the filter is deleted with it and the reference
  // does not outlive the window.
  explicit ChartDoubleClicks(Tgmfrm& window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    window_.Chart1DblClick();
    // Returning true ends the event here, so the chart itself does not get the double click.
    return true;
  }

 private:
  Tgmfrm& window_;
};

struct CurveLook {
  const char* title;
  platform::AxisPosition axis;
  bool points;
  platform::ChartColor color;
};

// The position is the curve number that AddPoint and ShowInLegend receive. Reordering the entries
// would put data under the wrong title and axis.
constexpr CurveLook kCurves[4] = {
    {"<font name=arial>G<font name=arial size=-2>o", platform::AxisPosition::Left, true, 0x000000},
    {"<font name=arial>G<font name=arial size=-2>c", platform::AxisPosition::Left, false, 0x0000FF},
    {"<font name=arial>T<font name=arial size=-2>o", platform::AxisPosition::Right, true, 0x808000},
    {"<font name=arial>T<font name=arial size=-2>c", platform::AxisPosition::Right, false,
     0x00A000}};

}  // namespace

Tgmfrm::Tgmfrm(QWidget* parent) : QWidget(parent) {
  setObjectName("gmfrm");
  setWindowTitle("Gravity&Magnetic data");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  abcBiSplit1 = new QSplitter(Qt::Vertical, this);
  abcBiSplit1->setObjectName("abcBiSplit1");
  layout->addWidget(abcBiSplit1, 1);
  Chart1 = new platform::Chart(abcBiSplit1);
  Chart1->setObjectName("Chart1");
  PseudoSection2d1 = new TPseudoSection2d(abcBiSplit1);
  PseudoSection2d1->setObjectName("PseudoSection2d1");
  abcBiSplit1->addWidget(Chart1);
  abcBiSplit1->addWidget(PseudoSection2d1);

  Chart1->Title.visible = false;
  Chart1->Legend.checkBoxes = true;
  Chart1->LeftAxis().Title.text = "<font name=arial>G<font name=arial size=-2>a";
  Chart1->RightAxis().Title.text = "<font name=arial>T<font name=arial size=-2>a";
  for (int i = 0; i < 4; ++i) {
    auto* curve = new platform::LineSeries(Chart1);
    curve->Title = kCurves[i].title;
    curve->VertAxis = kCurves[i].axis;
    curve->Color = kCurves[i].color;
    curve->Pointer.visible = kCurves[i].points;
    curve->Pointer.style = platform::PointerStyle::Circle;
    curve->Pointer.horizSize = curve->Pointer.vertSize = 2;
    curve->XOrder = platform::ValueOrder::None;
    curve->ShowInLegend = false;
    Curves[i] = curve;
  }
  Chart1->installEventFilter(new ChartDoubleClicks(*this));
  // After the section's own handling of the release.
  PseudoSection2d1->OnMouseUp = [this, own = PseudoSection2d1->OnMouseUp](QMouseEvent& event) {
    if (own) own(event);
    PseudoSection2d1MouseUp(event.modifiers());
  };
  resize(640, 520);
}

void Tgmfrm::Chart1DblClick() {
  // The mesh mode has no recomputation here. In the other modes the response must be computed
  // before DrawGMData, which would otherwise draw the old one.
  if (!Host || Host->MeshMode()) return;
  if (Host->PolygonMode()) {
    Host->ComputeGMResponse();
  } else {
    Host->CalcLayeredGravMag();
  }
  Host->DrawGMData();
}

void Tgmfrm::PseudoSection2d1MouseUp(Qt::KeyboardModifiers modifiers) {
  if (Host && (modifiers & Qt::ControlModifier)) Host->SameScale(*PseudoSection2d1);
}

void Tgmfrm::ShowSection(bool shown) {
  // At least 2, so that both panes get a share even before the window has a height. A height of
  // 401 is split into 200 and 201.
  const int whole = std::max(2, abcBiSplit1->height());
  abcBiSplit1->setSizes(shown ? QList<int>{whole / 2, whole - whole / 2} : QList<int>{whole, 0});
  // Handle 1 lies between the two panes. Disabling it keeps the user from dragging the hidden
  // section open.
  if (QSplitterHandle* handle = abcBiSplit1->handle(1)) handle->setEnabled(shown);
}

void Tgmfrm::ClearCurves() {
  for (platform::LineSeries* curve : Curves) curve->Clear();
}

void Tgmfrm::AddPoint(int curve, double x, double y) {
  if (curve >= 0 && curve < 4) Curves[curve]->AddXY(x, y);
}

void Tgmfrm::ShowInLegend(int curve, bool shown) {
  if (curve < 0 || curve >= 4) return;
  Curves[curve]->ShowInLegend = shown;
  Chart1->Invalidate();
}

}  // namespace qv
