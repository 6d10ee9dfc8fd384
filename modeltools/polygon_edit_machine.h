#pragma once

#include <functional>
#include <string>

#include "modeltools/polygon_model_file.h"
#include "modeltools/polygon_topology.h"

// The mouse editing of a polygon model, without a window: the chart feeds it the edit
// mode, every mouse move and press as (x, z) in model units, and the current screen
// axes; it picks nodes, edges, polygons and model lines by their pixel distance, draws
// paths, and runs the topology edits. A refused edit puts the model back to the backup,
// which always holds the model after the last completed action or cancel.
//
// What the chart shows while editing lives here as point lists (pick, rubber band,
// hover); the chart copies them into its series after every call.
namespace qv {

// Edit modes: polygons 0..11, model lines 1001..1008; -1 edits nothing.
namespace editmode {
inline constexpr int None = -1;
inline constexpr int AddPolygon = 0;
inline constexpr int AddSubPolygon = 1;
inline constexpr int DividePolygon = 2;
inline constexpr int CoupleNodes = 3;
inline constexpr int DeleteNode = 4;
inline constexpr int MoveNode = 5;
inline constexpr int UncoupleNodes = 6;
inline constexpr int AddNode = 7;
inline constexpr int DeleteSubPolygon = 8;
inline constexpr int DetachSubPolygon = 9;
inline constexpr int MovePolygon = 10;
inline constexpr int MoveSubPolygon = 11;
inline constexpr int AddLine = 1001;
inline constexpr int DeleteLinePoint = 1002;
inline constexpr int MoveLinePoint = 1003;
inline constexpr int AddLinePoint = 1004;
inline constexpr int DeleteLine = 1005;
inline constexpr int PolygonFromLines = 1006;
inline constexpr int PolygonFromLinesOverlap = 1007;
inline constexpr int MoveLine = 1008;
}  // namespace editmode

// The series style a new model line takes; empty: the default red line.
extern std::string DefaultLineStyle;

class PolygonEditMachine {
 public:
  // The backup lives in the machine, or in the owner's arrays when it gives them.
  explicit PolygonEditMachine(PolygonChartModel& model);
  PolygonEditMachine(PolygonChartModel& model, Tnodes& backupNodes, AllSpolygon& backupPolygons);
  PolygonEditMachine(const PolygonEditMachine&) = delete;
  PolygonEditMachine& operator=(const PolygonEditMachine&) = delete;

  // ---- Set by the owner
  PixelMapping axes = LinearPixelMapping(1, 1);
  double xPixelsPerUnit = 1.0, zPixelsPerUnit = 1.0;
  arofcomplexM topography;  // (x, elevation) for the border constraints
  aaa defaults = EditorDefaultPolygonParams();
  // After an edit changed the polygons or nodes (the chart redraws its shapes).
  std::function<void()> onRedraw;
  // After a completed action: one undo state and one change notification.
  std::function<void()> onCompleted;
  // "Correct polygon geometry?" after a sub-polygon was closed against the frame: false
  // (No) takes the other side of the path.
  std::function<bool()> confirmFrameClose;
  // Before a model line is removed (the chart frees its series).
  std::function<void(line&)> onLineRemoved;

  // ---- State
  int mode = editmode::None;
  bool pending = false;
  arofcomplexM path;
  arofcomplexM pick;    // picked or hovered nodes
  arofcomplexM rubber;  // the path being drawn up to the mouse
  arofcomplexM hover;
  int firstNode = -1, secondNode = -1, pickedPolygon = -1, pickedGroup = -1;
  int dividedGroup = -1, dividedPolygon = -1;
  int edgeA = -1, edgeB = -1;  // the edge the divide started on
  arofintM movingNodes;
  bool groupMoveFree = false;
  bool constrainedMove = false;
  double dragX = 0.0, dragZ = 0.0;
  int lineIndex = -1, linePointIndex = 0, firstLine = -1, firstLineSegment = 0;

  // ---- The machine
  // One mouse event in model units; true when the action completed (right presses).
  bool EditAtPoint(int editMode, bool move, double x, double z, bool right);
  // A move and a press as the chart delivers them: a right press that completes the
  // action takes the backup, calls onCompleted and resets the selection.
  void MouseMove(double x, double z);
  void MousePress(double x, double z, bool right);
  void CancelEdit();
  void ResetSelection();
  void SaveBackup();
  void RestoreBackup();

  // The node a Ctrl+right press opens the node dialog for (at most 5 pixels away and
  // nothing picked), else -1.
  int NodeForDialog(double x, double z) const;
  // Pixels from the point to the picked edge (the free-edge pick reports the end distance).
  double EdgeDistance(const EdgePick& edge, complex p) const;

  // ---- Operations (false: refused, the model as before unless said)
  bool DeletePolygonAt(int polygon, int group);
  bool DeleteNodeAt(int node, int group);
  bool SplitAlongChord(int a, int b, int group);
  bool AddPolygonFromPath(arofcomplexM ring);  // no restore
  bool CheckGroupAfterMove(const arofintM& nodeList, int group, int checkMode);
  bool DetachPolygonAt(int polygon, int group);               // no restore
  bool SplitSharedNodeAt(int node, int group);                // no restore
  bool InsertNodeAt(int a, int b, complex point, int group);  // no restore
  // Couples node a into node b, or (b = -1) onto the edge near the point.
  bool CoupleNodes(int a, int b, complex point);
  bool ClosePathAgainstGroup(int a, int b, const arofcomplexM& drawn, int group);
  // Divides polygon p of group g along the path drawn from node a to node b.
  bool DividePolygonAlongPath(int group, int polygon, const arofcomplexM& drawn, int b, int a);
  bool PolygonFromTwoLines(int a, int b);
  bool PolygonFromLinesOverlap(int a, int b);

  const PolygonChartModel& Model() const { return model_; }
  const Tnodes& BackupNodes() const { return *backupNodes_; }

 private:
  bool Inside(double x, double z) const;
  bool AddPolygonStep(bool move, complex p, bool right);
  bool DivideStep(bool move, complex p, bool right);
  bool NodeOperationStep(bool move, complex p);
  bool CoupleStep(bool move, complex p, bool right);
  bool SubPolygonStep(bool move, complex p, bool right);
  bool MoveNodeStep(bool move, complex p, bool right);
  bool AddNodeStep(bool move, complex p, bool right);
  bool PolygonStep(bool move, complex p, bool right);
  bool LineStep(bool move, complex p, bool right);
  void PickNearestNode(complex p, bool showPoint);
  void Redraw() {
    if (onRedraw) onRedraw();
  }

  PolygonChartModel& model_;
  Tnodes ownNodes_;
  AllSpolygon ownPolygons_;
  Tnodes* backupNodes_ = &ownNodes_;
  AllSpolygon* backupPolygons_ = &ownPolygons_;
};

// The "Node" dialog's texts for a node, with the vertical axis' label offset and factor.
struct NodeDialogTexts {
  std::string x, z;
  bool fixed = false;
};
NodeDialogTexts NodeDialogFor(const Tnode& node, double labelOffset, double labelFactor);
// Applies the dialog's texts: a text that is no number keeps that coordinate. False with
// `error` set, and nothing changed, for a label factor of 0.
bool ApplyNodeDialog(Tnode& node, const NodeDialogTexts& texts, double labelOffset,
                     double labelFactor, std::string& error);

}  // namespace qv
