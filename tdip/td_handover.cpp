/*
 * Sets up a time-domain object from the resistivity engine. A full preparation first brings the
 * engine's wavenumbers, mesh, cell map and smoothing filter up to date, then copies them with the
 * electrodes and data into td; otherwise td keeps the set-up it has. Both ways then load channels,
 * background and model grids, and add water layers where there is a water level. The order
 * matters, because the copy replaces td's records and takes the engine as it stands at that
 * moment.
 */
#include "tdip/td_handover.h"

#include <algorithm>

#include "numeric/array_helpers.h"

namespace qv {

namespace {

// Converts nodes and cells field by field, as the two engines use different record types. The grid
// lines are cloned, so later changes to td's grid do not reach calc.
void TakeOverMesh(const ResForwardInvers& calc, ResForwardInversTD& td) {
  td.TDNodeColumns = calc.columnCount;
  td.TDNodeRows = calc.rowCount;
  td.NodeCount = calc.nodeCount;
  td.CellCount = calc.elements.Length();
  td.Nodes = td::arnode(calc.nodes.Length());
  for (int i = 0; i < calc.nodes.Length(); ++i)
    td.Nodes[i] = {calc.nodes[i].x, calc.nodes[i].z, calc.nodes[i].boundaryKind};
  td.Elements = td::artr(calc.elements.Length());
  for (int i = 0; i < calc.elements.Length(); ++i) {
    const MeshElement& e = calc.elements[i];
    td::trrec& c = td.Elements[i];
    std::copy(e.stiffness.begin(), e.stiffness.end(), c.Stiffness);
    c.MassDiagonal = e.massDiag;
    c.MassOffDiagonal = e.massOff;
    std::copy(e.nodeIndex.begin(), e.nodeIndex.end(), c.Nodes);
    c.Column = e.cellColumn;
    c.Row = e.cellRow;
  }
  td.CentreX = calc.bcSourceX;
  td.CentreZ = calc.bcSourceZ;
  // The model grid's lines, and the whole padded mesh's.
  td.NodeX = calc.gridX.Clone();
  td.NodeZ = calc.gridDepth.Clone();
  td.NodeSurface = calc.gridTopo.Clone();
  td.ColumnBounds = calc.nodeX.Clone();
  td.RowBounds = calc.nodeDepth.Clone();
  td.BoundsSurface = calc.nodeTopo.Clone();
  td.WaterLevel = calc.waterLevel;
  td.WaterSurface = calc.waterSurface;
  td.WaterResistivity = calc.waterRes;
  td.WaterSublayers = calc.waterRows;
}

void TakeOverModelSpace(const ResForwardInvers& calc, ResForwardInversTD& td) {
  td.Wavenumbers = calc.waves.Clone();
  td.WavenumberWeights = CopyDoubleMatrix(calc.waveWeights);
  td.WavenumberCount = calc.waveCount;
  td.SourceElectrodes = calc.sourceElectrodes.Clone();
  const CellParameterMap& map = calc.cellMap;
  td.CellParam = CopyIntMatrix(map.cellParameter);
  td.ParamCells = arPoints(map.parameterCells.Length());
  for (int g = 0; g < map.parameterCells.Length(); ++g)
    td.ParamCells[g] = map.parameterCells[g].Clone();
  td.ParamGroup = map.usedParameters.Clone();
  // This receives the number of used parameters, the length of ParamGroup.
  td.CellsPerParam = map.usedParameters.Length();
  td.FlatnessFilter = td::arfilt(calc.FlatnessFilter.Length());
  for (int p = 0; p < calc.FlatnessFilter.Length(); ++p) {
    const arFilterLink& links = calc.FlatnessFilter[p];
    td.FlatnessFilter[p] = DynArray<td::filtrec>(links.Length());
    // Column, kind and weight are carried over; the fourth value starts at 1.0 for every link.
    for (int k = 0; k < links.Length(); ++k)
      td.FlatnessFilter[p][k] = {links[k].Col, links[k].Kind, links[k].Weight, 1.0};
  }
  td.HasSres = calc.Settings().SignedResistanceData;
  td.BFactor = calc.bCurrentFactor;
  td.es = calc.eps;
  td.ReferenceKind = calc.startModelApriori;  // 0 median, 1 previous, 2 start model
  td.DampingFactor = calc.damping;
  td.MaxIterations = calc.iterCount;
  td.UseMaxIterations = calc.useIterCount;
  td.TargetRMS = calc.targetRMS;
  td.StopAtTarget = calc.useTargetRMS;
  td.RobustDataWeights = calc.robustWeights;
  // The model-norm kind is the resistivity inversion's style (1 Occam and 4 focused with
  // robust model weights, 2 and 3 without a reference term), not its smoothness norm.
  td.ModelNorm = calc.inversionStyle > 4 ? 0 : calc.inversionStyle;
  td.FlatnessRatio = calc.flatnessRatio;
  // Lets CalcForward use its workers when there are at least two threads.
  td.Sequential = false;
}

void TakeOverElectrodes(const ResForwardInvers& calc, ResForwardInversTD& td) {
  td.TDElectrodes = td::elecarray(calc.electrodes.Length());
  for (int e = 0; e < calc.electrodes.Length(); ++e) {
    const elecrec& s = calc.electrodes[e];
    td::elecrec& o = td.TDElectrodes[e];
    o.Position[0] = s.x;
    o.Position[1] = s.zModel;
    o.Position[2] = s.zMesh;
    o.Node = s.nearestNode;
    o.Flag = s.onSurface ? 1 : 0;
    // These weights name nodes by number, so electrodes and mesh must be taken from the same state
    // of calc.
    o.NodeWeights = s.nodeWeights.Clone();
  }
}

// One record per record of the engine's data set, with the values of the parameter it
// works on (resistances or IP values in its first slots).
void TakeOverData(const ResForwardInvers& calc, ResForwardInversTD& td) {
  td.Data = td::Asource(calc.data.Length());
  for (int i = 0; i < calc.data.Length(); ++i) {
    const source& s = calc.data[i];
    td::source& o = td.Data[i];
    o.AIndex = s.aIndex;
    o.BIndex = s.bIndex;
    o.MIndexes = s.mIndex.Clone();
    o.NIndexes = s.nIndex.Clone();
    o.DCObs = s.resObs.Clone();
    o.DCObs2 = s.appObs.Clone();
    // Calculated values start as copies of the observed ones and stay so until the first forward
    // pass replaces the DC values.
    o.DCCalc = s.resObs.Clone();
    o.DCCalc2 = s.appObs.Clone();
    o.Weights = s.weight.Clone();
    const int receivers = s.receivers.Length();
    o.Active = arofboolM(receivers);
    o.Receivers = DynArray<td::grpar>(receivers);
    for (int j = 0; j < receivers; ++j) {
      const grpar& r = s.receivers[j];
      o.Receivers[j].AM = r.offsetAM;
      o.Receivers[j].BM = r.offsetBM;
      o.Receivers[j].AN = r.offsetAN;
      o.Receivers[j].BN = r.offsetBN;
      o.Active[j] = r.activeRes;
    }
  }
}

}  // namespace

// Replaces mesh, model space, electrodes and records together, since they refer to each other by
// index. Channels loaded into td earlier are lost with the old records and must be copied again.
void TakeOverResistivitySetup(const ResForwardInvers& calc, ResForwardInversTD& td) {
  TakeOverMesh(calc, td);
  TakeOverModelSpace(calc, td);
  TakeOverElectrodes(calc, td);
  TakeOverData(calc, td);
}

// With full false, calc is not touched and the whole-model extension is left out. The only failure
// reported here is that of AssignTDTimes; it comes before any change to calc and leaves
// wholeModelTD unwritten.
bool PrepareTDCalculation(bool full, ResForwardInvers& calc, ResForwardInversTD& td,
                          TDModelGrids& grids, const TDPreparationInput& input,
                          std::string* message, bool* wholeModelTD) {
  bool whole = false;
  if (full) {
    if (!AssignTDTimes(td, input.FrequencyDomain, input.ChannelTimes, message)) return false;
    // Only empty grids get the start model, so a model already in them is kept.
    if (grids.ModelRes.IsEmpty()) LoadTDStartModel(td.StartValues, input.StartModel, grids);
    whole = input.WholeModel;
    const bool busy = calc.busy;
    calc.busy = true;
    calc.SetupWavenumbers(false);
    // The earlier value is restored rather than false, so a caller that was already busy stays
    // busy.
    calc.busy = busy;
    calc.BuildMesh();
    calc.AssignCellsFromPolygons();
    if (input.InversionStyle != 2 && input.InversionStyle != 3) {
      // Parameters on the left, right or bottom edge of the grid, unless the whole model
      // is inverted.
      const ararofintM& map = calc.cellMap.cellParameter;
      calc.BorderCells = arofboolM(calc.cellMap.parameterCells.Length());
      const int lastColumn = map.IsEmpty() ? -1 : map[0].High();
      for (int r = 0; r < map.Length() && !whole; ++r)
        for (int c = 0; c < map[r].Length(); ++c) {
          const int p = map[r][c];
          if (p < 0 || p >= calc.BorderCells.Length()) continue;
          // One edge cell is enough to mark its whole parameter; the top row alone does not count.
          // In a grid of 3 rows and 6 columns with one parameter per cell, rows 0 and 1 give 2
          // each and row 2 gives 6, so 10 of 18 are marked.
          if (c == 0 || c == lastColumn || r == map.High()) calc.BorderCells[p] = true;
        }
      calc.BuildFlatnessFilter(false);
      calc.ApplyAprioriBoundaries();
    }
    // The copy comes last so that td receives the filter with the a priori boundaries already
    // applied.
    TakeOverResistivitySetup(calc, td);
  }
  if (wholeModelTD) *wholeModelTD = whole;
  const int channels = input.ChannelTimes.Length();
  // This must follow the takeover, which creates the records anew.
  CopyTDChannels(td, input.MainSources ? *input.MainSources : Asource(), channels,
                 input.FrequencyDomain);
  SetTDBackground(td, input.ShowsPolarizability, input.MainBackground);
  SetTDGrids(td, grids);
  if (td.WaterLevel != NoValue) td.AddWaterLayers(true, input.InvertWater);
  // True only after a full preparation, so the extension works on a mesh just taken over and is
  // not repeated on one already extended.
  if (whole) td.ExtendToWholeModel();
  return true;
}

}  // namespace qv
