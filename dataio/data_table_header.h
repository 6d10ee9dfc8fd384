#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "numeric/arrays.h"

// The header line of the program's own measurement text format: which column holds
// what. Each field names one column (the first field is column 0); keywords are found
// as substrings of the lower-cased field.

namespace qv {

// Channel slots that header fields can fill, numbered from 1.
inline constexpr int MaxChannelSlots = 50;

struct ChannelColumn {
  int column = -1;
  std::int32_t kind = 0;
};

struct DataTableHeader {
  // Column of each role, -1 when the header has none. Electrodes in the order C1, C2,
  // P1, P2; a single remote current electrode is always C2.
  std::array<int, 4> x{-1, -1, -1, -1};
  std::array<int, 4> y{-1, -1, -1, -1};
  std::array<int, 4> z{-1, -1, -1, -1};
  std::array<bool, 4> remote{false, false, false, false};
  int apparentResistivity = -1;
  int resistance = -1;
  int weight = -1;
  int ipWeight = -1;
  // The "eta_a" column, or for IP channels without one the middle channel's column.
  int chargeability = -1;
  int current = -1;
  int selfPotential = -1;

  bool hasIP = false;
  bool signedResistance = false;   // an "sres" field
  bool negativeNTerm = false;      // "sres" with "+"
  bool ticksModelingMode = false;  // a field with "t" and "res"
  // The channels in the order of ChannelList: for time-domain windows the inserted
  // integral chargeability channel (on the chargeability column) comes first.
  std::vector<ChannelColumn> channels;
  int headerChannels = 0;  // channels named by header fields (without the inserted one)
  bool chargeabilityInserted = false;

  // At least one current and one potential electrode, and a resistivity or
  // resistance column.
  bool HasRequiredColumns() const;
  bool HasYColumns() const;
  // A line is a reading when it has a field for every column in use and at least one
  // field per recognised column.
  bool AcceptsFieldCount(int fieldCount) const;
  int LargestColumn() const;
  int RecognisedColumnCount() const;
};

// Interprets the fields of the header line; `fields` must already be lower-cased.
DataTableHeader InterpretHeader(const arofstrM& fields);

}  // namespace qv
