#pragma once

#include <vector>

#include "engine/res_forward_invers.h"

// The adjoint sums of the sensitivities for one wavenumber: for the mesh elements of
// one parameter, the derivative of every main datum's potential difference (per ampere)
// with respect to the conductivity of those elements:
//   dV/dsigma = -(4/pi) [w(AM) <V_M, V_A> - w(AN) <V_N, V_A> - b w(BM) <V_M, V_B>
//                        + b w(BN) <V_N, V_B>],
// <u, v> = u^T K v over the element's four nodes, K its matrix for unit conductivity at
// the current wavenumber; 4/pi is the inverse transform's 2/pi over the 1/2 of each of
// the two unit sources. V_A and V_B are the source fields of the current electrodes
// (SourcePotentials), V_M and V_N the adjoint fields of the potential electrodes
// (ElectrodePotentials). Used by the Jacobian and by the layered cell sensitivities.
namespace qv {

class SensitivityKernel {
 public:
  // Per worker: the electrodes' potentials at the element's nodes and the element matrix
  // applied to the current electrodes' fields.
  struct Scratch {
    std::vector<double> nodal;    // 4 per used electrode
    std::vector<double> applied;  // 4 per used electrode (current electrodes only)
  };

  // Reads the data layout (records in order, receivers in order) of calc. Electrode
  // indexes outside the electrode list count as absent.
  explicit SensitivityKernel(const ResForwardInvers& calc);

  // Every electrode a datum uses, ascending: those that need a potential field.
  const std::vector<int>& UsedElectrodes() const { return used_; }
  // The electrodes used as A or B, ascending.
  std::vector<int> CurrentElectrodes() const;
  int DatumCount() const { return datumCount_; }

  // The weights of wavenumber i for every datum. The calculation object's `wave` must
  // be that wavenumber while Accumulate runs.
  void SetWave(int waveIndex);

  // acc[d] += dV_d/dsigma of every datum d over the given elements. Reads the
  // calculation object's potentials; runs on any worker with its own scratch.
  void Accumulate(const arofintM& elements, double* acc, Scratch& scratch) const;

 private:
  struct Record {
    int a = -1, b = -1;  // slots of the current electrodes, -1 absent
    int firstReceiver = 0;
    int receiverCount = 0;
  };
  struct Receiver {
    int m = -1, n = -1;  // slots of the potential electrodes, -1 absent
    int offsetAM = 0, offsetAN = 0, offsetBM = 0, offsetBN = 0;
  };

  const ResForwardInvers& calc_;
  std::vector<int> used_;          // electrode of every slot
  std::vector<int> currentSlots_;  // slots of the electrodes used as A or B
  std::vector<Record> records_;
  std::vector<Receiver> receivers_;  // flat, in data order
  int datumCount_ = 0;
  // One weight for every wavenumber pair class, or per receiver (AM, AN, BM, BN) when
  // the electrodes lie off the line and each pair has its weight set.
  bool perPairWeights_ = false;
  double commonWeight_ = 0.0;
  std::vector<double> pairWeights_;  // 4 per receiver
};

// ElectrodePotentials: a vector of nodeCount for every used electrode; SourcePotentials:
// for every current electrode its own vector in the secondary scheme, otherwise the
// electrode's ElectrodePotentials vector itself.
void SizeSensitivityFields(ResForwardInvers& calc, const SensitivityKernel& kernel);

// The fields of one wavenumber (band system factorised): the adjoint fields of point
// sources at every used electrode, and in the secondary scheme the current electrodes'
// own fields (primary plus secondary, as the forward run computes them). With these the
// sums are the exact derivatives of the forward run's data in both schemes.
void SolveSensitivityFields(ResForwardInvers& calc, const SensitivityKernel& kernel);

// Solves the band system of the current wavenumber (factorised in bandF) for a unit
// current at each of `electrodes` into fields[e], on the worker pool: the point source
// when pointSource is set or the total scheme runs, otherwise the secondary scheme's
// solution with its primary potential added back. fields must have a vector of nodeCount
// for each of them.
void SolveUnitFields(ResForwardInvers& calc, const std::vector<int>& electrodes, bool pointSource,
                     ararofdoubleM& fields);

// ParamElements: per parameter 0 .. count - 1 its mesh elements in element order, by the
// cell-parameter map at the element's cell (its row less rowShift; rows that come out
// negative are skipped).
void BuildParamElements(ResForwardInvers& calc, int count, int rowShift);

// JacobianColumns as `count` vectors of `length` zeros (vectors of that length are
// reused).
void ClearJacobianColumns(ResForwardInvers& calc, int count, int length);

}  // namespace qv
