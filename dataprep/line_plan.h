#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/polyline.h"

// The plan of a survey line: points in plan coordinates (x, y) and the lines drawn
// through them. The "Line settings" window shows it and lets the user draw the profile
// line; the data preparation projects its points onto that line. The window itself
// belongs to the survey tools; it reaches the preparation only through
// LineSettingsWindow.

namespace qv {

// One point of the plan.
struct p3 {
  std::string name;  // shown beside the point; may be empty
  double x = 0.0;    // easting (latitude before a geographic conversion)
  double y = 0.0;    // northing (longitude before the conversion)
  double z = 0.0;    // elevation
  double x0 = 0.0;   // x and y as the caller delivered them, to find the point again
  double y0 = 0.0;
  double footX = 0.0;  // the projection on the line; NoValue when there is none
  double footY = 0.0;
  double position = 0.0;  // along the line from its first node, negative before it
  std::int32_t line = 0;  // the line that gave the projection
  double offset = 0.0;    // the distance from the line; 1e100 before projecting
  bool attached = false;  // belongs to the line; only attached points are projected
  std::uint8_t kind = 0;  // the caller's tag
};
using ar3 = std::vector<p3>;

// A line of the plan: its nodes in order (x in re, y in im).
using PlanLine = std::vector<complex>;

struct LinePlan {
  ar3 points;
  std::vector<PlanLine> lines;  // the projections use the first one only
  int activeLine = 0;           // 1-based; 0 when there is no line
};

// Two plan positions are one point when x and y both differ by less than this.
inline constexpr double PlanPointTolerance = 0.0000001;

// Appends a point unless one lies at (x, y) already; then that point's kind is set when
// it is still 0. Returns the point's index.
int AddUniquePoint(std::string_view name, ar3& points, std::uint8_t kind, double x, double y,
                   double z);
// The index of the first point delivered at (x0, y0); 0 when there is none.
int FindPointByXY(const ar3& points, double x0, double y0);

// The nodes of a plan line as polyline points.
std::vector<PlanPoint> PlanLineNodes(const PlanLine& line);

// Every point loses its projection; the attached ones are projected on the first line.
void UpdateProjections(LinePlan& plan);
// The same, and the first line becomes the active one; nothing without a line.
void ProjectPointsToLines(LinePlan& plan);

// Results of the plan window's modal run.
inline constexpr int PlanResultOk = 1;      // left through "Goto Interpretation mode"
inline constexpr int PlanResultNoLine = 6;  // no line, or no point on it

// "Goto Interpretation mode": projects the points; PlanResultOk when a line exists and a
// point is attached, PlanResultNoLine otherwise.
int GotoInterpretationMode(LinePlan& plan);
// The window may close without a line, or with a point attached to it.
bool MayClosePlan(const LinePlan& plan);

// "Point to point": the line is replaced by one running through the points in the
// order of their positions along it; points at the position of the one before them are
// passed over. Nothing when the first line has fewer than two nodes.
void PointToPoint(LinePlan& plan);

// A fresh line is started: every line goes and every point is detached.
void RemoveLines(LinePlan& plan);

// The "Line settings" window as the data preparation sees it.
class LineSettingsWindow {
 public:
  virtual ~LineSettingsWindow() = default;
  // The plan the window shows and edits.
  virtual LinePlan& Plan() = 0;
  // Label factor and titles of the plan chart's two axes.
  virtual void SetPlanAxes(double labelFactor, std::string_view verticalTitle,
                           std::string_view horizontalTitle) = 0;
  // Fits the plan chart to the points, projects them (ProjectPointsToLines) and redraws.
  virtual void FitPlotToData() = 0;
  // Shows the window modally; PlanResultOk when the user leaves it through "Goto
  // Interpretation mode" with a line and points on it, anything else when the user
  // closes it otherwise.
  virtual int ShowModal() = 0;
};

}  // namespace qv
