#pragma once

#include <functional>
#include <memory>

#include "modeltools/polygon_edit_machine.h"
#include "modeltools/ui/polygon_chart.h"

// Drives the mouse editing of a polygon chart: binds the chart's edit hooks, feeds every
// move and press to the edit machine with the chart's current axes, shows the machine's
// picks and rubber band in the chart's series, and turns a completed action into one
// undo state and one change notification.
namespace qv {

class TBsetup111;

class PolygonChartEditing {
 public:
  explicit PolygonChartEditing(TPolygonChart& chart);
  ~PolygonChartEditing();
  PolygonChartEditing(const PolygonChartEditing&) = delete;
  PolygonChartEditing& operator=(const PolygonChartEditing&) = delete;

  // A tool button went down (the mode) or up (-1).
  void SetMode(int mode);

  // Ctrl+left: the value last picked on the colour scale, false when there is none in
  // its range. The polygon under the mouse then takes it as `valueParam`.
  std::function<bool(double& value)> PickedScaleValue;
  int valueParam = polyparam::Resistivity;
  // Ctrl+right near a node: the modal "Node" dialog; true when it closed with Apply
  // (the node is then already changed).
  std::function<bool(Tnode& node, double labelOffset, double labelFactor)> NodeDialogHost;

  PolygonEditMachine& Machine() { return machine_; }

  // The handlers, bound to the chart's hooks; public for the main window's own handler.
  void MouseMove();
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void DoubleClick();

 private:
  void Prepare();
  void ShowPreviews();
  void Completed();
  // Modes 8 to 11 outline the polygon under the mouse in red; the outline goes back to
  // the shape's own pen colour when the mouse leaves it or the edit ends.
  void HighlightPicked();
  void ClearHighlight();

  TPolygonChart& chart_;
  PolygonEditMachine machine_;
  std::unique_ptr<TBsetup111> bodyForm_;
  bool ownsBodyHost_ = false;  // "Body parameters", made on first use
  int highlightId_ = -1;       // the shape outlined in red, by its identifier
};

}  // namespace qv
