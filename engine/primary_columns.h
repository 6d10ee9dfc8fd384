#pragma once

#include <cstdint>
#include <vector>

#include "numeric/arrays.h"

// The K0 values of the secondary scheme's primary potential, shared by the current
// electrodes of a flat mesh.
//
// When every column of the mesh has the same node depths, a node's distance from an
// electrode depends only on the node's row and on the horizontal distance of its column
// from the electrode; with evenly spaced electrodes over evenly spaced columns these
// distances recur from electrode to electrode. Each distinct (distance, source depth)
// is then evaluated once per wavenumber instead of once per electrode, with the same
// arguments, so the primary is the one evaluated node by node.
namespace qv {

class ResForwardInvers;
struct elecrec;

// K0 arguments beyond this are taken as 0 without evaluating K0: K0(36) is 5e-17, below
// the round-off of the primary near the source (K0 of the nearest nodes' k r, at most
// a few mesh cells times the largest wavenumber, is above 0.2). The argument is moved
// beyond K0's range. The exact zeros matter: the solve skips the rows before a
// right-hand side's first non-zero entry, which at the large wavenumbers are the
// columns far to the left of the source.
inline constexpr double kNegligibleK0Argument = 36.0;
inline constexpr double kBeyondK0 = 1e299;
inline double PrimaryArgument(double kr) {
  return kr > kNegligibleK0Argument ? kBeyondK0 : kr;
}

struct PrimaryColumns {
  struct Entry {
    double dx = 0.0;  // horizontal distance of the column from the source (x strike-scaled)
    double zs = 0.0;  // depth of the source
    double zi = 0.0;  // depth of its image (buried sources)
    bool image = false;
  };
  // What a covered electrode's columns were built for, and where they start in
  // columnEntry; firstColumn -1: not covered (evaluated node by node).
  struct Source {
    double xs = 0.0, zs = 0.0, zi = 0.0;
    double onSource = 0.0;
    bool image = false;
    std::int32_t firstColumn = -1;
    bool operator==(const Source&) const = default;
  };
  std::uint64_t generation = 0;  // 0: empty; new for every build
  int columns = 0;
  int rows = 0;
  int stride = 0;  // rows rounded up to even (the K0 array pairs its arguments)
  std::vector<Entry> entries;
  std::vector<Source> sources;            // per electrode
  std::vector<std::int32_t> columnEntry;  // per covered electrode and column; -1 node by node
  // The columns' x it was built for (the rows' depths are read when K0 is evaluated).
  std::vector<double> columnX;

  bool Empty() const { return entries.empty(); }
};

// The table of the calculation object's mesh and electrodes (their near elements
// set): empty unless the mesh's columns share their node depths. previous, when it was
// built for the same columns and electrodes, is the table and is returned as it is (a
// mesh built again for the next model of an inversion).
PrimaryColumns BuildPrimaryColumns(const ResForwardInvers& calc, PrimaryColumns previous = {});

// K0 of every entry's rows for wavenumber k: direct[e * stride + row] for the source,
// image[...] for the image of a buried one (0 for surface entries).
void EvaluatePrimaryColumns(const PrimaryColumns& table, const ResForwardInvers& calc, double k,
                            arofdoubleM& direct, arofdoubleM& image);

// The K0 arguments of the primary (direct) and of its image (image; nullptr for a
// surface electrode) of electrode e at nodes from .. to - 1, for calc.wave: -1 at nodes
// on the source (K0 gives NaN there), beyond K0's range where negligible.
void PrimaryArguments(const ResForwardInvers& calc, const elecrec& e, double onSource, int from,
                      int to, double* direct, double* image);

// The primary v K0 (surface electrode, imageK0 nullptr) or v (K0 + K0 of the image) / 2
// (buried) of count nodes from K0 in k0 (which may be out), 0 where K0 is NaN (on the
// source).
void ScalePrimary(const double* k0, const double* imageK0, int count, double v, double* out);

// The primary of the electrode, as ScalePrimary makes it, from the shared columns of the
// wavenumber in use, the columns on the source node by node (scratch takes their image's
// K0); false (nothing written) when the columns do not serve this electrode.
bool PrimaryFromColumns(const ResForwardInvers& calc, int electrode, double onSource, double v,
                        arofdoubleM& primary, arofdoubleM& scratch);

}  // namespace qv
