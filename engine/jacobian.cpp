#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "engine/sensitivity_kernel.h"
#include "platform/messages.h"

// The sensitivity matrix of the inversion: the adjoint sums of every wavenumber, the
// static-shift columns and the chain rule to the transformed data and model variables.
namespace qv {
namespace {

// What the chain rule needs of each main datum from the last forward run, in data order.
struct DatumValues {
  std::vector<double> difference;  // calculated potential difference, with its sign
  std::vector<double> other;       // the other working set's difference, same sign
  std::vector<double> apparent;    // calculated apparent value
};

// The sign of a datum's potential difference. Unless the data are signed resistances
// dvCalc holds |dV|; the sign, which the derivative of ln |dV| needs, comes from the
// wavenumber sums that the forward run keeps.
double DifferenceSign(const ResForwardInvers& calc, const source& s, int j) {
  if (calc.Settings().SignedResistanceData) return s.dvCalc[j] < 0.0 ? -1.0 : 1.0;
  if (j >= s.sumA.Length()) return 1.0;
  double raw = s.sumA[j];
  if (s.bIndex != NoElectrode && j < s.sumB.Length()) raw -= calc.bCurrentFactor * s.sumB[j];
  return raw < 0.0 ? -1.0 : 1.0;
}

DatumValues CollectDatumValues(const ResForwardInvers& calc) {
  DatumValues v;
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const double sign = DifferenceSign(calc, s, j);
      v.difference.push_back(sign * std::abs(s.dvCalc[j]));
      v.other.push_back(j < s.dvCalcAlt.Length() ? sign * std::abs(s.dvCalcAlt[j]) : 0.0);
      v.apparent.push_back(j < s.appCalc.Length() ? s.appCalc[j] : 0.0);
    }
  return v;
}

// d(transformed datum d)/dV at the calculated difference v (resistivity data).
double DatumScale(const ResForwardInvers& calc, int d, double v) {
  const int kind = d < calc.normKinds.Length() ? calc.normKinds[d] : 0;
  if (kind == 0) return 1.0 / v;
  const double c = d < calc.normScales.Length() ? calc.normScales[d] : 1.0;
  const double slope = 1.0 / PseudoLogDerivative(c, v);
  return calc.Settings().SignedResistanceData || v >= 0.0 ? slope : -slope;
}

double CellValue(const ararofdoubleM& grid, const IntPoint& cell) {
  if (cell.x < 0 || cell.x >= grid.Length() || cell.y < 0 || cell.y >= grid[cell.x].Length())
    return NoValue;
  return grid[cell.x][cell.y];
}

float& At(ResForwardInvers& calc, int column, int row) {
  return calc.JacobianColumns[column]->Data()[row];
}

// The chain rule on the G cell-group columns and the N1 main rows (in the joint pass the
// IP rows from row0 and the polarizability columns from col0). The physical value of a
// parameter is that of its group's first cell. With the resistivity model variable y,
// dsigma/dy = -(drho/dy) / rho^2; the polarizability enters the conductivity as
// sigma (1 - eta / 100).
void ApplyChainRule(ResForwardInvers& calc, bool jointIPPass, int G, int N1, int row0, int col0) {
  const DatumValues v = CollectDatumValues(calc);
  const double cIP = calc.ipPseudoLogCoefficient;
  // IP rows: d PseudoLog(eta_a) / dV for eta_a = 100 (1 - V' / V), divided by 100 (the
  // percent of the polarizability in the conductivity).
  auto ipScale = [&](int d) {
    return -v.other[d] /
           (v.difference[d] * v.difference[d] * PseudoLogDerivative(cIP, v.apparent[d]));
  };
  std::vector<double> datumScale(static_cast<std::size_t>(N1));
  for (int d = 0; d < N1; ++d) datumScale[d] = DatumScale(calc, d, v.difference[d]);
  auto chainRuleOfParameter = [&](int p) {
    const Points& cells = calc.cellMap.parameterCells[p];
    if (cells.IsEmpty()) return;
    if (!jointIPPass && calc.ipMode != 1) {
      const double rho = CellValue(calc.model, cells[0]);
      const double dSigma = -calc.ResDerivative(rho) / (rho * rho);
      for (int d = 0; d < N1; ++d) At(calc, p, d) *= dSigma * datumScale[d];
      return;
    }
    // In IP mode (and in the joint pass, whose working sets are swapped) `model` holds
    // the polarizability and modelRes the resistivity.
    const double eta = CellValue(calc.model, cells[0]);
    const double rho = CellValue(calc.modelRes, cells[0]);
    const double ipFactor = calc.IPDerivative(eta) / rho;
    if (!jointIPPass) {
      for (int d = 0; d < N1; ++d) At(calc, p, d) *= ipFactor * ipScale(d);
      return;
    }
    // Joint pass: the resistivity parameter's entry of every IP row, from the raw IP
    // entry R (dV/dsigma of the polarised model) and the raw resistivity entry e
    // (dV'/dsigma of the unpolarised one), recovered from its scaled value.
    const double dSigma = -calc.ResDerivative(rho) / (rho * rho);
    for (int d = 0; d < N1; ++d) {
      const double V = v.difference[d], W = v.other[d];
      const double resistivityScale = dSigma * DatumScale(calc, d, W);
      const double e = resistivityScale != 0.0 ? At(calc, p, d) / resistivityScale : 0.0;
      float& ip = At(calc, col0 + p, row0 + d);
      const double R = ip;
      At(calc, p, row0 + d) =
          static_cast<float>(100.0 * dSigma * ((1.0 - eta / 100.0) * R * W - e * V) /
                             (V * V * PseudoLogDerivative(cIP, v.apparent[d])));
      ip = static_cast<float>(R * ipFactor * ipScale(d));
    }
  };
  // Each parameter writes only its own columns (p, and col0 + p in the joint pass).
  calc.RunParallel(TaskChainRule, G, [&](int firstParameter, int lastParameter, int) {
    for (int p = firstParameter; p <= lastParameter; ++p) chainRuleOfParameter(p);
  });
}

// Static-shift columns from the fourth iteration on: 1 in the rows of their data.
void AddStaticShiftColumns(ResForwardInvers& calc, int N1) {
  if (calc.staticShiftMode == 0 || calc.IterationNumber <= 3) return;
  const int P = calc.JacobianColumns.Length();
  for (int d = 0; d < std::min(N1, calc.staticShiftGroup.Length()); ++d) {
    const int g = calc.staticShiftGroup[d];
    const int column = calc.firstStaticShift + g;
    if (g >= 0 && column < P) At(calc, column, d) += 1.0f;
  }
}

// The parameters in the order the items of the sensitivity task take them. The pool
// cuts a long task into one chunk of neighbouring items per thread, but the parameters
// of the bottom row (and of the edge columns) own the extension rows (columns) of the
// mesh as well and are many times the work of the others. Blocks of neighbouring
// parameters are dealt out to the chunks in turn, so that each chunk gets its share of
// them; each parameter is still one item, whatever its place.
std::vector<int> BalancedParameterOrder(const DynArray<arofintM>& paramElements, int threads) {
  const int count = paramElements.Length();
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int p = 0; p < count; ++p) order[static_cast<std::size_t>(p)] = p;
  const WorkerPool::Plan plan = WorkerPool::PlanFor(count, threads);
  if (threads < 2 || plan.chunkSize == 0) return order;
  constexpr int kBlock = 16;  // neighbours kept together for the cache
  const auto units = static_cast<std::size_t>(plan.unitCount);
  std::vector<std::vector<int>> chunks(units);
  std::vector<long> work(units, 0);
  std::vector<int> room(units);
  for (std::size_t c = 0; c < units; ++c) {
    const WorkerPool::UnitItems items = WorkerPool::ItemsOfUnit(plan, static_cast<int>(c), count);
    room[c] = std::max(0, items.last - items.first + 1);
  }
  auto cost = [&](int p) { return 1L + paramElements[p].Length(); };
  // Each block goes whole to the chunk with the least work that has room for it; near
  // the end, what no chunk has room for is spread item by item.
  for (int first = 0; first < count; first += kBlock) {
    const int last = std::min(first + kBlock, count);
    int best = -1;
    for (std::size_t c = 0; c < units; ++c)
      if (room[c] >= last - first && (best < 0 || work[c] < work[static_cast<std::size_t>(best)]))
        best = static_cast<int>(c);
    for (int p = first; p < last; ++p) {
      std::size_t c = static_cast<std::size_t>(best);
      if (best < 0) {
        c = 0;
        for (std::size_t k = 1; k < units; ++k)
          if (room[k] > 0 && (room[c] == 0 || work[k] < work[c])) c = k;
      }
      chunks[c].push_back(p);
      work[c] += cost(p);
      --room[c];
    }
  }
  order.clear();
  for (const std::vector<int>& chunk : chunks)
    order.insert(order.end(), chunk.begin(), chunk.end());
  return order;
}

bool ForwardResultsPresent(const ResForwardInvers& calc) {
  return std::all_of(calc.data.begin(), calc.data.end(), [](const source& s) {
    return s.dvCalc.Length() >= ReceiverCount(s) && s.appCalc.Length() >= ReceiverCount(s);
  });
}

bool MapFitsModel(const ResForwardInvers& calc) {
  const ararofintM& map = calc.cellMap.cellParameter;
  const int columns = calc.model.Length();
  const int rows = columns > 0 ? calc.model[0].Length() : 0;
  return map.Length() == rows && std::all_of(map.begin(), map.end(), [&](const arofintM& r) {
           return r.Length() == columns;
         });
}

void Refuse(const char* text) {
  platform::ShowMessage(std::string(text) + ": the sensitivities were not calculated.",
                        platform::MessageKind::Error);
}

}  // namespace

bool ResForwardInvers::CalcJacobian(bool jointIPPass) {
  const int N1 = DatumCount(data);
  const int G = std::min(cellMap.parameterCells.Length(), parameterCount);
  return CalcJacobianAt(jointIPPass, N1, G);
}

bool ResForwardInvers::CalcJacobianAt(bool jointIPPass, int row0, int col0) {
  const int N1 = DatumCount(data);
  const int P = parameterCount, N = dataRowCount;
  const int G = std::min(cellMap.parameterCells.Length(), P);

  // The joint IP pass works on the polarizability set in IP mode; every exit restores
  // the resistivity set.
  struct JointSwap {
    ResForwardInvers& calc;
    bool active;
    int mode;
    ~JointSwap() {
      if (!active) return;
      calc.SwapParameterSets();
      calc.ipMode = mode;
    }
  } swap{*this, jointIPPass, ipMode};
  if (jointIPPass) {
    SwapParameterSets();
    ipMode = 1;
  }

  if (!ForwardArraysReady()) return false;
  if (!ForwardResultsPresent(*this)) {
    Refuse("Not every measurement has a calculated value of the current model");
    return false;
  }
  if (!MapFitsModel(*this)) {
    Refuse("The inversion parameters do not fit the model grid");
    return false;
  }
  const int columnOffset = jointIPPass ? col0 : 0, rowOffset = jointIPPass ? row0 : 0;
  if (rowOffset < 0 || columnOffset < 0 || N < rowOffset + N1 || P < columnOffset + G ||
      (jointIPPass &&
       (JacobianColumns.Length() != P ||
        std::any_of(JacobianColumns.begin(), JacobianColumns.end(),
                    [&](const TSSEVectorRef& c) { return !c || c->Length() != N; })))) {
    Refuse("The sensitivity matrix does not fit the data rows and parameters of the run");
    return false;
  }
  if (!jointIPPass) {
    BuildParamElements(*this, G, 0);
    ClearJacobianColumns(*this, P, N);
  }

  SensitivityKernel kernel(*this);
  SizeSensitivityFields(*this, kernel);

  const std::vector<int> order = BalancedParameterOrder(ParamElements, ThreadCount());
  // The band systems of several wavenumbers are prepared side by side; each wavenumber's
  // fields and sums then follow in order, as with one thread.
  const int passes = waves.Length();
  const int batch =
      WaveBatchSize(passes, ThreadCount(), nodeCount, rowCount + 2, secondaryScheme ? 3 : 1);
  for (int i = 0; i < passes; ++i) {
    if (!jointIPPass) FireAfterCalcStep();
    const int slot = i % batch;
    if (slot == 0) {
      PrepareWaveSystems(i, std::min(batch, passes - i));
      if (StopRequested()) return false;
    }
    const WaveSystem& system = waveSystems[static_cast<std::size_t>(slot)];
    if (system.factor.Singular()) {
      ReportSingularSystem(system.factor, i);
      return false;
    }
    UseWaveSystem(system);
    if (StopRequested()) return false;
    SolveSensitivityFields(*this, kernel);
    if (StopRequested()) return false;

    kernel.SetWave(i);
    for (WorkerSlot& slot : workerSlots) slot.sensWaveIndex = i;
    RunParallel(TaskSensitivities, G, [&](int first, int last, int) {
      SensitivityKernel::Scratch scratch;
      std::vector<double> acc(static_cast<std::size_t>(N1));
      for (int item = first; item <= last; ++item) {
        const int p = order[static_cast<std::size_t>(item)];
        std::fill(acc.begin(), acc.end(), 0.0);
        kernel.Accumulate(ParamElements[p], acc.data(), scratch);
        float* column = JacobianColumns[p + columnOffset]->Data() + rowOffset;
        for (int d = 0; d < N1; ++d) column[d] = static_cast<float>(column[d] + acc[d]);
      }
    });
  }

  if (!jointIPPass) AddStaticShiftColumns(*this, N1);
  ApplyChainRule(*this, jointIPPass, G, N1, rowOffset, columnOffset);
  return jointIPPass || AddJointBlocks();
}

bool ResForwardInvers::AddJointBlocks() {
  for (const JointPlace& place : jointTerms.Layout()) {
    if (place.modelGrid) place.term->TakeModel(*place.modelGrid);
    if (!place.term->AddJacobianBlock(JacobianColumns, place.row0, place.col0) || StopRequested())
      return false;
  }
  // The seismic partner's rays of those sensitivities.
  if (jointTerms.PlaceOf<RefractionTerm>() && SeismicTerm()->Solver()) {
    RayCuttingPolygon = SeismicTerm()->RayLine();
    partnerRayCoverage = SeismicTerm()->Coverage();
  }
  return true;
}

}  // namespace qv
