// The model block: the polygon models of the polygon chart and of the geological
// editor, the five model slots, the layered model and the model section, the
// time-domain window's grids and the channels' grids. It follows the settings block.
// The comments number the items in file order.

#include <string>

#include "mainwindow/project_blocks.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Least reals one entry of each list takes in the file.
constexpr std::size_t kGroupReals = 1;
// A polygon takes three lists, ring, params and the empty one, and an empty list still takes one
// real for its length, which makes 3.
constexpr std::size_t kPolygonReals = 3;
// Seven single values and the length of the empty list that closes a node: 7 + 1 = 8.
constexpr std::size_t kNodeReals = 8;
constexpr std::size_t kLineReals = 4;
// Counted without the fixed-flag lists, since files before 132 lack them: five reals outside the
// loop over the parameter kinds, then three for each kind. A higher figure could refuse a valid
// layer count in an old file.
constexpr std::size_t kLayerReals = 23;
constexpr std::size_t kChannelGridReals = 1;

// A real because the writer puts it out with Real; the reader casts it to the whole number that
// ReadFramingTag takes.
constexpr double kReservedTag = 4.0;

// ---- Layers

void WriteLayer(RealWriter& out, const layer& l) {
  // The file has no field names, so this order and that of ReadLayer must change together; a new
  // field also needs a version test in the reader.
  out.Int(l.ParNodeCount);
  out.Pairs(l.Boundary);
  out.Bools(l.BoundaryFixed);
  out.Real(l.Thickness);
  // The two limits travel as one pair, the minimum first; ReadLayer takes them apart again as re
  // and im.
  out.Pair({l.BoundaryMin, l.BoundaryMax});
  for (int k = 0; k < LayerParameterKinds; ++k) {
    out.Reals(l.Values[k]);
    out.Bools(l.ValueFixed[k]);
    out.Pair(l.ParLimits[k]);
  }
}

// Fills a new layer, so what an older file lacks stays as the default constructor leaves it and
// does not come from the layer held before.
layer ReadLayer(RealReader& in, int version) {
  layer l;
  l.ParNodeCount = in.Int();
  l.Boundary = in.Pairs();
  // The flags came with version 132. Reading them from an older file would take the thickness for
  // a list length and shift what follows.
  if (version >= 132) l.BoundaryFixed = in.Bools();
  l.Thickness = in.Real();
  const complex limits = in.Pair();
  l.BoundaryMin = limits.re;
  l.BoundaryMax = limits.im;
  for (int k = 0; k < LayerParameterKinds; ++k) {
    l.Values[k] = in.Reals();
    // The same version test as for the boundary flags: both lists joined the layout together, and
    // the limits follow directly in older files.
    if (version >= 132) l.ValueFixed[k] = in.Bools();
    l.ParLimits[k] = in.Pair();
  }
  return l;
}

void WriteLayers(RealWriter& out, const alayers& layers) {
  out.Int(layers.Length());
  for (const layer& l : layers) WriteLayer(out, l);
}

alayers ReadLayers(RealReader& in, int version) {
  // Count gets the least size of a layer and the list limit, so an impossible length is met before
  // the list is sized by it.
  alayers layers(in.Count(kLayerReals, kMaxListLength, "layers"));
  for (layer& l : layers) l = ReadLayer(in, version);
  return layers;
}

// ---- Polygon models

void WriteBox(RealWriter& out, const PolygonModel& m) {
  out.Real(m.left);
  out.Real(m.right);
  out.Real(m.top);
  out.Real(m.bottom);
}

void ReadBox(RealReader& in, PolygonModel& m) {
  m.left = in.Real();
  m.right = in.Real();
  m.top = in.Real();
  m.bottom = in.Real();
}

// Counts are nested: the number of groups, then for each group its number of polygons followed by
// their records. An empty group leaves just its 0.
void WriteGroups(RealWriter& out, const DynArray<PolygonGroup>& groups) {
  out.Int(groups.Length());
  for (const PolygonGroup& group : groups) {
    out.Int(group.Length());
    for (const PolygonRecord& p : group) {
      out.Ints(p.ring);
      out.Bytes(p.params);
      // An empty list holds the third place of the polygon record. ReadGroups reads it and drops
      // it, so leaving it out here would shift the next polygon.
      out.Reals({});
    }
  }
}

DynArray<PolygonGroup> ReadGroups(RealReader& in) {
  DynArray<PolygonGroup> groups(in.Count(kGroupReals, kMaxListLength, "polygon groups"));
  for (PolygonGroup& group : groups) {
    // The group gets its size from its own count, read just before its polygons. A group of 0
    // polygons takes one real, which is why kGroupReals is 1.
    group = PolygonGroup(in.Count(kPolygonReals, kMaxListLength, "polygons"));
    for (PolygonRecord& p : group) {
      p.ring = in.Ints();
      p.params = in.Bytes();
      // Read to move past the record's last place; the content is not kept, whatever its length.
      in.Reals();
    }
  }
  return groups;
}

void WriteNodes(RealWriter& out, const DynArray<PolygonNode>& nodes) {
  out.Int(nodes.Length());
  for (const PolygonNode& n : nodes) {
    out.Real(n.x);
    out.Real(n.z);
    out.Bool(n.fixed);
    out.Int(n.number);
    out.Int(n.kind);
    out.Real(n.real1);
    out.Real(n.real2);
    // The node record also closes with an empty list, the eighth real that kNodeReals counts.
    out.Reals({});
  }
}

DynArray<PolygonNode> ReadNodes(RealReader& in) {
  DynArray<PolygonNode> nodes(in.Count(kNodeReals, kMaxListLength, "polygon nodes"));
  for (PolygonNode& n : nodes) {
    n.x = in.Real();
    n.z = in.Real();
    n.fixed = in.Bool();
    n.number = in.Int();
    n.kind = in.Int();
    n.real1 = in.Real();
    n.real2 = in.Real();
    // Dropped like the list at the end of a polygon, but it must be read for the next node to
    // start at its x.
    in.Reals();
  }
  return nodes;
}

// Every polygon's ring names nodes of the model's node list.
void CheckRings(RealReader& in, const PolygonModel& m, const char* chart) {
  // Node numbers count from 0: with 3 nodes, 0 to 2 pass and 3 is refused. The message counts
  // polygons and groups from 1 but gives the node number as stored.
  for (int g = 0; g < m.groups.Length(); ++g)
    for (int p = 0; p < m.groups[g].Length(); ++p)
      for (const std::int32_t node : m.groups[g][p].ring)
        if (node < 0 || node >= m.nodes.Length())
          in.Fail(std::string("polygon ") + std::to_string(p + 1) + " of group " +
                  std::to_string(g + 1) + " of the " + chart + " names node " +
                  std::to_string(node) + ", but the file lists " +
                  std::to_string(m.nodes.Length()) + " nodes");
}

void WritePolygonModel(RealWriter& out, const PolygonModel& m) {
  WriteBox(out, m);
  WriteGroups(out, m.groups);
  WriteNodes(out, m.nodes);
}

// The chart is reset to a new model with the box, whose groups and nodes the file's
// then replace.
PolygonModel ReadPolygonModel(RealReader& in, const char* chart) {
  PolygonModel m;
  ReadBox(in, m);
  // The groups come before the nodes in the file, so ring numbers cannot be checked while they are
  // read; CheckRings has to wait until both lists are there.
  m.groups = ReadGroups(in);
  m.nodes = ReadNodes(in);
  CheckRings(in, m, chart);
  return m;
}

void WriteLines(RealWriter& out, const DynArray<GeologicalLine>& lines) {
  out.Int(lines.Length());
  for (const GeologicalLine& line : lines) {
    out.Pairs(line.points);
    out.Reals(line.values);
    out.Bytes(line.name);
    out.Bytes(line.caption);
  }
}

DynArray<GeologicalLine> ReadLines(RealReader& in) {
  // The four parts of a line are lists or texts with a length each, hence the least of 4 reals for
  // a line with nothing in it.
  DynArray<GeologicalLine> lines(in.Count(kLineReals, kMaxListLength, "geological lines"));
  for (GeologicalLine& line : lines) {
    line.points = in.Pairs();
    line.values = in.Reals();
    line.name = in.Bytes();
    line.caption = in.Bytes();
  }
  return lines;
}

// ---- Model slots (their names are in the MT block)

void WriteSlot(RealWriter& out, const buffrec& slot) {
  out.Grid(slot.rho);
  out.Grid(slot.eta);
  out.PairGrid(slot.rhoLimits);
  out.PairGrid(slot.etaLimits);
  out.Reals(slot.xNodes);
  out.Reals(slot.topElevations);
  out.Bools(slot.xNodeFixed);
  out.Reals(slot.zNodes);
  out.Real(slot.topoCoefficient);
  // The layers close the slot because they joined the layout later: a reader of a file before 126
  // stops after the topography coefficient and is at the next slot.
  WriteLayers(out, slot.layers);
}

// Into the existing slot: a file before 126 leaves its layers as they are.
void ReadSlot(RealReader& in, buffrec& slot, int version) {
  slot.rho = in.Grid();
  slot.eta = in.Grid();
  slot.rhoLimits = in.PairGrid();
  slot.etaLimits = in.PairGrid();
  slot.xNodes = in.Reals();
  slot.topElevations = in.Reals();
  slot.xNodeFixed = in.Bools();
  slot.zNodes = in.Reals();
  slot.topoCoefficient = in.Real();
  // The file keeps no fixed cells of a slot: none stay from the model held before.
  slot.fixed = ararofboolM();
  // ReadLayers needs the version as well, since a file from 126 to 131 has layers without fixed
  // flags.
  if (version >= 126) slot.layers = ReadLayers(in, version);
}

// ---- The model section (items 11 to 29)

void WriteSection(RealWriter& out, const ModelSectionState& m, const LineFrame& frame) {
  out.Reals(m.XNodes);  // 11
  out.Reals(m.ZNodes);
  out.Reals(m.SurfaceDepth);
  out.Real(m.HalfspaceValue);
  out.Bool(m.HasTopography);  // 15
  out.Reals(m.TopoX);
  out.Reals(m.TopoZ);
  out.Real(m.TopoDecay);
  out.Grid(m.Values);
  out.Grid(m.OtherValues);  // 20
  out.BoolGrid(m.Fixed);
  out.Bools(m.XNodeFixed);
  out.PairGrid(m.Bounds);
  out.PairGrid(m.OtherBounds);
  out.Pair(m.ScaleLimits);  // 25
  out.Pair(m.AllowedRange);
  out.Real(m.MaxSurfaceDepth);
  // The last two items belong to the line frame and not to the section, so both writer and reader
  // take the frame as a second argument.
  out.Real(frame.TopographyShift);
  out.Real(frame.VerticalLabelShift);
}

void ReadSection(RealReader& in, ModelSectionState& m, LineFrame& frame) {
  m.XNodes = in.Reals();
  m.ZNodes = in.Reals();
  m.SurfaceDepth = in.Reals();
  m.HalfspaceValue = in.Real();
  m.HasTopography = in.Bool();
  m.TopoX = in.Reals();
  m.TopoZ = in.Reals();
  m.TopoDecay = in.Real();
  m.Values = in.Grid();
  m.OtherValues = in.Grid();
  m.Fixed = in.BoolGrid();
  m.XNodeFixed = in.Bools();
  m.Bounds = in.PairGrid();
  m.OtherBounds = in.PairGrid();
  m.ScaleLimits = in.Pair();
  m.AllowedRange = in.Pair();
  m.MaxSurfaceDepth = in.Real();
  frame.TopographyShift = in.Real();
  frame.VerticalLabelShift = in.Real();
}

}  // namespace

// Writes the newest layout without version tests. The reader must meet the same items in the same
// order, as most of them carry nothing that tells them apart.
void WriteModelBlock(RealWriter& out, const MainState& st) {
  const ModelWindowsState& models = st.kept.models;
  WritePolygonModel(out, models.polygonChart);                     // 1 .. 3
  WritePolygonModel(out, models.geologicalEditor.model);           // 4 .. 6
  WriteLines(out, models.geologicalEditor.lines);                  // 7
  for (const buffrec& slot : st.ModelSlots) WriteSlot(out, slot);  // 8
  WriteLayers(out, st.modelSection.Layers);                        // 9
  out.Real(models.layered.StartThickness);                         // 10
  out.Real(models.layered.ThicknessFactor);
  WriteSection(out, st.modelSection, st.frame);  // 11 .. 29
  // Items 30 to 32 are places without content: an empty grid, an empty list of grids and the tag
  // 4.
  out.Grid({});                                  // 30
  out.Grids({});
  out.Real(kReservedTag);
  // No count goes before these grids: the reader takes as many as TimeDomainGrids has places, so a
  // change of its size changes the file layout.
  for (const ararofdoubleM& grid : models.TimeDomainGrids) out.Grid(grid);  // 33
  out.Int(st.raw.ChannelList.Length());                                     // 34, 35
  // The grids alone are written here, in channel order; the other channel fields belong to the
  // data set block.
  for (const timelapsrec& c : st.raw.ChannelList) out.Grid(c.ChannelGrid);
}

void ReadModelBlock(RealReader& in, MainState& st, ProjectReadContext& context) {
  const int version = context.version;
  ModelWindowsState& models = st.kept.models;
  models.polygonChart = ReadPolygonModel(in, "polygon chart");
  models.geologicalEditor.model = ReadPolygonModel(in, "geological editor");
  models.geologicalEditor.lines = ReadLines(in);
  // Slots are filled in place, in slot order and without a count, so the number of slots is part
  // of the layout too.
  for (buffrec& slot : st.ModelSlots) ReadSlot(in, slot, version);
  // The section's layered model is emptied whatever the version.
  st.modelSection.Layers = version >= 126 ? ReadLayers(in, version) : alayers();
  // In an older file the section follows the slots directly, and the two layered settings keep the
  // values held before.
  if (version >= 126) {
    models.layered.StartThickness = in.Real();
    models.layered.ThicknessFactor = in.Real();
  }
  ReadSection(in, st.modelSection, st.frame);
  in.Grid();  // 30 .. 32
  in.Grids();
  // The tag is read for its place in the file; no item below depends on the answer.
  ReadFramingTag(in, context, static_cast<std::int32_t>(kReservedTag));
  for (ararofdoubleM& grid : models.TimeDomainGrids) grid = in.Grid();
  // The channels' other fields come with the data set block, which keeps these grids.
  arofchannelM channels(in.Count(kChannelGridReals, kMaxListLength, "channel grids"));
  for (timelapsrec& c : channels) c.ChannelGrid = in.Grid();
  // The list is replaced whole, so no channel of the data set held before stays in it. Until the
  // data set block is read, its channels have a grid and otherwise default fields.
  st.raw.ChannelList = channels;
  // Tells the readers that follow that ChannelList already holds this file's grids and must not
  // simply be replaced.
  context.channelGridsRead = true;
}

}  // namespace qv
