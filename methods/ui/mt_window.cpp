/*
 * Turns button clicks into redraws of an observed and a calculated pseudo-section. Two independent
 * choices drive a drawing: the value type lives only in the checked state of three buttons and is
 * read through GetMTDisplayMode, while the impedance mode lives in MTMode and is copied to its
 * buttons by FormShow. ChooseType and ChooseMode bring their buttons up to date and then call
 * DrawMTSection for both sections. DrawMTSection fetches its points from Engine on each call, and
 * the calculated section takes its colour limits from the observed one.
 */
#include "methods/ui/mt_window.h"

#include <QImage>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "methods/mt_section.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

void SetDown(QToolButton* button, bool down) {
  button->setChecked(down);
  button->setAutoRaise(down);  // the button of the current choice looks flat
}

// The buttons belong to no button group, so Qt does not make them exclusive; ChooseType and
// FormShow do that by setting each button of their group.
QToolButton* AddButton(QToolBar* bar, const char* name, const QString& text) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(text);
  b->setCheckable(true);
  bar->addWidget(b);
  return b;
}

}  // namespace

bool IsDown(const QToolButton* button) {
  return button && button->isChecked();
}

Tmtfrm::Tmtfrm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("mtfrm");
  setWindowTitle("MT data");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  ToolBar1 = new QToolBar(this);
  layout->addWidget(ToolBar1);
  SpeedButton1 = AddButton(ToolBar1, "SpeedButton1", "r");
  SpeedButton2 = AddButton(ToolBar1, "SpeedButton2", "f");
  SpeedButton7 = AddButton(ToolBar1, "SpeedButton7", "T");
  ToolBar1->addSeparator();
  SpeedButton3 = AddButton(ToolBar1, "SpeedButton3", "Tm");
  SpeedButton5 = AddButton(ToolBar1, "SpeedButton5", "Te");
  SpeedButton4 = AddButton(ToolBar1, "SpeedButton4", "D");
  ToolBar1->addSeparator();
  SpeedButton6 = new QToolButton(ToolBar1);
  SpeedButton6->setObjectName("SpeedButton6");
  SpeedButton6->setText("F");
  SpeedButton6->setToolTip("Forward problem");
  ToolBar1->addWidget(SpeedButton6);
  SetDown(SpeedButton1, true);
  SetDown(SpeedButton2, false);
  SetDown(SpeedButton7, false);
  // Needs the three polarisation buttons to exist already; MTMode is still 0 here, so "Tm" starts
  // down.
  FormShow();

  abcBiSplit1 = new QSplitter(Qt::Vertical, this);
  abcBiSplit1->setObjectName("abcBiSplit1");
  layout->addWidget(abcBiSplit1, 1);
  PseudoSection2d1 = new TPseudoSection2d(abcBiSplit1);
  PseudoSection2d1->setObjectName("PseudoSection2d1");
  PseudoSection2d2 = new TPseudoSection2d(abcBiSplit1);
  PseudoSection2d2->setObjectName("PseudoSection2d2");
  // The capture copies the section's current handler before the assignment replaces it, so the
  // section keeps its own reaction. SameScaleX is tested at each release, so it may be installed
  // after construction.
  for (TPseudoSection2d* s : {PseudoSection2d1, PseudoSection2d2}) {
    abcBiSplit1->addWidget(s);
    s->LeftAxis().Logarithmic = true;
    s->LeftAxis().Title.text = "T";
    s->BottomAxis().Title.text = "<font name=arial>X<font name=arial size=-2>m";
    // After the section's own handling of the release.
    s->OnMouseUp = [this, own = s->OnMouseUp](QMouseEvent& event) {
      if (own) own(event);
      if (SameScaleX) SameScaleX();
    };
  }
  abcBiSplit1->setSizes({1, 1});

  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  resize(700, 560);
}

// The tests fall through to a default, so a type comes back even when none of the three buttons is
// checked.
int Tmtfrm::GetMTDisplayMode() const {
  if (IsDown(SpeedButton7)) return kMTTipper;
  if (IsDown(SpeedButton2)) return kMTPhase;
  return kMTAppRes;
}

void Tmtfrm::DrawMTSection(TPseudoSection2d& section, bool observed, int type) {
  if (!Engine) return;
  // Layered mode overrides the polarisation for this drawing only. MTMode keeps its value, so the
  // user's choice counts again at the next drawing outside layered mode.
  const int mode = LayeredMode && LayeredMode() ? 0 : MTMode;
  const MTSectionValues values = MTSectionPoints(*Engine, observed, type, mode);

  section.LeftAxis().Logarithmic = true;
  section.LeftAxis().Title.text = "T";
  section.PointCount = 1;
  for (const MTSectionPoint& p : values.points) section.AddPoint(p.x, p.period, p.value, false);
  section.Title.text = QString::fromStdString(MTSectionTitle(observed, type));
  section.ColorBarTitle = MTColorBarTitle(type);
  section.LogScale = type != kMTPhase;
  if (!observed) {
    // Both sections on the observed section's colours.
    section.UserMin = PseudoSection2d1->ScaleMin;
    section.UserMax = PseudoSection2d1->ScaleMax;
    section.UserLimits = true;
    section.SharesColorScale = true;
    section.SharedScaleIsConstant = PseudoSection2d1->ConstantValues;
  }
  // The axis is fixed only for a non-empty range. Without the callback, or with an empty range, it
  // keeps whatever setting it had before this call.
  double xmin = 0, xmax = 0;
  if (ModelRange && ModelRange(xmin, xmax) && xmin < xmax) {
    section.BottomAxis().SetAutomatic(false);
    section.BottomAxis().SetMinMax(xmin, xmax);
  }
  // The caption's error is the shown values' one: none while there are no calculated
  // values to compare (another type's or mode's error would stand there otherwise).
  setWindowTitle(QString::fromStdString(values.misfitCount != 0 ? MTWindowCaption(values)
                                                                : std::string("MT data")));
  section.RebuildSection(true);
  // Too few values for a section: no picture of an earlier drawing stays behind.
  if (section.PointCount < 3) {
    section.CornerSeries->Clear();
    section.ImageTool->SetPicture(QImage());
  }
  section.UpdateColorScaleLimits();
  section.RefreshPoints();
  section.Invalidate();
}

void Tmtfrm::ChooseType(QToolButton* down) {
  // A click on the button that is already down has unchecked it by now, so all three are set
  // again. For "f" only SpeedButton2 ends up checked, and type becomes 1 for both drawings.
  for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton7}) SetDown(b, b == down);
  const int type = GetMTDisplayMode();
  // Observed first: the second call copies ScaleMin and ScaleMax from this section.
  DrawMTSection(*PseudoSection2d1, true, type);
  DrawMTSection(*PseudoSection2d2, false, type);
}

void Tmtfrm::SpeedButton1Click() {
  ChooseType(SpeedButton1);
}
void Tmtfrm::SpeedButton2Click() {
  ChooseType(SpeedButton2);
}
void Tmtfrm::SpeedButton7Click() {
  ChooseType(SpeedButton7);
}

void Tmtfrm::ChooseMode(int mode) {
  // MTMode has to change before FormShow, which derives the buttons from it and so also undoes
  // Qt's own toggle of the clicked one.
  MTMode = mode;
  FormShow();
  const int type = GetMTDisplayMode();
  DrawMTSection(*PseudoSection2d2, false, type);
  DrawMTSection(*PseudoSection2d1, true, type);
}

void Tmtfrm::SpeedButton3Click() {
  ChooseMode(0);
}
void Tmtfrm::SpeedButton5Click() {
  ChooseMode(1);
}
void Tmtfrm::SpeedButton4Click() {
  ChooseMode(2);
}

void Tmtfrm::FormShow() {
  SetDown(SpeedButton3, MTMode == 0);
  SetDown(SpeedButton5, MTMode == 1);
  SetDown(SpeedButton4, MTMode == 2);
}

// MTMode is public and may have changed while the window was hidden, so the buttons are matched to
// it on each show.
void Tmtfrm::showEvent(QShowEvent* event) {
  FormShow();
  QWidget::showEvent(event);
}

// Only the calculated section is drawn again; it takes the colour limits the observed section has
// at that moment.
void Tmtfrm::SpeedButton6Click() {
  if (Forward) Forward();
  DrawMTSection(*PseudoSection2d2, false, GetMTDisplayMode());
}

}  // namespace qv
