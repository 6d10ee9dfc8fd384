#include "engine/data_weights.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// The weights, kinds and damping factors of every row of the joint data system, fixed
// once per run on its first iteration.
namespace qv {
namespace {

struct RowList {
  std::vector<double> weight;
  std::vector<std::int32_t> kind;
  std::vector<float> factor;
  void Add(double w, std::int32_t k, float f = 1.0f) {
    weight.push_back(w);
    kind.push_back(k);
    factor.push_back(f);
  }
  int Count() const { return static_cast<int>(weight.size()); }
};

bool Present(const arofdoubleM& values, int j) {
  return j < values.Length() && values[j] != NoValue;
}

// A value that is not a finite number (a damaged reading or weight) is left out like a
// missing one: it would turn every sum of the solve into NaN.
bool Listed(const arofdoubleM& values, int j) {
  return Present(values, j) && std::isfinite(values[j]);
}

bool NotFinite(const arofdoubleM& values, int j) {
  return Present(values, j) && !std::isfinite(values[j]);
}

// Without a geometric factor a datum is fitted as a resistance and damped.
float FactorOf(const grpar& g) {
  return std::abs(g.geomFactor - UnsetReceiverSlot) < kUnsetFactorTolerance ? kUnsetFactorDamping
                                                                            : 1.0f;
}

int IndexAt(const arofintM& list, int f) {
  return f < list.Length() ? list[f] : -1;
}

}  // namespace

bool ResForwardInvers::BuildDataWeights() {
  const CalcSettings& s = settings_;
  const int n1 = DatumCount(data);
  const arofboolM mask = host_->GetArrayofHidden(n1);
  const double ipFactor = ipMode == 1 ? kIPDataWeight : 1.0;
  RowList rows;

  int q = 0;
  nonFiniteDataLeftOut = 0;
  for (const source& rec : data)
    for (int j = 0; j < ReceiverCount(rec); ++j, ++q) {
      const float factor = j < rec.receivers.Length() ? FactorOf(rec.receivers[j]) : 1.0f;
      const bool taking = j < rec.receivers.Length() && rec.receivers[j].activeRes &&
                          (q >= mask.Length() || mask[q]) && j < rec.weight.Length();
      const bool used =
          taking && Listed(rec.appObs, j) && Listed(rec.resObs, j) && std::isfinite(rec.weight[j]);
      // Counted apart from the missing ones: the run reports what it left out.
      const bool missing = !Present(rec.appObs, j) || !Present(rec.resObs, j);
      if (taking && !missing &&
          (NotFinite(rec.appObs, j) || NotFinite(rec.resObs, j) || NotFinite(rec.weight, j)))
        ++nonFiniteDataLeftOut;
      rows.Add(used ? rec.weight[j] * ipFactor : 0.0, MainDatum, factor);
    }

  if (crossGradientJoint && !PartnerIs(PartnerKind::None)) {
    const int first = rows.Count();
    switch (CrossGradientPartner()) {
      case PartnerKind::Seismic:
        for (bool usable : jointRows.seismicPickUsable)
          rows.Add(usable ? s.SeismicDataWeight : 0.0, PartnerDatum);
        break;
      case PartnerKind::Gravity:
      case PartnerKind::Magnetic: {
        const bool gravity = PartnerIs(PartnerKind::Gravity);
        const double w = gravity ? s.GravityDataWeight : kMagneticDataWeight * s.MagneticDataWeight;
        const int count = host_->JointPartnerDatumCount(gravity ? 1 : 2);
        for (int i = 0; i < count; ++i) rows.Add(w, PartnerDatum);
        break;
      }
      case PartnerKind::IP:
        for (const source& rec : data)
          for (int j = 0; j < ReceiverCount(rec); ++j) {
            const bool hasReceiver = j < rec.receivers.Length();
            const bool used = hasReceiver && rec.receivers[j].activeRes &&
                              Listed(rec.appObsAlt, j) && Listed(rec.resObsAlt, j) &&
                              Listed(rec.weight, j);
            rows.Add(used ? rec.weight[j] * kIPDataWeight : 0.0, PartnerDatum,
                     hasReceiver ? FactorOf(rec.receivers[j]) : 1.0f);
          }
        break;
      case PartnerKind::None:
        break;
    }
    // The second method weighs as much as the main data, whatever its count.
    const int n2 = rows.Count() - first;
    if (n2 > 3) {
      const double balance = std::sqrt(static_cast<double>(n1) / n2);
      for (int a = first; a < rows.Count(); ++a) rows.weight[a] *= balance;
    }
  }

  if (tdemJoint) {
    // Every TDEM row sits at its datum index in the block, the order the Jacobian and the
    // residuals use too, whichever list the numbering takes first.
    const JointDataRows& tem = jointRows;
    struct TEMRow {
      int index;
      double weight;
      std::int32_t kind;
    };
    std::vector<TEMRow> temRows;
    auto addList = [&](const ararofintM& lists, std::int32_t kind, bool hideCurves) {
      for (const arofintM& times : lists)
        for (int k = 0; k < times.Length(); ++k) {
          if (times[k] == -1) continue;
          const bool hidden =
              hideCurves && k < tem.temHiddenCurves.Length() && tem.temHiddenCurves[k];
          temRows.push_back({times[k], hidden ? 0.0 : s.TDEMDataWeight, kind});
        }
    };
    const bool hideCurves = tem.TEM3Data && s.Invertvisible1 && tem.temWindowVisible;
    for (const TEMStationRows& station : tem.temStations) {
      if (!tem.TEM3Data) addList(station.firstList, TEMFirstListDatum, false);
      addList(station.secondList, tem.TEM3Data ? TEMFirstListDatum : TEMSecondListDatum,
              hideCurves);
    }
    const int count = static_cast<int>(temRows.size());
    std::vector<const TEMRow*> byIndex(temRows.size(), nullptr);
    for (const TEMRow& row : temRows) {
      if (row.index < 0 || row.index >= count || byIndex[static_cast<std::size_t>(row.index)]) {
        platform::ShowMessage("The TDEM data are not numbered 0 to " + std::to_string(count - 1) +
                                  " without gaps: the inversion was stopped.",
                              platform::MessageKind::Error);
        return false;
      }
      byIndex[static_cast<std::size_t>(row.index)] = &row;
    }
    for (const TEMRow* row : byIndex) rows.Add(row->weight, row->kind);
  }

  if (s.MTJoint) {
    const int m = jointRows.mtMode == 1 ? 1 : 0, other = MagnetotelluricTerm()->OtherMode();
    const double resistivity = s.MTWeight * s.MTResistivityWeight;
    // One block: every station in order, every frequency of its mode-m list that has a
    // datum in the block's index list.
    auto block = [&](auto indexList, auto weightOf, std::int32_t kind) {
      for (const MTStationRows& station : jointRows.mtStations)
        for (int f = 0; f < station.frequencyCount[m]; ++f)
          if (IndexAt(indexList(station), f) != -1) rows.Add(weightOf(station, f), kind);
    };
    auto mean = [](const double(&w)[2]) { return 0.5 * (w[0] + w[1]); };
    auto tipperWeight = [&](const MTStationRows& station, int f) {
      const double w = f < station.tipperWeight.Length() ? station.tipperWeight[f] : NoValue;
      return w == NoValue ? s.MTWeight : w * s.MTWeight;
    };
    block([&](const MTStationRows& st) -> const arofintM& { return st.resistivityIndex[m]; },
          [&](const MTStationRows& st, int) {
            return (s.MTEffInversion ? mean(st.resistivityWeight) : st.resistivityWeight[m]) *
                   resistivity;
          },
          MTResistivityDatum);
    block([&](const MTStationRows& st) -> const arofintM& { return st.resistivityIndex[other]; },
          [&](const MTStationRows& st, int) { return st.resistivityWeight[other] * resistivity; },
          MTResistivityDatum);
    block([&](const MTStationRows& st) -> const arofintM& { return st.phaseIndex[m]; },
          [&](const MTStationRows& st, int) {
            return (s.MTEffInversion ? mean(st.phaseWeight) : st.phaseWeight[m]) * s.MTWeight;
          },
          MTPhaseDatum);
    block([&](const MTStationRows& st) -> const arofintM& { return st.phaseIndex[other]; },
          [&](const MTStationRows& st, int) { return st.phaseWeight[other] * s.MTWeight; },
          MTPhaseDatum);
    block([&](const MTStationRows& st) -> const arofintM& { return st.tipperRealIndex; },
          tipperWeight, MTTipperDatum);
    block([&](const MTStationRows& st) -> const arofintM& { return st.tipperImagIndex; },
          tipperWeight, MTTipperDatum);
  }

  // The Jacobian and the residuals are sized for dataRowCount rows; weights for any
  // other count would not line up with them.
  const int N = rows.Count();
  if (N != dataRowCount) {
    platform::ShowMessage("The joint data system has " + std::to_string(dataRowCount) +
                              " rows, but its methods describe " + std::to_string(N) +
                              ": the inversion was stopped.",
                          platform::MessageKind::Error);
    return false;
  }
  baseWeights = arofdoubleM::FromVector(rows.weight);
  DatumKind = arofintM::FromVector(rows.kind);
  if (!DataFactors) DataFactors = std::make_shared<TSSEVector>(N);
  DataFactors->SetSize(N);
  if (N > 0) {
    DataFactors->Clear();
    for (int a = 0; a < N; ++a) DataFactors->SetValue(a, rows.factor[static_cast<std::size_t>(a)]);
  }
  initialWeights = baseWeights.Clone();
  currentWeights = baseWeights.Clone();
  return true;
}

}  // namespace qv
