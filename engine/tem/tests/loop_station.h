#pragma once

#include <string>

#include "engine/tem/tem_data.h"
#include "engine/tem/tem_waveforms.h"
#include "numeric/array_helpers.h"

namespace qv::tem::test_stations {

// One station at x: a 10 m square loop with a central dB/dt receiver, a step waveform,
// one time-domain row at `times` (observed values 1, the first list's row empty).
inline StationData LoopStation(double x, const arofdoubleM& times,
                               const std::string& name = "S") {
  StationData st;
  st.StationName = name;
  st.Position = x;
  multireceiver& c = st.Configuration;
  c.SourceKind = c.SourceCode = kLoopSource;
  c.SourceVertices = {MakeComplex(-5, -5), MakeComplex(5, -5), MakeComplex(5, 5),
                      MakeComplex(-5, 5), MakeComplex(-5, -5)};
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(0, 0)};
  item.DbDt = true;
  timerecord step;
  DefaultTimerecord(step);
  item.Waveforms = {step};
  c.Items = {item};
  st.ObservedValues[1] = {arofdoubleM(times.Length(), 1.0)};
  st.ObservedValues[0] = {arofdoubleM(times.Length(), NoValue)};
  return st;
}

}  // namespace qv::tem::test_stations
