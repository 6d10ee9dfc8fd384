/*
 * Builds the matrix of derivatives with one row per parameter and one column per datum, the
 * columns numbered by DatumOffsets. A full calculation goes through the wavenumbers: factorise,
 * solve one field per electrode, then let each parameter add the products of its cells to its own
 * row. Only after the last wavenumber does NormaliseSensitivities apply the chain rule to the
 * sums. An update instead corrects the matrix left by the previous iteration, so it needs a full
 * calculation before it. JacobianUpdated records which of the two ran, and ConstructSystem reads
 * it.
 */
#include "engines64/sensitivity64.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "engines64/datum_derivatives.h"
#include "engines64/engine_host.h"

namespace qv::engine64 {
namespace {

// The nodal values of a field at a cell's corners.
struct Corners {
  double v[4];
};

Corners At(const arofdoubleM& field, const std::array<int, 4>& nodes) {
  return {{field[nodes[0]], field[nodes[1]], field[nodes[2]], field[nodes[3]]}};
}

// The matrix-vector product K u on one cell. Its Dot with the receiver field at the same corners
// gives v^T K u, the cell's share of the derivative before sign and weight.
Corners Apply(const CellMatrix& K, const Corners& u) {
  Corners q{};
  for (int i = 0; i < 4; ++i)
    q.v[i] = K[i][0] * u.v[0] + K[i][1] * u.v[1] + K[i][2] * u.v[2] + K[i][3] * u.v[3];
  return q;
}

double Dot(const Corners& a, const Corners& b) {
  return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3];
}

// Adds the contributions of one cell, general form: each pair with its own weight.
void GeneralForm(const EngineState& st, const std::array<int, 4>& nodes, const CellMatrix& K,
                 int k, const std::vector<int>& first, arofsingleM& row) {
  for (int si = 0; si < st.SourceList.Length(); ++si) {
    const Source& s = st.SourceList[si];
    // A negative index means there is no such electrode: its corners stay zero and its terms drop
    // out, so pole and dipole arrangements share one formula.
    const bool withB = s.BElectrode >= 0;
    const Corners qA = Apply(K, At(st.CurrentFields[s.AElectrode], nodes));
    const Corners qB = withB ? Apply(K, At(st.CurrentFields[s.BElectrode], nodes)) : Corners{};
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const grpar& g = s.Receivers[j];
      const int n = s.NElectrodes[j];
      const Corners vM = At(st.ElectrodeFields[s.MElectrodes[j]], nodes);
      const Corners vN = n >= 0 ? At(st.ElectrodeFields[n], nodes) : Corners{};
      // Each electrode pair looks up its own weight row, so the four products cannot be merged as
      // they are in FastForm.
      const double gAM = -WavenumberWeight(st, k, g.RowAM) * Dot(qA, vM);
      const double tAN = n >= 0 ? -WavenumberWeight(st, k, g.RowAN) * Dot(qA, vN) : 0.0;
      const double hBM = withB ? -WavenumberWeight(st, k, g.RowBM) * Dot(qB, vM) : 0.0;
      const double rBN = withB && n >= 0 ? -WavenumberWeight(st, k, g.RowBN) * Dot(qB, vN) : 0.0;
      float& J = row[first[static_cast<std::size_t>(si)] + j];
      // The sum is rounded to single precision after every cell, so the order of the cells can
      // affect the last digits.
      J = static_cast<float>(J + (gAM - tAN - st.BFactor * (hBM - rBN)) * kFourOverPi);
    }
  }
}

// Fast form (one weight row): K (u_A - b u_B) once per source, dotted with v_M - v_N.
void FastForm(const EngineState& st, const std::array<int, 4>& nodes, const CellMatrix& K, int k,
              const std::vector<int>& first, std::vector<double>& acc) {
  const double w = st.WavenumberWeights[0][k];
  for (int si = 0; si < st.SourceList.Length(); ++si) {
    const Source& s = st.SourceList[si];
    Corners y = At(st.CurrentFields[s.AElectrode], nodes);
    if (s.BElectrode >= 0) {
      const Corners b = At(st.CurrentFields[s.BElectrode], nodes);
      // Superposition: the second current electrode enters with -BFactor before K is applied,
      // which saves one product per source.
      for (int i = 0; i < 4; ++i) y.v[i] -= st.BFactor * b.v[i];
    }
    const Corners q = Apply(K, y);
    for (int j = 0; j < ReceiverCount(s); ++j) {
      Corners v = At(st.ElectrodeFields[s.MElectrodes[j]], nodes);
      const int n = s.NElectrodes[j];
      if (n >= 0) {
        const Corners vN = At(st.ElectrodeFields[n], nodes);
        for (int i = 0; i < 4; ++i) v.v[i] -= vN.v[i];
      }
      // Subtracting supplies the minus sign that GeneralForm puts on each pair. With equal weights
      // both forms expand to -w (K(u_A - b u_B)) . (v_M - v_N).
      acc[static_cast<std::size_t>(first[static_cast<std::size_t>(si)] + j)] -=
          Dot(q, v) * w * kFourOverPi;
    }
  }
}

// The vector first holds the right side and then, after the solve, the field. It is reused between
// wavenumbers, hence the zero fill. Each electrode writes only its own vector, which lets the
// calls run in parallel, but the band must already be factorised for the current wavenumber.
void SolveElectrodeField(EngineState& st, FieldSystem& fs, int e) {
  arofdoubleM& v = st.ElectrodeFields[e];
  std::fill(v.begin(), v.end(), 0.0);
  // In a node weight, re carries the node index and im the share of that node.
  for (const complex& w : st.ElectrodeList[e].NodeWeights)
    v[static_cast<int>(w.re)] += 0.5 * w.im;
  fs.SolveInPlace(fs.FactorBand(), v.data());
}

void FullCalculation(EngineState& st, FieldSystem& fs, std::ostream& out) {
  st.JacobianUpdated = 0;
  const std::vector<int> first = DatumOffsets(st);
  // DatumOffsets has one entry more than there are sources; the last one is the total number of
  // data.
  st.DataCount = first.back();
  const int electrodes = st.ElectrodeList.Length();
  if (st.IterationNumber == 1 || st.SensitivityMatrix.Length() != st.ParamCount) {
    st.SensitivityMatrix = DynArray<arofsingleM>(st.ParamCount);
    st.CurrentFields = ararofdoubleM(electrodes);
    st.ElectrodeFields = MakeMatrix<arofdoubleM>(electrodes, fs.NodeCount());
  }
  // The workers add to what a row holds, so every full calculation starts from new rows, even when
  // the field arrays are reused.
  for (arofsingleM& row : st.SensitivityMatrix) row = arofsingleM(st.DataCount);

  for (int k = 0; k < st.WavenumberCount; ++k) {
    PrintStep(out);
    std::this_thread::yield();
    fs.SetWavenumber(k);
    st.StopFlag = StopRequested(st);
    if (st.StopFlag) return;
    fs.AssembleAndFactorize();

    fs.ParallelFor(electrodes, [&](int e, int) { SolveElectrodeField(st, fs, e); });
    // The receiver side reads ElectrodeFields in either case; only the current side changes to the
    // separately computed field under SingularityRemoval.
    for (const int c : st.CurrentElectrodes) {
      if (!st.SingularityRemoval) {
        st.CurrentFields[c] = st.ElectrodeFields[c];
      } else {
        st.CurrentFields[c] = arofdoubleM(fs.NodeCount());
        fs.SourceField(c, st.CurrentFields[c]);
      }
    }

    // One worker takes the same per-parameter path as several, so the matrix (and the
    // inversion) does not depend on the number of workers.
    const bool fast = st.WavenumberWeights.Length() == 1;
    // Each item writes row p alone and only reads the fields, so all fields of this wavenumber
    // must be ready before the loop starts.
    fs.ParallelFor(st.ParamCount,
                   [&](int p, int) { SensitivityWorker(st, fs, p, k, fast); });
  }
  NormaliseSensitivities(st);
}

}  // namespace

void SensitivityWorker(EngineState& st, FieldSystem& fs, int parameter, int wavenumber,
                       bool fast) {
  const std::vector<int> first = DatumOffsets(st);
  arofsingleM& row = st.SensitivityMatrix[parameter];
  CellMatrix K;
  if (!fast) {
    for (const int e : st.ParamElements[parameter]) {
      fs.ElementMatrixLocal(e, K);
      GeneralForm(st, fs.ElementNodes(e), K, wavenumber, first, row);
    }
    return;
  }
  // The cells are summed in double precision and reach the single-precision row once per
  // wavenumber, unlike the general form, which rounds after each cell.
  std::vector<double> acc(static_cast<std::size_t>(row.Length()), 0.0);
  for (const int e : st.ParamElements[parameter]) {
    fs.ElementMatrixLocal(e, K);
    FastForm(st, fs.ElementNodes(e), K, wavenumber, first, acc);
  }
  for (int d = 0; d < row.Length(); ++d)
    row[d] = static_cast<float>(row[d] + acc[static_cast<std::size_t>(d)]);
}

// Overwrites each entry in place, so it may run only once per full calculation; a second pass
// would apply the factors again.
void NormaliseSensitivities(EngineState& st) {
  const std::vector<int> first = DatumOffsets(st);
  for (int p = 0; p < st.ParamCount; ++p) {
    // The first cell of a parameter stands for all its cells: its value is the x of the chain
    // rule.
    const IntPoint c = st.ParamCells[st.FilterParam[p]][0];
    const double x = st.ParamGrid[c.x][c.y];
    arofsingleM& row = st.SensitivityMatrix[p];
    for (int si = 0; si < st.SourceList.Length(); ++si) {
      const Source& s = st.SourceList[si];
      for (int j = 0; j < ReceiverCount(s); ++j) {
        const int d = first[static_cast<std::size_t>(si)] + j;
        const double J = row[d];
        double v = J;
        if (st.IPMode == 0) {
          const double u = SignedPotential(st, s, j);
          if (st.DataTransformKind[d] == 0) {
            // With sigma = 1/x, d/d ln x is -(1/x) d/dsigma, and the logarithm of the datum adds
            // 1/u. For J = 0.02, u = 0.5 and x = 100 the entry becomes -0.02 / 50 = -0.0004. A
            // kind other than 0 or 1 keeps the raw J.
            v = GuardedQuotient(-J, u * x);
          } else if (st.DataTransformKind[d] == 1) {
            const double sign = st.KeepSign || u >= 0.0 ? 1.0 : -1.0;
            v = sign * SignedLogDerivative(u, st.DataScale[d]) * GuardedQuotient(-J, x);
          }
        } else {
          const double u = SignedPotential(st, s, j);
          // Without KeepSign the apparent value is formed from magnitudes: d|U| = sign(U) dU.
          const double sign = st.KeepSign || u >= 0.0 ? 1.0 : -1.0;
          const double rho = st.IPResistivity[c.x][c.y];
          // This is the derivative U0/u^2 of 1 - U0/u, times -1/rho for a conductivity (1 -
          // x)/rho. With U0 = 0.8, u = 1 and rho = 50 it gives -0.016. The next statement converts
          // datum and parameter to their signed logarithms.
          const double dc = sign * GuardedQuotient(-s.UnpolarisedPotential[j], u * u * rho);
          v = GuardedQuotient(SignedLogDerivative(s.CalcApparent[j], st.IPScale) * J * dc,
                              SignedLogDerivative(x, st.IPScale));
        }
        row[d] = static_cast<float>(v);
      }
    }
  }
}

void QuasiNewtonUpdate(EngineState& st) {
  // Tells ConstructSystem that the rows already carry the data weights from the earlier iteration
  // and must not be multiplied by them again.
  st.JacobianUpdated = 1;
  const arofsingleM dm = st.ModelStep.Clone();
  float s = 0.0f;
  for (const float v : dm) s += v * v;
  if (s == 0.0f) return;
  const int P = std::min(st.ParamCount, dm.Length());
  for (int d = 0; d < st.DataCount; ++d) {
    float predicted = 0.0f;
    for (int p = 0; p < P; ++p) predicted += st.SensitivityMatrix[p][d] * dm[p];
    // The correction makes J dm match the observed change of the response. For dm = (1, 2), s = 5,
    // a predicted change of 3 and an actual one of 4, f is 0.2; the entries grow by 0.2 and 0.4,
    // which adds 0.2 + 0.8 = 1 to the prediction. The prediction must be summed completely before
    // any entry of the column changes.
    const float f =
        static_cast<float>((st.Response[d] - st.PrevResponse[d] - predicted) / s);
    for (int p = 0; p < P; ++p) st.SensitivityMatrix[p][d] += dm[p] * f;
  }
}

void CalcSensitivities(EngineState& st, FieldSystem& fs, std::ostream& out) {
  const int n = st.IterationNumber;
  // With QuasiNewton, iterations 1, 2, 3, 4 run full, update, full, update, so an update never
  // follows another update.
  if (n >= 2 && n % 2 == 0 && st.QuasiNewton) {
    QuasiNewtonUpdate(st);
    return;
  }
  FullCalculation(st, fs, out);
}

}  // namespace qv::engine64
