/*
 * Converts the channel list to text rows for a table and back. Rows and channels are matched by
 * position.
 */
#include "dataprep/channel_table.h"

#include <algorithm>

#include "numeric/number_text.h"

namespace qv {

std::string ChannelTimeHeader(const arofchannelM& channels) {
  // The first channel's kind decides the header for the whole list.
  const bool frequencies =
      !channels.IsEmpty() && channels[0].Kind >= channelkind::FrequencyAmplitude;
  return frequencies ? "frq, Hz" : "time, s";
}

std::vector<ChannelTableRow> ChannelTableRows(const arofchannelM& channels) {
  std::vector<ChannelTableRow> rows;
  for (int k = 0; k < channels.Length(); ++k) {
    const timelapsrec& c = channels[k];
    rows.push_back({std::to_string(k + 1), FormatValue(c.Time, 2, false), c.Name, !c.SwitchedOff});
  }
  return rows;
}

void ReadChannelTableRows(const std::vector<ChannelTableRow>& rows, arofchannelM& channels) {
  // Extra rows or channels are ignored. The number column is not read, so rows must keep the
  // channel order.
  const int count = std::min(static_cast<int>(rows.size()), channels.Length());
  for (int k = 0; k < count; ++k) {
    timelapsrec& c = channels[k];
    c.Time = StrToValue(rows[k].time);
    c.SwitchedOff = !rows[k].included;
    c.Name = rows[k].name;
  }
}

}  // namespace qv
