#pragma once

#include <string>
#include <vector>

#include "dataio/raw_import.h"

// The rows of the channel table ("Channels") without a window: what each row shows and
// how the edited rows go back into the channel list.
namespace qv {

struct ChannelTableRow {
  std::string number;  // 1, 2, ...
  std::string time;    // the time or frequency with 2 decimals
  std::string name;
  bool included = true;  // ticked: the channel's off switch is false
};

// "time, s" for a first channel kind below 4 (or no channels), else "frq, Hz".
std::string ChannelTimeHeader(const arofchannelM& channels);
std::vector<ChannelTableRow> ChannelTableRows(const arofchannelM& channels);
// Rows back into the channels (only rows that both hold): the time as parsed (the
// no-value mark when it is no number), the off switch as the opposite of the tick and
// the name as typed.
void ReadChannelTableRows(const std::vector<ChannelTableRow>& rows, arofchannelM& channels);

}  // namespace qv
