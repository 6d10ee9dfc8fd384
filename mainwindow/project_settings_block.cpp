// The settings block: the first block after the header. The comments number the items
// in file order; a version in the reader marks the first version that carries an item.

#include <cmath>

#include "mainwindow/project_blocks.h"
#include "modeltools/mesh_settings_line.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr std::int32_t kStrikeTag = 555;
// Stands before the constructor's items when there is a constructor; otherwise a 0 takes its place
// and the items are left out.
constexpr std::int32_t kMeshConstructorTag = 333;
constexpr std::int32_t kDataXTag = 33;

// The window's settings and nodes. Items 26 and 32 hold the controls of items 21 and
// 15 (the node-count box and "Intermediate nodes"): one field each, the control read
// last as the window's restored controls decide.
void WriteMeshConstructor(RealWriter& out, const MeshConstructorState& m) {
  // These 29 items, 6 to 34, are written as one piece or not at all, depending on Exists in
  // WriteSettingsBlock. Their order is that of ReadMeshConstructor.
  out.Bool(m.HorizontalEdited);  // 6
  out.Bool(m.VerticalEdited);
  out.Real(m.StartResistivity);  // 8 .. 12
  out.Real(m.StartPolarizability);
  out.Real(m.ThicknessFactor);
  out.Real(m.FirstLayerHeight);
  out.Real(m.MaxDepth);
  out.Int(m.LayerCount);  // 13 .. 15
  out.Int(m.DoubledLayerCount);
  out.Int(m.MinCellsBetweenElectrodes);
  // The window keeps its nodes in standard vectors, while the writer takes the program's own
  // arrays; the reader converts back with ToVector.
  out.Reals(arofdoubleM::FromVector(m.ElectrodeX));  // 16 .. 19
  out.Reals(arofdoubleM::FromVector(m.XNodes));
  out.Reals(arofdoubleM::FromVector(m.ZNodes));
  out.Bools(arofboolM::FromVector(m.ElectrodeNodeFlags));
  out.Bool(m.ReservedFlag);  // 20 .. 25
  out.Bool(m.RegularByCount);
  out.Int(m.RegularNodeCount);
  out.Real(m.XStep);
  out.Real(m.ZStep);
  out.Bytes(m.SettingsFileName);
  // Second copy of item 21. Both come from one field, so they agree in a file written here, but
  // the reader lets this one win.
  out.Bool(m.RegularByCount);  // 26 .. 34
  out.Bool(m.InElec);
  out.Bool(m.RegularVertical);
  out.Bool(m.FileInUse);
  out.Bool(m.RegularHorizontal);
  out.Int(m.NodesNumberField);
  out.Int(m.MinCellsBetweenElectrodes);
  out.Bytes(m.MinimumText);
  out.Bytes(m.MaximumText);
}

// Overwrites the window's fields one by one, without version tests: the tag before them has
// already told that the whole piece is there.
void ReadMeshConstructor(RealReader& in, MeshConstructorState& m) {
  m.HorizontalEdited = in.Bool();
  m.VerticalEdited = in.Bool();
  m.StartResistivity = in.Real();
  m.StartPolarizability = in.Real();
  m.ThicknessFactor = in.Real();
  m.FirstLayerHeight = in.Real();
  m.MaxDepth = in.Real();
  m.LayerCount = in.Int();
  m.DoubledLayerCount = in.Int();
  // A first value that item 32 replaces below. If a file has 2 here and 4 there, the field ends as
  // 4, and that is what ConfineMeshSettings gets.
  m.MinCellsBetweenElectrodes = in.Int();
  m.ElectrodeX = in.Reals().ToVector();
  m.XNodes = in.Reals().ToVector();
  m.ZNodes = in.Reals().ToVector();
  m.ElectrodeNodeFlags = in.Bools().ToVector();
  m.ReservedFlag = in.Bool();
  m.RegularByCount = in.Bool();
  m.RegularNodeCount = in.Int();
  m.XStep = in.Real();
  m.ZStep = in.Real();
  m.SettingsFileName = in.Bytes();
  // Replaces the value read as item 21, so RegularByCount follows the control.
  m.RegularByCount = in.Bool();
  m.InElec = in.Bool();
  m.RegularVertical = in.Bool();
  m.FileInUse = in.Bool();
  m.RegularHorizontal = in.Bool();
  m.NodesNumberField = in.Int();
  m.MinCellsBetweenElectrodes = in.Int();
  m.MinimumText = in.Bytes();
  m.MaximumText = in.Bytes();
  // The window takes from a file only what its controls accept.
  ConfineMeshSettings(m);
}

// The point travels as one pair: x in the first place, the distance in the second.
void WriteTopoReference(RealWriter& out, const TopoReference& r) {
  out.Pair(complex{r.x, r.distance});
}

TopoReference ReadTopoReference(RealReader& in) {
  const complex c = in.Pair();
  return TopoReference{c.re, c.im};
}

// Writes a length and then whole-number pairs, the form that IntPairs reads back: source first,
// receiver second. The two functions depend on this match.
void WriteRecordIndex(RealWriter& out, const arofRecordRefM& index) {
  out.Int(index.Length());
  for (const RecordRef& r : index) out.IntPair(IntPoint{r.source, r.receiver});
}

arofRecordRefM ReadRecordIndex(RealReader& in) {
  const Points pairs = in.IntPairs();
  // Sized by the pairs already read, so no second length has to be read or checked; an empty list
  // gives an empty index.
  arofRecordRefM index(pairs.Length());
  for (int i = 0; i < pairs.Length(); ++i) index[i] = RecordRef{pairs[i].x, pairs[i].y};
  return index;
}

// A menu choice from the file: one of lowest .. highest, else the fresh program's.
std::int32_t ChoiceOr(std::int32_t value, int lowest, int highest, int fallback) {
  // Both ends count as valid. With 0 .. 4 and the fallback 1, a stored 4 stays and a stored 5 or
  // -1 becomes 1; the value is not moved to the nearest end.
  return value >= lowest && value <= highest ? value : fallback;
}

}  // namespace

// Puts out the newest layout in one run, without version tests. Items are known by their place
// alone, so an item added, removed or moved here needs the same step in ReadSettingsBlock, with a
// version test to keep older files readable.
void WriteSettingsBlock(RealWriter& out, const MainState& st, const ProjectWriteContext& context) {
  const KeptState& k = st.kept;
  const MenuTicks& menus = k.menus;
  const InversionSettings& inv = st.inversion;

  out.Real(st.display.IPUnitFactor);  // 1
  out.Int(kStrikeTag);
  out.Real(st.frame.Strike);
  out.Bytes(st.meshConstructor.MeshSettingsText);  // 4
  if (st.meshConstructor.Exists) {
    out.Int(kMeshConstructorTag);
    WriteMeshConstructor(out, st.meshConstructor);
  } else {
    // The 0 keeps the tag's place when there is no constructor; item 35 then follows at once.
    out.Real(0.0);
  }
  out.Int(kDataXTag);  // 35
  out.Int(st.prep.DataXMode);
  out.Int(st.display.GraphSmoothness);
  out.Int(k.MaxIterNext);
  out.Int(k.UtmZone);
  out.Bool(st.channels.NextFromPrevious);                         // 40
  // Four grids without a count. The reader takes the first from version 134 on and the other three
  // from 135 on, so their order matters.
  for (const ararofdoubleM& grid : k.JointGrids) out.Grid(grid);  // 41 .. 44
  out.Real(st.joint.WeightGravity);
  out.Real(st.joint.WeightMagnetic);
  out.Bool(menus.Gravitydata1);  // 47
  out.Bool(menus.Magneticdata1);
  out.Bool(menus.Seismic2);
  out.Bool(menus.BackgroundVoff1);
  out.Bool(menus.IPdata1);
  out.Bool(st.inversionMenus.Wholemodelinv1);
  out.Bool(st.inversionMenus.Limbasedinv1);
  out.Bool(inv.NaturalSmoothness);
  out.Real(k.CrossGradientPushing);  // 55
  out.Int(k.CrossGradientOffLayers);
  // Four empty items keep places 57 to 60, which the reader reads and drops.
  out.Strings({});  // 57 .. 60
  out.Grid({});
  out.Reals({});
  out.Ints({});
  // Save mode 1 writes calculated values in the places of the observed ones, so the file holds
  // data even when the program has no observed data.
  out.Bool(st.flags.HasData || context.mode == 1);  // 61
  out.Real(k.StoredNumber);
  // Written again as item 86, and the next one as item 87. On reading, the later copies decide.
  out.Pairs(st.raw.GeoCoords);
  out.Pairs(st.raw.TopoPoints);
  out.Bool(k.BackgroundPictureShown);  // 65
  out.Bool(st.raw.TopoSlopeDistances);
  out.Int(st.view.DisplayEveryN);
  out.Bool(st.raw.HasYCoordinates);
  out.Real(st.lists.ElectrodeSpacing);
  // Two values share one pair: the water level comes first, its shift second.
  out.Pair(complex{st.raw.WaterLevel, k.WaterLevelShift});  // 70
  out.Real(st.water.WaterResistivity);
  out.Bool(st.water.InvertWater);
  out.Int(st.water.WaterSublayers);
  out.Bool(k.ReservedSwitch);
  out.Wide(st.raw.DataFileName);  // 75
  // One field fills both places 76 and 77; the reader keeps what it finds in the second.
  out.Real(k.SectionSetValue);
  out.Real(k.SectionSetValue);
  out.Pair(complex{st.startModel.ResistivityScaleMin, st.startModel.ResistivityScaleMax});
  out.Pair(complex{st.startModel.ChargeabilityScaleMin, st.startModel.ChargeabilityScaleMax});
  out.Real(st.startModel.StartResistivity);  // 80
  out.Real(st.startModel.StartChargeability);
  WriteTopoReference(out, st.raw.TopoReferencePoint);
  WriteTopoReference(out, k.TopoReferenceKept);
  out.Bool(st.raw.FlatApparentResistivity);
  out.Real(k.StoredNumber);  // 85
  out.Pairs(st.raw.GeoCoords);
  out.Pairs(st.raw.TopoPoints);
  out.Pairs(k.TopoAsLoaded);
  out.Bool(st.raw.SignedResistance);
  out.Bool(st.raw.TopoTrendRotation);  // 90
  out.Real(inv.minRMS);
  out.Bool(inv.useRms);
  out.Real(inv.RMSred);
  out.Bool(inv.UseRMSred);
  out.Int(inv.IterNumb);  // 95
  out.Int(inv.FlatnessFilterSource);
  out.Bool(inv.UseIterNumb);
  out.Bool(inv.robustweights);
  out.Real(st.startModel.minres0);
  out.Real(st.startModel.maxres1);  // 100
  out.Bool(inv.SecondaryPotential);
  out.Real(inv.DampingFac);
  out.Real(inv.FlatnessRatio);
  out.Int(inv.InversionStyle);
  out.Bool(st.raw.HasIP);  // 105
  out.Int(inv.StartModelAsApriori);
  out.Real(k.ReservedReals[0]);
  out.Real(k.ReservedReals[1]);
  out.Int(k.ReservedInt);
  out.Bool(k.ReservedSwitch2);  // 110
  out.Reals(k.ReservedList);
  out.Reals(st.raw.ExtraElectrodePositions);
  out.Bool(st.flags.BoreholeSurvey);
  // Neither column set has a count: four numbers each, read back into arrays of the same size.
  for (const std::int32_t column : st.raw.ElectrodeYColumns) out.Int(column);  // 114 .. 117
  for (const std::int32_t column : st.raw.ElectrodeZColumns) out.Int(column);  // 118 .. 121
  out.Int(inv.AverageWindowX);
  out.Int(inv.AverageWindowZ);
  out.Bool(menus.Diagonalflatnessfilter1);
  out.Int(st.inversionMenus.l2smooth1);  // 125
  out.Bool(menus.Invertvisible1);
  // Places 127 and 128 carry a fixed false that the reader drops; they keep the items after them
  // where they belong.
  out.Bool(false);
  out.Bool(false);
  out.Bools(k.ArrayDirectionFilter);
  out.Real(st.inversionMenus.StaticShiftFactor);  // 130
  out.Int(k.createSurvey.LevelsNumber);
  out.Int(k.createSurvey.PointNumber);
  out.Int(k.createSurvey.PointSeparation);
  out.Real(k.createSurvey.MinimalSeparation);
  out.Int(k.createSurvey.ElectrodeArray);  // 135
  out.Real(st.lists.PseudoMinX);
  out.Real(st.lists.PseudoMaxX);
  out.IntPairs(inv.LayerGroups);
  out.Bool(inv.GroupCells);
  out.Bool(st.prep.CorrectPolarity);  // 140
  out.Reals(st.crossline.PairDistances);
  out.Bool(st.flags.GeometryChanged);
  out.Real(st.cut.CuttingAngle);
  out.Real(st.cut.CutSlopeLeft);
  out.Real(st.cut.CutSlopeRight);  // 145
  out.Real(inv.es);
  out.Real(inv.alfa);
  out.Real(inv.esOther);
  out.Int(st.raw.NTermSign);
  out.Bool(menus.Averagewindow1);  // 150
  out.Int(st.inversionMenus.StaticShiftMode);
  // Another place without content, item 152, dropped by the reader.
  out.Bool(false);
  out.Bool(menus.Smoothtopo1);
  out.Bool(st.view.AbsoluteCoordinates);
  out.Int(st.inversionMenus.ResolutionLevel);  // 155
  out.Bool(st.cut.PseudosectionBounded);
  out.Bool(menus.Displayprocess1);
  out.Bool(menus.Lengthstepoptimize1);
  out.Bool(inv.StoredSwitch);
  out.Reals(st.lists.ElectrodeXPositions);  // 160: the copy of 161
  out.Reals(st.lists.MeshElectrodePositions);
  out.Ints(st.lists.CurrentElectrodeIndexes);
  out.Reals(st.lists.SpacingLevels);
  out.Reals(k.PseudoLevelDepths);
  out.Reals(st.lists.DipoleLengths);  // 165
  out.Pairs(st.lists.ReceiverPairs);
  WriteRecordIndex(out, st.lists.RecordIndex);
  // One item number covers the whole array. Its length is not in the file, so adding an array kind
  // would shift the polygon grids and what follows them.
  for (const bool present : st.lists.ArrayKindsPresent) out.Bool(present);  // 168
  out.Grid(k.PolygonRho);
  out.Grid(k.PolygonEta);  // 170
  out.Int(k.calc.WavenumberCount);
  out.Reals(k.calc.Wavenumbers);
  out.Reals(k.calc.TransformTable);
  out.Grid(k.calc.WavenumberWeights);
  out.Real(st.frame.TrendSlope);  // 175
  out.Real(st.frame.TrendIntercept);
  out.Real(st.frame.TrendShift);
}

// Reads in the order of WriteSettingsBlock and follows the file's version. An item that an older
// file lacks mostly keeps the value held before; where a leftover would be wrong, the code sets a
// value itself. Some values are checked as they are read and replaced by a default.
void ReadSettingsBlock(RealReader& in, MainState& st, const ProjectReadContext& context) {
  const int version = context.version;
  KeptState& k = st.kept;
  MenuTicks& menus = k.menus;
  InversionSettings& inv = st.inversion;

  double& unit = st.display.IPUnitFactor;  // 1
  unit = in.Real();
  // The factor is 1 or 10, compared exactly. Anything else becomes 1: a stored 100 does, and so
  // does NaN, which differs from both.
  if (unit != 1.0 && unit != 10.0) unit = 1.0;
  // 2, 3: an old layout has no strike; its first real is dropped.
  st.frame.Strike = ReadFramingTag(in, context, kStrikeTag) ? in.Real() : 0.0;
  MeshConstructorState& mesh = st.meshConstructor;
  // An older file clears the text, so the one of the project open before does not stay.
  mesh.MeshSettingsText = version >= 140 ? in.Bytes() : std::string();  // 4
  // The last argument is the 0 that the writer puts in the tag's place when there is no
  // constructor.
  if (ReadFramingTag(in, context, kMeshConstructorTag,
                     0)) {  // 5: else the window keeps what it has
    // The writer tests this flag, so a constructor that came from a file is saved again with the
    // project.
    mesh.Exists = true;
    mesh.MeshSettingsKept = true;
    ReadMeshConstructor(in, mesh);
  }
  if (ReadFramingTag(in, context, kDataXTag)) {  // 35
    st.prep.DataXMode = in.Int();
    st.display.GraphSmoothness = in.Int();
  } else {
    // Without the tag the two places are still in the file; stepping over them brings the reader
    // to MaxIterNext, and both settings keep their values.
    in.Skip(2);
  }
  k.MaxIterNext = in.Int();
  // A stored 0 is replaced by 5; other numbers stay as read.
  if (k.MaxIterNext == 0) k.MaxIterNext = 5;
  if (version >= 139) k.UtmZone = in.Int();
  st.channels.NextFromPrevious = in.Bool();  // 40
  // The first grid came a version before the other three. A file of version 134 has this grid and
  // then goes straight on to item 57.
  if (version >= 134) k.JointGrids[0] = in.Grid();
  // The method ticks start cleared whatever the version; newer files set them again.
  menus.Gravitydata1 = menus.Magneticdata1 = menus.Seismic2 = menus.BackgroundVoff1 =
      menus.IPdata1 = false;
  if (version >= 135) {
    // Starts at 1 because grid 0 was read under its own version test above.
    for (int g = 1; g < 4; ++g) k.JointGrids[static_cast<std::size_t>(g)] = in.Grid();
    st.joint.WeightGravity = in.Real();  // 45
    st.joint.WeightMagnetic = in.Real();
    menus.Gravitydata1 = in.Bool();
    menus.Magneticdata1 = in.Bool();
    menus.Seismic2 = in.Bool();
    menus.BackgroundVoff1 = in.Bool();  // 50
  }
  // The tests follow the order of the file and not that of the versions: these items came later
  // than 55 and 56 but stand before them. In an older file IPdata1 stays cleared, while the other
  // three keep the values held before.
  if (version >= 141) {
    menus.IPdata1 = in.Bool();
    st.inversionMenus.Wholemodelinv1 = in.Bool();
    st.inversionMenus.Limbasedinv1 = in.Bool();
    inv.NaturalSmoothness = in.Bool();
  }
  if (version >= 136) k.CrossGradientPushing = in.Real();  // 55
  if (version >= 137) k.CrossGradientOffLayers = in.Int();
  // Read and dropped to get past the four reserved places, whatever a file has in them.
  in.Strings();  // 57 .. 60
  in.Grid();
  in.Reals();
  in.Ints();
  st.flags.HasData = in.Bool();  // 61
  // Items 62 to 64 have second copies at 85 to 87. These reads move the reader on, and their
  // values are replaced there.
  k.StoredNumber = in.Real();
  st.raw.GeoCoords = in.Pairs();
  st.raw.TopoPoints = in.Pairs();
  in.Bool();  // 65: the display block decides whether the picture is shown
  k.BackgroundPictureShown = false;
  st.raw.TopoSlopeDistances = in.Bool();
  st.view.DisplayEveryN = in.Int();
  st.raw.HasYCoordinates = in.Bool();
  st.lists.ElectrodeSpacing = in.Real();
  const complex water = in.Pair();  // 70
  st.raw.WaterLevel = water.re;
  k.WaterLevelShift = water.im;
  st.water.WaterResistivity = in.Real();
  st.water.InvertWater = in.Bool();
  st.water.WaterSublayers = in.Int();
  k.ReservedSwitch = in.Bool();
  in.Wide(version);  // 75: the data set is named after the project file instead
  // Two places for one field: this value is replaced at once by the next one.
  k.SectionSetValue = in.Real();
  k.SectionSetValue = in.Real();
  complex range = in.Pair();
  // The minimum decides for the pair, and both ends are replaced together: 0 .. 500 becomes 1 ..
  // 1000, not 1 .. 500.
  if (!(range.re > 0.0)) range = complex{1.0, 1000.0};  // NaN too
  st.startModel.ResistivityScaleMin = range.re;
  st.startModel.ResistivityScaleMax = range.im;
  // Taken as stored: unlike for resistivity, a minimum of zero or below is accepted here.
  range = in.Pair();
  st.startModel.ChargeabilityScaleMin = range.re;
  st.startModel.ChargeabilityScaleMax = range.im;
  st.startModel.StartResistivity = in.Real();  // 80
  st.startModel.StartChargeability = in.Real();
  // It fills new model grids and gives the background conductivity: NaN is refused too.
  if (!(st.startModel.StartResistivity > 0.0)) st.startModel.StartResistivity = 10.0;
  st.raw.TopoReferencePoint = ReadTopoReference(in);
  k.TopoReferenceKept = ReadTopoReference(in);
  st.raw.FlatApparentResistivity = in.Bool();
  k.StoredNumber = in.Real();  // 85: the second copies decide
  st.raw.GeoCoords = in.Pairs();
  st.raw.TopoPoints = in.Pairs();
  k.TopoAsLoaded = in.Pairs();
  st.raw.SignedResistance = in.Bool();
  st.raw.TopoTrendRotation = in.Bool();  // 90
  inv.minRMS = in.Real();
  inv.useRms = in.Bool();
  inv.RMSred = in.Real();
  inv.UseRMSred = in.Bool();
  inv.IterNumb = in.Int();  // 95
  inv.FlatnessFilterSource = in.Int();
  inv.UseIterNumb = in.Bool();
  inv.robustweights = in.Bool();
  st.startModel.minres0 = in.Real();
  st.startModel.maxres1 = in.Real();  // 100
  inv.SecondaryPotential = in.Bool();
  inv.DampingFac = in.Real();
  // Accepts values above 0.00001 up to and including 100; others become 0.1. The first test is
  // written as a negation so that NaN, which fails every comparison, is replaced too.
  if (!(inv.DampingFac > 1e-5) || inv.DampingFac > 100.0) inv.DampingFac = 0.1;
  inv.FlatnessRatio = in.Real();
  // The same form of test: 10 stays, while 0.001 itself, 0 and NaN become 0.5.
  if (!(inv.FlatnessRatio > 0.001) || inv.FlatnessRatio > 10.0) inv.FlatnessRatio = 0.5;
  inv.InversionStyle = in.Int();
  st.raw.HasIP = in.Bool();  // 105
  inv.StartModelAsApriori = in.Int();
  k.ReservedReals[0] = in.Real();
  k.ReservedReals[1] = in.Real();
  k.ReservedInt = in.Int();
  k.ReservedSwitch2 = in.Bool();  // 110
  k.ReservedList = in.Reals();
  st.raw.ExtraElectrodePositions = in.Reals();
  st.flags.BoreholeSurvey = in.Bool();
  for (std::int32_t& column : st.raw.ElectrodeYColumns) column = in.Int();  // 114 .. 117
  for (std::int32_t& column : st.raw.ElectrodeZColumns) column = in.Int();  // 118 .. 121
  inv.AverageWindowX = in.Int();
  inv.AverageWindowZ = in.Int();
  menus.Diagonalflatnessfilter1 = in.Bool();
  InversionMenus& options = st.inversionMenus;
  // Choices 0 to 2 are kept; a stored 3 becomes 2 because that is the fallback, not because it is
  // the nearest.
  options.l2smooth1 = ChoiceOr(in.Int(), 0, 2, 2);  // 125
  menus.Invertvisible1 = in.Bool();
  // Places 127 and 128: the values are dropped, but leaving out a read would make the direction
  // filter start at the wrong real.
  in.Bool();
  in.Bool();
  k.ArrayDirectionFilter = in.Bools();
  options.StaticShiftFactor = in.Real();  // 130
  // Infinity and NaN become 3; a finite factor is kept as read.
  if (!std::isfinite(options.StaticShiftFactor)) options.StaticShiftFactor = 3.0;
  k.createSurvey.LevelsNumber = in.Int();
  k.createSurvey.PointNumber = in.Int();
  k.createSurvey.PointSeparation = in.Int();
  k.createSurvey.MinimalSeparation = in.Real();
  k.createSurvey.ElectrodeArray = in.Int();  // 135
  st.lists.PseudoMinX = in.Real();
  st.lists.PseudoMaxX = in.Real();
  inv.LayerGroups = in.IntPairs();
  inv.GroupCells = in.Bool();
  st.prep.CorrectPolarity = in.Bool();  // 140
  st.crossline.PairDistances = in.Reals();
  // The file has no crossline offsets of these distances: those of the data set loaded
  // before must not pair with them (without any, the calculation takes in-line ones).
  st.crossline.PairOffsets = arofdoubleM();
  st.flags.GeometryChanged = in.Bool();
  st.cut.CuttingAngle = in.Real();
  st.cut.CutSlopeLeft = in.Real();
  st.cut.CutSlopeRight = in.Real();  // 145
  inv.es = in.Real();
  inv.alfa = in.Real();
  inv.esOther = in.Real();
  st.raw.NTermSign = in.Int();
  menus.Averagewindow1 = in.Bool();  // 150
  // Here an unknown choice falls back to 0, not to the highest as for l2smooth1.
  options.StaticShiftMode = ChoiceOr(in.Int(), 0, 2, 0);
  in.Bool();
  menus.Smoothtopo1 = in.Bool();
  st.view.AbsoluteCoordinates = in.Bool();
  options.ResolutionLevel = ChoiceOr(in.Int(), 0, 4, 1);  // 155
  st.cut.PseudosectionBounded = in.Bool();
  menus.Displayprocess1 = in.Bool();
  menus.Lengthstepoptimize1 = in.Bool();
  inv.StoredSwitch = in.Bool();
  // The writer fills 160 and 161 from two lists of the state, and both are read on their own here;
  // neither is derived from the other.
  st.lists.ElectrodeXPositions = in.Reals();  // 160
  st.lists.MeshElectrodePositions = in.Reals();
  st.lists.CurrentElectrodeIndexes = in.Ints();
  st.lists.SpacingLevels = in.Reals();
  k.PseudoLevelDepths = in.Reals();
  st.lists.DipoleLengths = in.Reals();  // 165
  st.lists.ReceiverPairs = in.Pairs();
  st.lists.RecordIndex = ReadRecordIndex(in);
  // Takes as many flags as the array has places, matching the loop of the writer; the file gives
  // no count to check against.
  for (bool& present : st.lists.ArrayKindsPresent) present = in.Bool();  // 168
  k.PolygonRho = in.Grid();
  k.PolygonEta = in.Grid();  // 170
  k.calc.WavenumberCount = in.Int();
  k.calc.Wavenumbers = in.Reals();
  k.calc.TransformTable = in.Reals();
  k.calc.WavenumberWeights = in.Grid();
  st.frame.TrendSlope = in.Real();  // 175
  st.frame.TrendIntercept = in.Real();
  st.frame.TrendShift = in.Real();
  // Not an item of the file: after a read the model counts as changed, whatever the flag was
  // before.
  st.flags.ModelChanged = true;
}

}  // namespace qv
