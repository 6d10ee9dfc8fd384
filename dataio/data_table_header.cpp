/*
 * Maps the fields of a header line to the columns a data line is read by. InterpretHeader walks
 * the fields once, and a single field may match several keywords and so take several roles.
 * Numbered fields go through SlotTable, which orders the channels. What depends on the whole line,
 * such as the chargeability column, the inserted channel and the exchange of C1 and C2, is settled
 * after that walk. The const methods then only query the finished result, so they need
 * InterpretHeader to have run.
 */
#include "dataio/data_table_header.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "dataio/raw_import.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr const char* kElectrodeKeys[4] = {"c1", "c2", "p1", "p2"};
constexpr const char* kYKeys[4] = {"c1y", "c2y", "p1y", "p2y"};
constexpr const char* kZKeys[4] = {"c1z", "c2z", "p1z", "p2z"};

// The channel number of a field: the first number among its digits, NoValue for none.
double ChannelNumber(const std::string& field) {
  const arofdoubleM numbers = SplitToDoubles(DigitsAsFields(field), 0);
  return numbers.IsEmpty() ? NoValue : numbers[0];
}

bool IsSlotNumber(double n) {
  return n >= 1 && n <= MaxChannelSlots;
}

class SlotTable {
 public:
  // The slot after the number filled so far (fields that only need a number in range).
  void FillNext(int column, std::int32_t kind) {
    // The count of filled slots picks the place, not the number in the field: a lone "ipi5" lands
    // in slot 1. Fields past the last slot are dropped silently.
    const int slot = filled_ + 1;
    if (slot <= MaxChannelSlots) Fill(slot, column, kind);
  }
  void Fill(int slot, int column, std::int32_t kind) {
    // Filling a slot again replaces its column but is counted once.
    if (!slots_[slot]) ++filled_;
    slots_[slot] = ChannelColumn{column, kind};
  }
  // Empty slots are skipped, so slots 1 and 4 become channels 0 and 1.
  std::vector<ChannelColumn> InSlotOrder() const {
    std::vector<ChannelColumn> out;
    for (const auto& s : slots_)
      if (s) out.push_back(*s);
    return out;
  }

 private:
  // Indexed directly by slot number, so element 0 stays empty.
  std::array<std::optional<ChannelColumn>, MaxChannelSlots + 1> slots_{};
  int filled_ = 0;
};

}  // namespace

DataTableHeader InterpretHeader(const arofstrM& fields) {
  DataTableHeader h;
  SlotTable slots;
  for (int i = 0; i < fields.Length(); ++i) {
    const std::string& f = fields[i];
    const bool hasY = Contains(f, "y");
    const bool hasZ = Contains(f, "z");
    // "c1y" also contains "c1"; without the y and z tests it would overwrite the x column.
    for (int e = 0; e < 4; ++e)
      if (Contains(f, kElectrodeKeys[e]) && !hasY && !hasZ) h.x[e] = i;
    for (int e = 0; e < 4; ++e)
      if (Contains(f, kElectrodeKeys[e]) && Contains(f, "*")) h.remote[e] = true;

    const double n = ChannelNumber(f);
    if (Contains(f, "ipi") && IsSlotNumber(n)) slots.FillNext(i, channelkind::IPWindow);
    if (Contains(f, "mod") && IsSlotNumber(n)) slots.FillNext(i, channelkind::FrequencyAmplitude);
    if (Contains(f, "pha") && IsSlotNumber(n)) slots.FillNext(i, channelkind::FrequencyPhase);

    for (int e = 0; e < 4; ++e)
      if (Contains(f, kYKeys[e])) h.y[e] = i;
    for (int e = 0; e < 4; ++e)
      if (Contains(f, kZKeys[e])) h.z[e] = i;
    if (Contains(f, "current")) h.current = i;
    if (Contains(f, "selfp")) h.selfPotential = i;

    // A field with a number outside the slot range names no column at all.
    if (Contains(f, "ro_a") || Contains(f, "app.res")) {
      // A plain name gives the main value only. A numbered one becomes a channel, and number 1
      // serves as the main value as well.
      if (n == NoValue) {
        h.apparentResistivity = i;
      } else if (IsSlotNumber(n)) {
        slots.Fill(static_cast<int>(n), i, channelkind::ApparentResistivitySet);
        if (n == 1) h.apparentResistivity = i;
      }
    }
    const bool signedRes = Contains(f, "sres");
    // "app.res" names the apparent resistivity only: taken as the resistance too, its
    // values would be multiplied by the geometric factor once more.
    const bool appRes = Contains(f, "app.res");
    if (Contains(f, "res") && !signedRes && !appRes) {
      if (n == NoValue) {
        h.resistance = i;
      } else if (IsSlotNumber(n)) {
        slots.Fill(static_cast<int>(n), i, channelkind::ResistanceSet);
        if (n == 1) h.resistance = i;
      }
    }
    if (signedRes) {
      // A resistance column found earlier keeps its place; the field still switches on signed
      // resistances.
      if (h.resistance < 0) h.resistance = i;
      h.signedResistance = true;
      if (Contains(f, "+")) h.negativeNTerm = true;
    }
    if (Contains(f, "t") && Contains(f, "res")) h.ticksModelingMode = true;
    if (Contains(f, "weight")) {
      if (Contains(f, "ip"))
        h.ipWeight = i;
      else
        h.weight = i;
    }
    if (Contains(f, "eta_a")) {
      h.chargeability = i;
      h.hasIP = true;
    }
  }

  h.channels = slots.InSlotOrder();
  // Counted before the insertion below, so the inserted channel never raises the field count a
  // line must have.
  h.headerChannels = static_cast<int>(h.channels.size());
  if (!h.channels.empty()) {
    const std::int32_t firstKind = h.channels.front().kind;
    // The first channel alone decides, by the numeric order of the kinds. An "eta_a" column takes
    // precedence; otherwise windows in columns 6, 7 and 8 give index (3 - 1) / 2 = 1, column 7,
    // and the list becomes 7, 6, 7, 8.
    if (firstKind > channelkind::ResistanceSet && h.chargeability < 0) {
      h.chargeability = h.channels[(h.channels.size() - 1) / 2].column;
      h.hasIP = true;
    }
    if (firstKind == channelkind::IPWindow || firstKind == channelkind::IntegralChargeability) {
      h.channels.insert(h.channels.begin(),
                        ChannelColumn{h.chargeability, channelkind::IntegralChargeability});
      h.chargeabilityInserted = true;
    }
  }

  // A single remote current electrode is always C2.
  if (h.remote[kC1] && !h.remote[kC2] && h.x[kC1] >= 0 && h.x[kC2] >= 0) {
    // Position columns and remote flags must move together, since the flag decides which x has the
    // remote shift taken off when a row is built.
    std::swap(h.x[kC1], h.x[kC2]);
    std::swap(h.y[kC1], h.y[kC2]);
    std::swap(h.z[kC1], h.z[kC2]);
    std::swap(h.remote[kC1], h.remote[kC2]);
  }
  return h;
}

bool DataTableHeader::HasRequiredColumns() const {
  return (x[kC1] >= 0 || x[kC2] >= 0) && (x[kP1] >= 0 || x[kP2] >= 0) &&
         (apparentResistivity >= 0 || resistance >= 0);
}

bool DataTableHeader::HasYColumns() const {
  return std::any_of(y.begin(), y.end(), [](int c) { return c >= 0; });
}

// Includes the current and self-potential columns, which RecognisedColumnCount leaves out; -1 when
// no column is known.
int DataTableHeader::LargestColumn() const {
  int largest = -1;
  for (int c : x) largest = std::max(largest, c);
  for (int c : y) largest = std::max(largest, c);
  for (int c : z) largest = std::max(largest, c);
  for (int c :
       {apparentResistivity, resistance, weight, ipWeight, chargeability, current, selfPotential})
    largest = std::max(largest, c);
  for (const ChannelColumn& ch : channels) largest = std::max(largest, ch.column);
  return largest;
}

int DataTableHeader::RecognisedColumnCount() const {
  // A field that takes several roles is one field of the line, so it counts once.
  std::set<int> columns;
  for (int c : x)
    if (c >= 0) columns.insert(c);
  for (int c : y)
    if (c >= 0) columns.insert(c);
  for (int c : z)
    if (c >= 0) columns.insert(c);
  for (int c : {apparentResistivity, resistance, weight, ipWeight, chargeability})
    if (c >= 0) columns.insert(c);
  // The set already holds one channel's column as the main value, hence the minus one. Four
  // electrodes, "ro_a" and three windows give 6 distinct columns plus 2, which is 8.
  return static_cast<int>(columns.size()) + std::max(0, headerChannels - 1);
}

bool DataTableHeader::AcceptsFieldCount(int fieldCount) const {
  // Columns count from 0, so a largest column of 7 needs at least 8 fields.
  return fieldCount > LargestColumn() && fieldCount >= RecognisedColumnCount();
}

}  // namespace qv
