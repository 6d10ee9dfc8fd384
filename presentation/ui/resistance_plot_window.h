#pragma once

#include <QWidget>

#include "engine/survey_records.h"

// "K-Resistance plot": every reading's observed and calculated resistance against its
// geometric factor, on logarithmic axes, coloured by its position along the line.

namespace qv {

namespace platform {
class Chart;
class PointSeries;
}  // namespace platform

class Tkrplot : public QWidget {
  Q_OBJECT

 public:
  explicit Tkrplot(QWidget* parent = nullptr);

  platform::Chart* Chart1;
  platform::PointSeries* Series1;  // observed
  platform::PointSeries* Series2;  // calculated

  // Refills both series from the readings.
  void Draw(const Asource& sources);
};

}  // namespace qv
