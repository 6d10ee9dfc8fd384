/*
 * Draws a world chart of zone columns and keeps the chosen zone in a spin box that a country list
 * and chart clicks also set. Painting and clicking use a pair of inverse mappings built on Plot,
 * so a change to the margins moves the drawing and the hit test together. A right click goes
 * through ValueAt and ZoneAtChartPoint to ZonePicked and then SetZone; a country goes through
 * CountryChosen to the same SetZone. The spin box holds the only copy of the zone, which Zone
 * reads back.
 */
#include "survey/ui/utm_zone_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "survey/utm_zones.h"

namespace qv {

// ---- The zone chart

UtmZoneChart::UtmZoneChart(QWidget* parent) : QWidget(parent) {
  setMinimumSize(600, 300);
  setToolTip("Use right click on picture to select zone.");
}

// Leaves 40 pixels on the left for latitudes, 30 below for zone numbers and the caption, and 10 on
// the other sides; a 600 by 300 widget gives a plot of 550 by 260.
QRectF UtmZoneChart::Plot() const {
  return QRectF(40, 10, width() - 50, height() - 40);
}

// Zone 0.5 is the left edge and 60.5 the right one. In a 600 by 300 widget, zone 30.5 at latitude
// 0 lands at x = 40 + 30 / 60 * 550 = 315 and y = 140.
QPointF UtmZoneChart::PositionOf(double zone, double latitude) const {
  const QRectF r = Plot();
  return {r.left() + (zone - 0.5) / 60.0 * r.width(),
          r.top() + (90.0 - latitude) / 180.0 * r.height()};
}

// Inverse of PositionOf, without limits: a click in the left margin gives a zone below 0.5, and
// ZoneAtChartPoint brings it into range.
QPointF UtmZoneChart::ValueAt(QPointF position) const {
  const QRectF r = Plot();
  return {0.5 + (position.x() - r.left()) / r.width() * 60.0,
          90.0 - (position.y() - r.top()) / r.height() * 180.0};
}

void UtmZoneChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QRectF r = Plot();
  // Hemispheres: north light, south a shade darker, so the sign of a click shows.
  painter.fillRect(QRectF(r.topLeft(), PositionOf(60.5, 0)), QColor(214, 234, 248));
  painter.fillRect(QRectF(PositionOf(0.5, 0), r.bottomRight()), QColor(187, 214, 236));
  painter.setPen(QPen(QColor(120, 120, 120), 1));
  for (int zone = 1; zone <= 60; ++zone) {
    const double left = PositionOf(zone - 0.5, 0).x();
    painter.drawLine(QPointF(left, r.top()), QPointF(left, r.bottom()));
    if (zone % 5 == 0 || zone == 1) {
      const QPointF c = PositionOf(zone, -90);
      painter.drawText(QRectF(c.x() - 15, r.bottom() + 2, 30, 14), Qt::AlignCenter,
                       QString::number(zone));
    }
  }
  for (int latitude = -80; latitude <= 80; latitude += 20) {
    const double y = PositionOf(0.5, latitude).y();
    painter.setPen(QPen(QColor(160, 160, 160), 1, latitude == 0 ? Qt::SolidLine : Qt::DotLine));
    painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, y - 7, 36, 14), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(latitude));
  }
  // The widened zones of south-west Norway and Svalbard.
  painter.setPen(QPen(Qt::red, 1.5));
  painter.drawRect(QRectF(PositionOf(31.5, 64), PositionOf(32.5, 56)));
  painter.drawRect(QRectF(PositionOf(30.5, 84), PositionOf(37.5, 72)));
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r);
  painter.drawText(QRectF(r.left(), height() - 14, r.width(), 14), Qt::AlignCenter, "zone");
}

void UtmZoneChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return;
  const QPointF v = ValueAt(event->position());
  emit ZonePicked(ZoneAtChartPoint(v.x(), v.y()));
}

// ---- The dialog

Tutmfrm::Tutmfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("UTM zone");
  setObjectName("Tutmfrm");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  ZoneBox = new QSpinBox;
  ZoneBox->setRange(-60, 60);
  ZoneBox->setValue(30);
  ZoneBox->setToolTip("positive for northern semisphere\r\nnegative for southern semisphere");
  CountryList = new QComboBox;
  CountryList->setToolTip("Find UTM zone by country");
  CountryList->addItem("Not available");
  // The names start at index 1, after "Not available", which is why CountryChosen subtracts 1. The
  // length is passed because a string_view need not end in a null.
  for (const CountryZone& c : CountryZones())
    CountryList->addItem(QString::fromUtf8(c.name.data(), static_cast<int>(c.name.size())));
  form->addRow("Zone", ZoneBox);
  form->addRow("Country", CountryList);
  layout->addLayout(form);
  Chart = new UtmZoneChart;
  layout->addWidget(Chart, 1);
  KilometreUnits = new QCheckBox("km/m units");
  KilometreUnits->setChecked(
      QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLower().contains("ostr"));
  // Hidden from the user, but CoordinateFactor still reads its state.
  KilometreUnits->hide();
  layout->addWidget(KilometreUnits);
  connect(CountryList, &QComboBox::currentIndexChanged, this, &Tutmfrm::CountryChosen);
  connect(Chart, &UtmZoneChart::ZonePicked, this, &Tutmfrm::SetZone);
}

int Tutmfrm::Zone() const {
  return ZoneBox->value();
}

void Tutmfrm::SetZone(int zone) {
  ZoneBox->setValue(zone);
}

double Tutmfrm::CoordinateFactor() const {
  return KilometreUnits->isChecked() ? 1000.0 : 1.0;
}

void Tutmfrm::CountryChosen(int index) {
  const auto& zones = CountryZones();
  // Index 0 is "Not available" and -1 an empty selection; both leave the zone as it was.
  if (index < 1 || index > static_cast<int>(zones.size())) return;
  SetZone(zones[static_cast<size_t>(index - 1)].zone);
}

}  // namespace qv
