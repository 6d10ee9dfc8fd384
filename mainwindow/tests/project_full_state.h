/*
 * Builds fixed test data for saving and reading projects: three fillers write literal values
 * straight into a caller's MainState, and a small helper makes the model layers. The fillers touch
 * different fields, but they meet in shared places such as the layered settings under kept.models.
 * Two things have to be in the state beforehand: the raw channel list, whose first channel gets a
 * grid, and kept.StoredNumber, which is copied into a settings record. The project tests search
 * the written reals for runs of these literals, so a changed number or array length can break a
 * search as well as a comparison.
 */
#pragma once

#include <string>

#include "state/main_state.h"

// Fills every item of the model block, the other methods' stores and the display block
// with a value of its own (each within the rules of reading). The values stay clear of
// the sequences the damage tests look for in the data set block.

namespace qv::testing {

// Shifts most numbers by base so that layers made with different bases can be told apart. A base
// of 40 gives a thickness of 40.4375 and a boundary running from 41.75 at 0.5 to 42.25 at 20.5.
inline layer FilledLayer(double base) {
  layer l;
  l.ParNodeCount = 3;
  l.Boundary = arofcomplexM{{0.5, base + 1.75}, {20.5, base + 2.25}};
  l.BoundaryFixed = arofboolM{true, false};
  l.Thickness = base + 0.4375;
  l.BoundaryMin = base + 0.5625;
  l.BoundaryMax = -0.8125;
  // With base 40, kind 1 gets the value 50.0625 and the limits 41.1875 and 41.3125. Only odd kinds
  // are marked fixed, so both flag states occur once there are two kinds.
  for (int k = 0; k < LayerParameterKinds; ++k) {
    l.Values[k] = arofdoubleM{base + 10.0 * k + 0.0625};
    l.ValueFixed[k] = arofboolM{k % 2 == 1};
    l.ParLimits[k] = complex{base + k + 0.1875, base + k + 0.3125};
  }
  return l;
}

inline void FillModelBlock(MainState& st) {
  ModelWindowsState& models = st.kept.models;
  PolygonModel& chart = models.polygonChart;
  chart.left = -10.5;
  chart.right = 110.5;
  chart.top = -0.75;
  chart.bottom = 40.25;
  // The first two nodes lie on the chart's corners, (left, top) and (right, bottom), and the third
  // lies inside. Move them together with the bounds above.
  chart.nodes = DynArray<PolygonNode>{{-10.5, -0.75, true, 7, 2, 0.125, 0.375},
                                      {110.5, 40.25, false, 8, 4, 0.625, 0.875},
                                      {50.5, 20.25, false, 9, 0, 1.125, 1.375}};
  // The record's indices 0 to 2 stay within the three nodes above. The second group has no
  // records, which covers the empty case.
  chart.groups = DynArray<PolygonGroup>{
      PolygonGroup{PolygonRecord{arofintM{0, 1, 2}, "100 0.5 frame"}}, PolygonGroup{}};
  PolygonModel& editor = models.geologicalEditor.model;
  editor.left = -5.25;
  editor.right = 55.25;
  editor.top = 1.5;
  editor.bottom = 30.5;
  editor.nodes = DynArray<PolygonNode>{{-5.25, 1.5, false, 1, 6, 0.0, 0.0},
                                       {55.25, 30.5, true, 2, 3, 0.0, 7.75}};
  editor.groups = DynArray<PolygonGroup>{PolygonGroup{PolygonRecord{arofintM{1, 0}, "clay"}}};
  models.geologicalEditor.lines = DynArray<GeologicalLine>{
      GeologicalLine{arofcomplexM{{1.5, 2.5}, {3.5, 4.5}}, arofdoubleM{7.25}, "fault", "F 1"}};
  models.layered.StartThickness = 3.25;
  models.layered.ThicknessFactor = 1.75;
  // Index 3 holds one row of zero length, which is not the same as a grid without rows. The
  // remaining indices are left as they were.
  models.TimeDomainGrids[1] = ararofdoubleM{arofdoubleM{0.15, 0.35}};
  models.TimeDomainGrids[3] = ararofdoubleM{arofdoubleM{}};

  buffrec& slot = st.ModelSlots[1];
  // Three nodes in each direction bound two cells, hence the 2 by 2 grids, while the elevations
  // and fixed flags have one entry per x node. Keep these sizes in step.
  slot.rho = ararofdoubleM{arofdoubleM{101.5, 102.5}, arofdoubleM{103.5, 104.5}};
  slot.eta = ararofdoubleM{arofdoubleM{1.5, 2.5}, arofdoubleM{3.5, 4.5}};
  slot.rhoLimits = ararofcomplexM{arofcomplexM{{1.0, 1e4}, {0.0, 0.0}}};
  slot.xNodes = arofdoubleM{0.0, 7.5, 15.0};
  slot.topElevations = arofdoubleM{0.25, 0.0, 0.75};
  slot.xNodeFixed = arofboolM{true, false, true};
  slot.zNodes = arofdoubleM{0.0, 1.25, 3.75};
  slot.topoCoefficient = 2.5;
  slot.layers = alayers{FilledLayer(40.0)};
  // Names are numbered from 1, so index 2 becomes "Slot 3". Only the slot at index 1 also gets a
  // model.
  for (int i = 0; i < ModelSlotCount; ++i) st.ModelSlots[i].name = "Slot " + std::to_string(i + 1);

  ModelSectionState& m = st.modelSection;
  m.Layers = alayers{FilledLayer(60.0), FilledLayer(70.0)};
  m.XNodes = arofdoubleM{0.0, 7.5, 15.0};
  m.ZNodes = arofdoubleM{0.0, 1.25, 3.75};
  m.SurfaceDepth = arofdoubleM{0.5, 0.0, 0.25};
  m.HalfspaceValue = 77.5;
  m.HasTopography = true;
  m.TopoX = arofdoubleM{0.0, 15.0};
  m.TopoZ = arofdoubleM{12.5, 12.0};
  m.TopoDecay = 1.75;
  m.Values = ararofdoubleM{arofdoubleM{11.5, 12.5}, arofdoubleM{13.5, 14.5}};
  m.OtherValues = ararofdoubleM{arofdoubleM{0.55, 0.65}, arofdoubleM{0.75, 0.85}};
  m.Fixed = ararofboolM{arofboolM{true, false}, arofboolM{false, false}};
  m.XNodeFixed = arofboolM{true, false, true};
  // Runs parallel to Values: (1.5, 20.5) encloses 11.5 and (3.5, 40.5) encloses 14.5, while the
  // other two cells hold a zero pair.
  m.Bounds =
      ararofcomplexM{arofcomplexM{{1.5, 20.5}, {0.0, 0.0}}, arofcomplexM{{0.0, 0.0}, {3.5, 40.5}}};
  m.ScaleLimits = complex{5.5, 500.5};
  m.AllowedRange = complex{1e-5, 1e8};
  // Equals the largest entry of SurfaceDepth above.
  m.MaxSurfaceDepth = 0.5;
  // Matches the highest TopoZ, and the label shift below is its negative.
  st.frame.TopographyShift = 12.5;
  st.frame.VerticalLabelShift = -12.5;
  // Indexing needs at least one channel, so a state without raw data simply gets no grid.
  if (!st.raw.ChannelList.IsEmpty())
    st.raw.ChannelList[0].ChannelGrid = ararofdoubleM{arofdoubleM{1.375, 2.375}};
}

inline void FillMethods(MainState& st) {
  OtherMethodStores& m = st.methods;
  GravityMagneticStore& gm = m.gravityMagnetic;
  gm.MagneticSurvey = true;
  gm.GMFieldSettings = arofdoubleM{48000.5, 65.25, 4.125};
  gm.Pairs = arofcomplexM{{0.5, -1.5}};
  obs p;
  p.X = 5.125;
  p.Y = 6.125;
  p.Z = 3.5;
  p.Reserved1 = 4.5;
  p.Reserved2 = 5.5;
  p.Reserved3 = 6.5;
  p.Reserved4 = 7.5;
  p.Pos = 8.5;
  p.GravBelowSurface = true;
  p.GravHeight = 11.5;
  p.MagHeight = 12.5;
  p.Reserved5 = 13.5;
  p.Reserved6 = 14.5;
  // Observed, raw and calculated values all differ because save mode 1 puts the calculated one in
  // both other places: 0.0155 and 0.0195 must then both read back as 0.0215.
  p.GravObs = 0.0155;
  p.MagObs = 48100.5;
  p.Reserved7 = 17.5;
  p.Reserved8 = 18.5;
  p.GravObsRaw = 0.0195;
  p.MagObsRaw = 48200.5;
  p.GravCalc = 0.0215;
  p.MagCalc = 48300.5;
  p.Line = 23.5;
  p.Reserved9 = true;
  p.Reserved10 = 25;
  p.Reserved11 = -26;
  p.Reserved12 = "g1";
  p.Reserved13 = 28;
  p.MagWeight = 29.5;
  p.GravWeight = 30.5;
  p.GravComponent = 31;
  p.MagComponent = 32;
  p.GravBase = 33.5;
  p.MagBase = 34.5;
  p.GravHeightType = 35;
  p.MagHeightType = 36;
  // The second point keeps its defaults. The count and the first point's X and Y form the run 2,
  // 5.125, 6.125 by which a test finds the point count.
  gm.GMPoints = DynArray<obs>{p, obs{}};
  sppoint sp;
  sp.mX = 1.5;
  sp.nX = 2.5;
  // Midpoint of mX and nX.
  sp.position = 2.0;
  sp.observed = -0.0125;
  sp.calculated = -0.0115;
  m.SPPoints = SPPointList{sp};
  // For k = 2 this gives true, 2.25, the pair (2.5, 11.5) and 2.75.
  for (int k = 0; k < 4; ++k)
    m.timeDomain.kinds[static_cast<std::size_t>(k)] =
        ColeColeKindSettings{k % 2 == 0, k + 0.25, complex{k + 0.5, k + 9.5}, k + 0.75};
  m.timeDomain.real1 = 0.0825;
  m.timeDomain.int1 = 17;
  m.timeDomain.switches = {false, true};
  m.timeDomain.reals = {1.0625, 2.0625, 3.0625};
  m.timeDomain.int2 = -4;
  m.redox = RedoxSettings{6, 0.3125, 0.6875, 1.3125};

  MTStore& mt = m.mt;
  mt.Frequencies = arofdoubleM{1.0, 10.0, 100.0};
  MTStation station;
  station.x = 12.5;
  station.y = 0.25;
  for (int mode = 0; mode < 2; ++mode) {
    const double b = 100.0 * (mode + 1);
    station.rhoCalculated[mode] = arofdoubleM{b + 1.5, b + 2.5, b + 3.5};
    // The gap in the middle takes the no-value mark through a save. The finite neighbours matter
    // for mode 1: if that mode had no observed values at all, reading would leave
    // DETinversionEnabled off.
    station.rhoObserved[mode] = arofdoubleM{b + 1.25, NoValue, b + 3.25};
    station.phaseCalculated[mode] = arofdoubleM{45.5, 46.5, 47.5 + mode};
    station.phaseObserved[mode] = arofdoubleM{44.5, 45.75, 48.5 + mode};
  }
  // The old-layout helper finds the tipper by its count 3 and first four numbers, then removes 7 +
  // 7 + 4 reals: two lists of three pairs and one of three weights, each with its count. Another
  // number of frequencies would make it cut in the wrong place.
  station.tipperObserved = arofcomplexM{{0.1, 0.2}, {0.3, 0.4}, {NoValue, NoValue}};
  station.tipperCalculated = arofcomplexM{{0.15, 0.25}, {0.35, 0.45}, {0.55, 0.65}};
  station.tipperWeights = arofdoubleM{1.0, 0.5, 0.0};
  station.phaseWeights[0] = arofdoubleM{2.75};
  station.staticShift[0] = 18.25;
  station.staticShift[1] = 19.25;
  // Written as the length 4 and the character codes 77, 84, 45, 49. The old-layout helper searches
  // for that run and counts on from it to the five MT ticks it removes.
  station.name = "MT-1";
  mt.Stations = MTStationList{station};
  // Copied only once the first lists are complete, since replacing those later would not change
  // the second pair. After a read the tests expect both pairs to share their lists.
  mt.Frequencies2 = mt.Frequencies;
  mt.Stations2 = mt.Stations;
  mt.Mode = 1;
  mt.WithStaticShifts = true;
  mt.Weight = 0.375;
  mt.IvertMTdata1 = true;
  mt.Emode1 = true;
  mt.DETinversion1 = true;
  mt.DETinversionEnabled = true;
  mt.ipper1 = true;
  mt.EffBerdImpedance = true;
  st.flags.MTEffInversion = true;

  // The stored settings records hold the limits the settings block lacks. The record of
  // resistivity is applied when a project is read (the window opens showing
  // resistivity): what it holds of the settings block is what a save writes there.
  st.startModel.maxres0 = 5000.5;
  st.startModel.minres1 = 0.0625;
  // All 200 entries start as the no-value mark, so only the two set below carry a setting.
  st.scripts.ParamSettings[0] = arofdoubleM(200, NoValue);
  st.scripts.ParamSettings[0][43] = st.startModel.maxres0;
  // Takes the number as it stands at this moment, so a later change to kept.StoredNumber would
  // leave the record out of step.
  st.scripts.ParamSettings[0][3] = st.kept.StoredNumber;
  st.scripts.ParamSettings[1] = arofdoubleM(200, NoValue);
  st.scripts.ParamSettings[1][42] = st.startModel.minres1;
  st.crossline.CrosslineOffsets = arofdoubleM{0.0, 1.5};

  st.flags.HasSRT = true;
  aasource shot;
  shot.X = 4.25;
  shot.RecX = arofdoubleM{0.5, 1.5};
  // The depth, the count 1 and the single receiver depth are the run 8.25, 1, 2.5 that the helper
  // cuts out for files before 143. A second receiver depth would break that.
  shot.Depth = 8.25;
  shot.RecDepth = arofdoubleM{2.5};
  shot.Observed = arofdoubleM{0.0105, 0.0205};
  shot.Calculated = arofdoubleM{0.0107, 0.0207};
  m.refraction.SeismicSurvey = adatasurv{shot};
  m.refraction.Invertgeometry1 = true;
  m.refraction.InvertSRTdata1 = true;
  st.joint.WeightSRT = 0.325;
  // Set here and not with the model because the switch is stored in the methods block.
  st.kept.models.layered.LayeredSwitch = true;

  st.flags.HasTDEM = true;
  m.tdem.Data.TEMTimeDomain = false;
  m.tdem.InvertTDEMdata1 = true;
  st.joint.WeightTDEM = 0.425;
  tem::ProfileData& profile = m.tdem.Data.TEMProfile;
  profile.ChannelList = arofdoubleM{3.125};
  profile.SecondChannelList = arofdoubleM{5.125, 6.125};
  tem::StationData tem;
  tem.Position = 9.125;
  tem.ModelColumn = 4;
  tem.StationName = "TEM-1";
  tem.Easting = 10.125;
  tem.Northing = 11.125;
  // Observed and calculated values go to index 0 and weights to index 1, so a mix-up of the two
  // indices shows.
  tem.ObservedValues[0] = ararofdoubleM{arofdoubleM{1e-3, 2e-3}};
  tem.CalculatedValues[0] = ararofdoubleM{arofdoubleM{1.1e-3, 2.1e-3}};
  tem.DataWeights[1] = ararofdoubleM{arofdoubleM{7.0}};
  tem.Configuration.OutputType = 1;
  tem.Configuration.SourceKind = 2;
  tem.Configuration.SourceCode = 3;
  tem.Configuration.SourceVertices = arofcomplexM{{0.5, 0.75}};
  tem.Configuration.SourceHeight = 12.125;
  tem.Configuration.ReceiverHeight = 13.125;
  tem::ABCDMNOPrecords loop;
  loop.Scale = 50.5;
  loop.ReceiverKind = tem::kReceiverLoop;
  loop.DbDt = true;
  loop.OwnSourceVertices = arofcomplexM{{-25.0, -25.0}, {25.0, 25.0}};
  tem::timerecord wave;
  wave.WaveKind = tem::kTrapezoidWave;
  wave.OnTime = 0.5;
  wave.OffTime = 1.5;
  wave.PulseCount = 2;
  wave.RampOn = 2.5;
  wave.RampOff = 3.5;
  wave.Impulses = arofcomplexM{{1.0, 2.0}};
  loop.Waveforms = DynArray<tem::timerecord>{wave};
  // Members are time, key, width and waveform index, but the file puts the waveform index before
  // the width. With the leading highest index, 1, two gates take 1 + 2 * 4 = 9 reals, the number
  // removed for files before 131.
  loop.Gates = DynArray<tem::TEMGate>{{0.25, 0.5, 0.75, 3}, {1.25, 1.5, 1.75, 4}};
  tem::ABCDMNOPrecords bare;  // no gates: stored as the index -1
  // The tests look for 60.5 followed by five zeros and -1, so the lists of this item have to stay
  // empty.
  bare.Scale = 60.5;
  bare.ReceiverKind = tem::kElectricDipoleReceiver;
  tem.Configuration.Items = tem::ABCDMNOParray{loop, bare};
  profile.TEMStations = tem::arStationData{tem};
}

inline void FillDisplay(MainState& st) {
  DisplayKept& d = st.kept.display;
  st.prep.Perpendiculararray1 = true;
  d.picture.FileName = "pictures/bg.png";
  d.picture.InsertTopography = true;
  d.terms = InversionTermSettings{3, 2};
  st.inversionMenus.Robust = true;
  st.inversionMenus.LayeredTerm = true;
  st.inversionMenus.LayeredTermWeight = 0.6875;
  st.inversionMenus.LayeredTopOffRows = 4;
  st.inversionMenus.LayeredWindow = 9;
  DisplayTicks& t = d.ticks;
  t.BGimage1 = t.DisplayColorScale1 = true;
  st.display.Fittinginpercents1 = st.display.Alternativesmooth1 = true;
  t.Invertrhoeta1 = t.ransparent1 = t.invertwater1 = t.Axisbehind1 = true;
  st.prep.AM21 = true;
  // Differs from AM21 so that swapped flags are noticed.
  st.prep.MN21 = false;
  st.meshConstructor.MaxAdditionalNumber = 7;
  st.kept.models.layered.ParameterChoice = 2;
  Viewer3DState& v = d.viewer3d;
  // The count 2, the first name's length 10 and its first letter, code 108, help a test locate
  // this list. The second name carries non-ASCII bytes through the file.
  v.SectionNames = arofstrM{"line 1.sec", "\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x8f.sec"};
  v.HookSwitch = true;
  v.HookInstalled = true;
  v.AxisScales = {1.0, 2.0, 0.5};
  v.Ranges = arofcomplexM{{1.0, 1000.0}};
  v.PaletteStepped = true;
  v.CheckBox5 = true;
  v.MSuseext = false;  // the default is ticked
  v.Palette = "3 0 255 16711680";
  v.ChartZoom = 85;
  v.ChartView = {15.5, -30.5};
  v.ChartAxes = {"left 1", "depth 2", "bottom 3"};
  v.PictureButtonImage = 2;
  v.Edit1 = "1:2:0.5";
  st.display.PsZAxis = 0;
  d.Toolbox = DynArray<ToolboxElement>{
      ToolboxElement{2, "well", arofcomplexM{{3.0, 0.0}, {3.0, 9.5}}, "W-1"}};
  st.inversion.NaturalSmoothness = true;
  st.inversion.Groupcells1 = false;
  SectionScales& a = st.scales;
  a.GraphAxis = {{{"ga00", "ga01"}, {"ga10", "ga11"}}};
  a.GraphColorBar = {{{"-999 1 2", "gc01"}, {"gc10", "gc11"}}};
  // The last four entries are empty on purpose of coverage: empty texts must keep their places
  // too.
  a.ModelColorBar = {"mc0", "mc1", "mc10", "mc11", "", "", "", ""};
  a.PseudoAxis = "pseudo axis";
  a.PseudoAxisDefault = "pseudo axis at start";
  ChartTexts& c = d.charts;
  c.PseudoSectionSeries = {"s1", "s2", "s3"};
  c.ModelSectionSeries = "ms";
  c.ModelSectionColorScale = "-999 model scale";
  c.ModelSectionLeftAxis = "ml";
  c.ModelSectionBottomAxis = "mb";
  // The texts are out of numerical order, so what counts is the position and not the digit.
  c.PseudoSectionColorScales = {"c3", "c1", "c2"};
  c.PseudoSection3Axes = {"p3l", "p3b"};
  c.PseudoSection1Axes = {"p1l", "p1b"};
  c.PolygonChartSettings = "poly";
  c.PolygonChartAxes = {"pl", "pb"};
  d.ObsGraphs = CurvePlotterTexts{"obs params", {"o1", "o2"}};
  d.CalcGraphs = CurvePlotterTexts{"calc params", {"k1", ""}};
  st.water.ResistivityProfileLoaded = true;
  st.water.WaterResistivityProfile = arofcomplexM{{0.0, 25.5}, {100.0, 30.5}};
  // One choice spread over two blocks: the three cutting ticks of the methods block are off and
  // the display block's own tick is on.
  st.cut.Mode = CutMode::UserDefined;
  st.cut.UserCuttingPolygon = arofcomplexM{{10.0, 0.5}, {20.0, 5.5}, {30.0, 2.5}};
  st.cut.RayCuttingPolygon = arofcomplexM{{0.0, 1.0}, {40.0, 1.0}};
  st.prep.ArrayReassign = arrayreassign::Symmetric;
  // Differs from -1, the value an old file without this item gives.
  st.prep.RecordFilterIndex = 3;
}

}  // namespace qv::testing
