#pragma once

#include <cstdint>
#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The records of the layered joint inversion and the pure functions it is built from:
// the data vectors of the data set, the data weights, the bounded parameter transform
// and the roughness operator. Nothing here knows the window or the engine.
namespace qv {

// The methods of one layered forward calculation or inversion, in this order.
struct LayeredMethods {
  bool Resistivity = false, IP = false, Refraction = false, TDEM = false, Gravity = false,
       Magnetic = false, MT = false;
};

// ---- Data vectors of the data set

// Value kinds of GetReceiverValue.
enum ReceiverValueKind { CalculatedValue = 0, ObservedValue = 1, WeightValue = 2 };

// Receiver r of source s: the calculated value, observed value or weight of parameter p
// (0 resistivity, 1 IP) with `paramMode` active; NoValue when the receiver has no
// observed value of p or its weight is 0. The weight is always the record's weight
// field, whichever parameter is asked.
double GetReceiverValue(const Asource& data, int s, int r, int p, int k, int paramMode);
// The calculated value of parameter p at receiver r, whatever its weight; NoValue where
// there is none.
double ReceiverCalculated(const source& s, int r, int p, int paramMode);
// Every receiver's GetReceiverValue that is not NoValue, in data-set order; for weights
// a receiver whose membership flag (one per receiver, all sources in order) is false
// keeps its place with weight 0.
arofdoubleM CollectDataVector(const Asource& data, int p, int k, int paramMode,
                              const arofboolM& membership = {});
// Exchanges the two parameters' values of every receiver (observed and calculated
// resistances and apparent values, the weight with the IP weight); its own inverse.
void SwapParameterData(Asource& data);
// d log10(a + |v|) / d|v|.
double Log10OffsetDerivative(double a, double v);

// ---- The data vector of the inversion

// Data kinds: 0 apparent resistivity, 1 apparent polarizability, 2 refraction time /
// offset (further kinds come with the other methods).
struct LayerDatum {
  double Observed = 0.0, Calculated = 0.0;  // natural units
  double Weight = 0.0, BaseWeight = 0.0;
  double ObservedT = 0.0, CalculatedT = 0.0;  // inversion units
  std::int32_t DataKind = 0;
};

// Lowers the weights of outlying data per kind (gravity and magnetic data excepted);
// kinds of 4 entries or fewer and entries of zero residual are left alone, and no
// weight ever rises.
void RobustReweight(std::vector<LayerDatum>& data);

// ---- Parameters

// The bounded transform of one parameter: maps [Lo, Hi] (of ln x with LogScale) onto a
// stretched line through artanh, so that steps slow down towards the ends.
struct LayeredBoundedTransform {
  std::uint8_t LogScale = 0;
  double Slope = 1.0, Offset = 0.0, Hi = 1.0, Lo = 0.0, Beta = 0.9;
};

// Refuses (false) a range that is empty or not finite, or not above 0 on a log scale.
bool SetupBoundedTransform(LayeredBoundedTransform& t, bool logScale, double lo, double hi);
double BoundedArtanh(const LayeredBoundedTransform& t, double y);
double BoundedForward(const LayeredBoundedTransform& t, double x);
double BoundedInverse(const LayeredBoundedTransform& t, double value);
// dx/dt at the physical value x.
double BoundedDerivative(const LayeredBoundedTransform& t, double x);

struct ParamNeighbour {
  std::int32_t Index = 0;
  double Weight = 1.0;
};

// Parameter kinds: 0 resistivity, 1 IP, 2 boundary, 3 slowness, 4 density, 5
// susceptibility. Values are transformed (logarithm, IP / 10, or LayeredBoundedTransform).
struct par {
  std::int32_t Kind = 0, Layer = 0, Node = 0;
  double Lower = 0.0, Upper = 0.0;
  double StepLower = -1e30, StepUpper = 1e30;  // boundaries in depth mode, per iteration
  double Value = 0.0, PrevValue = 0.0, RefValue = 0.0, SavedRef = 0.0;
  double Scale = 1.0;
  std::vector<ParamNeighbour> Neighbours;
  std::int32_t Free = 1;
  LayeredBoundedTransform Transform;
};

// R = DᵀD of the difference operator D of the neighbour lists (0.1 on its diagonal).
ararofdoubleM BuildRoughness(const std::vector<par>& params);

}  // namespace qv
