#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "numeric/arrays.h"

class QLineEdit;
class QToolButton;

namespace qv {

struct MainState;
class ModelSectionData;

namespace platform {
class Chart;
class LineSeries;
}  // namespace platform

// "VES plot": the sounding curve at one position of the line, observed and calculated
// values against the spacing, for the readings within "Window" metres of it. A bare
// chart with three tools for three readings or more: a 1D inversion on the layers of the
// model section (drawn as a step line), the model applied to the whole section, and the
// model kept as a lithological column at the sounding's position. The 1D response takes
// the place of the calculated curve of the section's model.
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
  // The layer resistivities of the last 1D inversion; emptied when the window shows.
  arofdoubleM SoundingModel;

  QToolButton* SpeedButton20 = nullptr;  // 1D inversion
  QToolButton* SpeedButton2 = nullptr;   // apply the model to the section
  QToolButton* SpeedButton12 = nullptr;  // lithological column
  QToolButton* CloseButton = nullptr;    // "Close", also Esc

  // What the tools work on, set by the main window before it shows the window.
  MainState* State = nullptr;
  ModelSectionData* Section = nullptr;
  std::function<void()> RefreshModelView;
  std::function<void()> RedrawBoreholes;

  // The tools only for three readings or more; the model of an earlier sounding goes.
  void FormShow();
  void SpeedButton20Click();
  void SpeedButton2Click();
  void SpeedButton12Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qv
