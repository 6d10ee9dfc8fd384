// The data vector of the layered inversion: every flagged method's data one after
// another, in inversion units, each method's weight shared out over its data.

#include <algorithm>
#include <cmath>

#include "layered/layered_inversion.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

int ReceiverTotal(const Asource& data) {
  int n = 0;
  for (const source& s : data) n += s.receivers.Length();
  return n;
}

// Resistivity in its logarithm, IP divided by 10; a resistivity of 0 or less has no
// logarithm and is kept at 0.
double ToInversionUnits(int kind, double v) {
  if (kind == 1) return v / 10.0;
  return v > 0 ? std::log(v) : 0.0;
}

// Clears the caller's flag itself, so the later steps and runFlags_ see the method as switched
// off.
void LeaveOut(bool& flag, const char* method) {
  flag = false;
  platform::ShowMessage(
      std::string("No ") + method + " data to invert: the method is left out of the inversion.",
      platform::MessageKind::Warning);
}

}  // namespace

// Has to run before UpdateCalculatedData, which relies on the row maps, SRTDataStart and runFlags_
// set here. Methods without data are cleared in the caller's flags, and the result is false when
// no data remain at all.
bool LayeredInversion::BuildLayerData(LayeredMethods& flags) {
  LayerData.clear();
  const int total = Sources ? ReceiverTotal(*Sources) : 0;
  // Indexed by the running receiver number over all sources; -1 marks a receiver without a datum.
  ResistivityRows.assign(total, -1);
  IPRows.assign(total, -1);
  const int mode = Form.Context.ParamMode;
  const arofboolM membership =
      (flags.Resistivity || flags.IP) ? Host->InversionMembership() : arofboolM();

  // Resistivity (kind 0), then IP (kind 1), in data-set order.
  const auto addMethod = [&](int p, std::vector<int>& rows) {
    // The method's weight is divided by this count, so a method with many data does not outweigh
    // one with few.
    const int n = CollectDataVector(*Sources, p, ObservedValue, mode).Length();
    if (n == 0) return false;
    int a = 0;
    for (int s = 0; s < Sources->Length(); ++s)
      for (int r = 0; r < (*Sources)[s].receivers.Length(); ++r, ++a) {
        const double observed = GetReceiverValue(*Sources, s, r, p, ObservedValue, mode);
        if (observed == NoValue) continue;
        // Receivers beyond the membership array count as members. An excluded receiver or a
        // resistivity of 0 or less still gets a row, but with weight 0.
        const bool member = a >= membership.Length() || membership[a];
        const bool usable = p == 1 || observed > 0;
        LayerDatum d;
        d.DataKind = p;
        d.Observed = observed;
        d.ObservedT = ToInversionUnits(p, observed);
        d.Weight =
            member && usable ? GetReceiverValue(*Sources, s, r, p, WeightValue, mode) / n : 0.0;
        rows[a] = static_cast<int>(LayerData.size());
        LayerData.push_back(d);
      }
    return true;
  };
  if (flags.Resistivity && !(Sources && addMethod(0, ResistivityRows)))
    LeaveOut(flags.Resistivity, "resistivity");
  if (flags.IP && !(Sources && addMethod(1, IPRows))) LeaveOut(flags.IP, "IP");

  // Refraction needs no row map: every receiver gets exactly one datum from here on, in survey
  // order.
  SRTDataStart = static_cast<int>(LayerData.size());
  int seismicCount = 0;
  if (flags.Refraction && SeismicSurvey)
    for (const aasource& shot : *SeismicSurvey) seismicCount += shot.RecX.Length();
  if (flags.Refraction && seismicCount == 0) LeaveOut(flags.Refraction, "refraction");
  if (flags.Refraction) {
    for (aasource& shot : *SeismicSurvey) {
      const int n = shot.RecX.Length();
      // The geometry is computed only when the lengths disagree, so receivers moved without a
      // change in number keep their old offsets. A zero distance becomes 1 because the time is
      // divided by it.
      if (shot.Offset.Length() != n) {
        shot.Offset = arofdoubleM(n, 1.0);
        shot.RecZ = arofdoubleM(n, 0.0);
        shot.Z = Form.SurfaceAt(shot.X);
        for (int r = 0; r < n; ++r) {
          shot.RecZ[r] = Form.SurfaceAt(shot.RecX[r]);
          const double d = std::hypot(shot.RecX[r] - shot.X, shot.RecZ[r] - shot.Z);
          shot.Offset[r] = d > 0 ? d : 1.0;
        }
      }
      for (int r = 0; r < n; ++r) {
        const double t = r < shot.Observed.Length() ? shot.Observed[r] : NoValue;
        const double offset = shot.Offset[r] > 0 ? shot.Offset[r] : 1.0;
        LayerDatum d;
        d.DataKind = 2;
        // A missing pick (or one of no time) keeps its place without weight.
        const bool usable = t != NoValue && t > 0;
        // Time over straight distance, an average slowness, makes near and far receivers
        // comparable: a time of 50 at offset 100 gives 0.5, which is then taken in its logarithm.
        d.Observed = usable ? t / offset : 0.0;
        d.ObservedT = usable ? std::log(d.Observed) : 0.0;
        d.Weight = usable ? Options.SRTWeight / seismicCount : 0.0;
        LayerData.push_back(d);
      }
    }
  }
  AddTEMData(flags);
  AddGravMagData(flags);
  AddMTData(flags);
  LayerDataCount = static_cast<int>(LayerData.size());
  for (LayerDatum& d : LayerData) {
    // Scales by the total count, so the weights average out near the methods' own level: weight 1
    // shared by 50 data is 0.02 each, and with 200 data in all becomes 4. BaseWeight keeps this
    // starting value.
    d.Weight *= LayerDataCount;
    d.BaseWeight = d.Weight;
  }
  runFlags_ = flags;
  return LayerDataCount > 0;
}

// Runs the forward calculation for the methods kept by BuildLayerData and copies its results into
// LayerData. The copying takes place even when the calculation fails; the caller learns of that
// from the result.
bool LayeredInversion::UpdateCalculatedData() {
  const bool ok = CalcLayeredForward(runFlags_, false);
  const int mode = Form.Context.ParamMode;
  const auto fromDataSet = [&](int p, const std::vector<int>& rows) {
    // Must count receivers in the same order as addMethod, or values would land on other data.
    int a = 0;
    for (const source& s : *Sources)
      for (int r = 0; r < s.receivers.Length(); ++r, ++a) {
        if (a >= static_cast<int>(rows.size()) || rows[a] < 0) continue;
        LayerDatum& d = LayerData[rows[a]];
        d.Calculated = ReceiverCalculated(s, r, p, mode);
        // A missing value takes the observed one, so its residual is 0. The floor of 1e-30 keeps
        // the logarithm finite for a calculated 0.
        d.CalculatedT = d.Calculated == NoValue ? d.ObservedT
                        : p == 0                ? std::log(std::max(std::fabs(d.Calculated), 1e-30))
                                                : d.Calculated / 10.0;
      }
  };
  if (Sources && runFlags_.Resistivity) fromDataSet(0, ResistivityRows);
  if (Sources && runFlags_.IP) fromDataSet(1, IPRows);
  if (SeismicSurvey && runFlags_.Refraction) {
    // Walks the survey in step with the data, so shots and receivers must be unchanged since
    // BuildLayerData.
    int k = SRTDataStart;
    for (const aasource& shot : *SeismicSurvey)
      for (int r = 0; r < shot.RecX.Length() && k < LayerDataCount; ++r, ++k) {
        LayerDatum& d = LayerData[k];
        const double t = r < shot.Calculated.Length() ? shot.Calculated[r] : NoValue;
        d.Calculated = t != NoValue && t > 0 ? t / shot.Offset[r] : 0.0;
        d.CalculatedT = d.Calculated > 0 ? std::log(d.Calculated) : d.ObservedT;
      }
  }
  UpdateMethodsData();
  return ok;
}

void LayeredInversion::BuildResiduals() {
  Residuals.assign(LayerData.size(), 0.0f);
  // Weighted misfit in inversion units: observed 2.0, calculated 1.5 and weight 4 give 2.0.
  for (std::size_t d = 0; d < LayerData.size(); ++d)
    Residuals[d] = static_cast<float>((LayerData[d].ObservedT - LayerData[d].CalculatedT) *
                                      LayerData[d].Weight);
}

double LayeredInversion::DataRMS() const {
  double sum = 0.0;
  int n = 0;
  for (const LayerDatum& d : LayerData)
    if (d.BaseWeight > 0) {
      sum += (d.ObservedT - d.CalculatedT) * (d.ObservedT - d.CalculatedT);
      ++n;
    }
  return n ? std::sqrt(sum / n) : 0.0;
}

}  // namespace qv
