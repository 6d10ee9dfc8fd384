/*
 * Computes the receiver data that belong to the current model. CalcForward drives it: per pass and
 * wavenumber it assembles and factors one matrix, solves it for the source electrodes serially or
 * over worker slots, and has AccumulatePotentials add up the receiver voltages. AddPassResults
 * needs the complete wavenumber sum, so it follows the inner loop; the sign turn and the copy to
 * the main data set wait for the last pass. TDBandMatrix, Omega and Wavenumber are shared members,
 * so two passes cannot overlap.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/complex_band.h"
#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"

// The frequency-domain forward of the time-domain object: per frequency and wavenumber one
// complex band system, solved for every current electrode; the wavenumber sums become the
// receiver potentials, and these the decays (through the time filter) or the amplitudes
// and phases of the data set.
namespace qv {

namespace {

constexpr double kTwoOverPi = 2.0 / M_PI;

// The phase of v in degrees (of the quotient, so within -90 .. 90); NoValue for v = 0.
double PhaseDegrees(complex v) {
  if (v.re == 0.0 && v.im == 0.0) return NoValue;
  // With v.re = 0 the quotient is infinite and atan gives 90 or -90. The quotient drops the
  // overall sign, so v and -v have the same phase.
  return std::atan(v.im / v.re) * 180.0 / M_PI;
}

}  // namespace

// Sizes the system and numbers the data. A mesh of 5 columns and 4 rows gives 20 nodes, 12 cells
// and a band size of 6; without a mesh the counts are 0 and CalcForward refuses to run.
void ResForwardInversTD::PrepareForwardStorage() {
  const bool mesh = TDNodeColumns > 0 && TDNodeRows > 0;
  NodeCount = mesh ? TDNodeColumns * TDNodeRows : 0;
  CellCount = mesh ? (TDNodeColumns - 1) * (TDNodeRows - 1) : 0;
  TDBandMatrix = ararofcomplexM();
  SetComplexMatrixSize(TDBandMatrix, NodeCount, TDNodeRows + 2);
  TDRightHandSide = arofcomplexM();
  SetComplexVectorSize(TDRightHandSide, NodeCount);

  const bool timeDomain = !FrequencyDomainData();
  DataCount = 0;
  ReceiverCount = 0;
  for (td::source& r : Data) {
    const int receivers = r.MIndexes.Length();
    r.FreqField.SetLength(receivers);
    r.Freq3Field.SetLength(receivers);
    r.DataIndex.SetLength(receivers);
    r.RefChannel.SetLength(receivers);
    r.APotential = arofcomplexM(receivers);
    r.BPotential = arofcomplexM(receivers);
    r.ChannelCalc.SetLength(receivers);
    if (r.DCCalc.Length() < receivers) r.DCCalc.SetLength(receivers);
    r.DCSigned = arofdoubleM(receivers);
    for (int j = 0; j < receivers; ++j) {
      const int channels = j < r.ChannelObs.Length() ? r.ChannelObs[j].Length() : 0;
      r.FreqField[j] = arofcomplexM(channels);
      r.Freq3Field[j] = arofcomplexM(channels);
      r.DataIndex[j] = arofintM(channels, -1);
      r.RefChannel[j] = arofintM(channels, -1);
      r.ChannelCalc[j] = arofdoubleM(std::max(Times.Length(), timeDomain ? 0 : channels));

      ++ReceiverCount;
      // Data numbers run receiver by receiver, DC value first. With DC and three channels counted,
      // the first receiver takes 0 for DC and 1 to 3 for its channels, and the next DC value is 4.
      if (InvertResistivity) ++DataCount;
      if (!InvertIP) continue;
      bool referenceSet = false;
      for (int c = 0; c < channels; ++c) {
        if (r.ChannelObs[j][c] == NoValue) continue;
        const bool amplitude = c < window_.ChannelKinds.Length() && window_.ChannelKinds[c] == 4;
        if (amplitude && !window_.InvertAmplitudes) continue;
        ++DataCount;
        r.DataIndex[j][c] = DataCount - 1;
        // The reference is the first counted channel, stored in element 0 whatever its own number.
        if (DataKind == 3 && !referenceSet && channels > 0) {
          r.RefChannel[j][0] = c;
          referenceSet = true;
        }
        // A decay channel refers to the next one with a value. With values in channels 0, 2 and 3,
        // channel 0 refers to 2 and 2 to 3; channel 3 has no partner and gives its number back.
        // That number was the last handed out, so no gap arises.
        if (DataKind == 2 && timeDomain) {
          int next = -1;
          for (int q = c + 1; q < channels && next < 0; ++q)
            if (r.ChannelObs[j][q] != NoValue) next = q;
          r.RefChannel[j][c] = next;
          if (next < 0) {
            r.DataIndex[j][c] = -1;
            --DataCount;
          }
        }
      }
    }
  }
}

// Adds the share of source electrode e at wavenumber s to the records that use it as A or B. The
// sums grow over the wavenumbers, so they must be zeroed before each pass. Different electrodes
// write to different slots, which lets workers run this side by side as long as SourceElectrodes
// has no duplicates.
void ResForwardInversTD::AccumulatePotentials(int e, const arofcomplexM& u, int s) {
  auto potentialAt = [&](int electrode) {
    complex p{0.0, 0.0};
    if (electrode < 0 || electrode >= TDElectrodes.Length()) return p;
    // A node weight is packed into a complex number: re is the node number, im the interpolation
    // weight.
    for (const complex& w : TDElectrodes[electrode].NodeWeights) {
      const long node = std::lround(w.re);
      if (node >= 0 && node < u.Length())
        ComplexAccumulate(p, RealMulComplex(w.im, u[static_cast<int>(node)]));
    }
    return p;
  };
  for (td::source& r : Data) {
    for (int side = 0; side < 2; ++side) {
      if ((side == 0 ? r.AIndex : r.BIndex) != e) continue;
      arofcomplexM& slots = side == 0 ? r.APotential : r.BPotential;
      for (int j = 0; j < slots.Length() && j < r.MIndexes.Length(); ++j) {
        const td::grpar* g = j < r.Receivers.Length() ? &r.Receivers[j] : nullptr;
        // The set numbers choose the wavenumber weights, so M and N can be weighted differently
        // and must be weighted before they are subtracted.
        const int setM = g ? (side == 0 ? g->AM : g->BM) : 0;
        const int setN = g ? (side == 0 ? g->AN : g->BN) : 0;
        const complex pM = RealMulComplex(WavenumberWeightSet(setM, s), potentialAt(r.MIndexes[j]));
        complex pN{0.0, 0.0};
        const int n = j < r.NIndexes.Length() ? r.NIndexes[j] : -1;
        if (n >= 0) pN = RealMulComplex(WavenumberWeightSet(setN, s), potentialAt(n));
        ComplexAccumulate(slots[j], ComplexSub(pM, pN));
      }
    }
  }
}

// Worker form of the serial solve in CalcForward. NodeVector is first the right-hand side and then
// the solution; TDBandMatrix must already hold the factor and stay unchanged while workers run.
void ResForwardInversTD::SolveSourceItem(int p, TDWorkerSlot& slot) {
  const int e = SourceElectrodes[p];
  arofcomplexM& u = slot.NodeVector;
  for (complex& v : u) v = {0.0, 0.0};
  if (e >= 0 && e < TDElectrodes.Length()) {
    for (const complex& w : TDElectrodes[e].NodeWeights) {
      const long node = std::lround(w.re);
      // Half a unit current is spread over the nodes: weights 0.25 and 0.75 give 0.125 and 0.375.
      // This half and kTwoOverPi together set the scale of the potentials.
      if (node >= 0 && node < u.Length()) u[static_cast<int>(node)].re += w.im / 2.0;
    }
  }
  SolveBandLDLT(TDBandMatrix, u, u);
  AccumulatePotentials(e, u, slot.WavenumberIndex);
}

// Decays build up over the passes, with TimeFilter weighting the imaginary part, so they must
// start from zero in a run. Spectra go straight to the channels of the pass's frequency, where an
// index of -1 means no such channel.
void ResForwardInversTD::AddPassResults(int pass, bool firstPass, double f,
                                        std::pair<int, int> channels) {
  const bool timeDomain = !FrequencyDomainData();
  for (td::source& r : Data) {
    const int receivers =
        std::min({r.APotential.Length(), r.BPotential.Length(), r.ChannelCalc.Length(),
                  r.FreqField.Length(), r.Freq3Field.Length()});
    for (int j = 0; j < receivers; ++j) {
      complex v = r.BIndex == -1 ? r.APotential[j] : ComplexSub(r.APotential[j], r.BPotential[j]);
      v = RealMulComplex(kTwoOverPi, v);
      arofdoubleM& calc = r.ChannelCalc[j];
      if (timeDomain) {
        for (int t = 0; t < calc.Length() && t < TimeFilter.Length(); ++t)
          if (pass < TimeFilter[t].Length()) calc[t] += TimeFilter[t][pass] * v.im;
      } else {
        const int amp = channels.first, ph = channels.second;
        const int fields = r.FreqField[j].Length();
        if (amp >= 0 && amp < calc.Length() && amp < fields && firstPass) {
          calc[amp] = ComplexAbs(v);
          r.FreqField[j][amp] = v;
        }
        if (ph >= 0 && ph < calc.Length() && ph < fields) {
          const double phase = PhaseDegrees(v);
          if (firstPass) {
            calc[ph] = phase == NoValue ? NoValue : phase * f;
            r.FreqField[j][ph] = v;
          } else {
            // Second half of a doubled run: phases of -10 at the frequency and -24 at three times
            // it give -15 + 12 = -3. A part proportional to frequency cancels, as 1.5 - 0.5 x 3 =
            // 0.
            if (calc[ph] != NoValue) calc[ph] = phase == NoValue ? NoValue : calc[ph] + phase * f;
            r.Freq3Field[j][ph] = v;
          }
        }
      }
      if (pass == 0 && j < r.DCCalc.Length()) {
        // The real part at the first frequency serves as the DC value. DCSigned keeps the sign
        // that fabs removes, for DataSign to use later.
        r.DCCalc[j] = window_.SignedResistances ? v.re : std::fabs(v.re);
        if (j < r.DCSigned.Length()) r.DCSigned[j] = v.re;
      }
    }
  }
}

double ResForwardInversTD::DataSign(const td::source& rec, int j) const {
  return !window_.SignedResistances && j < rec.DCSigned.Length() && rec.DCSigned[j] < 0.0 ? -1.0
                                                                                          : 1.0;
}

// DCCalc may have been made positive while the decay kept its polarity. With v.re = -2 and a decay
// of -0.1, the turned ratio is 0.1 / 2, or 5 percent, instead of -5. A second call would undo the
// turn, and CopyToMainSources must come after it.
void ResForwardInversTD::TurnDecaysToDataSign() {
  for (td::source& r : Data)
    for (int j = 0; j < r.ChannelCalc.Length(); ++j)
      if (DataSign(r, j) < 0.0)
        for (double& v : r.ChannelCalc[j])
          if (v != NoValue) v = -v;
}

void ResForwardInversTD::CopyToMainSources() {
  if (!MainSources) return;
  Asource& sources = *MainSources;
  bool fits = sources.Length() == Data.Length();
  // All records are compared before the first write, so a mismatch leaves the main data set
  // untouched.
  for (int i = 0; fits && i < Data.Length(); ++i)
    fits = sources[i].receivers.Length() == Data[i].ChannelCalc.Length();
  if (!fits) {
    platform::ShowMessage(
        "The calculated channels were not copied: the data set no longer matches the "
        "time-domain calculation (records or receivers differ).",
        platform::MessageKind::Error);
    return;
  }
  const bool timeDomain = !FrequencyDomainData();
  for (int i = 0; i < Data.Length(); ++i) {
    const td::source& r = Data[i];
    for (int j = 0; j < r.ChannelCalc.Length(); ++j) {
      arofdoubleM& out = sources[i].receivers[j].channelsCalc;
      const arofdoubleM& calc = r.ChannelCalc[j];
      for (int t = 0; t < calc.Length(); ++t) {
        const int element = timeDomain ? t + 1 : t;
        if (element >= out.Length()) break;
        double value = calc[t];
        if (timeDomain) {
          const double dc = j < r.DCCalc.Length() ? r.DCCalc[j] : 0.0;
          value = dc == 0.0 || dc == NoValue ? NoValue : calc[t] / dc * 100.0;
        }
        if (!std::isfinite(value)) value = NoValue;
        out[element] = value;
      }
    }
  }
}

// An inversion without IP needs only the DC value, hence a single pass. Doubling turns 4
// frequencies into 8 passes.
int ResForwardInversTD::ForwardPassCount() const {
  const int frequencies = Omegas.Length();
  if (!InvertIP && Inverting) return std::min(1, frequencies);
  if (window_.DPParameterMode && FrequencyDomainData()) return 2 * frequencies;
  return frequencies;
}

// Base frequencies come first, tripled ones after. With 3 frequencies doubled, g = 4 is frequency
// 1 at three times its omega, with factor -0.5.
ResForwardInversTD::ForwardPass ResForwardInversTD::PassAt(int g) const {
  const int frequencies = Omegas.Length();
  const bool doubled = ForwardPassCount() == 2 * frequencies;
  ForwardPass p;
  p.First = g < frequencies;
  p.Frequency = p.First ? g : g - frequencies;
  p.Omega = p.First ? Omegas[p.Frequency] : 3.0 * Omegas[p.Frequency];
  p.PhaseFactor = !doubled ? 1.0 : (p.First ? 1.5 : -0.5);
  return p;
}

// Pass prepare = false only while the storage still fits the mesh and the observed channels. False
// is returned on the first failure, when calculated values may be cleared or partly summed.
bool ResForwardInversTD::CalcForward(bool prepare) {
  if (!Inverting) ProgressTotal = Wavenumbers.Length();
  if (prepare) PrepareForwardStorage();
  ClearRunFields();
  const bool timeDomain = !FrequencyDomainData();
  auto refuse = [](const std::string& why) {
    platform::ShowMessage("The time-domain forward calculation stopped: " + why,
                          platform::MessageKind::Error);
    return false;
  };
  if (NodeCount <= 0 || TDBandMatrix.Length() != NodeCount || Nodes.Length() < NodeCount)
    return refuse("the mesh has not been prepared.");
  if (Omegas.IsEmpty()) return refuse("there are no frequencies to calculate.");
  if (timeDomain && TimeFilter.Length() < Times.Length())
    return refuse("the time filter does not match the time windows.");

  const int passes = ForwardPassCount();
  if (!Inverting) ProgressTotal = Wavenumbers.Length() * passes;

  bool workersSized = false;
  for (int g = 0; g < passes; ++g) {
    const ForwardPass pass = PassAt(g);
    const bool firstPass = pass.First;
    Omega = pass.Omega;
    const double f = pass.PhaseFactor;
    std::pair<int, int> channels{-1, -1};
    if (!timeDomain) channels = FindFrequencyChannels(pass.Frequency);
    FrequencyPass = g;
    ClearSourceSlots();
    for (int s = 0; s < Wavenumbers.Length(); ++s) {
      // Factoring overwrites the matrix, so it is emptied and assembled anew for each wavenumber.
      // Omega and Wavenumber must be set before AssembleSystemTD.
      ClearBandMatrix();
      Wavenumber = Wavenumbers[s];
      if (!AssembleSystemTD()) return false;
      const ComplexBandFactorResult factor = FactorBandLDLT(TDBandMatrix);
      if (!factor.Ok())
        return refuse("the system has a zero or invalid pivot at node " +
                      std::to_string(factor.badPivotRow + 1) +
                      " (check that every resistivity is above 0 and every chargeability "
                      "below 1).");
      if (TDThreadCount() < 2 || Sequential) {
        for (int p = 0; p < SourceElectrodes.Length(); ++p) {
          const int e = SourceElectrodes[p];
          ElectrodeRightHandSide(e);
          SolveBandLDLT(TDBandMatrix, TDRightHandSide, TDRightHandSide);
          AccumulatePotentials(e, TDRightHandSide, s);
        }
      } else {
        // SolveSourceItem skips nodes beyond the vector's length, so a short vector would lose
        // current without any message.
        if (!workersSized) {
          for (TDWorkerSlot& slot : TDThreads)
            if (slot.NodeVector.Length() != NodeCount) slot.NodeVector = arofcomplexM(NodeCount);
          workersSized = true;
        }
        RunParallelTD(TDTaskSolveSources, SourceElectrodes.Length(), s);
      }
      if (!Inverting) DoAfterCalcStep();
    }
    AddPassResults(g, firstPass, f, channels);
  }
  if (timeDomain) TurnDecaysToDataSign();
  CopyToMainSources();
  if (!Inverting) DoAfterCalc();
  return true;
}

}  // namespace qv
