#include <algorithm>
#include <cmath>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"

// The goal function of a model: the weighted misfit of every data block, the model term
// and the coupling and static-shift terms; and the misfit of the cross-gradient partner.
namespace qv {
namespace {

// Progress-plot series of the goal-function terms.
enum ProgressSeries : int {
  MainDataSeries = 0,
  MainModelSeries = 1,
  PartnerDataSeries = 2,
  PartnerModelSeries = 3,
  CouplingSeries = 4,
  LayeredSeries = 5,
  TEMSeries = 6,
  MTSeries = 7,
};

double ValueAt(const arofdoubleM& values, int i, double missing) {
  return i >= 0 && i < values.Length() ? values[i] : missing;
}

double SumOfSquares(const arofdoubleM& c) {
  double sum = 0.0;
  for (const double v : c) sum += v * v;
  return sum;
}

// sum ((d w)^2) / count over the rows a block adds, 0 for an empty block.
struct BlockSum {
  double sum = 0.0;
  int count = 0;
  void Add(double d, double w) {
    ++count;
    // A row without weight adds nothing, whatever its misfit (an unset value may not
    // be finite on the norm scale).
    if (w != 0.0) sum += (d * w) * (d * w);
  }
  double Mean() const { return count > 0 ? sum / count : 0.0; }
};

}  // namespace

double ResForwardInvers::CalcObjective(bool withModelTerm) {
  const int N = dataRowCount;
  auto weight = [&](int row) {
    if (row >= 0 && row < weightsInUse.Length()) return weightsInUse[row];
    return ValueAt(currentWeights, row, 0.0);
  };
  const double lambda = workingSmoothing;
  const double iteration = IterationNumber;
  auto plot = [&](int series, double value) {
    if (ShowProgressPlot) host_->AddProgressPoint(series, iteration, value);
  };

  BlockSum main;
  int q = 0;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      double shift = 0.0;
      const int g =
          staticShiftMode != 0 && q < staticShiftGroup.Length() ? staticShiftGroup[q] : -1;
      if (g >= 0 && g < staticShifts.Length()) shift = staticShifts[g];
      const double calc = ValueAt(s.appCalc, j, NoValue), obs = ValueAt(s.appObs, j, NoValue);
      main.Add(DataTransform(q, calc, calc) + shift - DataTransform(q, obs, obs), weight(q));
    }
  const int N1 = q;
  double phi = main.Mean();
  plot(MainDataSeries, main.Mean());

  if (crossGradientJoint && !PartnerIs(PartnerKind::None)) {
    BlockSum partner;
    for (int i = 0; i < partnerObserved.Length() && N1 + i < N; ++i)
      partner.Add(partnerObserved[i] - ValueAt(partnerCalculated, i, partnerObserved[i]),
                  weight(N1 + i));
    phi += partner.Mean();
    plot(PartnerDataSeries, partner.Mean());
  }

  if (tdemJoint) {
    const JointDataRows& tem = jointRows;
    double temPart = 0.0;
    for (int list = tem.TEM3Data ? 1 : 0; list < 2; ++list) {
      BlockSum block;
      for (const TEMStationRows& station : tem.temStations) {
        const ararofintM& index = list == 0 ? station.firstList : station.secondList;
        for (int m = 0; m < index.Length(); ++m)
          for (int k = 0; k < index[m].Length(); ++k)
            if (index[m][k] >= 0)
              block.Add(TEMDatumValue(tem, station, list, m, k, false) -
                            TEMDatumValue(tem, station, list, m, k, true),
                        weight(TEMRowOffset + index[m][k]));
      }
      temPart += block.Mean();
    }
    phi += temPart;
    plot(TEMSeries, temPart);
  }

  if (settings_.MTJoint) {
    const int m = jointRows.mtMode == 1 ? 1 : 0;
    double mtPart = 0.0;
    auto block = [&](auto indexOf, auto valuesOf, auto shiftOf) {
      BlockSum sum;
      for (const MTStationRows& st : jointRows.mtStations) {
        const arofintM& index = indexOf(st);
        const MTDatumValues& values = valuesOf(st);
        for (int f = 0; f < index.Length(); ++f)
          if (index[f] >= 0)
            sum.Add(
                ValueAt(values.calculated, f, 0.0) + shiftOf(st) - ValueAt(values.observed, f, 0.0),
                weight(MTRowOffset + index[f]));
      }
      mtPart += sum.Mean();
    };
    auto noShift = [](const MTStationRows&) { return 0.0; };
    for (const int mode : {m, 1 - m})
      block([&](const MTStationRows& st) -> const arofintM& { return st.resistivityIndex[mode]; },
            [&](const MTStationRows& st) -> const MTDatumValues& { return st.resistivity[mode]; },
            [&](const MTStationRows& st) { return st.staticShift[mode]; });
    for (const int mode : {m, 1 - m})
      block([&](const MTStationRows& st) -> const arofintM& { return st.phaseIndex[mode]; },
            [&](const MTStationRows& st) -> const MTDatumValues& { return st.phase[mode]; },
            noShift);
    block([](const MTStationRows& st) -> const arofintM& { return st.tipperRealIndex; },
          [](const MTStationRows& st) -> const MTDatumValues& { return st.tipperReal; }, noShift);
    block([](const MTStationRows& st) -> const arofintM& { return st.tipperImagIndex; },
          [](const MTStationRows& st) -> const MTDatumValues& { return st.tipperImag; }, noShift);
    phi += mtPart;
    plot(MTSeries, mtPart);
  }

  dataMisfit = phi;
  regularisationPart = 0.0;
  const int G = cellMap.parameterCells.Length();
  if (withModelTerm && G > 0) {
    double partnerSum = 0.0, mainSum = 0.0;
    ModelRoughness(modelVector, modelVector, partnerSum, mainSum);
    regularisationPart = lambda * (mainSum + partnerSum) / G;
    phi += regularisationPart;
    plot(MainModelSeries, mainSum / G);
    if (partnerSum != 0.0) plot(PartnerModelSeries, partnerSum / G);
  }
  objectiveTotal = dataMisfit + regularisationPart;

  const bool statistic = inversionStyle == StyleStatistic;
  auto coupling = [&](const arofdoubleM& c, double w, int series) {
    if (c.IsEmpty()) return;
    phi += w * SumOfSquares(c) / c.Length();
    if (G > 0) plot(series, SumOfSquares(c) / G);
  };
  if (crossGradientJoint && !statistic)
    coupling(crossGradientOperator.values, settings_.CrossGradientWeight, CouplingSeries);
  if (settings_.LayeredTerm)
    coupling(layeredOperator.values, settings_.LayeredTermWeight, LayeredSeries);
  if (ImageGuidedJoint && !statistic)
    coupling(crossGradientOperator.values, settings_.CrossGradientWeight, CouplingSeries);

  if (ShiftColumnsInUse()) {
    const int P = parameterCount, s0 = std::max(firstStaticShift, 0);
    double sum = 0.0;
    for (int j = s0; j < P; ++j) {
      const double v = ValueAt(modelVector, j, 0.0);
      sum += v * v * 2.0 * lambda;
    }
    phi += sum / (P - s0 + 1);
  }
  return phi;
}

double ResForwardInvers::PartnerMisfitPercent() const {
  if (PartnerIs(PartnerKind::None)) return 0.0;
  const double c = ipPseudoLogCoefficient;
  double sum = 0.0;
  int count = 0;
  for (int i = 0; i < partnerObserved.Length(); ++i) {
    const double o = partnerObserved[i];
    if (o == NoValue) continue;
    const double k = ValueAt(partnerCalculated, i, o);
    double a = o, b = k;  // observed and calculated on the scale compared
    if (PartnerIs(PartnerKind::Seismic)) {
      a = std::exp(o);
      b = std::exp(k);
    } else if (PartnerIs(PartnerKind::IP)) {
      a = PseudoLogInverse(c, o);
      b = PseudoLogInverse(c, k);
    }
    sum += std::abs(a - b) / (std::max(std::abs(b), a) + 1e-7);
    ++count;
  }
  return count > 0 ? 100.0 * sum / count : 0.0;
}

}  // namespace qv
