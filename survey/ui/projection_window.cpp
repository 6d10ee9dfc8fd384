/*
 * Draws survey points, the profile line and the points' projections onto it in one chart, and lets
 * the user accept the result or lay a map behind it. The caller fills Points and GeoCoords;
 * ApplyProjection stores a foot in each point, and DrawProjection plots what is stored, so it must
 * run after it. The map button bypasses the usual action signal and reaches MapBackground through
 * an event filter.
 */
#include "survey/ui/projection_window.h"

#include <QAction>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "survey/ui/map_background.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

namespace {

// The map button reports which mouse button released it.
class MapButtonFilter : public QObject {
 public:
  MapButtonFilter(QObject* parent, std::function<void(bool)> clicked)
      : QObject(parent), clicked_(std::move(clicked)) {}
  // Only releases are taken. Returning true keeps the release from the button, so a mouse click
  // does not also trigger the action; the callback is the route for both left and other buttons.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    clicked_(static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton);
    return true;
  }

 private:
  std::function<void(bool)> clicked_;
};

}  // namespace

Tprfrm1::Tprfrm1(QWidget* parent) : QDialog(parent) {
  setObjectName("Tprfrm1");
  setWindowTitle("Data projection");
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QToolBar(this);
  ApplyButton = bar->addAction("Apply");
  ApplyButton->setToolTip(
      "Apply projections and recalculate line's distances.\r\nIf you just close the window new "
      "positions does not\r\napply.");
  MapButton = bar->addAction("Map");
  MapButton->setToolTip("Load bing map.\r\nCoordinates should be in UTM.");
  layout->addWidget(bar);

  Chart1 = new platform::Chart(this);
  Chart1->setToolTip(
      "Black points - original\r\nRed points - projected to profile line\r\nBlack line - profile "
      "line");
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  Chart1->BottomAxis().Title.text = "<font name=arial>X";
  Chart1->LeftAxis().Title.text = "<font name=arial>Y";
  Chart1->BottomAxis().Grid.visible = false;
  Chart1->LeftAxis().Grid.visible = false;
  layout->addWidget(Chart1, 1);

  ProfileSeries = new platform::LineSeries(Chart1);
  ProfileSeries->Color = platform::kBlack;
  ProfileSeries->XOrder = platform::ValueOrder::None;
  ProfileSeries->Pointer.visible = false;
  InputSeries = new platform::PointSeries(Chart1);
  InputSeries->Color = platform::kBlack;
  InputSeries->XOrder = platform::ValueOrder::None;
  InputSeries->Pointer.style = platform::PointerStyle::Circle;
  InputSeries->Pointer.horizSize = InputSeries->Pointer.vertSize = 2;
  ProjectedSeries = new platform::PointSeries(Chart1);
  ProjectedSeries->Color = platform::kRed;
  ProjectedSeries->XOrder = platform::ValueOrder::None;
  ProjectedSeries->Pointer.style = platform::PointerStyle::Circle;
  ProjectedSeries->Pointer.horizSize = ProjectedSeries->Pointer.vertSize = 2;
  // MapBackground keeps a reference to the chart, so the chart has to exist first.
  map_ = std::make_unique<MapBackground>(*Chart1);
  // OnMapPlace is looked up when a map arrives, not now, so the caller can set it after
  // construction.
  map_->OnPlace = [this](const std::string& place, const std::string& centre) {
    if (OnMapPlace) OnMapPlace(place, centre);
  };

  // Closing the window any other way ends with Qt's rejected result, 0, which callers can tell
  // from kApplied.
  connect(ApplyButton, &QAction::triggered, this, [this] { done(kApplied); });
  if (QWidget* button = bar->widgetForAction(MapButton))
    button->installEventFilter(
        new MapButtonFilter(this, [this](bool left) { MapButtonClicked(left); }));
}

// Defined here, where MapBackground is a complete type; the unique_ptr could not delete it from
// the header's forward declaration.
Tprfrm1::~Tprfrm1() = default;

namespace {

// Reduces the points to bare plan coordinates for the free function; z and foot are not passed on.
std::vector<PlanPoint> PlanOf(const std::vector<ProjectionPoint>& points) {
  std::vector<PlanPoint> plan;
  plan.reserve(points.size());
  for (const ProjectionPoint& p : points) plan.push_back({p.x, p.y});
  return plan;
}

}  // namespace

bool Tprfrm1::CanProject(bool onePointAlone) const {
  // The qv:: prefix is needed because the member of the same name hides the free function.
  return qv::CanProject(PlanOf(Points), GeoCoords, onePointAlone);
}

void Tprfrm1::ApplyProjection() {
  // Only foot is overwritten. The original x and y stay, so the projection can be repeated after
  // GeoCoords changes.
  for (ProjectionPoint& p : Points) p.foot = ProjectOnPolyline(GeoCoords, {p.x, p.y});
}

void Tprfrm1::DrawProjection() {
  ProfileSeries->Clear();
  InputSeries->Clear();
  ProjectedSeries->Clear();
  for (const PlanPoint& node : GeoCoords) ProfileSeries->AddXY(node.x, node.y);
  for (const ProjectionPoint& p : Points) InputSeries->AddXY(p.x, p.y);
  // The feet are drawn as they stand; a point not yet projected is drawn at its default foot.
  for (const ProjectionPoint& p : Points)
    ProjectedSeries->AddXY(p.foot.footX, p.foot.footY, {}, platform::kRed);
  Chart1->Invalidate();
}

PlanPoint Tprfrm1::ProfilePointAtDistance(double distance, double meshFirstX,
                                          double meshLastX) const {
  return qv::ProfilePointAtDistance(GeoCoords, distance, meshFirstX, meshLastX);
}

void Tprfrm1::MapButtonClicked(bool leftButton) {
  if (!leftButton) {
    map_->Hide();
    return;
  }
  // Both pointers are set by the caller, and without either one the left click does nothing. Load
  // writes the chosen zone back through UtmZone and reports its own failures, so its result is not
  // needed here.
  if (!UtmZone || !ZoneDialog) return;
  map_->Load(Service, *ZoneDialog, *UtmZone);
}

}  // namespace qv
