/*
 * Packs the window state and a prepared calculation object into the byte image of one engine task
 * and writes it to a file. WriteEngineTask calls EncodeEngineTask, which checks the records and
 * the data mask, derives a few combined values and then appends everything to an ExchangeWriter in
 * one fixed sequence. The state and the calculation object must describe the same data set at the
 * time of the call. No labels are passed to the writer, so the order and types of its calls are
 * the format.
 */
#include "mainwindow/engine_task.h"

#include "engine/extended_grid.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/apriori_boundaries.h"
#include "numeric/exchange_codec.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The data set has transverse electrode offsets: more than one strike offset, or a
// non-zero one, or y columns in the file read.
bool HasTransverseOffsets(const MainState& st) {
  const arofdoubleM& offsets = st.crossline.CrosslineOffsets;
  // The length is tested before offsets[0] is read; an empty list counts as no offset. Two zero
  // offsets give true, a single zero gives false.
  return st.raw.HasYCoordinates || offsets.Length() > 1 ||
         (offsets.Length() == 1 && offsets[0] != 0.0);
}

bool FullModelStyle(std::int32_t style) {
  // Styles for which EncodeEngineTask lets the whole-model flag through; 2 and 3 switch it off.
  return style == 0 || style == 1 || style == 4;
}

void WriteElectrodes(ExchangeWriter& w, const elecarray& electrodes) {
  // The count comes first, since the values of the electrodes follow without a separator.
  w.Int(electrodes.Length());
  for (const elecrec& e : electrodes) {
    w.Real(e.x);
    w.Real(e.y);
    w.Real(e.depth);
    w.Flag(e.onSurfaceEngine);
    // The z the mesh and the source terms use, and that of the image of a buried
    // electrode, as the last mesh of the calculation object placed them.
    w.Real(e.zMesh);
    w.Real(e.zImage);
  }
}

void WriteRecords(ExchangeWriter& w, const Asource& data) {
  w.Int(data.Length());
  for (const source& s : data) {
    w.Int(s.aIndex);
    w.Int(s.bIndex);
    w.Ints(s.mIndex);
    w.Ints(s.nIndex);
    // Pointers avoid copying the nine arrays. Their order here is their order in the file, with
    // each Alt array ahead of its counterpart.
    for (const arofdoubleM* a : {&s.resObsAlt, &s.dvCalcAlt, &s.resObs, &s.dvCalc, &s.appObsAlt,
                                 &s.appCalcAlt, &s.appObs, &s.appCalc, &s.weight})
      w.Reals(*a);
    // No count: the engine reads one block per M index.
    for (const grpar& g : s.receivers) {
      w.IntPair(g.keptPair);
      w.Int(g.offsetAM);
      w.Int(g.offsetAN);
      w.Int(g.offsetBM);
      w.Int(g.offsetBN);
      w.Real(g.geomFactor);
      w.Flag(g.activeRes);
    }
  }
}

// The receiver blocks carry no count, so their number must be that of the M indexes.
bool ConsistentRecords(const Asource& data, std::string* error) {
  for (int i = 0; i < data.Length(); ++i) {
    const source& s = data[i];
    // Both lists are compared with the M indexes: 3 receivers with 3 M and 2 N electrodes are
    // refused. The loop stops at the first such record, and the message counts records from 1.
    if (s.receivers.Length() == s.mIndex.Length() && s.nIndex.Length() == s.mIndex.Length())
      continue;
    if (error)
      *error = "record " + std::to_string(i + 1) + " has " + std::to_string(s.receivers.Length()) +
               " receivers for " + std::to_string(s.mIndex.Length()) + " M and " +
               std::to_string(s.nIndex.Length()) + " N electrodes";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> EncodeEngineTask(const MainState& st, const ResForwardInvers& calc,
                                            std::string* error) {
  // Has to come before writing, because WriteRecords does no check of its own.
  if (!ConsistentRecords(calc.data, error)) return std::nullopt;
  const int datumCount = DatumCount(calc.data);
  const arofboolM active = calc.Host().GetArrayofHidden(datumCount);
  // The mask comes from the host, not from calc.data, so its length is compared with the data
  // count before it is used for item 75.
  if (active.Length() != datumCount) {
    if (error)
      *error = "the data mask has " + std::to_string(active.Length()) + " flags for " +
               std::to_string(datumCount) + " data";
    return std::nullopt;
  }

  // Ticks are taken from the calculation object's settings, the numeric inversion settings mostly
  // from the window state.
  const CalcSettings& s = calc.Settings();
  const InversionSettings& inv = st.inversion;
  // Selects the parameter limits of items 56 and 57.
  const bool ip = st.view.ParamMode == 1;
  // Needs the tick, a style of 0, 1 or 4 and no visible polygon chart; with style 2 the flag is
  // false even when ticked.
  const bool wholeModel =
      s.Wholemodelinv1 && FullModelStyle(inv.InversionStyle) && !s.PolygonChartVisible;
  // Item 63: the automatic start of the smoothing factor ("Program setup"), which only the
  // fixed smoothing path uses; 0.0 otherwise.
  const double automaticStart = s.CheckBox4 && !calc.lineSearch ? 1.0 : 0.0;
  // Collects the image in memory, so the checks above can return without leaving a partial file.
  ExchangeWriter w;
  // The trailing numbers count items. Inserting, removing or swapping a call shifts everything
  // after it, so the reading side would have to change with it.
  w.RealGrid(calc.model);          // 1
  w.Real(calc.eps);                // 2
  w.Int(calc.modelNorm);           // 3
  w.Int(inv.StartModelAsApriori);  // 4
  w.Flag(s.Averagewindow1);        // 5
  w.Int(inv.AverageWindowX);       // 6
  w.Int(inv.AverageWindowZ);       // 7
  w.Real(st.raw.WaterLevel);       // 8
  // Second value of item 8, which is why it has no number of its own.
  w.Real(st.frame.WaterSurfaceDepth);
  w.Flag(HasTransverseOffsets(st));                            // 9
  w.PairGrid(GetBoundaryPoints(st.boundaries.Lines));          // 10
  w.Real(calc.deepestSurface);                                 // 11
  w.Real(calc.topoFlattening);                                 // 12
  // Constant items such as this one, 53, 58, 70 and 72 are still written, because leaving one out
  // would move all later items.
  w.Flag(false);                                               // 13
  w.Flag(s.Limbasedinv1);                                      // 14
  w.Flag(wholeModel);                                          // 15
  w.Flag(s.Automaticsresscale1);                               // 16
  w.Real(st.frame.Strike);                                     // 17
  w.Flag(s.Diagonalflatnessfilter1);                           // 18
  w.Flag(s.Fulloptimization1);                                 // 19
  w.Flag(inv.QNewtoniteration1);                               // 20
  w.Flag(s.Completejacobien1);                                 // 21
  w.Flag(s.Automaticethascale1);                               // 22
  w.Real(calc.bgConductivity);                                 // 23
  w.RealGrid(calc.waveWeights);                                // 24
  w.Reals(calc.waves);                                         // 25
  w.Real(st.water.WaterResistivity);                           // 26
  w.Int(st.water.WaterSublayers);                              // 27
  w.Flag(st.water.InvertWater);                                // 28
  w.Int(st.setup.SpinEdit1);                                   // 29
  w.Flag(st.raw.SignedResistance);                             // 30
  // Without IP data the chosen source is replaced by 0, whatever the setting holds.
  w.Int(st.raw.HasIP ? inv.FlatnessFilterSource : 0);          // 31
  w.Flag(calc.lineSearch);                                     // 32
  // Styles below 5 go out unchanged, 5 and above as 0. The whole-model flag was derived from the
  // unreplaced style, so style 5 is sent as 0 with that flag false, while a real style 0 may have
  // it true.
  w.Int(inv.InversionStyle < 5 ? inv.InversionStyle : 0);      // 33
  w.Flag(inv.robustweights);                                   // 34
  w.Int(kExtensionColumns);                                    // 35
  w.Int(kExtensionRows);                                       // 36
  // The same growth constant serves items 37 and 38, so changing it alters both.
  w.Real(kExtensionGrowth);                                    // 37
  w.Real(kExtensionGrowth);                                    // 38
  w.Reals(calc.gridX);                                         // 39
  w.Reals(calc.gridDepth);                                     // 40
  w.Reals(calc.gridTopo);                                      // 41
  // The mode itself is sent, whereas the limits below only ask whether it is 1.
  w.Int(st.view.ParamMode);                                    // 42
  w.FlagGrid(calc.cellFixed);                                  // 43
  w.Real(inv.FlatnessRatio);                                   // 44
  w.Flag(inv.SecondaryPotential);                              // 45
  w.IntPairs(calc.cellGroups);                                 // 46
  w.IntGrid(calc.cellMap.cellParameter);                       // 47
  w.Real(inv.minRMS);                                          // 48
  w.Flag(inv.useRms);                                          // 49
  w.Real(inv.RMSred);                                          // 50
  w.Flag(inv.UseRMSred);                                       // 51
  w.Int(calc.bCurrentFactor);                                  // 52
  w.Flag(false);                                               // 53
  w.Int(inv.IterNumb);                                         // 54
  w.Flag(inv.UseIterNumb);                                     // 55
  // Mode 1 takes minres1 and maxres1, any other mode minres0 and maxres0. Both limits must follow
  // the same choice, or the pair would mix two parameters.
  w.Real(ip ? st.startModel.minres1 : st.startModel.minres0);  // 56
  w.Real(ip ? st.startModel.maxres1 : st.startModel.maxres0);  // 57
  w.Real(0.0);                                                 // 58
  w.Flag(s.Lengthstepoptimize1);                               // 59
  w.Real(calc.facdec);                                         // 60
  w.PairGrid(calc.cellBounds);                                 // 61
  w.Int(calc.waveCount);                                       // 62
  w.Real(automaticStart);                                      // 63
  w.Real(calc.staticShiftBound);                               // 64
  w.Real(inv.DampingFac);                                      // 65
  w.Int(s.ResolutionMode);                                     // 66
  w.Int(inv.InternalIterations);                               // 67
  w.Flag(s.WindowedInversionActive);                           // 68
  w.Pairs(s.FullLineTopography);                               // 69
  w.Byte(0);                                                   // 70
  w.Flag(inv.BufferedSensitivities);                           // 71
  // An empty array holds the place of item 72.
  w.Reals(arofdoubleM());                                      // 72
  // Items 73 and 74 are compound: each helper writes a count and then the fields of its entries.
  WriteElectrodes(w, calc.electrodes);                         // 73
  WriteRecords(w, calc.data);                                  // 74
  // The mask whose length was compared with the number of data in the records just written.
  w.Flags(active);                                             // 75
  w.Ints(calc.sourceElectrodes);                               // 76
  w.Reals(calc.linePositions);                                 // 77
  w.RealGrid(calc.modelRes);                                   // 78
  return w.Bytes();
}

bool WriteEngineTask(const MainState& state, const ResForwardInvers& calc,
                     const std::string& fileName) {
  std::string error;
  // On failure this has no value and the reason is in error.
  const std::optional<std::string> bytes = EncodeEngineTask(state, calc, &error);
  // The order of the conditions matters: the bytes may be dereferenced only when they exist, so a
  // failed encoding never reaches the file call.
  if (bytes && platform::WriteFileExclusive(fileName, *bytes, &error)) return true;
  // Both kinds of failure, encoding and writing, end here with the reason in the shared error
  // text. The user has been told by the time false is returned.
  platform::ShowMessage("The task of quarvelin64 was not written: " + error + ".",
                        platform::MessageKind::Error);
  return false;
}

}  // namespace qv
