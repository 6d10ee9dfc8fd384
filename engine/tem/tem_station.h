#pragma once

#include <string>

#include "engine/tem/tem_kernel.h"
#include "engine/tem/tem_records.h"
#include "engine/tem/tem_tables.h"

// What the rest of the system calls on a TEM station: its response for its layered
// model, and the derivatives of its output values with respect to the layer
// resistivities and thicknesses. Both pick each item's channels out of the profile's
// common channel list by a mask (valid where not NoValue), run the kernel, and map the
// results back onto the common list with NoValue where an item has no value.
namespace qv::tem {

// The values at the positions where the mask is not NoValue, in order.
arofdoubleM SelectValid(const arofdoubleM& mask, const arofdoubleM& values);
// A list as long as the mask: the compact values in order at its valid positions,
// NoValue elsewhere (and where the compact list runs short).
arofdoubleM ExpandValid(const arofdoubleM& mask, const arofdoubleM& compact);
arofcomplexM ExpandValidComplex(const arofdoubleM& mask, const arofcomplexM& compact);
arofdoubleM ComplexRealParts(const arofcomplexM& values);

// The masks of a station's data rows: in the time domain the values table itself; in
// the frequency domain 1 where either table holds a value, else NoValue.
ararofdoubleM TEMStationMasks(const ararofdoubleM& values, const ararofdoubleM& second,
                              bool timeDomain);

// How a run is made: the shared tables, the data kind, and the pool (nullptr: this
// thread computes alone).
struct TEMRunContext {
  TEMTables& tables;
  bool timeDomain = true;
  TEMPool* pool = nullptr;
};

// The reference factors B0, B1 and fields R0, R1 of the frequency-domain output types 5
// and 7, one per entry of the common channel list (from the station calculation).
struct TEMReferenceFactors {
  arofcomplexM B[2];
  arofcomplexM R[2];
};

// One complex array per item, as long as the channel list; in the time domain times the
// item's Scale. Masks: one per data row; an item past the last row uses the last row.
TEMRunResult TEMStationResponse(TEMRunContext& run, multireceiver& config,
                                const ararofdoubleM& masks, const arofdoubleM& channelList,
                                DynArray<arofcomplexM>& responses, const arofdoubleM& thicknesses,
                                const arofdoubleM& resistivities, const arofdoubleM& secondList,
                                const std::string& stationName);

// The Jacobian of a station's output values: [0] one row per layer resistivity, [1] one
// per thickness. Time domain: (channels x masks) columns, block g of item group g;
// frequency domain twice that, amplitude then phase (degrees) derivatives per group.
// Positions an item has no value at hold NoValue; unfilled blocks 0. A zero denominator
// of an output type gives a zero derivative row (said in the notes), never a NaN.
struct TEMJacobian {
  ararofdoubleM byResistivity;
  ararofdoubleM byThickness;
};
TEMRunResult TEMStationDerivatives(TEMRunContext& run, multireceiver& config,
                                   const ararofdoubleM& masks, const arofdoubleM& channelList,
                                   TEMJacobian& jacobian, const arofdoubleM& thicknesses,
                                   const arofdoubleM& resistivities, const arofdoubleM& secondList,
                                   const std::string& stationName,
                                   const TEMReferenceFactors& factors = {});

// TEMStationDerivatives of station k of the profile on the masks of its observed values.
TEMRunResult TEMStationSensitivity(TEMRunContext& run, ProfileData& profile, int station,
                                   TEMJacobian& jacobian, const TEMReferenceFactors& factors = {});

}  // namespace qv::tem
