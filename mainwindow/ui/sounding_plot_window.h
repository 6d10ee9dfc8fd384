#pragma once

#include <QWidget>
#include <array>
#include <utility>
#include <vector>

class QLineEdit;

namespace qv {

namespace platform {
class Chart;
class LineSeries;
}  // namespace platform

// "VES plot": the sounding curve at one position of the line, observed and calculated
// values against the spacing, for the readings within "Window" metres of it. A bare
// chart; the layered models of the soundings are drawn by the sounding tools.
class Tvesfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tvesfrm(QWidget* parent = nullptr);

  platform::Chart* Chart1 = nullptr;
  // 0 observed, 1 calculated, 2 and 3 for the layered model of the sounding.
  std::array<platform::LineSeries*, 4> Series{};
  QLineEdit* Edit1 = nullptr;  // "Window", metres
  // Where the sounding was taken.
  double SoundingX = 0.0;
  // The (source, receiver) of every reading on the curve (resistivity only).
  std::vector<std::pair<int, int>> PickedReadings;
};

}  // namespace qv
