/*
 * Plots the channels of one source and receiver pair and lets the user edit them on the chart.
 * Drawdecay fills the series from the main state and tags each observed point with its source,
 * receiver and channel. The edit commands use these tags to write into the main state, not into
 * the series, and then draw again, which also puts the new curves in the undo buffer.
 * CurrentSource and CurrentReceiver name the reading on show, and the commands for all readings
 * move them along and put them back.
 */
#include "dataprep/ui/decay_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_color.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

using platform::RgbColor;

// Names of the extra value lists on the observed series; ObservedSeries creates them, Drawdecay
// fills them and Points finds them again, so all three must use the same names.
constexpr const char* kSourceList = "TMPINT";
constexpr const char* kReceiverList = "TMPINT1";
constexpr const char* kChannelList = "TMPINT2";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

platform::PointSeries* ObservedSeries(platform::Chart* chart, platform::AxisPosition axis,
                                      platform::ChartColor color, const char* title) {
  auto* s = new platform::PointSeries(chart);
  s->Title = title;
  s->Color = color;
  s->VertAxis = axis;
  s->XOrder = platform::ValueOrder::None;
  s->Pointer.style = platform::PointerStyle::Circle;
  s->Pointer.horizSize = s->Pointer.vertSize = 4;
  s->AddValueList(kSourceList);
  s->AddValueList(kReceiverList);
  s->AddValueList(kChannelList);
  return s;
}

platform::LineSeries* CurveSeries(platform::Chart* chart, platform::AxisPosition axis,
                                  platform::ChartColor color, const QString& title) {
  auto* s = new platform::LineSeries(chart);
  s->Title = title;
  s->Color = color;
  s->VertAxis = axis;
  s->XOrder = platform::ValueOrder::None;
  s->Pointer.visible = false;
  return s;
}

}  // namespace

// The bounds start as NoValue, which is also what ApplyFilterAll passes when it is to work without
// bounds.
Tdecfrm::Tdecfrm(QWidget* parent)
    : QDialog(parent), RedMin(NoValue), RedMax(NoValue), BlueMin(NoValue), BlueMax(NoValue) {
  setObjectName("Tdecfrm");
  setWindowTitle("Multi-channel plot");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(560, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QToolBar(this);
  layout->addWidget(bar);
  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  layout->addWidget(Chart1, 1);
  StatusPanel = new QLabel(this);
  layout->addWidget(StatusPanel);

  auto button = [bar](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
  };
  SpeedButton3 = button("SpeedButton3", "<", "Previous record");
  SpeedButton2 = button("SpeedButton2", ">", "Next record");
  SpeedButton4 = button("SpeedButton4", "Smooth", "Smooth curve");
  SpeedButton4->setCheckable(true);
  SpeedButton5 = button("SpeedButton5", "X", "Removing mode");
  SpeedButton5->setCheckable(true);
  SpeedButton1 = button("SpeedButton1", "Undo", "Undo changings");
  SpeedButton6 = button("SpeedButton6", "Filter", "Filter");
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { PreviousRecord(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { NextRecord(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { loadfrombuff(); });
  // One brush at a time.
  connect(SpeedButton4, &QToolButton::toggled, this, [this](bool on) {
    // Releasing the other button fires its own toggled handler, but with on false, so the two do
    // not call each other endlessly. The brush state is worked out again from both buttons
    // afterwards, whichever handler ran last.
    if (on) SpeedButton5->setChecked(false);
    ChartTool2->Active = SpeedButton4->isChecked() || SpeedButton5->isChecked();
  });
  connect(SpeedButton5, &QToolButton::toggled, this, [this](bool on) {
    if (on) SpeedButton4->setChecked(false);
    ChartTool2->Active = SpeedButton4->isChecked() || SpeedButton5->isChecked();
  });

  PopupMenu1 = new QMenu(this);
  // The series and index are read when the entry is chosen, not here; ClickSeries must set them
  // before it opens this menu.
  connect(PopupMenu1->addAction("Delete point"), &QAction::triggered, this,
          [this] { DeletePoint(menuSeries_, menuIndex_); });
  connect(PopupMenu1->addAction("Smooth point"), &QAction::triggered, this,
          [this] { SmoothPoint(menuSeries_, menuIndex_); });
  connect(PopupMenu1->addAction("Origin point"), &QAction::triggered, this,
          [this] { OriginPoint(menuSeries_, menuIndex_); });
  connect(PopupMenu1->addAction("Delete all"), &QAction::triggered, this,
          [this] { DeleteAll(menuSeries_, menuIndex_); });
  PopupMenu2 = new QMenu(this);
  connect(PopupMenu2->addAction("Filter (red)"), &QAction::triggered, this,
          [this] { EditFilter(true); });
  connect(PopupMenu2->addAction("Filter (blue)"), &QAction::triggered, this,
          [this] { EditFilter(false); });
  PopupMenu3 = new QMenu(this);
  connect(PopupMenu3->addAction("Remove current"), &QAction::triggered, this,
          [this] { RemoveCurrent(); });
  connect(PopupMenu3->addAction("Apply filter(current)  "), &QAction::triggered, this,
          [this] { ApplyFilterCurrent(false); });
  connect(PopupMenu3->addAction("Apply filter(All)"), &QAction::triggered, this,
          [this] { ApplyFilterAll(false, true); });
  PopupMenu4 = new QMenu(this);
  connect(PopupMenu4->addAction("Smooth current"), &QAction::triggered, this,
          [this] { SmoothCurrent(); });
  connect(PopupMenu4->addAction("Smooth All"), &QAction::triggered, this,
          [this] { ApplyFilterAll(true, false); });
  connect(PopupMenu4->addAction("Apply filter(current)"), &QAction::triggered, this,
          [this] { ApplyFilterCurrent(true); });
  connect(PopupMenu4->addAction("Apply filter(All)"), &QAction::triggered, this,
          [this] { ApplyFilterAll(true, true); });
  SpeedButton6->setMenu(PopupMenu2);
  SpeedButton6->setPopupMode(QToolButton::InstantPopup);
  // The right button of the two brush buttons opens their menus.
  for (QToolButton* b : {SpeedButton4, SpeedButton5}) {
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint& at) {
      (b == SpeedButton4 ? PopupMenu4 : PopupMenu3)->popup(b->mapToGlobal(at));
    });
  }

  Chart1->Legend.visible = true;
  Chart1->RightAxis().Visible = true;
  const platform::ChartColor red = RgbColor(255, 0, 0), blue = RgbColor(0, 0, 255);
  Series1 = ObservedSeries(Chart1, platform::AxisPosition::Left, red, "Series1");
  Series2 = CurveSeries(Chart1, platform::AxisPosition::Left, red, "Series2");
  Series3 = ObservedSeries(Chart1, platform::AxisPosition::Right, blue, "Series3");
  Series4 = CurveSeries(Chart1, platform::AxisPosition::Right, blue, "Series4");
  // The first five take repeated decays on the left axis, the last five repeated phases on the
  // right: index 7 is on the right and is titled "rep3". Drawdecay relies on this offset of 5.
  for (int i = 0; i < 10; ++i) {
    Repeats[static_cast<size_t>(i)] =
        CurveSeries(Chart1, i < 5 ? platform::AxisPosition::Left : platform::AxisPosition::Right,
                    RgbColor(128, 128, 128), "rep" + QString::number(i % 5 + 1));
    Repeats[static_cast<size_t>(i)]->ShowInLegend = false;
  }

  ChartTool1 = new platform::ChartDragPointTool(Chart1);
  ChartTool1->Active = false;
  ChartTool1->OnDrag = [this](int index, double y) {
    if (!ChartTool1->Series || !host_) return;
    // The cast holds because ClickSeries sets the tool's series only to Series1 or Series3. The
    // dragged height goes straight into the channel value of the main state.
    auto* series = static_cast<platform::PointSeries*>(ChartTool1->Series.data());
    if (double* v = ValueOf(*series, index)) *v = y;
    copytomain(host_->State(), CurrentSource, CurrentReceiver, host_->ActiveChannelPosition());
  };
  // ClickSeries fixes the scale of the dragged point's axis for the length of the drag; here both
  // axes are free to fit the data again.
  ChartTool1->OnRelease = [this] {
    Chart1->LeftAxis().SetAutomatic(true);
    Chart1->RightAxis().SetAutomatic(true);
  };
  ChartTool2 = new platform::ChartCursorTool(Chart1);
  ChartTool2->Style = platform::CursorStyle::Circle;
  ChartTool2->Radius = 20;
  ChartTool2->Active = false;

  Chart1->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
    ClickSeries(s, i, e);
  };
  Chart1->OnMouseDown = [this](QMouseEvent& e) {
    Chart1->setFocus();
    // A click without Shift lets go of the dragged series.
    if (e.button() == Qt::LeftButton && !(e.modifiers() & Qt::ShiftModifier))
      ChartTool1->Active = false;
    if (e.button() == Qt::LeftButton && ChartTool2->Active) {
      BrushAt(e.position());
      Chart1->CancelMouse = true;
    }
  };
  Chart1->OnMouseMove = [this](QMouseEvent& e) {
    const QPointF p = e.position();
    // The values under the cursor are multiplied by the label factor of their axis so that they
    // agree with its labels: with a factor of 10, a height of 2.5 reads as 25. An axis without
    // observed points is left out of the text.
    std::string text = FormatValue(Chart1->BottomAxis().PixelToValue(p.x()), 0, true) + " ";
    if (Series1->Count() > 0)
      text += FormatValue(Chart1->LeftAxis().PixelToValue(p.y()) * Chart1->LeftAxis().LabelFactor,
                          0, true) +
              " ";
    if (Series3->Count() > 0)
      text += FormatValue(Chart1->RightAxis().PixelToValue(p.y()) * Chart1->RightAxis().LabelFactor,
                          0, true) +
              " ";
    // The note is added on every move, as this text would otherwise wipe it from the panel.
    StatusPanel->setText(SmoothingNote.isEmpty() ? Q(text) : Q(text) + "  " + SmoothingNote);
  };
  Chart1->installEventFilter(this);
}

// ---- Drawing one reading

void Tdecfrm::Drawdecay(int source, int receiver, bool save, bool calculated) {
  // The tests up to the channel count return before the current reading is changed and before
  // anything is cleared, so a refused reading leaves the old plot standing. ApplyFilterAll
  // compares CurrentSource and CurrentReceiver with what it asked for to learn whether a reading
  // was drawn.
  if (!host_) return;
  MainState& st = host_->State();
  const arofchannelM& channels = st.raw.ChannelList;
  const bool timeDomain = host_->TimeDomainVisible();
  if (channels.Length() < 2 || !(isVisible() || timeDomain) || source < 0) return;
  if (source >= st.data.Sources.Length()) return;
  const qv::source& src = st.data.Sources[source];
  if (receiver < 0 || receiver >= src.receivers.Length() || receiver >= ReceiverCount(src)) return;
  if (src.receivers[receiver].channels.Length() < channels.Length()) return;
  if (timeDomain) calculated = true;
  // The note goes only when another reading is shown; the redraw that follows a smoothing must not
  // remove it.
  if (source != CurrentSource || receiver != CurrentReceiver) SmoothingNote.clear();

  for (platform::LineSeries* s : {static_cast<platform::LineSeries*>(Series1), Series2,
                                  static_cast<platform::LineSeries*>(Series3), Series4})
    s->Clear();
  platform::ChartAxis& left = Chart1->LeftAxis();
  platform::ChartAxis& right = Chart1->RightAxis();
  platform::ChartAxis& bottom = Chart1->BottomAxis();
  // The titles stand inside the axes: left at the top left, right at the top right,
  // bottom at the bottom right of the plot.
  left.Title.inAxisPosition = 1;
  right.Title.inAxisPosition = 2;
  bottom.Title.inAxisPosition = 3;
  left.LabelFactor = 1.0;
  left.Title.text.clear();
  right.Title.text.clear();
  bottom.Title.text.clear();
  CurrentSource = source;
  CurrentReceiver = receiver;

  bool distinct = false, frequency = false, phase = false, leftCurve = false;
  // One pair of neighbouring channels with different times is enough to plot against time or
  // frequency. When all times are equal the points would fall on one vertical line, so the channel
  // number is used instead.
  for (int j = 0; j < channels.Length(); ++j) {
    if (j + 1 < channels.Length() && channels[j].Time != channels[j + 1].Time) distinct = true;
    if (channels[j].Kind == channelkind::FrequencyAmplitude ||
        channels[j].Kind == channelkind::FrequencyPhase)
      frequency = true;
    if (channels[j].Kind == channelkind::FrequencyPhase) phase = true;
    if (channels[j].Kind < channelkind::FrequencyPhase) leftCurve = true;
  }
  // The scale types are set on the first drawing only, so that a later change of them lasts from
  // reading to reading.
  if (frequency && FirstDrawing) right.Logarithmic = false;
  if (distinct) {
    bottom.Title.text = frequency ? "<font name=arial>f<font name=arial size=-1>hz"
                                  : "<font name=arial>t<font name=arial size=-1>s";
    if (FirstDrawing) bottom.Logarithmic = true;
  } else {
    bottom.Title.text = "<font name=arial>ch<font name=arial size=-1>#";
    if (FirstDrawing) bottom.Logarithmic = false;
  }
  if (FirstDrawing) left.Logarithmic = true;
  const int firstKind = channels[0].Kind;
  if (leftCurve) {
    if (firstKind == 0 || firstKind == 1) {
      left.Title.text = "<font name=arial>R<font name=arial size=-1>V/A %";
    } else if (firstKind == 2 || firstKind == 3) {
      // The factor changes only the labels; the plotted values and those written back by an edit
      // stay in the units of the data.
      const double factor = st.display.IPUnitFactor;
      if (factor != 1.0) {
        left.Title.text = "<font name=symbol>h<font name=arial size=-3>a mV/V";
        left.LabelFactor = factor;
      } else {
        left.Title.text = "<font name=symbol>h<font name=arial size=-3>a %";
      }
    } else {
      left.Title.text = "<font name=arial>M<font name=arial size=-1>V/A";
    }
  }
  if (phase) right.Title.text = "<font name=symbol>f<font name=arial size=-1>deg";
  right.Visible = phase;  // no empty phase axis beside a decay
  // With kinds 2 and 3 in front the first channel is not plotted. The numbering in abscissa still
  // starts at 1: channel index 1 gives 1 - 1 + 1 = 1 here, and index 0 gives 1 for the other
  // kinds.
  const int first = firstKind == 2 || firstKind == 3 ? 1 : 0;

  auto position = [&](int e) -> std::string {
    return e >= 0 && e < st.data.Electrodes.Length()
               ? FormatValue(st.data.Electrodes[e].xRead, 0, true)
               : std::string();
  };
  // A negative index means the electrode is left out of the title; a receiver without an entry in
  // nIndex is treated the same way.
  const int m = src.mIndex[receiver];
  const int n = receiver < src.nIndex.Length() ? src.nIndex[receiver] : -1;
  std::string title;
  if (src.aIndex >= 0) title += "A= " + position(src.aIndex) + " ";
  if (src.bIndex >= 0) title += "B= " + position(src.bIndex) + " ";
  if (m >= 0) title += "M= " + position(m) + " ";
  if (n >= 0) title += "N= " + position(n);
  Chart1->Title.text = Q(title);

  const grpar& rec = src.receivers[receiver];
  auto abscissa = [&](int j) {
    return distinct ? channels[j].Time : static_cast<double>(j - first + 1);
  };
  for (int j = first; j < channels.Length(); ++j) {
    const int kind = channels[j].Kind;
    if (kind > channelkind::FrequencyPhase) continue;
    if (rec.channels[j] == NoValue) continue;
    platform::PointSeries* obs = kind < channelkind::FrequencyPhase ? Series1 : Series3;
    platform::LineSeries* calc = kind < channelkind::FrequencyPhase ? Series2 : Series4;
    // The tags are needed because absent channels get no point, so a point's index is not its
    // channel: when channels 0, 1, 3 and 4 hold values, the point with index 2 belongs to channel
    // 3.
    const int i = obs->AddXY(abscissa(j), rec.channels[j]);
    obs->SetValue(obs->FindValueList(kSourceList), i, source);
    obs->SetValue(obs->FindValueList(kReceiverList), i, receiver);
    obs->SetValue(obs->FindValueList(kChannelList), i, j);
    if (calculated && j < rec.channelsCalc.Length() && rec.channelsCalc[j] != NoValue)
      calc->AddXY(abscissa(j), rec.channelsCalc[j]);
  }

  for (platform::LineSeries* r : Repeats) r->Clear();
  int repeats = 0;
  // Other receivers of the same source with the same M and N are repeats of this reading. At most
  // five are drawn, in receiver order. The second one found has repeats = 1 and uses slot 1 for
  // its decay and slot 1 + 5 = 6 for its phases.
  for (int k = 0; k < ReceiverCount(src) && k < src.receivers.Length() && repeats < 5; ++k) {
    const int kn = k < src.nIndex.Length() ? src.nIndex[k] : -1;
    if (k == receiver || src.mIndex[k] != m || kn != n) continue;
    const grpar& other = src.receivers[k];
    for (int j = first; j < channels.Length() && j < other.channels.Length(); ++j) {
      if (other.channels[j] == NoValue || channels[j].Kind > channelkind::FrequencyPhase) continue;
      const size_t slot =
          static_cast<size_t>(repeats + (channels[j].Kind == channelkind::FrequencyPhase ? 5 : 0));
      Repeats[slot]->AddXY(abscissa(j), other.channels[j]);
    }
    ++repeats;
  }

  const QString leftTitle = left.Title.text, rightTitle = right.Title.text;
  Series1->Title = leftTitle + "o";
  Series2->Title = leftTitle + "c";
  Series3->Title = rightTitle + "o";
  Series4->Title = rightTitle + "c";
  for (platform::ChartSeries* s : Chart1->SeriesList()) s->ShowInLegend = s->Count() > 0;
  FirstDrawing = false;
  host_->DrawTDPoint(source, receiver);
  // The brush works on the observed decay, or on the phases when there is none.
  ChartTool2->VertAxis =
      Series1->Count() > 0 ? platform::AxisPosition::Left : platform::AxisPosition::Right;
  Chart1->Invalidate();
  // Saving comes last because savetobuff takes its points from the series filled above.
  if (save) savetobuff();
}

// ---- Navigation and undo

void Tdecfrm::Redraw(bool save) {
  // The counts are read before Drawdecay clears the series, so a calculated curve that was on show
  // is drawn again and a hidden one stays hidden.
  Drawdecay(CurrentSource, CurrentReceiver, save, Series2->Count() > 0 || Series4->Count() > 0);
}

void Tdecfrm::NextRecord() {
  if (!host_) return;
  int s = CurrentSource, r = CurrentReceiver;
  if (!NextDecayRecord(host_->State().data.Sources, s, r)) return;
  // The host is told of the new record before it is drawn. Drawing with save on then gives the
  // undo buffer the state of this record before its first edit.
  host_->SetCurrentRecord(s, r);
  Drawdecay(s, r, true, Series2->Count() > 0 || Series4->Count() > 0);
}

void Tdecfrm::PreviousRecord() {
  if (!host_) return;
  int s = CurrentSource, r = CurrentReceiver;
  if (!PreviousDecayRecord(host_->State().data.Sources, s, r)) return;
  host_->SetCurrentRecord(s, r);
  Drawdecay(s, r, true, Series2->Count() > 0 || Series4->Count() > 0);
}

DecaySnapshot Tdecfrm::Points(const platform::PointSeries& series) const {
  DecaySnapshot points;
  const int s = series.FindValueList(kSourceList), r = series.FindValueList(kReceiverList),
            c = series.FindValueList(kChannelList);
  // The tags are stored as doubles in the value lists and turned back into indexes here. The
  // result is a copy and stays usable after the series are cleared.
  for (int i = 0; i < series.Count(); ++i)
    points.push_back({series.X(i), series.Y(i), static_cast<int>(series.Value(s, i)),
                      static_cast<int>(series.Value(r, i)), static_cast<int>(series.Value(c, i))});
  return points;
}

void Tdecfrm::savetobuff() {
  if (!host_) return;
  SaveToBuffer(buff, host_->State(), CurrentSource, CurrentReceiver, Points(*Series1),
               Points(*Series3));
}

void Tdecfrm::loadfrombuff() {
  if (!host_) return;
  // After a successful undo the curves are drawn without saving, since that would put the restored
  // state into the buffer again. When nothing could be loaded, the present curves are saved
  // instead.
  if (LoadFromBuffer(buff, host_->State(), CurrentSource, CurrentReceiver))
    Redraw(false);
  else
    savetobuff();
}

// ---- Point commands

double* Tdecfrm::ValueOf(const platform::PointSeries& series, int index) {
  // Gives a pointer to the channel value in the main state, found through the point's tags, or
  // null for an index outside the series. The index is that of a drawn point, so it must be used
  // before the next redraw renumbers the points.
  if (!host_ || index < 0 || index >= series.Count()) return nullptr;
  const DecaySnapshot points = Points(series);
  const DecayPoint& p = points[static_cast<size_t>(index)];
  return DecayChannelValue(host_->State(), p.source, p.receiver, p.channel);
}

void Tdecfrm::AfterValueDelete() {
  if (host_) host_->ReloadActiveChannel();
}

void Tdecfrm::DeletePoint(platform::PointSeries* series, int index) {
  if (!series) return;
  if (double* v = ValueOf(*series, index)) *v = NoValue;
  // Drawing skips NoValue, so the deleted point disappears here and the points after it move down
  // one index.
  Redraw(true);
  AfterValueDelete();
}

void Tdecfrm::DeleteAll(platform::PointSeries* series, int index) {
  if (!series || !host_ || index < 0 || index >= series->Count()) return;
  // The point is copied first because only its source and receiver are needed. The loop then runs
  // over the channels until DecayChannelValue gives null, so it also empties channels that have no
  // point on the chart.
  const DecayPoint p = Points(*series)[static_cast<size_t>(index)];
  for (int c = 0; double* v = DecayChannelValue(host_->State(), p.source, p.receiver, c); ++c)
    *v = NoValue;
  Redraw(true);
  AfterValueDelete();
}

void Tdecfrm::SmoothPoint(platform::PointSeries* series, int index) {
  if (!series || index < 0 || index >= series->Count()) return;
  arofdoubleM y(series->Count(), 0.0);
  for (int i = 0; i < series->Count(); ++i) y[i] = series->Y(i);
  // The whole curve is smoothed to give the point its neighbours, but only the value at this index
  // is written; the other points keep theirs.
  const arofdoubleM smoothed = SmoothThreePoint(y, 1);
  if (double* v = ValueOf(*series, index)) *v = smoothed[index];
  Redraw(true);
}

void Tdecfrm::OriginPoint(platform::PointSeries* series, int index) {
  if (!series || !host_ || index < 0 || index >= series->Count()) return;
  const DecayPoint p = Points(*series)[static_cast<size_t>(index)];
  MainState& st = host_->State();
  double* v = DecayChannelValue(st, p.source, p.receiver, p.channel);
  if (!v) return;
  const arofdoubleM& read = st.data.Sources[p.source].receivers[p.receiver].channelsRead;
  // Takes the value from channelsRead, and leaves the point as it is when that list does not reach
  // its channel.
  if (p.channel < read.Length()) *v = read[p.channel];
  Redraw(true);
}

namespace {

// The note of a smoothing that needs more points than the curves have (nothing when one
// of them has enough, or neither has points).
QString FewPointsNote(const char* what, int points, int needed) {
  return QString("%1 leaves a curve of %2 point%3 as it is: it needs %4 or more.")
      .arg(what)
      .arg(points)
      .arg(points == 1 ? "" : "s")
      .arg(needed);
}

}  // namespace

void Tdecfrm::ShowSmoothingNote(const char* what, int needed) {
  // The longer of the two curves decides: with 3 and 0 points and 4 needed the note appears, with
  // 3 and 6 points it does not. Two empty curves give no note either.
  const int points = std::max(Series1->Count(), Series3->Count());
  SmoothingNote = points > 0 && points < needed ? FewPointsNote(what, points, needed) : QString();
  if (!SmoothingNote.isEmpty()) StatusPanel->setText(SmoothingNote);
}

void Tdecfrm::BrushAt(const QPointF& pixel) {
  if (!host_) return;
  const bool smoothing = SpeedButton4->isChecked();
  // The three-point smoother takes curves of 4 points or more.
  if (smoothing) ShowSmoothingNote("The smoothing brush", 4);
  for (platform::PointSeries* series : {Series1, Series3}) {
    arofdoubleM y(series->Count(), 0.0);
    for (int i = 0; i < series->Count(); ++i) y[i] = series->Y(i);
    // The smoothed values are all worked out from the drawn heights before one is written, so the
    // result does not depend on the order in which points are reached. Without smoothing the brush
    // deletes, and y is only a placeholder here.
    const arofdoubleM smoothed = smoothing ? SmoothThreePoint(y, 1) : y;
    for (int i = 0; i < series->Count(); ++i) {
      const QPointF p = series->ToPixel(series->X(i), series->Y(i));
      const double dx = p.x() - pixel.x(), dy = p.y() - pixel.y();
      // Distances are compared in squared pixels, and the rim itself is outside. With radius 20,
      // offsets of 12 and 15 give 369 < 400 and are taken, while 12 and 16 give exactly 400 and
      // are not.
      if (dx * dx + dy * dy >= static_cast<double>(ChartTool2->Radius) * ChartTool2->Radius)
        continue;
      if (double* v = ValueOf(*series, i)) *v = smoothing ? smoothed[i] : NoValue;
    }
  }
  // One redraw after both series is essential: redrawing inside the loops would clear the series
  // whose indexes are still in use.
  Redraw(true);
  AfterValueDelete();
}

// ---- Menu commands

void Tdecfrm::RemoveCurrent() {
  if (!host_) return;
  // Works on the current record and not on a clicked point, so it needs no point on the chart;
  // channels that are not plotted are emptied as well.
  for (int c = 0; double* v = DecayChannelValue(host_->State(), CurrentSource, CurrentReceiver, c);
       ++c)
    *v = NoValue;
  Redraw(true);
  AfterValueDelete();
}

void Tdecfrm::ApplyFilterCurrent(bool smooth) {
  if (!host_) return;
  MainState& st = host_->State();
  const int k = host_->ActiveChannelPosition();
  if (smooth) {
    // Red bounds belong to the left curve and blue ones to the right. The upper bound is passed
    // before the lower one, here and in ApplyBoundsFilter.
    Smooth_Curve(st, Points(*Series1), RedMax, RedMin, *host_, k);
    Smooth_Curve(st, Points(*Series3), BlueMax, BlueMin, *host_, k);
    // Drawn again with the smoothed values, which the buffer then keeps.
    Redraw(true);
    return;
  }
  ApplyBoundsFilter(st, Points(*Series1), RedMax, RedMin, k);
  ApplyBoundsFilter(st, Points(*Series3), BlueMax, BlueMin, k);
  Redraw(true);
  AfterValueDelete();
}

void Tdecfrm::SmoothCurrent() {
  if (!host_) return;
  MainState& st = host_->State();
  const int k = host_->ActiveChannelPosition();
  // NoValue for both bounds makes this a smoothing without limits, unlike the smoothing filter
  // above, which passes the bounds set by the user.
  Smooth_Curve(st, Points(*Series1), NoValue, NoValue, *host_, k);
  Smooth_Curve(st, Points(*Series3), NoValue, NoValue, *host_, k);
  // Smooth_Curve takes curves of 5 points or more.
  ShowSmoothingNote("\"Smooth current\"", 5);
  // The note set just before survives this redraw, because the reading stays the same.
  Redraw(true);
}

void Tdecfrm::ApplyFilterAll(bool smooth, bool bounded) {
  if (!host_) return;
  MainState& st = host_->State();
  const int k = host_->ActiveChannelPosition();
  // The loop below moves the current reading along with each drawing, so it is noted here and put
  // back for the final redraw.
  const int current = CurrentSource, currentReceiver = CurrentReceiver;
  const int count = DatumCount(st.data.Sources);
  int index = 0;
  for (int s = 0; s < st.data.Sources.Length(); ++s)
    for (int r = 0; r < ReceiverCount(st.data.Sources[s]); ++r, ++index) {
      // Drawing is how each reading's points get into the series that the filters read. It is done
      // without saving, so that the undo buffer does not receive every reading passed on the way.
      Drawdecay(s, r, false, false);
      // A reading that Drawdecay refused must be skipped: the series still hold the points of an
      // earlier one, which would be filtered a second time. The index counts it all the same, so
      // the percentage runs over all records.
      if (CurrentSource != s || CurrentReceiver != r) continue;
      const double redMax = bounded ? RedMax : NoValue, redMin = bounded ? RedMin : NoValue;
      const double blueMax = bounded ? BlueMax : NoValue, blueMin = bounded ? BlueMin : NoValue;
      if (smooth) {
        Smooth_Curve(st, Points(*Series1), redMax, redMin, *host_, k);
        Smooth_Curve(st, Points(*Series3), blueMax, blueMin, *host_, k);
        StatusPanel->setText(
            Q("Processing " + std::to_string(SmoothAllPercent(index, count)) + " %"));
        host_->ProcessMessages();
      } else {
        ApplyBoundsFilter(st, Points(*Series1), redMax, redMin, k);
        ApplyBoundsFilter(st, Points(*Series3), blueMax, blueMin, k);
      }
    }
  CurrentSource = current;
  CurrentReceiver = currentReceiver;
  Redraw(true);
  host_->DrawObservedData();
  savetobuff();
}

void Tdecfrm::EditFilter(bool red) {
  // References let the same code ask for either colour and write straight into its bounds.
  double& minimum = red ? RedMin : BlueMin;
  double& maximum = red ? RedMax : BlueMax;
  // Until the min-max dialog can be reached from here, two input boxes ask the bounds.
  const std::string minText = FormatValue(minimum, 0, true),
                    maxText = FormatValue(maximum, 0, true);
  const std::string newMin =
      platform::InputBox("Set minmax values", "Minimal value", minText).value_or(minText);
  const std::string newMax =
      platform::InputBox("Set minmax values", "Maximal value", maxText).value_or(maxText);
  // A cancelled box gives back the text it was opened with. A text that is no number becomes
  // NoValue, which takes the bound away.
  minimum = StrToValue(newMin);
  maximum = StrToValue(newMax);
}

// ---- Mouse and keys

void Tdecfrm::ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event) {
  // Only the observed curves can be edited; clicks on calculated curves and repeats end here. The
  // test also makes the cast valid, since just these two series pass it and both are point series.
  auto* points = series.ParentChart() == Chart1 && (&series == Series1 || &series == Series3)
                     ? static_cast<platform::PointSeries*>(&series)
                     : nullptr;
  if (!points) return;
  if (event.button() == Qt::RightButton) {
    menuSeries_ = points;
    menuIndex_ = index;
    PopupMenu1->popup(event.globalPosition().toPoint());
    Chart1->CancelMouse = true;
    return;
  }
  if (event.button() != Qt::LeftButton) return;
  if (event.modifiers() & Qt::ShiftModifier) {
    ChartTool1->Series = points;
    ChartTool1->Active = true;
    (points == Series1 ? Chart1->LeftAxis() : Chart1->RightAxis()).SetAutomatic(false);
    // The tool was not active when the button went down, so the press is handed to it here and the
    // drag starts with this same click. The axis must be fixed before that, or it could rescale
    // under the moving point.
    ChartTool1->MousePress(event);
    Chart1->CancelMouse = true;
  } else {
    ChartTool1->Active = false;
  }
}

bool Tdecfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart1 && event->type() == QEvent::Wheel && ChartTool2->Active) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    // Each wheel event changes the radius by one pixel within 4 .. 200: from 20 a turn down gives
    // 19, and at 4 it stays 4. With no brush active the wheel goes on to the chart.
    ChartTool2->Radius =
        std::clamp(ChartTool2->Radius + (wheel->angleDelta().y() < 0 ? -1 : 1), 4, 200);
    Chart1->Invalidate();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Tdecfrm::keyPressEvent(QKeyEvent* event) {
  // The arrow keys stop here after moving to the neighbouring record; other keys keep the dialog's
  // usual behaviour, such as closing on Escape.
  if (event->key() == Qt::Key_Left) {
    PreviousRecord();
    return;
  }
  if (event->key() == Qt::Key_Right) {
    NextRecord();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace qv
