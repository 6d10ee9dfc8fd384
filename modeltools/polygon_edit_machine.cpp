/*
 * Runs the interactive edits of the polygon chart. Pointer moves and presses reach the step of the
 * current mode through EditAtPoint; the step keeps its picks, drawn path and start node in members
 * between calls and changes the model's nodes and polygons in place. A backup of both lets a
 * failed or cancelled edit be put back. An edit is complete when its step returns true on a right
 * press; MousePress then renews the backup, reports the completion and clears the selection. Node
 * indices kept between calls hold only until an edit renumbers the nodes.
 */
#include "modeltools/polygon_edit_machine.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include "modeltools/polygon_edit_helpers.h"
#include "numeric/number_text.h"

namespace qv {

using namespace polygon_edit;

std::string DefaultLineStyle;


// Takes the backup at once, so that the very first edit can already be undone.
PolygonEditMachine::PolygonEditMachine(PolygonChartModel& model) : model_(model) {
  SaveBackup();
}

// Works on backup storage owned by the caller, which must outlive the machine. Nothing is saved
// here, so what the caller's backup already holds stays in force.
PolygonEditMachine::PolygonEditMachine(PolygonChartModel& model, Tnodes& backupNodes,
                                       AllSpolygon& backupPolygons)
    : model_(model), backupNodes_(&backupNodes), backupPolygons_(&backupPolygons) {}

// The comparisons are strict: a point exactly on the frame is not inside.
bool PolygonEditMachine::Inside(double x, double z) const {
  const ModelBox& b = model_.box;
  return b.left < x && x < b.right && b.top < z && z < b.bottom;
}

// Nodes and polygons are saved as a pair because the rings name nodes by index; restoring one
// without the other could leave rings pointing at the wrong nodes.
void PolygonEditMachine::SaveBackup() {
  *backupNodes_ = CopyNodes(model_.nodes);
  *backupPolygons_ = CopyAllPolygons(model_.polygons);
}

void PolygonEditMachine::RestoreBackup() {
  // An empty node backup counts as no backup, and the model stays as it is.
  if (backupNodes_->IsEmpty()) return;
  model_.nodes = CopyNodes(*backupNodes_);
  model_.polygons = CopyAllPolygons(*backupPolygons_);
}

// Clears the state of the edit alone; model, backup and mode are untouched. An index of -1 stands
// for "nothing picked".
void PolygonEditMachine::ResetSelection() {
  lineIndex = -1;
  firstLine = -1;
  pending = false;
  pick.Clear();
  rubber.Clear();
  hover.Clear();
  path.Clear();
  firstNode = secondNode = pickedPolygon = pickedGroup = -1;
  dividedGroup = dividedPolygon = -1;
  edgeA = edgeB = -1;
  movingNodes.Clear();
}

void PolygonEditMachine::CancelEdit() {
  // Steps set pending once they may have touched the model, so only then is there something to put
  // back.
  if (pending) {
    RestoreBackup();
    Redraw();
  }
  // ResetSelection also clears the line indices; they are carried across so that the line
  // selection survives a cancel.
  const int keepLine = lineIndex, keepFirst = firstLine;
  ResetSelection();
  lineIndex = keepLine;
  firstLine = keepFirst;
  SaveBackup();
}

void PolygonEditMachine::MouseMove(double x, double z) {
  // The result is dropped because a move cannot complete an edit.
  EditAtPoint(mode, true, x, z, false);
}

void PolygonEditMachine::MousePress(double x, double z, bool right) {
  // A step may return true on a left press too, as AddPolygonStep does for each accepted point, so
  // the right button is required as well. The backup is renewed before onCompleted, and the
  // selection is cleared after it, so the handler still finds the picks in place.
  if (EditAtPoint(mode, false, x, z, right) && right) {
    SaveBackup();
    if (onCompleted) onCompleted();
    ResetSelection();
  }
}

int PolygonEditMachine::NodeForDialog(double x, double z) const {
  // No node is offered while a pick is shown, so the dialog does not open in the middle of an edit
  // that has one.
  if (!pick.IsEmpty() || model_.nodes.IsEmpty()) return -1;
  double modelDistance = 0, pixelDistance = 0;
  const int node = NearestNode(complex{x, z}, model_.nodes, axes, modelDistance, pixelDistance);
  return pixelDistance <= 5 ? node : -1;
}

bool PolygonEditMachine::EditAtPoint(int editMode, bool move, double x, double z, bool right) {
  // Stored because NodeOperationStep and PolygonStep serve several modes and read the member to
  // tell them apart.
  mode = editMode;
  const complex p{x, z};
  switch (editMode) {
    case editmode::AddPolygon:
      return AddPolygonStep(move, p, right);
    case editmode::DividePolygon:
      return DivideStep(move, p, right);
    case editmode::AddSubPolygon:
      return SubPolygonStep(move, p, right);
    case editmode::CoupleNodes:
      return CoupleStep(move, p, right);
    case editmode::DeleteNode:
    case editmode::UncoupleNodes:
      return NodeOperationStep(move, p);
    case editmode::MoveNode:
      return MoveNodeStep(move, p, right);
    case editmode::AddNode:
      return AddNodeStep(move, p, right);
    case editmode::DeleteSubPolygon:
    case editmode::DetachSubPolygon:
    case editmode::MovePolygon:
    case editmode::MoveSubPolygon:
      return PolygonStep(move, p, right);
    default:
      // Relies on the line modes having consecutive numbers from AddLine to MoveLine.
      if (editMode >= editmode::AddLine && editMode <= editmode::MoveLine)
        return LineStep(move, p, right);
      return false;
  }
}

// ---- Polygons

bool PolygonEditMachine::AddPolygonStep(bool move, complex p, bool right) {
  if (move) {
    // The rubber line has three points, the first drawn point, the pointer and the last drawn
    // point, and so previews both sides that would close the polygon.
    if (rubber.Length() > 1) rubber[1] = p;
    return false;
  }
  if (!Inside(p.re, p.im)) return false;
  bool result = false;
  path.Append(p);
  // The new point is appended before the test, which judges the path with it as its last point; a
  // refused point is taken off again.
  if (!CanExtendPath(path, model_.polygons, model_.nodes, false)) {
    DropLast(path);
  } else {
    pending = true;
    pick.Append(p);
    if (path.Length() == 1) rubber = arofcomplexM{p, p, p};
    if (right) {
      // The path is tested a second time as a closed ring. If closing fails, the last point is
      // withdrawn from path and pick, and drawing can go on from the point before it.
      if (CanExtendPath(path, model_.polygons, model_.nodes, true)) {
        result = AddPolygonFromPath(path.Clone());
      } else {
        DropLast(path);
        DropLast(pick);
      }
    } else {
      result = true;
    }
  }
  if (!path.IsEmpty() && rubber.Length() == 3) {
    rubber[0] = path[0];
    rubber[2] = path.back();
  }
  return result;
}

// The first press fixes a start node, left presses then add inner points, and a right press ends
// the cut at a node or edge of the same group. With no inner points the cut is a straight chord,
// otherwise it follows the path. On a move the step only shows what a press would pick.
bool PolygonEditMachine::DivideStep(bool move, complex p, bool right) {
  EdgePick edge;
  if (move) {
    if (firstNode >= 0 && !rubber.IsEmpty()) rubber.back() = p;
    const int end = NearestEdgeNode(p, model_.nodes, model_.polygons, axes, edge);
    pick.Clear();
    if (end >= 0) {
      pick.Append(NodePoint(model_.nodes[end]));
    } else if (edge.pixelDistance < 3 && edge.startNode >= 0) {
      pick.Append(NodePoint(model_.nodes[edge.startNode]));
      pick.Append(NodePoint(model_.nodes[edge.endNode]));
    }
    return false;
  }
  if (firstNode < 0) {
    const int end = NearestEdgeNode(p, model_.nodes, model_.polygons, axes, edge);
    int node = -1;
    if (end >= 0) {
      node = end;
    } else if (edge.pixelDistance < 3 && edge.startNode >= 0 &&
               InsertNodeOnEdge(edge.startNode, edge.endNode, edge.group, zPixelsPerUnit,
                                xPixelsPerUnit, model_.nodes, model_.polygons, p, axes)) {
      // InsertNodeOnEdge appends its node, so the new index is the last one.
      node = model_.nodes.High();
    }
    if (node < 0) return false;
    // Inserting the start node has already changed the model, so a cancel must restore it.
    pending = true;
    pickedGroup = edge.group;
    firstNode = node;
    edgeA = edge.startNode;
    edgeB = edge.endNode;
    const complex q = NodePoint(model_.nodes[node]);
    rubber = arofcomplexM{q, q};
    pick = arofcomplexM{q};
    // A right press without a start node goes straight on to the search for the end at the same
    // point.
    if (!right) return false;
  } else if (!right) {
    int g = -1, i = -1;
    FindPolygonAtPoint(model_.polygons, g, i, p.re, p.im, model_.nodes);
    if (i < 0) return false;
    // The first inner point chooses the polygon to divide: it must lie in the start node's group
    // and own both ends of the picked edge. Later points must fall in that same polygon.
    if (path.IsEmpty()) {
      int pos = 0;
      if (g != pickedGroup || !FindInRing(edgeA, model_.polygons[g][i].ring, pos) ||
          !FindInRing(edgeB, model_.polygons[g][i].ring, pos))
        return false;
      dividedGroup = g;
      dividedPolygon = i;
    } else if (g != dividedGroup || i != dividedPolygon) {
      return false;
    }
    path.Append(p);
    rubber.back() = p;
    rubber.Append(p);
    return false;
  }
  // Right press with a start node.
  const int end = NearestEdgeNode(p, model_.nodes, model_.polygons, axes, edge);
  // Cleared first, so that an end in another group or too far from an edge leaves -1 and the
  // division fails below.
  secondNode = -1;
  if (end >= 0 && edge.group == pickedGroup) {
    secondNode = end;
  } else if (end < 0 && edge.pixelDistance < 3 && edge.group == pickedGroup &&
             InsertNodeOnEdge(edge.startNode, edge.endNode, edge.group, zPixelsPerUnit,
                              xPixelsPerUnit, model_.nodes, model_.polygons, p, axes)) {
    secondNode = model_.nodes.High();
  }
  bool result = false;
  if (secondNode >= 0)
    result = path.IsEmpty() ? SplitAlongChord(firstNode, secondNode, pickedGroup)
                            : DividePolygonAlongPath(dividedGroup, dividedPolygon, path, secondNode,
                                                     firstNode);
  // Failure gives up the whole division, nodes inserted on edges included. MousePress does not
  // reset after a false result, so it is done here.
  if (!result) {
    RestoreBackup();
    Redraw();
    ResetSelection();
  }
  return result;
}

// Sets firstNode to the nearest node within 7 pixels, or to -1, which makes a later press do
// nothing. With showPoint the pointer is added as a second point of the pick.
void PolygonEditMachine::PickNearestNode(complex p, bool showPoint) {
  double modelDistance = 0, pixelDistance = 1e40;
  const int node = model_.nodes.IsEmpty()
                       ? -1
                       : NearestNode(p, model_.nodes, axes, modelDistance, pixelDistance);
  pick.Clear();
  if (node >= 0 && pixelDistance <= 7) {
    firstNode = node;
    pick.Append(NodePoint(model_.nodes[node]));
    if (showPoint) pick.Append(p);
  } else {
    firstNode = -1;
  }
}

double PolygonEditMachine::EdgeDistance(const EdgePick& edge, complex p) const {
  // Without an edge the distance is so large that each pixel limit tested by the caller fails.
  if (edge.startNode < 0 || edge.endNode < 0) return 1e30;
  return PixelDistanceToSegment(NodePoint(model_.nodes[edge.startNode]),
                                NodePoint(model_.nodes[edge.endNode]), p, axes);
}

// Draws a new polygon against the boundary of an existing group. The first press starts at a free
// node or on an edge within 5 pixels, left presses add points inside the frame, and a right press
// closes at a node, or on an edge within 3 pixels, of the same group.
bool PolygonEditMachine::SubPolygonStep(bool move, complex p, bool right) {
  EdgePick edge;
  const int end = model_.nodes.IsEmpty()
                      ? -1
                      : NearestFreeEdgeNode(p, model_.nodes, model_.polygons, axes, edge);
  const double edgeDistance = EdgeDistance(edge, p);
  if (move) {
    hover.Clear();
    if (end >= 0)
      hover = arofcomplexM{NodePoint(model_.nodes[end])};
    else if (edgeDistance < 3)
      hover = arofcomplexM{NodePoint(model_.nodes[edge.startNode]),
                           NodePoint(model_.nodes[edge.endNode])};
    if (!path.IsEmpty() && rubber.Length() > 1) rubber[1] = p;
    return false;
  }
  // Changes the model only when called, when no node was hit and the edge is near enough; the
  // order of the && operands keeps the insertion last.
  auto insertOnEdge = [&](double below) {
    return end < 0 && edgeDistance < below &&
           InsertNodeOnEdge(edge.startNode, edge.endNode, edge.group, zPixelsPerUnit,
                            xPixelsPerUnit, model_.nodes, model_.polygons, p, axes);
  };
  bool result = false;
  if (firstNode >= 0 && !right) {
    if (Inside(p.re, p.im)) {
      path.Append(p);
      if (!CanExtendPath(path, model_.polygons, model_.nodes, false))
        DropLast(path);
      else
        pick.Append(p);
    }
  } else if (firstNode < 0) {
    int node = end;
    if (node < 0 && insertOnEdge(5)) node = model_.nodes.High();
    if (node >= 0) {
      pending = true;
      pickedGroup = edge.group;
      firstNode = node;
      path = arofcomplexM{NodePoint(model_.nodes[node])};
      pick = path.Clone();
    }
  }
  // A right press that has just set the start also comes here. On an existing node both ends are
  // then the same, ClosePathAgainstGroup refuses, and the edit is reset.
  if (right && firstNode >= 0) {
    bool tried = false;
    if (end >= 0 && edge.group == pickedGroup) {
      secondNode = end;
      path.Append(NodePoint(model_.nodes[end]));
      tried = true;
      result = ClosePathAgainstGroup(firstNode, secondNode, path, pickedGroup);
    } else if (edge.group == pickedGroup && insertOnEdge(3)) {
      secondNode = model_.nodes.High();
      path.Append(NodePoint(model_.nodes[secondNode]));
      tried = true;
      result = CanExtendPath(path, model_.polygons, model_.nodes, false) &&
               ClosePathAgainstGroup(firstNode, secondNode, path, pickedGroup);
    }
    if (tried && result) pick.Append(path.back());
    // The backup dates from before the start node was picked, so a node inserted for the start
    // goes away too.
    if (tried && !result) {
      RestoreBackup();
      Redraw();
      ResetSelection();
    }
  }
  // The rubber line begins at the first point and then follows the end of the path. After a failed
  // close both arrays are empty and neither line applies.
  if (path.Length() == 1 && rubber.IsEmpty()) rubber = arofcomplexM{path[0], path[0]};
  if (path.Length() > 1 && !rubber.IsEmpty()) rubber[0] = path.back();
  return result;
}

// Closes the drawn path along the group's boundary between nodes a and b. For group 0 one way of
// closing is tried and offered for confirmation, and the other follows if it fails or is declined.
// Other groups are tried from a to b, then from b to a.
bool PolygonEditMachine::ClosePathAgainstGroup(int a, int b, const arofcomplexM& drawn, int group) {
  if (a == b) return false;
  // Copies of the present state are needed instead of the backup: a and b may have been inserted
  // since the backup was taken, and the second attempt still uses their indices.
  const Tnodes keptNodes = CopyNodes(model_.nodes);
  const AllSpolygon keptPolygons = CopyAllPolygons(model_.polygons);
  auto putBack = [&] {
    model_.nodes = CopyNodes(keptNodes);
    model_.polygons = CopyAllPolygons(keptPolygons);
  };
  bool ok = false;
  if (group == 0) {
    ok = CloseAlongBoundaryAndClassify(a, b, false, model_.nodes, model_.polygons, drawn, defaults,
                                       model_.box);
    if (ok) {
      // Redrawn before asking, so that the user sees the polygon being confirmed. With no callback
      // set the first way is accepted.
      Redraw();
      if (confirmFrameClose && !confirmFrameClose()) ok = false;
    }
    if (!ok) {
      putBack();
      ok = CloseAlongBoundaryAndClassify(a, b, true, model_.nodes, model_.polygons, drawn, defaults,
                                         model_.box);
    }
  } else {
    ok = CloseAlongBoundary(a, b, group, false, model_.nodes, model_.polygons, drawn, defaults) ||
         CloseAlongBoundary(b, a, group, false, model_.nodes, model_.polygons, drawn, defaults);
  }
  if (!ok) putBack();
  Redraw();
  return ok;
}

bool PolygonEditMachine::CoupleStep(bool move, complex p, bool right) {
  if (model_.nodes.IsEmpty()) return false;
  double modelDistance = 0, pixelDistance = 1e40;
  const int nearest = NearestNode(p, model_.nodes, axes, modelDistance, pixelDistance);
  if (move) {
    pick.Clear();
    if (firstNode < 0) {
      if (pixelDistance < 7) pick = arofcomplexM{NodePoint(model_.nodes[nearest]), p};
      return false;
    }
    EdgePick edge;
    const int end = NearestEdgeNode(p, model_.nodes, model_.polygons, axes, edge);
    if (end >= 0)
      pick = arofcomplexM{NodePoint(model_.nodes[end])};
    else if (edge.pixelDistance < 7 && edge.startNode >= 0)
      pick = arofcomplexM{NodePoint(model_.nodes[edge.startNode]),
                          NodePoint(model_.nodes[edge.endNode])};
    if (rubber.Length() > 1) rubber[1] = p;
    return false;
  }
  if (firstNode < 0) {
    const Tnode& n = model_.nodes[nearest];
    // Only a free inner node can be coupled; fixed and border nodes are refused, as is a press 5
    // or more pixels away.
    if (n.fixed || n.kind != nodekind::Inner || pixelDistance >= 5) return false;
    pending = true;
    firstNode = nearest;
    rubber = arofcomplexM{NodePoint(n), NodePoint(n)};
    pick = arofcomplexM{NodePoint(n)};
    if (!right) return false;
  } else if (!right) {
    return false;
  }
  // With no node within 3 pixels, -1 asks CoupleNodes to look for an edge at the pressed point.
  const bool result = CoupleNodes(firstNode, pixelDistance < 3 ? nearest : -1, p);
  if (!result) {
    RestoreBackup();
    Redraw();
    ResetSelection();
  }
  return result;
}

// Moves node a onto node b and merges the two. A negative b means that a node is first made on the
// edge nearest to the point.
bool PolygonEditMachine::CoupleNodes(int a, int b, complex point) {
  Tnodes& nodes = model_.nodes;
  if (a < 0 || a >= nodes.Length() || b >= nodes.Length() || a == b) return false;
  if (b < 0) {
    const ModelBox& box = model_.box;
    // Brings a press outside the frame back onto it, so that the frame's edge can still be hit.
    point.re = std::clamp(point.re, box.left, box.right);
    point.im = std::clamp(point.im, box.top, box.bottom);
    EdgePick edge;
    if (NearestEdgeNode(point, nodes, model_.polygons, axes, edge) >= 0 ||
        edge.pixelDistance >= 3 || edge.startNode < 0)
      return false;
    if (!InsertNodeOnEdge(edge.startNode, edge.endNode, edge.group, zPixelsPerUnit, xPixelsPerUnit,
                          model_.nodes, model_.polygons, point, axes))
      return false;
    b = model_.nodes.High();
  }
  int groupA = -1, groupB = -1;
  if (!GroupOfNode(a, groupA, model_.polygons) || !GroupOfNode(b, groupB, model_.polygons))
    return false;
  // Node a is moved before the check, which has to judge the geometry with a already in its new
  // place. The old position is kept to undo the move if the check or the merge fails.
  const double oldX = model_.nodes[a].x, oldZ = model_.nodes[a].z;
  model_.nodes[a].x = model_.nodes[b].x;
  model_.nodes[a].z = model_.nodes[b].z;
  if (CheckGroupGeometry(arofintM{a}, groupA, model_.polygons, 0, model_.nodes) &&
      MergeNodes(a, b, groupA, model_.nodes, model_.polygons, groupB)) {
    // The merge removes node a, so later indices drop by one: with a = 3 and b = 7 the surviving
    // node is now 6, while with a = 7 and b = 3 it stays 3.
    if (a < b) --b;
    model_.nodes[b].kind = BorderKindOfPoint(b, model_.polygons, model_.nodes, model_.box);
    Redraw();
    return true;
  }
  model_.nodes[a].x = oldX;
  model_.nodes[a].z = oldZ;
  return false;
}

// A press acts on the node picked by the last move, not on one searched for at the press itself.
bool PolygonEditMachine::NodeOperationStep(bool move, complex p) {
  if (move) {
    PickNearestNode(p, true);
    pending = firstNode >= 0;
    return false;
  }
  if (firstNode < 0) return false;
  int group = -1;
  if (!GroupOfNode(firstNode, group, model_.polygons)) return false;
  const bool result = mode == editmode::DeleteNode ? DeleteNodeAt(firstNode, group)
                                                   : SplitSharedNodeAt(firstNode, group);
  // The edit renumbers nodes: a pick kept in place could name another node next time.
  firstNode = -1;
  pick.Clear();
  return result;
}

// Before pending is set, moves pick a node and a left press grabs it. From then on moves drag the
// node, and a right press drops it and checks the result.
bool PolygonEditMachine::MoveNodeStep(bool move, complex p, bool right) {
  if (!pending) {
    if (move) {
      PickNearestNode(p, true);
      return false;
    }
    if (right || firstNode < 0) return false;
    const Tnode& n = model_.nodes[firstNode];
    if (n.fixed) return false;
    constrainedMove = false;
    if (n.kind != nodekind::Inner) {
      double x = p.re, z = p.im;
      // A trial on local copies: the node is not moved yet, but a border node that cannot be
      // constrained is not grabbed at all. Note that z is passed before x.
      if (!ConstrainBorderNode(firstNode, topography, model_.useTopography, model_.nodes,
                               model_.polygons, z, x, model_.box))
        return false;
      constrainedMove = true;
    }
    if (!GroupOfNode(firstNode, pickedGroup, model_.polygons)) return false;
    pending = true;
    pick.Clear();
    return false;
  }
  if (move) {
    double x = p.re, z = p.im;
    if (constrainedMove)
      ConstrainBorderNode(firstNode, topography, model_.useTopography, model_.nodes,
                          model_.polygons, z, x, model_.box);
    // The node follows the pointer without a geometry check; that waits for the right press.
    model_.nodes[firstNode].x = x;
    model_.nodes[firstNode].z = z;
    Redraw();
    return false;
  }
  if (!right) return false;
  // The contacts are rebuilt before the check so that it sees the geometry after the rebuild.
  if (model_.nodes[firstNode].kind == nodekind::Topography)
    RebuildTopographyContacts(firstNode, model_.useTopography, model_.polygons, model_.nodes);
  // When the check fails the node returns to its backup position, but pending stays set, so the
  // next move goes on dragging it.
  const bool result = CheckGroupAfterMove(arofintM{firstNode}, pickedGroup, 0);
  Redraw();
  return result;
}

bool PolygonEditMachine::AddNodeStep(bool move, complex p, bool right) {
  bool result = false;
  pending = true;
  if (move) {
    EdgePick edge;
    const int end = NearestEdgeNode(p, model_.nodes, model_.polygons, axes, edge);
    pick.Clear();
    // A point near an existing node or 4 or more pixels from an edge clears both ends, which makes
    // the right press do nothing.
    if (end >= 0 || edge.pixelDistance >= 4 || edge.startNode < 0) {
      firstNode = secondNode = -1;
    } else {
      firstNode = edge.startNode;
      secondNode = edge.endNode;
      pickedGroup = edge.group;
      pick = arofcomplexM{NodePoint(model_.nodes[firstNode]), NodePoint(model_.nodes[secondNode])};
    }
  } else if (right && firstNode >= 0 && secondNode >= 0) {
    result = InsertNodeAt(firstNode, secondNode, p, pickedGroup);
  }
  if (!model_.nodes.IsEmpty()) {
    // An inserted node is the last in the array. The kind is worked out after each call, whether
    // or not a node was added.
    const int last = model_.nodes.High();
    model_.nodes[last].kind = BorderKindOfPoint(last, model_.polygons, model_.nodes, model_.box);
  }
  return result;
}

// Deletes, detaches or drags the polygon that the last move found under the pointer. For the two
// moving modes a left press collects the nodes and starts the drag, and a right press ends it.
bool PolygonEditMachine::PolygonStep(bool move, complex p, bool right) {
  const bool moving = mode == editmode::MovePolygon || mode == editmode::MoveSubPolygon;
  if (move) {
    if (moving && pending) {
      // The shift is taken from the previous pointer position: a drag from 10 to 12 and on to 15
      // adds 2, then 3. Without the update of dragX and dragZ the second move would add 5.
      const double dx = p.re - dragX, dz = p.im - dragZ;
      for (int v : movingNodes) {
        model_.nodes[v].x += dx;
        model_.nodes[v].z += dz;
      }
      dragX = p.re;
      dragZ = p.im;
      Redraw();
      return false;
    }
    FindPolygonAtPoint(model_.polygons, pickedGroup, pickedPolygon, p.re, p.im, model_.nodes);
    return false;
  }
  if (pickedPolygon < 0) return false;
  if (moving && !right) {
    if (pending) return false;
    bool allFree = false;
    // MovePolygon carries the nodes of the whole group, MoveSubPolygon those of the picked polygon
    // alone.
    if (mode == editmode::MovePolygon)
      NodesOfGroup(true, pickedGroup, model_.polygons, movingNodes, allFree, model_.nodes);
    else
      NodesOfPolygon(true, pickedGroup, pickedPolygon, movingNodes, allFree, model_.nodes,
                     model_.polygons);
    groupMoveFree = allFree;
    pending = true;
    dragX = p.re;
    dragZ = p.im;
    return false;
  }
  if (!right) return false;
  switch (mode) {
    case editmode::DeleteSubPolygon:
      return DeletePolygonAt(pickedPolygon, pickedGroup);
    case editmode::DetachSubPolygon:
      return DetachPolygonAt(pickedPolygon, pickedGroup);
    default: {
      if (!pending) return false;
      // Check mode 1 is used only when a whole group moves and NodesOfGroup reported its nodes as
      // all free.
      const int checkMode = mode == editmode::MovePolygon && groupMoveFree ? 1 : 0;
      const bool result = CheckGroupAfterMove(movingNodes, pickedGroup, checkMode);
      // Cleared on failure too: the nodes are back in their backup places and the drag is over,
      // unlike in MoveNodeStep.
      pending = false;
      return result;
    }
  }
}

// ---- Model lines

bool PolygonEditMachine::DeletePolygonAt(int polygon, int group) {
  if (DeletePolygon(polygon, group, model_.polygons, model_.nodes)) {
    Redraw();
    return true;
  }
  RestoreBackup();
  return false;
}

bool PolygonEditMachine::DeleteNodeAt(int node, int group) {
  if (DeleteNode(node, group, model_.polygons, model_.nodes)) {
    Redraw();
    return true;
  }
  RestoreBackup();
  return false;
}

bool PolygonEditMachine::SplitAlongChord(int a, int b, int group) {
  int identifier = -1;
  if (!SplitPolygonAlongChord(a, b, group, identifier, model_.nodes, model_.polygons)) {
    RestoreBackup();
    return false;
  }
  // The cut changes which polygons meet at its two ends, so their kinds are worked out again.
  model_.nodes[a].kind = BorderKindOfPoint(a, model_.polygons, model_.nodes, model_.box);
  model_.nodes[b].kind = BorderKindOfPoint(b, model_.polygons, model_.nodes, model_.box);
  Redraw();
  return true;
}

// Splits one polygon along a path from node a through the drawn points to node b. The tests and
// the new rings are worked out without touching the model, which is replaced only at the end, so a
// refusal leaves it unchanged.
bool PolygonEditMachine::DividePolygonAlongPath(int group, int polygon, const arofcomplexM& drawn,
                                                int b, int a) {
  if (group < 0 || group >= model_.polygons.Length() || polygon < 0 ||
      polygon >= model_.polygons[group].Length() || a < 0 || b < 0 || a == b ||
      a >= model_.nodes.Length() || b >= model_.nodes.Length() || drawn.IsEmpty())
    return false;
  arofcomplexM points{NodePoint(model_.nodes[a])};
  for (const complex& q : drawn) points.Append(q);
  points.Append(NodePoint(model_.nodes[b]));
  if (!PathIsSimple(points)) return false;
  bool crosses = false;
  ForEachPolygonEdge(model_.polygons, group, polygon, [&](int u, int v) {
    // Edges that touch a or b are left out, because the path meets them at its own ends.
    if (u == a || u == b || v == a || v == b) return;
    for (int k = 0; k + 1 < points.Length(); ++k)
      crosses |= SegmentsCross(points[k], points[k + 1], NodePoint(model_.nodes[u]),
                               NodePoint(model_.nodes[v]));
  });
  if (crosses) return false;
  const arofintM ring = model_.polygons[group][polygon].ring;
  int posA = -1, posB = -1;
  for (int k = 0; k < ring.Length(); ++k) {
    if (ring[k] == a) posA = k;
    if (ring[k] == b) posB = k;
  }
  if (posA < 0 || posB < 0) return false;
  Tnodes nodes = CopyNodes(model_.nodes);
  AllSpolygon polygons = CopyAllPolygons(model_.polygons);
  arofintM added;
  for (const complex& q : drawn) {
    Tnode n;
    n.x = q.re;
    n.z = q.im;
    nodes.Append(n);
    added.Append(nodes.High());
  }
  // Lists the ring's nodes from a position up to and including a node, wrapping at the end. For
  // the ring 4 5 6 7 with a = 5 and b = 7 the parts are 5 6 7 and 7 4 5. The length test stops the
  // walk if the node is never met.
  auto part = [&](int from, int to) {
    arofintM out;
    for (int k = from;; k = (k + 1) % ring.Length()) {
      out.Append(ring[k]);
      if (ring[k] == to || out.Length() > ring.Length()) break;
    }
    return out;
  };
  arofintM first = part(posA, b), second = part(posB, a);
  // The first part ends at b and goes back along the path, the second ends at a and goes forward.
  // With new nodes 8 and 9 the example gives 5 6 7 9 8 and 7 4 5 8 9, so both keep the old ring's
  // direction.
  for (int k = added.High(); k >= 0; --k) first.Append(added[k]);
  for (int v : added) second.Append(v);
  if (NodeRingIsReversed(first, nodes) || NodeRingIsReversed(second, nodes)) return false;
  // The first part takes the old polygon's place and the second is appended with the same
  // parameters, so the indices of the other polygons stay valid.
  polygons[group][polygon].ring = first;
  polygons[group].Append(Polygon{second, polygons[group][polygon].params});
  for (const Polygon& q : polygons[group])
    for (int v : q.ring) nodes[v].nodeClass = ClassifyNode(v, group, polygons, nodes);
  nodes[a].kind = BorderKindOfPoint(a, polygons, nodes, model_.box);
  nodes[b].kind = BorderKindOfPoint(b, polygons, nodes, model_.box);
  model_.nodes = nodes;
  model_.polygons = polygons;
  Redraw();
  return true;
}

bool PolygonEditMachine::AddPolygonFromPath(arofcomplexM ring) {
  if (!AddPolygonFromRing(ring, model_.polygons, model_.nodes, defaults)) return false;
  Redraw();
  return true;
}

// Accepts a finished move, or puts the whole backup back when the group's geometry does not pass.
bool PolygonEditMachine::CheckGroupAfterMove(const arofintM& nodeList, int group, int checkMode) {
  if (CheckGroupGeometry(nodeList, group, model_.polygons, checkMode, model_.nodes)) return true;
  RestoreBackup();
  Redraw();
  return false;
}

bool PolygonEditMachine::DetachPolygonAt(int polygon, int group) {
  return DetachPolygon(polygon, group, model_.polygons, model_.nodes);
}

bool PolygonEditMachine::SplitSharedNodeAt(int node, int group) {
  return SplitSharedNode(node, group, model_.polygons, model_.nodes);
}

bool PolygonEditMachine::InsertNodeAt(int a, int b, complex point, int group) {
  if (!InsertNodeOnEdge(a, b, group, zPixelsPerUnit, xPixelsPerUnit, model_.nodes, model_.polygons,
                        point, axes))
    return false;
  Redraw();
  return true;
}

// ---- Node dialog

NodeDialogTexts NodeDialogFor(const Tnode& node, double labelOffset, double labelFactor) {
  NodeDialogTexts t;
  t.x = FormatValue(node.x, 0, true);
  // The depth is shown in label units, and ApplyNodeDialog reverses this: z = 5 with offset -20
  // and factor -1 shows 15, and 15 / -1 + 20 gives 5 again.
  t.z = FormatValue((node.z + labelOffset) * labelFactor, 0, true);
  t.fixed = node.fixed != 0;
  return t;
}

bool ApplyNodeDialog(Tnode& node, const NodeDialogTexts& texts, double labelOffset,
                     double labelFactor, std::string& error) {
  // Tested before a field is written, so the error leaves the node unchanged.
  if (labelFactor == 0) {
    error = "The depth labels have a factor of 0: the depth cannot be converted.";
    return false;
  }
  const double x = StrToValue(texts.x);
  const double z = StrToValue(texts.z);
  // A text that is not a number keeps the old coordinate and raises no error.
  if (x != NoValue) node.x = x;
  if (z != NoValue) node.z = z / labelFactor - labelOffset;
  node.fixed = texts.fixed ? 1 : 0;
  return true;
}

}  // namespace qv
