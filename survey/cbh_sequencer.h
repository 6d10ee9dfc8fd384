#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/random_noise.h"

// The cross-borehole sequencer: electrode cables drawn anywhere in one vertical section
// (x along the section, z depth in metres, positive downward, the ground surface at
// z = 0) and the measurement sequences generated on one cable or on a pair of cables.
// Electrode indices are list positions within the electrode's own cable; -1 marks an
// electrode an array does not use.

namespace qv {

enum CbhArrayKind : int32_t {
  kCbhPolePole = 0,
  kCbhPoleDipole = 1,
  kCbhDipoleDipole = 2,
  kCbhBipoleBipole = 3,
};

struct cableelec {
  double x = 0.0;
  double z = 0.0;  // depth below the surface
  double y = 0.0;
  bool remote = false;
  bool skip = false;  // takes part in no generated record
  int32_t index = 0;  // the user's label, 1, 2, ... when the cable is made
};
using arelec = std::vector<cableelec>;

struct seqmeas {
  int32_t A = -1, B = -1, M = -1, N = -1;
  int32_t cableA = 0, cableB = 0, cableM = 0, cableN = 0;
  double K = 0.0;  // absolute value
  double pseudoDepth = NoValue;
  bool skip = false;
  bool removed = false;  // used by the generator only
  double x1 = NoValue, z1 = NoValue;
  double x2 = NoValue, z2 = NoValue;
};
using arofmeas = std::vector<seqmeas>;

struct sequence {
  int32_t kind = 0;
  int32_t reserved = 0;
  bool stabilityTest = false;
  bool reciprocity = false;
  double minDip = 0.0;
  double maxDip = 0.0;
  double maxK = 0.0;
  int32_t geometry = -1;
  arofmeas records;
  int32_t secondCable = -1;  // -1: a single-cable sequence
  std::string name;
};

struct cable {
  int32_t electrodeCount = 0;
  double spacing = 0.0;
  arelec electrodes;
  std::vector<sequence> sequences;
};
using arcable = std::vector<cable>;

// The sequencer's design: all cables and what is selected.
struct CbhDesign {
  arcable SeqCables;
  int32_t ActiveCable = -1;
  int32_t SecondCable = -1;  // second cable of a selected pair, -1 for one cable
  int32_t ActiveSequence = -1;
};

// (cable, electrode index) of A, B, M and N of a record.
std::array<std::pair<int32_t, int32_t>, 4> RecordElectrodes(const seqmeas& r);
// The electrode of a cable by index, null for an absent electrode or a bad index.
const cableelec* ElectrodeOf(const CbhDesign& design, int32_t cableIndex, int32_t index);

// The filter and option controls read by the generator.
struct SequenceSettings {
  int32_t geometry = -1;  // item index of the geometry choice, -1 none
  std::string maxK = "1000";
  std::string minDip = "0";
  std::string maxDip = "200";
  bool stabilityTest = true;
  bool reciprocity = false;
};

struct GenerationResult {
  bool added = false;
  std::string message;  // what the window shows
};

struct SectionPoint {
  double x = 0.0;
  double z = 0.0;
};

// `count` electrodes at equal arc-length spacing along the polyline `nodes` (at least
// two), the first on the first node; beyond the path's end along its last segment that
// has a length (a node clicked twice, as the click that ends a path often is, adds none).
// A path of one point puts every electrode on it.
std::vector<SectionPoint> PlaceElectrodesAlongPath(const std::vector<SectionPoint>& nodes,
                                                   double spacing, int count);

// Angle difference d aligned within tol degrees: min(|d|, |d + 180|, |d - 180|) <= tol,
// without reducing d modulo 360 first.
bool AnglesAligned(double difference, double tol);

// The incentre of a triangle.
SectionPoint TriangleIncenter(SectionPoint p1, SectionPoint p2, SectionPoint p3);

// The smaller of A and B when both are present, else the present one.
int32_t CurrentKey(int32_t a, int32_t b);
// Record order by ascending CurrentKey, equal keys in their order.
std::vector<size_t> SortByCurrentKey(const arofmeas& records);

// The geometry of one working electrode list (the active cable's electrodes, then the
// second cable's); every argument is an index into it, -1 for an absent electrode.
class ElectrodeGeometry {
 public:
  explicit ElectrodeGeometry(const arelec& electrodes) : e_(electrodes) {}

  double ElectrodeDistance(int32_t i, int32_t j) const;
  // Degrees in (-180, 180] of the vector from i to j; 0 for coincident electrodes.
  double ElectrodeAngle(int32_t i, int32_t j) const;
  double ArrayMidDistance(int32_t a, int32_t b, int32_t m, int32_t n) const;
  // Signed factor of buried electrodes below an insulating surface (image method).
  double GeometricFactor(int32_t a, int32_t b, int32_t m, int32_t n) const;
  bool IsInline(int32_t a, int32_t b, int32_t m, int32_t n) const;
  bool IsParallel(int32_t a, int32_t b, int32_t m, int32_t n) const;
  bool IsParallelStrict(int32_t a, int32_t b, int32_t m, int32_t n) const;

  // Monte Carlo test of K under electrode position errors (draws from `noise`).
  bool TestStability(const seqmeas& r, NoiseSource& noise) const;
  // Depth of the sensitivity maximum of a surface array, NoValue when none.
  double InvestigationDepth(const seqmeas& r) const;
  // Pseudo-depth and pseudo-points of a record of the given kind.
  void SetPseudoPositions(seqmeas& r, int32_t kind) const;

 private:
  SectionPoint P(int32_t i) const { return {e_[i].x, e_[i].z}; }
  const arelec& e_;
};

// The records of one array kind on the working list (steps up to the duplicate
// removal), before stability, reciprocity and orientation; exposed for the benchmark.
arofmeas CandidateRecords(const arelec& electrodes, int32_t kind, int32_t geometry, double minDip,
                          double maxDip, double maxK);
// Flags later duplicates and reciprocal duplicates of earlier records as removed.
void FlagDuplicates(arofmeas& records);

// "Add sequence": appends a sequence of `kind` to the active cable, generated from
// `settings` on the active cable or the selected pair, and makes it active; or leaves
// the design as it was when nothing could be generated. The active cable's electrodes
// are never changed.
GenerationResult GenerateSequence(CbhDesign& design, int32_t kind, const SequenceSettings& settings,
                                  NoiseSource& noise);

// "Remove cable": deletes the active cable, the sequences of other cables that use it,
// and shifts higher cable numbers in the remaining sequences down.
void RemoveActiveCable(CbhDesign& design);

// The sequence name of a kind, pair and reciprocity flag ("dipole-dipole_1-3+r").
std::string SequenceName(int32_t kind, int32_t firstCable, int32_t secondCable, bool reciprocity);

}  // namespace qv
