#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numeric/arrays.h"

// The plan of a survey line: electrode points in plan coordinates (X, Y) and the lines
// drawn on them. The "Line settings" window shows it and lets the user draw the profile
// line; the data preparation projects the electrodes onto that line. The window itself
// belongs to the survey tools; it reaches the preparation only through
// LineSettingsWindow.

namespace qv {

struct PlanPoint {
  std::string name;
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;   // elevation
  double X0 = 0.0;  // X and Y as entered
  double Y0 = 0.0;
  // The point's foot on the profile line (X in re, Y in im) and its distance along the
  // line from the line's first end point; valid while attached is set.
  complex projected{0.0, 0.0};
  double alongLine = 0.0;
  bool attached = false;
  bool selected = false;
  bool marker = false;  // the plan's second marker
};

// A line from `first` to `second`, plan coordinates (X in re, Y in im).
struct PlanLine {
  complex first{0.0, 0.0};
  complex second{0.0, 0.0};
};

struct LinePlan {
  std::vector<PlanPoint> points;
  std::vector<PlanLine> lines;  // the first one is the profile line
};

// Two plan positions are one point when X and Y both differ by less than this.
inline constexpr double PlanPointTolerance = 0.0000001;

// Appends a point unless one lies at (X, Y) already; then that point's marker is set
// when it is still clear. Returns the point's index.
int AddUniquePoint(std::string_view name, LinePlan& plan, bool marker, double X, double Y,
                   double Z);
// The index of the point at (X, Y); 0 when there is none.
int FindPointByXY(const LinePlan& plan, double X, double Y);

// Projects every point onto the profile line (the first line). A line shorter than
// PlanPointTolerance has no direction: no point is attached to it.
void ProjectPlanPoints(LinePlan& plan);

// Results of the plan window's modal run.
inline constexpr int PlanResultOk = 1;      // left through "Goto Interpretation mode"
inline constexpr int PlanResultNoLine = 6;  // no point lies on a line

// "Goto Interpretation mode": projects the points and tells whether any of them is
// attached to a line.
int GotoInterpretationMode(LinePlan& plan);

// The "Line settings" window as the data preparation sees it.
class LineSettingsWindow {
 public:
  virtual ~LineSettingsWindow() = default;
  // The plan the window shows and edits.
  virtual LinePlan& Plan() = 0;
  // Label factor and titles of the plan chart's two axes.
  virtual void SetPlanAxes(double labelFactor, std::string_view verticalTitle,
                           std::string_view horizontalTitle) = 0;
  // Fits the plan chart to the points, projects them (ProjectPlanPoints) and redraws.
  virtual void FitPlotToData() = 0;
  // Shows the window modally; PlanResultOk when the user leaves it through "Goto
  // Interpretation mode" with a line (GotoInterpretationMode), anything else when the
  // user closes it otherwise.
  virtual int ShowModal() = 0;
};

}  // namespace qv
