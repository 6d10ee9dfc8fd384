/*
 * Carries the window's state and the shown section into the calculation engine before a run.
 * HandOverSurvey brings the settings, electrodes and data, and HandOverModel then brings the grid,
 * the background and the water values; the forward and the inversion path both call them in this
 * order. The inversion path adds cell groups, limits, stopping rules and the joint terms, and ties
 * the engine's results to the section's own grids. A section without cells ends either path with
 * false. The forward path also runs the calculation, while HandOverInversion leaves the start to
 * its caller.
 */
#include "mainwindow/calc_handover.h"

#include "engine/joint/partner_choice.h"
#include "engine/joint/tem_term.h"
#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/apriori_boundaries.h"
#include "mainwindow/model_slot_copies.h"
#include "mainwindow/seismic_handover.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

bool HasCells(const ModelSectionData& section) {
  // LastColumn and LastRow are indexes, and nodes outnumber cells by one: LastColumn = 9 means 10
  // cells and 11 x nodes.
  return section.LastColumn >= 0 && section.LastRow >= 0 && !section.ValueLayers.IsEmpty() &&
         section.XNodes.Length() == section.LastColumn + 2 &&
         section.ZNodes.Length() == section.LastRow + 2;
}

// The values the section shows, [column][row] (overlays over layer 0).
ararofdoubleM ShownGrid(const ModelSectionData& section) {
  ararofdoubleM grid = MakeMatrix<arofdoubleM>(section.LastColumn + 1, section.LastRow + 1);
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r) grid[c][r] = section.CellValue(c, r);
  return grid;
}

// The cell groups of the inversion: the state's when it holds one per model layer and
// grouping is on; otherwise grouping goes on with every layer its own cells.
Points InversionCellGroups(MainState& state, int layers) {
  InversionSettings& inv = state.inversion;
  // A group list made for another number of layers no longer fits the model, so it is replaced in
  // the state itself and grouping is switched on. Three layers give {1, 0}, {1, 1}, {1, 2}. The
  // engine receives a copy of the list.
  if (!inv.GroupCells || inv.LayerGroups.Length() != layers) {
    inv.GroupCells = true;
    inv.LayerGroups = Points(layers);
    for (int i = 0; i < layers; ++i) inv.LayerGroups[i] = {1, i};
  }
  return CopyPoints(inv.LayerGroups);
}

}  // namespace

// Builds a fresh settings object, so a member not assigned here keeps the default of CalcSettings
// and nothing carries over from an earlier run.
CalcSettings EngineSettings(const MainState& st, const ModelSectionData& section,
                            const CalcRunOptions& options) {
  CalcSettings s;
  s.ParamMode = st.view.ParamMode;
  s.SignedResistanceData = st.raw.SignedResistance;
  s.Strike = st.frame.Strike;
  s.OffLineElectrodes = st.raw.HasYCoordinates;
  s.StrikeOffsets = st.crossline.CrosslineOffsets;
  s.DistanceTable = st.crossline.PairDistances;
  s.DistanceOffsets = st.crossline.PairOffsets;
  s.TopoPoints = st.raw.TopoPoints;
  s.IPUnitFactor = st.display.IPUnitFactor;
  s.SectionXNodes = section.XNodes;
  s.SectionSurface = section.SurfaceDepth;
  s.WaterLevel = st.raw.WaterLevel;
  s.InvertWater = st.water.InvertWater;
  s.PolygonChartVisible = options.PolygonChartVisible;
  s.ModelSectionVisible = options.ModelSectionVisible;
  s.BackgroundImage = options.BackgroundImage;
  s.PseudoSectionVisible = options.PseudoSectionVisible;
  s.PrepareOnly = options.PrepareOnly;
  s.QuietInversion = options.QuietRun;
  s.WindowedInversionActive = st.flags.WindowInProgress;
  // Filled just while a windowed run is in progress, and cloned so that the run has its own line
  // nodes.
  if (st.flags.WindowInProgress) s.FullLineTopography = st.flags.LineNodes.Clone();
  // The limits of both parameters go over here; HandOverInversion picks the pair of the one being
  // inverted by ParamMode.
  s.minres0 = st.startModel.minres0;
  s.maxres0 = st.startModel.maxres0;
  s.minres1 = st.startModel.minres1;
  s.maxres1 = st.startModel.maxres1;
  s.CheckBox4 = st.setup.CheckBox4;
  s.SeismicDataWeight = st.joint.WeightSRT;
  s.TDEMDataWeight = st.joint.WeightTDEM;
  s.InvertTDEMdata1 = st.methods.tdem.InvertTDEMdata1;
  s.TEMCone = st.methods.tdem.Cone;
  s.GravityDataWeight = st.joint.WeightGravity;
  s.MagneticDataWeight = st.joint.WeightMagnetic;

  const MenuTicks& m = st.kept.menus;
  const InversionMenus& im = st.inversionMenus;
  s.Limbasedinv1 = im.Limbasedinv1;
  s.Fulloptimization1 = im.Fulloptimization1;
  s.Lengthstepoptimize1 = m.Lengthstepoptimize1;
  s.Diagonalflatnessfilter1 = m.Diagonalflatnessfilter1;
  s.Completejacobien1 = m.Completejacobien1;
  s.OFFoutofcut1 = st.kept.display.ticks.OFFoutofcut1;
  s.Averagewindow1 = m.Averagewindow1;
  s.SelectedReference = m.Selectedreference1;
  s.Wholemodelinv1 = im.Wholemodelinv1;
  s.Seismic2 = m.Seismic2;
  s.Gradientauto1 = st.methods.refraction.Gradientauto1;
  s.Gravitydata1 = m.Gravitydata1;
  s.Magneticdata1 = m.Magneticdata1;
  s.IPdata1 = m.IPdata1;
  s.BackgroundVoff1 = m.BackgroundVoff1;
  s.BGimage1 = st.kept.display.ticks.BGimage1;
  s.Alernativecriteria1 = st.kept.display.ticks.Alernativecriteria1;
  s.CorrelationMode = st.kept.display.terms.CorrelationCC;
  s.CrossGradientWeight = st.kept.CrossGradientPushing;
  s.CouplingTopOffRows = st.kept.CrossGradientOffLayers;
  s.CouplingBottomOffRows = st.kept.display.terms.CrossGradientDownOffLayers;
  s.Invertvisible1 = m.Invertvisible1;
  s.Displayprocess1 = m.Displayprocess1;
  s.Automaticethascale1 = im.Automaticethascale1;
  s.Automaticsresscale1 = im.Automaticsresscale1;
  s.ResolutionMode = im.ResolutionLevel;
  s.RobustSmoothness = im.Robust;
  s.LayeredTerm = im.LayeredTerm;
  s.LayeredTermWeight = im.LayeredTermWeight;
  s.LayeredTopOffRows = im.LayeredTopOffRows;
  s.LayeredWindow = im.LayeredWindow;
  s.NaturalSmoothness = st.inversion.NaturalSmoothness;
  s.AverageWindowX = st.inversion.AverageWindowX;
  s.AverageWindowZ = st.inversion.AverageWindowZ;
  s.Groupcells1 = st.inversion.Groupcells1;
  s.Bondbypseudosection1 = st.cut.PseudosectionBounded;
  // The stored angle counts in the ByAngle mode alone; with another mode 0 is passed, whatever
  // angle was left in the state.
  s.CuttingAngle = st.cut.Mode == CutMode::ByAngle ? st.cut.CuttingAngle : 0.0;
  s.Fittinginpercents1 = st.display.Fittinginpercents1;
  s.MTEffInversion = st.flags.MTEffInversion;
  // "Invert MT data" and its switches.
  const MTStore& mt = st.methods.mt;
  // The switch alone is not enough: without stations the joint MT part stays off.
  s.MTJoint = mt.IvertMTdata1 && !mt.Stations.IsEmpty();
  s.MTStaticShifts = mt.WithStaticShifts;
  s.MTWeight = mt.Weight;
  s.MTResistivityWeight = mt.AppResWeight;
  s.Mmode1 = mt.Mmode1;
  s.Emode1 = mt.Emode1;
  s.ipper1 = mt.ipper1;
  s.MTBerdImpedance = mt.EffBerdImpedance;
  // Lines with fewer than two points drop out here, so an index into BoundaryLines need not match
  // the one in the state's list.
  s.BoundaryLines = GetBoundaryPoints(st.boundaries.Lines);
  s.BoundaryMode = st.flags.BoundaryMode;
  return s;
}

// Gives the conductivity of the half-space around the model, in either parameter mode; 0 stands
// for a resistivity that is not above 0.
double BackgroundConductivity(const MainState& st, const ModelSectionData& section) {
  if (st.view.ParamMode == 1) {
    const double rho = st.startModel.StartResistivity;
    // The half-space value is a percentage here and lowers the conductivity of the start
    // resistivity: 10 percent at 100 gives 0.9 / 100 = 0.009.
    return rho > 0.0 ? (1.0 - section.HalfspaceValue / 100.0) / rho : 0.0;
  }
  return section.HalfspaceValue > 0.0 ? 1.0 / section.HalfspaceValue : 0.0;
}

void SettingsToEngine(const MainState& st, ResForwardInvers& calc) {
  const bool water = st.raw.WaterLevel != NoValue;
  calc.waterLevel = st.raw.WaterLevel;
  calc.waterSurface = st.frame.WaterSurfaceDepth;
  calc.waterRes = st.water.WaterResistivity;
  // Without a water level the row count is forced to 0, so the sublayer setting has no effect on
  // land.
  calc.waterRows = water ? st.water.WaterSublayers : 0;
  // Works on the engine's electrode list, so HandOverSurvey must have filled it; called earlier,
  // this would mark the electrodes of the previous run.
  for (elecrec& e : calc.electrodes) e.onSurfaceEngine = e.onSurface;
}

// Fills what does not depend on the cell grid. It has to precede HandOverModel, whose water step
// reads the electrodes set here.
void HandOverSurvey(const MainState& st, const ModelSectionData& section,
                    const CalcRunOptions& options, ResForwardInvers& calc) {
  calc.ApplySettings(EngineSettings(st, section, options));
  calc.ipMode = st.view.ParamMode;
  // An empty matrix tells the engine that there is no second parameter, and clears one left from
  // earlier data.
  calc.modelRes = st.raw.HasIP ? CopyDoubleMatrix(section.OtherValues) : ararofdoubleM();
  calc.sourceElectrodes = st.lists.CurrentElectrodeIndexes;
  calc.linePositions = st.lists.ElectrodeXPositions;
  calc.electrodes = st.data.Electrodes;
  calc.data = st.data.Sources;
  calc.geometryChanged = st.flags.GeometryChanged;
  calc.secondaryScheme = st.inversion.SecondaryPotential;
  calc.bCurrentFactor = st.raw.NTermSign;
  calc.topoFlattening = section.TopoDecay;
  // The section's one topography coefficient also places the a-priori boundaries.
  calc.meshDeformation = section.TopoDecay;
  const InversionMenus& im = st.inversionMenus;
  calc.modelNorm = im.l2smooth1;
  calc.staticShiftMode = im.StaticShiftMode;
  calc.staticShiftBound = im.StaticShiftFactor;
  calc.lineSearch = im.optimdf;
  calc.facdec = im.facdec;
  calc.ipPseudoLogCoefficient = im.IPPseudoLogCoefficient;
  calc.resistancePseudoLogFactor = im.SresPseudoLogCoefficient;
}

bool HandOverModel(const MainState& st, const ModelSectionData& section, ResForwardInvers& calc,
                   bool forInversion) {
  // Tested before calc is touched, so on false the engine keeps its former model.
  if (!HasCells(section)) return false;
  // The engine gets the values as shown, overlays included, in a grid of its own; its work on
  // calc.model does not reach the section.
  calc.model = ShownGrid(section);
  calc.gridX = CopyDoubles(section.XNodes);
  calc.gridDepth = CopyDoubles(section.ZNodes);
  // The surface is used when it has one depth per x node; otherwise a new array of that length
  // takes its place, so gridTopo matches gridX in both cases.
  calc.gridTopo = section.SurfaceDepth.Length() == section.XNodes.Length()
                      ? CopyDoubles(section.SurfaceDepth)
                      : arofdoubleM(section.XNodes.Length());
  calc.bgConductivity = BackgroundConductivity(st, section);
  SettingsToEngine(st, calc);
  // Comes last because the grid, the model and the water values have to be in calc before the grid
  // is padded. A forward run passes false for both arguments, even with InvertWater on.
  if (st.raw.WaterLevel != NoValue)
    calc.SetupPaddedGrid(forInversion, forInversion && st.water.InvertWater);
  return true;
}

// Runs one forward calculation for the shown section. False means no cells or a failed
// calculation; calc may by then hold the new survey, while the state's flags are unchanged.
bool RunForwardCalculation(MainState& st, const ModelSectionData& section,
                           const CalcRunOptions& options, ResForwardInvers& calc) {
  // The mesh is built anew unless it was built for this very grid.
  const bool newMesh = st.flags.ModelChanged || st.flags.GeometryChanged || calc.nodeCount == 0 ||
                       st.raw.WaterLevel != NoValue ||
                       calc.gridX.Length() != section.XNodes.Length() ||
                       calc.gridDepth.Length() != section.ZNodes.Length();
  // newMesh has to be settled before this point, because HandOverModel overwrites calc.gridX and
  // calc.gridDepth and the length tests would then find no difference. These tests compare node
  // counts alone; nodes moved without a change of count need ModelChanged or GeometryChanged to be
  // set.
  HandOverSurvey(st, section, options, calc);
  if (!HandOverModel(st, section, calc, false)) return false;
  if (!calc.CalcForward(newMesh)) return false;
  // Cleared after success alone, so a failed run asks for a new mesh again next time.
  // GeometryChanged is left as it is, and while it is set each call rebuilds the mesh.
  st.flags.ModelChanged = false;
  st.flags.HasModel = true;
  return true;
}

// Fills the engine for an inversion without starting it. The cell test comes first because the
// next step may change the state's groups and a later one takes layer 0 of the section.
bool HandOverInversion(MainState& st, const ModelSectionData& section,
                       const CalcRunOptions& options, ResForwardInvers& calc) {
  if (!HasCells(section)) return false;
  const InversionSettings& inv = st.inversion;
  const bool ip = st.view.ParamMode == 1;
  // 1-2. Cell groups and the setup values.
  calc.cellGroups = InversionCellGroups(st, section.LastRow + 1);
  calc.groupsGiven = true;
  calc.reducedTopRows = st.setup.SpinEdit1;
  // Must precede ChoosePartner, which reads the settings and the ipMode that this call puts into
  // calc.
  HandOverSurvey(st, section, options, calc);
  // The cross-gradient partner of the run, from the switches and the parameter shown.
  calc.jointTerms.ChoosePartner(ChosenPartner(calc.Settings(), calc.ipMode));
  // 3.
  calc.eps = inv.es;
  calc.epsOther = inv.esOther;
  calc.alpha = inv.alfa;
  // 4.
  calc.targetRMS = inv.minRMS;
  calc.useTargetRMS = inv.useRms;
  calc.rmsReduction = inv.RMSred;
  calc.useRmsReduction = inv.UseRMSred;
  calc.iterCount = inv.IterNumb;
  // The choice counts for data with IP; without them it is passed as 0.
  calc.setupChoice = st.raw.HasIP ? inv.FlatnessFilterSource : 0;
  calc.focusingModelGrid = st.inversionMenus.FlatnessFilterGrid.Clone();
  calc.useIterCount = inv.UseIterNumb;
  // The limits follow the parameter being inverted: the pair ending in 1 for ParamMode 1, the pair
  // ending in 0 otherwise.
  calc.minValue = ip ? st.startModel.minres1 : st.startModel.minres0;
  calc.maxValue = ip ? st.startModel.maxres1 : st.startModel.maxres0;
  calc.robustWeights = inv.robustweights;
  calc.startModelApriori = inv.StartModelAsApriori;
  calc.inversionStyle = inv.InversionStyle;
  calc.secondaryScheme = inv.SecondaryPotential;
  // 5.
  calc.cellBounds = CopyComplexMatrix(section.Bounds);
  calc.damping = inv.DampingFac;
  calc.flatnessRatio = inv.FlatnessRatio;
  calc.cellFixed = CopyBoolMatrix(section.Fixed);
  // The result needs no test, since HasCells already passed above. The first true asks for the
  // inversion's padding when there is a water level, the second follows InvertWater.
  HandOverModel(st, section, calc, true);
  // The result comes back into the section's own grids.
  calc.SectionGrid = section.ValueLayers[0];
  calc.SectionPolarizabilityGrid = section.OtherValues;
  // The MT objects must already be in calc, while the TEM and gravity-magnetic terms are made anew
  // by the calls below.
  HandOverMTStations(st, calc);
  HandOverTEMStations(st, calc);
  HandOverGravityMagnetics(st, section, calc);
  HandOverSeismicShots(st, calc);
  calc.PartnerRange = st.kept.PartnerRange;
  return true;
}

void HandOverMTStations(const MainState& st, ResForwardInvers& calc) {
  // The MT objects compute on the store's own lists, so the calculated values they
  // write are at once the store's.
  const MTStore& mt = st.methods.mt;
  // Dereferenced at once, so calc must hold an MT term by now; HandOverMTObjects is what puts one
  // there.
  const MTTerm& term = *calc.MagnetotelluricTerm();
  for (MTForwardInvers2d* object : {term.First(), term.Second()}) {
    // Either object may be missing, so a term with one or none is passed through.
    if (!object) continue;
    object->stations = mt.Stations;
    object->omegas = mt.Frequencies;
  }
}

// Wraps the two objects in a term bound to calc's joint rows. It belongs before
// HandOverMTStations, which reaches the objects through this term.
void HandOverMTObjects(ResForwardInvers& calc, MTForwardInvers2d* first,
                       MTForwardInvers2d* second) {
  calc.jointTerms.Put(std::make_unique<MTTerm>(calc.jointRows, first, second));
}

void HandOverTEMStations(MainState& st, ResForwardInvers& calc, tem::TEMPool* pool) {
  // The term computes on the store's own stations, so the layered models and responses
  // it makes are at once the store's.
  TDEMStore& tdem = st.methods.tdem;
  if (tdem.Data.TEMProfile.TEMStations.IsEmpty()) {
    // A term from an earlier run would otherwise stay in calc and take part with stations that are
    // gone.
    calc.jointTerms.Remove<TEMTerm>();
    return;
  }
  calc.jointTerms.Put(
      std::make_unique<TEMTerm>(calc.jointRows, tdem.Data, tdem.Calculation, tdem.Model, pool));
}

// Makes a new term on each call, even without points, so nothing remains of an earlier one.
void HandOverGravityMagnetics(const MainState& st, const ModelSectionData& section,
                              ResForwardInvers& calc) {
  const GravityMagneticStore& store = st.methods.gravityMagnetic;
  auto term = std::make_unique<GMTerm>();
  GMJointTerms& t = term->terms;
  t.GMKind = st.kept.menus.Magneticdata1 ? 1 : 0;
  t.GMFieldSettings = store.GMFieldSettings.Clone();
  t.SectionX = CopyDoubles(section.XNodes);
  t.SectionSurface = section.SurfaceDepth.Length() == section.XNodes.Length()
                         ? CopyDoubles(section.SurfaceDepth)
                         : arofdoubleM(section.XNodes.Length());
  // Unlike the MT and TEM handovers, the points are copied field by field. Calculated values the
  // engine writes into the term therefore stay there and do not change the store by themselves.
  t.GMPoints = DynArray<GMPoint>(store.GMPoints.Length());
  for (int i = 0; i < store.GMPoints.Length(); ++i) {
    const obs& o = store.GMPoints[i];
    GMPoint& p = t.GMPoints[i];
    p.x = o.Pos;
    p.surface = o.Z;
    p.gravityHeight = o.GravHeight;
    p.magneticHeight = o.MagHeight;
    p.gravityObserved = o.GravObs;
    p.magneticObserved = o.MagObs;
    p.gravityCalculated = o.GravCalc;
    p.magneticCalculated = o.MagCalc;
    p.gravityType = o.GravComponent;
    p.magneticType = o.MagComponent;
    p.gravityBase = o.GravBase;
    p.magneticBase = o.MagBase;
  }
  // The term passes to calc here, so it has to be filled before; the local pointer is empty
  // afterwards.
  calc.jointTerms.Put(std::move(term));
}

}  // namespace qv
