#pragma once

#include <functional>
#include <string>

#include "dataio/raw_import.h"
#include "engine/survey_records.h"

// The writer of the program's own measurement text format: the prepared data set,
// observed or calculated, as a table that the own reader (data_table_reader.h) reads
// back. It writes from the records and the electrode list, not from the raw table, so
// what was edited, filtered or calculated is what is saved.

namespace qv {

// What the writer reads. The records are read in the layout of resistivity mode (the
// working slots hold the resistivity values, the "Alt" twins the chargeabilities): the
// save path switches to resistivity mode before it writes.
struct DataTableContent {
  const Asource& sources;
  const elecarray& electrodes;
  // ChannelList, HasIP, SignedResistance, NTermSign, the y and z column indices,
  // GeoCoords, ExtraElectrodePositions, TopoPoints and WaterLevel.
  const RawImport& raw;
  double waterResistivity = NoValue;
  int waterSublayers = 0;
};

enum class DataKind { Calculated = 0, Observed = 1 };

// Synthetic noise on calculated data ("Save synthetic with noise").
struct SyntheticNoise {
  // The noise amplitude (2 × noise level in mV / current in mA); 0: no noise.
  double level = 0.0;
  // "Apply to IP": the chargeabilities get noise of the same amplitude in volts too.
  bool applyToIP = false;
  // RandomNoise(x) (numeric/random_noise.h); called only when level is not 0.
  std::function<double(double)> noise;
};

// The text of the file: an optional "#chan_time" line, the header, one line per
// receiver of every record in data-set order, then "geocoord", "***" and the
// topography ("topo" or "topow" with the water level, resistivity and sublayers).
std::string DataTableText(const DataTableContent& content, DataKind kind,
                          const SyntheticNoise& noise = {});

// WriteDataTable: the text written as the file `fileName` (beside it first, then
// renamed over it). False after a message naming the file and the reason; the file of
// that name is then unchanged. The configuration file beside it is the caller's.
bool WriteDataTable(const std::string& fileName, const DataTableContent& content, DataKind kind,
                    const SyntheticNoise& noise = {});

}  // namespace qv
