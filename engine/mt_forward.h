#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/fe_element.h"
#include "engine/mt_station.h"
#include "engine/worker_pool.h"
#include "numeric/arrays.h"
#include "numeric/complex.h"
#include "numeric/fvector.h"

// Two-dimensional magnetotelluric response of the resistivity model of the line.
//
// The model grid of the resistivity calculation (x nodes, depths below the surface,
// surface depths, resistivity per cell) is extended by padding columns on both sides,
// padding rows below and, in the TE mode, an air layer above, and discretised by
// bilinear four-node quadrilaterals. Nodes are numbered column by column (node = column
// * Nz + row), so each frequency's complex symmetric system is a band of half-width
// Nz + 1, factorised once (L D L^T without conjugation) and used for the field and for
// every station's adjoint solutions.
//
// Modes: 0 TM, the along-strike magnetic field; 1 TE, the along-strike electric field.
// Units: x and depths in metres (depth positive downward), resistivity in ohm-m,
// angular frequency in rad/s, phases in degrees.
namespace qv {

// The padding of a grid sized from the skin depths (SetupStations): depth and sides in
// skin depths of the longest period, the largest ratio of neighbouring padding intervals
// and the most padding intervals; a period is modelled only when the top model row is
// this many times thinner than its skin depth in the most conductive cell.
inline constexpr double kMTDepthSkinDepths = 4.0;
inline constexpr double kMTSideSkinDepths = 3.0;
inline constexpr double kMTPaddingRatio = 1.3;
inline constexpr int kMTMaxPadding = 60;
inline constexpr double kMTTopRowsPerSkinDepth = 3.0;
// The pivot of an auxiliary row (which has no diagonal of its own) in parts of the row's
// largest coupling.
inline constexpr double kMTAuxiliaryPivot = 1e-4;

inline constexpr int kMTModeTM = 0;
inline constexpr int kMTModeTE = 1;
// The resistivity of the air elements of the TE mode; anything from 1e18 up counts as air.
inline constexpr double kMTAirResistivity = 1e19;

// Element matrices of a bilinear quadrilateral, local nodes upper-left, lower-left,
// upper-right, lower-right.
struct MTElementMatrices {
  ElementMatrix4 stiffness{};  // integral of grad Ni . grad Nj (centre Jacobian, 4 x 4 Gauss)
  ElementMatrix4 mass{};       // integral of Ni Nj, mean of the two diagonal splits
  double area = 0.0;
};
// x and z (depth) of the four nodes in the local order.
MTElementMatrices MTElementMatricesOf(const ElementCorners& x, const ElementCorners& z);

struct MTNode {
  double x = 0.0;
  double z = 0.0;  // depth
};

struct MTElement {
  MTElementMatrices matrices;
  std::int32_t nodes[4] = {0, 0, 0, 0};
  std::int32_t modelColumn = 0;
  std::int32_t modelRow = 0;  // negative for an air element
  std::int32_t parameter = -1;
};

// Where the Jacobian rows of the MT data go and the factors that turn the station
// sensitivities into them (filled before every Jacobian by the joint set-up).
struct MTJacobianTarget {
  arTSSEVector columns;          // per parameter one column of the joint Jacobian
  std::int32_t rowOffset = 0;    // data row of MT datum 0
  arofdoubleM parameterFactors;  // F_p
  arofdoubleM datumFactors;      // D_d
  arPoints parameterCells;       // per parameter its cells (column, row); the first rules
};

class MTForwardInvers2d {
 public:
  // pool: the workers of the station sensitivities (shared by both MT objects; nullptr
  // runs them on the calling thread). Sets flush-to-zero on the calling thread.
  explicit MTForwardInvers2d(WorkerPool* pool = SharedPool());
  // The unit's pool of min(20, processors) threads; nullptr on a single processor.
  static WorkerPool* SharedPool();

  // ---- Inputs (set before SetupStations)
  tstations stations;
  arofdoubleM omegas;  // angular frequencies
  std::int32_t mode = kMTModeTM;
  arofdoubleM modelX;
  arofdoubleM modelDepths;    // below the surface, first entry the surface
  arofdoubleM modelSurface;   // surface depth per model x node (positive down)
  ararofdoubleM resistivity;  // [model column][model row]
  ararofintM cellParameter;   // [model row][model column], negative: not inverted
  std::int32_t parameterCount = 0;
  double topoStretch = 0.0;
  bool tipperWanted = false;
  // The effective impedance of both modes is inverted; with berdImpedance it is
  // -(Z_TM + Z_TE) / 2, otherwise sqrt(Z_TM Z_TE).
  bool effectiveImpedance = false;
  bool berdImpedance = false;
  // E and H are differentiated separately (tipper or effective impedance).
  bool twoFunctionals = false;
  // Stops the frequency loop of a calculation with sensitivities; called on this thread.
  std::function<bool()> stopRequested;
  // Called while the pool works (window messages).
  WorkerPool::WaitCallback whileWaiting;

  // ---- Settings
  std::int32_t horizontalPadding = 4;  // negative: use its absolute value
  std::int32_t verticalPadding = 4;    // also the air rows of the TE mode
  double growthX = 1.1;
  double growthZ = 1.1;
  static constexpr double mu0 = 1.2566370614359173e-06;

  // ---- Padded grid
  arofdoubleM paddedX;
  arofdoubleM paddedSurface;
  double lowestSurface = 0.0;
  arofdoubleM rowDepths;
  std::int32_t Nx = 0, Nz = 0, B = 0, R = 0;
  std::int32_t nodeCount = 0, elementCount = 0;

  // ---- Mesh
  std::vector<MTNode> nodes;
  std::vector<MTElement> elements;

  // ---- System of the current frequency (band rows of B + 1 entries) and its solution.
  ararofcomplexM systemMatrix;
  arofcomplexM solution;
  double omega = 0.0;
  std::int32_t frequencyIndex = 0;

  // ---- Joint Jacobian target (see MTJacobianTarget).
  MTJacobianTarget jacobian;

  // Padded grid, system size and station columns from the inputs. With frequencies and a
  // resistivity grid the padding reaches kMTDepthSkinDepths skin depths of the longest
  // period below the surface and kMTSideSkinDepths beside the model (in the most
  // resistive cells of the bottom row and of the edge columns, which the padding
  // copies), its intervals growing by at most kMTPaddingRatio; the frequencies it still
  // cannot model go to refusedFrequencies. Without them it is the fixed padding.
  void SetupStations();
  // The frequency indexes the grid cannot model: a period too long for the padding of
  // kMTMaxPadding intervals, or one whose skin depth in the most conductive cell is not
  // kMTTopRowsPerSkinDepth top rows. CalcForward leaves them NoValue and NumberData
  // leaves their data out.
  arofintM refusedFrequencies;
  bool FrequencyRefused(int f) const;
  // The message that names them; empty when there are none.
  std::string RefusedPeriodsText() const;
  static double SkinDepth(double rho, double omega);
  void LocateStations();
  // Depth of node (column j, row k).
  double NodeDepth(int j, int k) const;
  void BuildMesh();
  void BuildDerivativeStencils();
  // Element parameters and the per-slot sensitivity arrays.
  void PrepareSensitivities();
  // Every frequency: assemble, factorise, solve, station values; with sensitivities
  // also the station sensitivities into the joint Jacobian.
  void CalcForward(bool withSensitivities);
  // Apparent resistivity or phase (degrees) of the effective impedance of the station's
  // calculated or observed TM and TE values; NoValue when one of them is missing.
  double AppResPhase(int station, int f, bool phaseWanted, bool calculated) const;

  // ---- Joint terms
  // kind 0 apparent resistivity, 1 phase, 2 tipper real, 3 tipper imaginary part.
  double DatumValue(int kind, bool calculated, bool transformed, int f, int datumMode,
                    int station) const;
  complex EffImpedance(int station, int f) const;
  // Gives every datum that takes part its index in the MT block (all index lists one
  // entry per frequency, -1 where none) in the block order: apparent resistivities of
  // this object's mode, with bothModes those of the other mode, the phases likewise,
  // then the tipper real and imaginary parts. Returns the datum count (datumCount).
  int NumberData(bool bothModes);
  std::int32_t datumCount = 0;
  // F := parameterFactors; D per datum from the calculated values: 1 / rho_eff for the
  // effective apparent resistivities, the slope of the signed log of the phases and
  // tipper parts, 1 otherwise.
  void PrepareJointFactors(const arofdoubleM& parameterFactors);
  complex ModeImpedance(int station, int f, int datumMode) const;

  // Sensitivities of one station at the current frequency with the given slot (public
  // for the tests of the dispatch).
  void StationSensitivities(int station, int slot);
  void RunStationTasks();

  // The model column of padded column i.
  int ModelColumn(int i) const;
  int PaddingColumns() const { return padding_; }
  int VerticalCount() const { return vertical_; }  // also the air rows of the TE mode
  int BottomRows() const { return bottomRows_; }

  // Accumulators of a slot after the last station it ran (tests).
  struct Slot {
    arofcomplexM adjointH, adjointE, adjointT;
    complex E{0, 0}, H{0, 0}, Hz{0, 0};
    arofcomplexM accH, accE, accT;
  };
  const Slot& SlotAt(int i) const { return slots_[static_cast<std::size_t>(i)]; }

 private:
  void Assemble();
  bool Factorise();
  void StationValues();
  void WriteJacobianRows(int station, const Slot& slot);
  double TopResistivity(int column) const;  // top model cell of padded column
  complex Kappa() const { return complex{0.0, -omega * mu0}; }
  void AddBand(int r, int c, complex v);

  WorkerPool* pool_ = nullptr;
  // The padding counts of SetupStations (P, V, and the rows below the model).
  void SizePadding(int& P, int& bottom);
  std::int32_t padding_ = 0;   // P of the last SetupStations
  std::int32_t vertical_ = 0;  // V of the last SetupStations
  std::int32_t bottomRows_ = 0;
  bool sizedFromSkinDepth_ = false;
  std::vector<Slot> slots_;
};

}  // namespace qv
