/*
 * Exchanges time-domain inversions with the separate 64 bit engine. Going out, the object and the
 * window's settings are checked, copied field by field into the engine's state structure and
 * encoded as bytes for a file. Coming back, ParseTDResp reads the engine's values strictly in
 * sequence and compares their counts with the object without changing it. ApplyTDResp then copies
 * the calculated data into the object and the main window's receivers, so a refused response
 * leaves both as they were. The object must still have the records, receivers and channels that
 * the task was written with.
 */
#include "tdip/td_exchange.h"

#include <cmath>

#include "engines64/td_task_items.h"
#include "platform/private_folder.h"

namespace qv {

namespace e64 = engine64::td;

namespace {

// Returns false so that a check can fail in a single statement; callers that want no message may
// pass null.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The per-receiver arrays of record i all have one entry per receiver.
bool RecordConsistent(const td::source& s, int i, std::string* error) {
  // CopyData hands these arrays over side by side and indexes them by receiver, so unequal lengths
  // would assign values to the wrong receiver.
  const int m = s.MIndexes.Length();
  if (s.Receivers.Length() == m && s.NIndexes.Length() == m && s.DCObs.Length() == m &&
      s.Weights.Length() == m && s.Active.Length() == m && s.ChannelObs.Length() == m)
    return true;
  return Fail(error, "record " + std::to_string(i + 1) +
                         " does not have one value of every kind per receiver");
}

void CopyData(const ResForwardInversTD& td, e64::StateTD& st) {
  st.SourceList = DynArray<e64::Source>(td.Data.Length());
  for (int i = 0; i < td.Data.Length(); ++i) {
    const td::source& s = td.Data[i];
    e64::Source& o = st.SourceList[i];
    o.AElectrode = s.AIndex;
    o.BElectrode = s.BIndex;
    o.MElectrodes = s.MIndexes;
    o.NElectrodes = s.NIndexes;
    o.ObsDC = s.DCObs;
    o.Weights = s.Weights;
    o.Active = s.Active;
    o.ObsWindows = s.ChannelObs;
    const int m = s.Receivers.Length();
    // The four row arrays are sized first because the loop below fills them by index.
    for (arofintM* a : {&o.RowAM, &o.RowAN, &o.RowBM, &o.RowBN}) a->SetLength(m);
    for (int j = 0; j < m; ++j) {
      o.RowAM[j] = s.Receivers[j].AM;
      o.RowAN[j] = s.Receivers[j].AN;
      o.RowBM[j] = s.Receivers[j].BM;
      o.RowBN[j] = s.Receivers[j].BN;
    }
  }
}

void CopyElectrodes(const ResForwardInversTD& td, e64::StateTD& st) {
  st.ElectrodeList = DynArray<e64::Electrode>(td.TDElectrodes.Length());
  for (int e = 0; e < td.TDElectrodes.Length(); ++e) {
    const td::elecrec& s = td.TDElectrodes[e];
    e64::Electrode& o = st.ElectrodeList[e];
    o.x = s.Position[0];
    o.Flag = s.Flag != 0;
    o.z = s.Position[1];
    o.Extra = s.Position[2];
    o.FirstNodeRow = s.Node;
    o.NodeWeights = DynArray<e64::NodeWeight>(s.NodeWeights.Length());
    for (int k = 0; k < s.NodeWeights.Length(); ++k) {
      // The node number is stored as a real number in re, hence the rounding; im is the weight. It
      // is passed on in full, whereas ElectrodeRightHandSide halves it.
      o.NodeWeights[k].Node = static_cast<int>(std::lround(s.NodeWeights[k].re));
      o.NodeWeights[k].Weight = s.NodeWeights[k].im;
    }
  }
}

void CopyFilter(const ResForwardInversTD& td, e64::StateTD& st) {
  st.SavedFilter = e64::FilterRows(td.FlatnessFilter.Length());
  for (int p = 0; p < td.FlatnessFilter.Length(); ++p) {
    const auto& row = td.FlatnessFilter[p];
    st.SavedFilter[p] = DynArray<e64::FilterPoint>(row.Length());
    for (int k = 0; k < row.Length(); ++k) {
      st.SavedFilter[p][k].Col = row[k].Neighbour;
      st.SavedFilter[p][k].Weight = row[k].Weight;
      st.SavedFilter[p][k].Dir = row[k].Direction;
    }
  }
}

}  // namespace

// Leaves the object unchanged and returns no bytes if the data kind, a record or the coefficient
// is refused; the reason then goes to error.
std::optional<std::string> EncodeTDTask(const ResForwardInversTD& td, const TDTaskSettings& set,
                                        std::string* error) {
  const bool frequency = td.FrequencyDomainData();
  // The engine reads item 59 as "normalise by DC": kinds 2 and 3 would be fitted as kind 1.
  if (!frequency && (td.DataKind == 2 || td.DataKind == 3)) {
    Fail(error,
         "the 64 bit engine fits V(t)/I signals and V(t)/DC chargeabilities only; "
         "untick \"64 bit version\" to invert this data type in the program");
    return std::nullopt;
  }
  // All records are checked before anything is copied, and the first inconsistent one is reported.
  for (int i = 0; i < td.Data.Length(); ++i)
    if (!RecordConsistent(td.Data[i], i, error)) return std::nullopt;
  // The engine takes the coefficient as it stands: "automatic" is resolved here as the
  // inversion in the program resolves it.
  double logCoeff = td.ResolvedDataLogCoeff();
  // Needed for frequency data, where ResolvedDataLogCoeff returns the stored coefficient even if
  // it is NoValue.
  if (logCoeff == NoValue) logCoeff = td.EstimateDataLogCoeff();
  // In the program's own time-domain fit 0 means a separate coefficient for each value. The task
  // carries a single number, so 0 cannot be passed on.
  if (!std::isfinite(logCoeff) || logCoeff == 0.0 || logCoeff == NoValue) {
    Fail(error, "no pseudo-log coefficient can be found for these data; type one in");
    return std::nullopt;
  }

  e64::StateTD st;
  st.RhoGrid = td.ResGrid;
  st.ChargeabilityGrid = td.ChargeGrid;
  st.TauGrid = td.TauGrid;
  st.ExponentGrid = td.ExpGrid;
  // Options of the window come from set, while the model, mesh and data come from the object. A
  // new field has to be taken from the side that owns it.
  st.LimitsScaling = set.LimitBasedInversion;
  st.WholeModel = set.WholeModel;
  st.Preconditioned = false;
  st.ConstraintWeight = set.PushingFactor;
  st.UseConstraints = set.CrossGradientIP;
  st.ConstraintOption = set.OffLayersNum;
  st.SmoothnessNorm = set.SmoothnessNorm != 0;
  st.ReferenceKind = td.ReferenceKind;
  st.WaterLevel = td.WaterLevel;
  st.AirDepthShift = td.WaterSurface;
  st.WeightsByDistance = set.HasYCoordinates;
  st.TopoDamping = td.ReservedReal;
  st.FullOptimization = set.FullOptimization;
  st.UseAmplitudeData = set.InvertAmplitudes;
  st.TwoFrequencyCorrection = set.DPParameterMode;
  st.ChannelList = DynArray<e64::Channel>(set.Channels.Length());
  for (int c = 0; c < set.Channels.Length(); ++c) {
    const TDTaskSettings::Channel& s = set.Channels[c];
    // The channel kind is handed over twice, as the first and as the last member.
    st.ChannelList[c] = e64::Channel{s.Kind, s.Second, s.Third, s.Time, s.Kind};
  }
  st.AngularFrequencies = td.Omegas;
  st.WindowTimes = td.Times;
  st.WindowWeights = td.TimeFilter;
  st.UnusedWeights = td.ReservedFilter;
  st.WavenumberWeights = td.WavenumberWeights;
  st.Wavenumbers = td.Wavenumbers;
  st.Unused26 = td.WaterResistivity;
  st.TopRowsCut = td.WaterSublayers;
  st.Unused28 = set.InvertWater;
  st.SignedPotentials = td.HasSres;
  st.OptimizeSmoothing = set.DampingLineSearch;
  st.InversionStyle = td.ModelNorm;
  st.RobustWeights = td.RobustDataWeights;
  st.CellColumnOffset = set.SidePadding;
  st.BottomRowsCut = set.BottomPadding;
  st.ModelX = td.NodeX;
  st.ModelZ = td.NodeZ;
  st.Unused37 = td.NodeSurface;
  st.MeshX = td.ColumnBounds;
  st.MeshZ = td.RowBounds;
  st.MeshTopo = td.BoundsSurface;
  st.Unused41 = td.ReservedFlags;
  st.CellParam = td.CellParam;
  st.MinRMS = td.TargetRMS;
  st.UseMinRMS = td.StopAtTarget;
  st.BFactor = td.BFactor;
  st.IterationLimit = td.MaxIterations;
  st.UseIterationLimit = td.UseMaxIterations;
  st.StepSearch = td.LengthStep;
  st.SmoothingDecrease = set.facdec;
  st.IRLSEpsilon = set.es;
  st.WavenumberCount = set.WavenumberCount;
  st.SmoothingFactor = set.DampingFac;
  CopyElectrodes(td, st);
  CopyData(td, st);
  st.CurrentElectrodes = td.SourceElectrodes;
  CopyFilter(td, st);
  // Switch, smoothing weight, limits and start value share the index k, so the order of the
  // Cole-Cole parameters must be the same on both sides.
  for (int k = 0; k < kColeColeKinds; ++k) {
    st.InvertKind[k] = td.InvertParam[k];
    st.KindSmoothing[k] = td.ParamSmoothWeights[k];
    st.KindLimits[k] = {td.ParamLimits[k].Lower, td.ParamLimits[k].Upper};
    st.KindUnused[k] = td.StartValues[k];
  }
  // For kind 1 a coefficient typed as 2 percent was resolved to 0.02 above and returns to 2 here.
  // Frequency data never take this branch.
  st.NormaliseByDC = !frequency && td.DataKind == 1;
  // The engine fits V(t)/DC in percent (it divides by 0.01·|DC|), so it takes the
  // coefficient in percent, where the program's own fit holds it as a fraction.
  st.IPDataOffset = st.NormaliseByDC ? 100.0 * logCoeff : logCoeff;
  st.UseDCData = td.InvertResistivity;
  st.UseIPData = td.InvertIP;
  st.CurrentKind = td.TDMaskIndex;
  return e64::EncodeCalcTaskTD(st);
}

// If encoding fails the file is not touched, and error already holds the reason.
bool WriteTDCalcFile(const ResForwardInversTD& td, const TDTaskSettings& settings,
                     const std::string& fileName, std::string* error) {
  const std::optional<std::string> bytes = EncodeTDTask(td, settings, error);
  return bytes && platform::WriteFileExclusive(fileName, *bytes, error);
}

// There are three outcomes: nothing, with a message, for a malformed response; a result still
// marked Empty when the first grid is empty; otherwise a complete result. The values follow in a
// fixed order: the resistivity, chargeability, time-constant and exponent grids, then for each
// record its DC values and the channel values of each receiver.
std::optional<TDRespResult> ParseTDResp(const ResForwardInversTD& td, std::string_view bytes,
                                        std::string* error) {
  TDRespResult out;
  auto refuse = [error](std::string text) {
    Fail(error, std::move(text));
    return std::optional<TDRespResult>();
  };
  // Each value takes 8 bytes, so a file cut off in the middle of a value is caught before reading
  // starts.
  if (bytes.size() % 8 != 0) return refuse("its length is not a whole number of values");
  ExchangeReader r(bytes);
  try {
    r.SetContext("the resistivity grid");
    out.Res = r.RealGrid();
    // An empty first grid ends the reading at once; whatever follows it is not examined.
    if (out.Res.IsEmpty()) return out;
    out.Empty = false;
    const char* names[] = {"the chargeability grid", "the time-constant grid", "the exponent grid"};
    ararofdoubleM* grids[] = {&out.Charge, &out.Tau, &out.Exp};
    for (int g = 0; g < 3; ++g) {
      r.SetContext(names[g]);
      *grids[g] = r.RealGrid();
    }
    // The resistivity grid is in the list too, so its own columns are compared with its first one.
    // After this loop all four grids are rectangular and equal in size.
    for (const ararofdoubleM* g : {&out.Res, &out.Charge, &out.Tau, &out.Exp}) {
      if (g->Length() != out.Res.Length())
        return refuse("its four model grids differ in their number of columns");
      for (int c = 0; c < g->Length(); ++c)
        if ((*g)[c].Length() != out.Res[0].Length())
          return refuse("its model grids' columns differ in their number of rows");
    }
    out.DCCalc = DynArray<arofdoubleM>(td.Data.Length());
    out.ChannelCalc = DynArray<ararofdoubleM>(td.Data.Length());
    for (int i = 0; i < td.Data.Length(); ++i) {
      const td::source& s = td.Data[i];
      const std::string rec = "record " + std::to_string(i + 1);
      r.SetContext(rec);
      // The expected counts come from the object's ChannelCalc arrays, which therefore need their
      // final lengths before a response is parsed.
      const int receivers = s.ChannelCalc.Length();
      // Reading order matters here: the DC values of the whole record precede the channels of its
      // first receiver.
      out.DCCalc[i] = r.Reals();
      if (out.DCCalc[i].Length() != receivers)
        return refuse(rec + " has " + std::to_string(out.DCCalc[i].Length()) + " DC values for " +
                      std::to_string(receivers) + " receivers");
      out.ChannelCalc[i] = ararofdoubleM(receivers);
      for (int j = 0; j < receivers; ++j) {
        out.ChannelCalc[i][j] = r.Reals();
        if (out.ChannelCalc[i][j].Length() != s.ChannelCalc[j].Length())
          return refuse(rec + ", receiver " + std::to_string(j + 1) + " has " +
                        std::to_string(out.ChannelCalc[i][j].Length()) + " channel values for " +
                        std::to_string(s.ChannelCalc[j].Length()));
      }
    }
  } catch (const ExchangeFormatError& e) {
    // Format errors raised by the reader become an ordinary refusal; other exceptions pass through
    // to the caller.
    return refuse(e.what());
  }
  // Surplus values mean that the response belongs to a different layout, even though every count
  // so far has matched.
  if (!r.AtEnd())
    return refuse("it goes on for " + std::to_string(r.ValuesLeft()) +
                  " values after the last record");
  // Turns fractions into percent, 0.05 into 5. It comes after all checks, so only a complete
  // response is scaled.
  for (arofdoubleM& column : out.Charge)
    for (double& v : column) v *= 100.0;
  return out;
}

// Copies calculated data only; the model grids in result are left for the caller to use. An empty
// result changes nothing.
void ApplyTDResp(ResForwardInversTD& td, const TDRespResult& result, Asource& mainSources) {
  if (result.Empty) return;
  const bool frequency = td.FrequencyDomainData();
  for (int i = 0; i < td.Data.Length() && i < result.DCCalc.Length(); ++i) {
    td::source& s = td.Data[i];
    s.DCCalc = result.DCCalc[i];
    s.ChannelCalc = result.ChannelCalc[i];
    // A record without a counterpart in the main window still updates the object.
    if (i >= mainSources.Length()) continue;
    DynArray<grpar>& receivers = mainSources[i].receivers;
    for (int j = 0; j < s.ChannelCalc.Length() && j < receivers.Length(); ++j) {
      arofdoubleM& calc = receivers[j].channelsCalc;
      // ParseTDResp made sure that there is one DC value per receiver, so j is a valid index for a
      // result it returned.
      const double dc = s.DCCalc[j];
      for (int k = 0; k < s.ChannelCalc[j].Length(); ++k) {
        const double v = s.ChannelCalc[j][k];
        // In the time domain the window's list is shifted by one: channel 0 goes to slot 1, and
        // slot 0 keeps its value. Frequency channels keep their index.
        const int slot = frequency ? k : k + 1;
        // Slots only grow with k, so the first one beyond the end finishes this receiver.
        if (slot >= calc.Length()) break;
        // Time-domain signals are shown as percent of the calculated DC value: 0.02 over 0.5
        // becomes 4. A missing signal or a missing or zero DC value gives NoValue, which avoids a
        // division by 0.
        if (frequency)
          calc[slot] = v;
        else
          calc[slot] = v == NoValue || dc == 0.0 || dc == NoValue ? NoValue : v / dc * 100.0;
      }
    }
  }
}

}  // namespace qv
