#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <string>

#include "numeric/arrays.h"
#include "platform/chart/line_series.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/pseudo_section.h"

// "Display Rho&&IP together": the isolines of the parameter that is not shown, laid over
// the contour view of the shown one. A hidden pseudosection renders them from the other
// parameter's node grid on the contour view's frame; its picture becomes that of an
// extra image tool on the contour chart, clipped as the model picture is.

namespace qv {

struct MainState;
struct MainPanes;
class TPseudoSection2d;

// The axes' settings (direction, scale) and margins of `from` given to a hidden renderer;
// its ranges stay automatic, as its picture is stretched over the section's extent.
void CopySectionAxes(const platform::Chart& from, platform::Chart& to);

class TwoParametersOverlay {
 public:
  TwoParametersOverlay();
  ~TwoParametersOverlay();
  TwoParametersOverlay(const TwoParametersOverlay&) = delete;
  TwoParametersOverlay& operator=(const TwoParametersOverlay&) = delete;

  // How the overlay picture is clipped (the main window's clippingplot); read when the
  // overlay tool is made. None: not clipped.
  ClippingSource Clipping;

  // DisplayTwoParametersOverlay: with "Display Rho&&IP together" unchecked the overlay
  // tool and its series go; otherwise, in the contour view with data or a model and
  // IP values, the other parameter's isolines are rendered anew over the contour view.
  void Update(const MainState& state, const MainPanes& panes);
  // The overlay tool and its series taken off the contour chart.
  void Remove();

  // The overlay is on the contour chart.
  bool Shown() const { return !tool_.isNull(); }
  // The hidden section that renders the isolines (its colour scale, levels and label
  // switch are the overlay's settings).
  TPseudoSection2d& Renderer();
  platform::ChartImageTool* Tool() const { return tool_.data(); }
  // The renderer's colour scale before the stored scale of the other parameter
  // replaced it.
  const std::string& SavedScale() const { return savedScale_; }
  // extendedproclab: the renderer's isoline labels on the contour chart's canvas, when
  // its label switch is on.
  void DrawLabels(QPainter& canvas);

  // "Extra isolines color settings": the renderer takes the colour scale the overlay
  // draws the other parameter with (the user's own once set, else the other
  // parameter's stored contour scale) for the setup dialog; afterwards KeepUserScale
  // keeps what the dialog made of it, when anything, for that parameter.
  void PrepareSetup(const MainState& state);
  void KeepUserScale(const MainState& state);
  // The user's scale of the other parameter (0 resistivity, 1 polarizability); empty
  // when none was set.
  const std::string& UserScale(int parameter) const;

 private:
  // The renderer's scale for the other parameter of `state`, in the units shown.
  void LoadScale(const MainState& state);
  // The renderer laid out as the contour chart and its isolines made the tool's picture.
  void RenderPicture();

  std::unique_ptr<TPseudoSection2d> renderer_;
  // The chart that holds the tool, the tool and its series (the extent of the picture);
  // the chart owns both and takes them along when it goes first.
  QPointer<TPseudoSection2d> contour_;
  QPointer<platform::ChartImageTool> tool_;
  QPointer<platform::PointSeries> corners_;
  std::string savedScale_;
  // Per parameter the user's scale, in the units shown when it was set (the IP unit
  // factor of that time for polarizability), and the scale the setup dialog opened with.
  std::array<std::string, 2> userScales_;
  std::array<double, 2> userUnits_{1.0, 1.0};
  std::string setupScale_;
};

}  // namespace qv
