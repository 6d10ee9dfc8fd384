#pragma once

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace qv {

// The world chart of the 60 zone columns: x is the zone number (zone n from n - 0.5 to
// n + 0.5), y the latitude from 90 at the top to -90 at the bottom. A right click picks
// the zone under the mouse.
class UtmZoneChart : public QWidget {
  Q_OBJECT
 public:
  explicit UtmZoneChart(QWidget* parent = nullptr);
  // The chart values (zone, latitude) of a widget position.
  QPointF ValueAt(QPointF position) const;
  QPointF PositionOf(double zone, double latitude) const;

 signals:
  void ZonePicked(int zone);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  QRectF Plot() const;
};

// "UTM zone": the program's UTM zone by number, by country or by a click on the chart.
// It has no buttons: callers set the zone before showing it and read it afterwards.
class Tutmfrm : public QDialog {
  Q_OBJECT
 public:
  explicit Tutmfrm(QWidget* parent = nullptr);

  QSpinBox* ZoneBox = nullptr;
  QComboBox* CountryList = nullptr;
  UtmZoneChart* Chart = nullptr;
  // Checked in builds whose plans are in kilometres.
  QCheckBox* KilometreUnits = nullptr;

  int Zone() const;
  void SetZone(int zone);
  // The coordinate factor of the plans: 1000 with "km/m units", else 1.
  double CoordinateFactor() const;
  void CountryChosen(int index);
};

}  // namespace qv
