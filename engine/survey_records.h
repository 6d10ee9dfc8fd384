#pragma once

#include <cstdint>
#include <string>

#include "numeric/arrays.h"
#include "numeric/remote_mark.h"

// The records through which the program holds one resistivity/IP survey line: the data
// set (`Asource`), the electrode list (`elecarray`) and the self-potential source list
// (`spsources`).
//
// The main window owns one data set and one electrode list; the calculation object gets
// the same arrays by reference (DynArray sharing), so what the engine writes into a
// record is at once seen by the window, the displays and the project file.
//
// Field order is part of the contract: the project file, the engine task file and the
// displays all address these members by position, so keep the declaration order when
// adding to a record. Positions are metres in the profile frame (x along the line, y
// across it); NoValue marks a missing value in every double field and array element.
namespace qv {

// An electrode index of -1: the array has no such electrode (a pole array has no B or
// no N).
inline constexpr std::int32_t NoElectrode = -1;

// One receiver of a source: one potential-electrode pair measured with the source's
// current electrodes.
struct grpar {
  // Indexes into StrikeOffsets of the strike-direction offsets of the electrode pairs;
  // each selects the wavenumber weight set of its pair. offsetAN and offsetBN are not
  // read when the receiver has no N, offsetBM and offsetBN not when the source has no B.
  std::int32_t offsetAM = 0;
  std::int32_t offsetBM = 0;
  std::int32_t offsetAN = 0;
  std::int32_t offsetBN = 0;

  // Geometry of the data preparation and the displays. pseudoX and secondX are
  // horizontal positions and move with the electrodes when the line is shifted or
  // reversed.
  double receiverDipole = 0.0;  // MN (AB for dipole-pole, 1.0 for pole-pole)
  double sourceDipole = 0.0;    // AB (1.0 for two- and three-electrode arrays)
  double spacing = 0.0;
  double pseudoDepth = 0.0;  // NoValue = none
  double pseudoX = 0.0;      // where the datum is plotted
  double secondX = 0.0;      // abscissa of the receiver-position graphs
  // Geometric factor K: apparent resistivity = K x resistance. UnsetReceiverSlot means
  // the datum has no factor; the inversion then fits it as a resistance.
  double geomFactor = 0.0;

  // Further values of the data preparation.
  complex receiverPair{0.0, 0.0};      // pseudo-positions of M (re) and N (im)
  std::int32_t spacingLevel = 0;       // index into the spacing levels
  std::int32_t arrayKind = 0;          // array-kind code of the data preparation
  std::int32_t receiverPairIndex = 0;  // index into the receiver pairs
  std::int32_t coefficientLevel = 0;   // index into the coefficient levels
  double coefficientMagnitude = 0.0;   // magnitude of the simplified geometric factor

  // The datum takes part in resistivity / IP calculations (true for every receiver
  // read). Swapped with each other when the active parameter changes.
  bool activeRes = false;
  bool activeIP = false;
  // Kept with the receiver by the project and task files; not read by the engine.
  IntPoint keptPair{};

  // Decay or time-lapse channel values, one per channel of the main window's list, and
  // their companions of the same length.
  arofdoubleM channels;
  arofdoubleM channelsCalc;    // calculated channel values (preset NoValue)
  arofdoubleM channelWeights;  // per-channel weights (preset 1.0)
  arofdoubleM channelsRead;    // the channel values as read

  double selfPotential = NoValue;  // "selfp" column
  double current = NoValue;        // injected current
  double resRead = NoValue;        // resistance as read
  double etaRead = NoValue;        // apparent chargeability as read
  // IP weight of the receiver; swapped with the source's weight when the active
  // parameter changes.
  double ipWeight = 0.0;
};

// One current-electrode pair with all receivers measured with it. Every array indexed
// by receiver has one element per receiver, in the order of mIndex.
//
// Each measured quantity has a pair of slots: the first belongs to the active parameter
// (resistivity or chargeability), the "Alt" twin to the other one. Switching the active
// parameter swaps the pairs; the engine works on the first slots (the IP calculation
// also reads dvCalcAlt). Without IP the twins are empty arrays.
struct source {
  // Position of the first receiver in the flat data order (records in order, receivers
  // in order); recomputed by the engine before every forward run.
  std::int32_t firstDatum = 0;
  std::int32_t aIndex = NoElectrode;
  std::int32_t bIndex = NoElectrode;  // NoElectrode: pole source
  arofintM mIndex;
  arofintM nIndex;  // NoElectrode entries: pole receivers

  double aX = 0.0;
  double bX = 0.0;
  arofdoubleM mX;
  arofdoubleM nX;

  // y values rounded to 0.01; the Save copies hold them while the strike rotation of
  // the distance tables is applied.
  double aY = 0.0;
  double bY = 0.0;
  double aYSave = 0.0;
  double bYSave = 0.0;
  arofdoubleM mY;
  arofdoubleM nY;
  arofdoubleM mYSave;
  arofdoubleM nYSave;

  // Depths as read.
  double aZ = 0.0;
  double bZ = 0.0;
  arofdoubleM mZ;
  arofdoubleM nZ;

  // Wavenumber-weighted receiver potentials for a unit current at A and at B, summed
  // by the forward solution. Two arrays, so that the solutions for A and for B (which
  // may run on different workers) never add into the same slot.
  arofdoubleM sumA;
  arofdoubleM sumB;

  arofdoubleM resObs;      // observed resistance of the active parameter
  arofdoubleM dvCalc;      // calculated potential difference for unit current
  arofdoubleM resObsAlt;   // twin of resObs
  arofdoubleM dvCalcAlt;   // twin of dvCalc; in IP mode the unpolarised result
  arofdoubleM appObs;      // observed apparent resistivity or chargeability
  arofdoubleM appCalc;     // calculated apparent value
  arofdoubleM appObsAlt;   // twin of appObs
  arofdoubleM appCalcAlt;  // twin of appCalc
  // Working arrays of the data preparation; the engine never reads them.
  arofdoubleM work1;
  arofdoubleM work2;
  arofdoubleM weight;  // data weight of the active parameter

  DynArray<grpar> receivers;
};

// The data set: one record per current-electrode pair, in the order the data
// preparation built them.
using Asource = DynArray<source>;

// An electrode kind of 911 marks a remote electrode (one placed far away, "at infinity").
inline constexpr std::int32_t RemoteElectrodeKind = 911;

struct elecrec {
  std::int32_t kind = 0;  // 0 ordinary, RemoteElectrodeKind remote
  double xRead = 0.0;     // x as read (after the remote shift); the along-surface position
  double x = 0.0;         // working x: the engine maps the electrode to the mesh with it
  double y = 0.0;
  double depth = 0.0;             // depth below the surface as read; > 0 is buried
  double topoAtX = 0.0;           // topography height at xRead (0 without topography)
  double surfaceZ = 0.0;          // vertical position in the frame of the topography points
  double zModel = 0.0;            // vertical position in the model frame
  double zImage = 0.0;            // mirror image of a buried electrode (secondary scheme)
  double zMesh = 0.0;             // vertical position used on the mesh
  std::int32_t keptInt = 0;       // carried by the project file; not read by the engine
  std::int32_t nearestNode = -1;  // nearest mesh node in the column at x; -1 none
  // Interpolation of the electrode on the mesh: node index in re (as a double), its
  // weight in im; the weights sum to 1.
  arofcomplexM nodeWeights;
  bool onSurface = false;        // lies on the ground (or water) surface
  bool onSurfaceEngine = false;  // onSurface as handed to the engine before a run
  double x0 = 0.0;               // x when the list was built
  double depth0 = 0.0;           // depth when the list was built
  double keptReal = 0.0;         // carried by the project file; not read by the engine
  std::string keptText;          // carried by the project file; not read by the engine
  double spaceAngle = 0.0;       // opening angle of the ground, 2 pi on flat ground
  arofintM nearElements;         // elements touching one of the electrode's nodes
  arofintM nearSegments;         // surface segments touching one of its nodes
};

// The electrode list: every distinct electrode position once, sorted by x, then depth.
// The indexes of the source records refer to this order.
using elecarray = DynArray<elecrec>;

inline bool IsRemote(const elecrec& e) {
  return e.kind == RemoteElectrodeKind;
}

// The remote-electrode handling of the data preparation: an electrode stored with the
// remote mark (x below RemoteMarkBelow) becomes a remote electrode at its real position.
// Returns whether the electrode was marked.
bool ApplyRemoteMark(elecrec& e);

// One self-potential point source on a model node.
struct spsource {
  std::int32_t column = 0;  // model-grid column of the node (without side padding)
  std::int32_t row = 0;     // model-grid row of the node
  arofintM neighbours;      // list positions of the sources one column or one row away
  double strength = 0.0;    // right-hand side put on the node in the forward run
  double kept = 0.0;        // not read by the engine
  double x = 0.0;
  double z = 0.0;
};

using spsources = DynArray<spsource>;

// Number of receivers of a record.
inline int ReceiverCount(const source& s) {
  return s.mIndex.Length();
}

// Number of receivers of the whole data set.
int DatumCount(const Asource& data);

}  // namespace qv
