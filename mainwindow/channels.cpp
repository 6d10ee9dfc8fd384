/*
 * Moves one channel of time-lapse or IP data between the receivers' channel lists and the working
 * pair appObs and resObs, and fills the box from which a channel is picked. FillChannelCombo
 * builds the entries together with ChannelIndex, and ChannelIndexAt turns a box position back into
 * the channel number that LoadChannel and StoreChannel take. Those two convert in opposite
 * directions, so a change to one conversion needs the matching change in the other. Loading
 * overwrites the working values, so edits not yet stored are lost.
 */
#include "mainwindow/channels.h"

#include <cmath>
#include <numbers>

#include "dataio/raw_import.h"
#include "dataprep/value_completion.h"
#include "numeric/array_helpers.h"
#include "numeric/grid_shape.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The box text of an unnamed channel n, empty for a kind without an entry.
std::string EntryText(int kind, int n) {
  // IP windows are numbered by n itself, the other numbered kinds by n + 1: at n = 1 a window
  // gives "IPI chn 1" and a phase "Pha chn 2". An empty result makes FillChannelCombo add no
  // entry.
  switch (kind) {
    case channelkind::ApparentResistivitySet:
    case channelkind::ResistanceSet:
      return "res.data " + std::to_string(n + 1);
    case channelkind::IPWindow:
      return "IPI chn " + std::to_string(n);
    case channelkind::IntegralChargeability:
      return "chargeability";
    case channelkind::FrequencyPhase:
      return "Pha chn " + std::to_string(n + 1);
    default:
      return {};
  }
}

std::string ChannelName(int kind, int n) {
  // Unlike EntryText this has a name for every kind, so a channel without an entry is still named:
  // an amplitude at n = 0 becomes "Mod chn 1".
  switch (kind) {
    case channelkind::IPWindow:
      return "IPI chn " + std::to_string(n);
    case channelkind::IntegralChargeability:
      return "chargeability";
    case channelkind::FrequencyAmplitude:
      return "Mod chn " + std::to_string(n + 1);
    case channelkind::FrequencyPhase:
      return "Pha chn " + std::to_string(n + 1);
    default:
      return "res.data " + std::to_string(n + 1);
  }
}

bool KnownKind(int kind) {
  return kind >= channelkind::ApparentResistivitySet && kind <= channelkind::FrequencyPhase;
}

constexpr double kDegree = std::numbers::pi / 180.0;

}  // namespace

void FillChannelCombo(MainState& state, ChannelCombo& combo) {
  combo.menuVisible = false;
  const arofchannelM& channels = state.raw.ChannelList;
  if (channels.IsEmpty()) return;
  const int kept = combo.position;
  const int first = channels[0].Kind;
  const int mode = state.view.ParamMode;
  // The first channel's kind stands for the whole list. In mode 1 a first kind above 5 shows the
  // menu without the box.
  combo.visible = (mode == 0 && first < 2) || (mode == 1 && first >= 2 && first <= 5);
  combo.menuVisible = (mode == 0 && first < 2) || (mode == 1 && first > 1);

  // Entries are rebuilt only while nothing is selected; a caller that changed the channel list has
  // to set position to -1 first.
  if (combo.position < 0) {
    combo.items.clear();
    std::vector<std::int32_t> index;
    for (int n = 0; n < channels.Length(); ++n) {
      timelapsrec& channel = channels[n];
      const int kind = channel.Kind;
      if (channel.Name.empty()) {
        const std::string text = EntryText(kind, n);
        if (!text.empty()) combo.items.push_back(text);
        channel.Name = ChannelName(kind, n);
        // The entry's text is the channel's name from now on.
        if (!text.empty()) {
          channel.Name = text;
          index.push_back(n);
        }
      } else if (kind != channelkind::FrequencyAmplitude && KnownKind(kind)) {
        combo.items.push_back(channel.Name);
        index.push_back(n);
      }
    }
    // Entry k of the box belongs to ChannelIndex[k], since both grow in step. With amplitudes at 0
    // and 2 and phases at 1 and 3 the index is {1, 3}, so position 1 means channel 3.
    state.channels.ChannelIndex = arofintM::FromVector(index);
  }

  if (combo.items.empty()) combo.visible = false;
  combo.position = kept >= 0 && kept < static_cast<int>(combo.items.size()) ? kept
                   : combo.items.empty()                                    ? -1
                                                                            : 0;
}

int ChannelIndexAt(const MainState& state, int position) {
  const arofintM& index = state.channels.ChannelIndex;
  if (index.IsEmpty() || position < 0) return -1;
  if (position >= index.Length()) return index[0];
  return index[position];
}

bool ChannelFitsMode(const MainState& state, int n) {
  const arofchannelM& channels = state.raw.ChannelList;
  if (channels.IsEmpty() || n < 0 || n >= channels.Length()) return false;
  const int first = channels[0].Kind;
  if (state.view.ParamMode == 0) return first < 2;
  return first > 1 && channels[n].Kind != channelkind::FrequencyAmplitude;
}

bool LoadChannel(MainState& state, ModelSectionData& section, int n) {
  if (!ChannelFitsMode(state, n)) return false;
  const int kind = state.raw.ChannelList[n].Kind;
  Asource& sources = state.data.Sources;
  for (int s = 0; s < sources.Length(); ++s) {
    source& record = sources[s];
    for (int r = 0; r < ReceiverCount(record); ++r) {
      // Where an array is too short for r or n, the receiver is passed over and its working values
      // stay as they were.
      if (r >= record.appObs.Length() || r >= record.resObs.Length()) continue;
      if (r >= record.receivers.Length() || n >= record.receivers[r].channels.Length()) continue;
      const double value = record.receivers[r].channels[n];
      double& apparent = record.appObs[r];
      double& resistance = record.resObs[r];
      switch (kind) {
        case channelkind::ResistanceSet:
          resistance = value;
          // The other member is cleared so that reprocessp completes the pair from the value just
          // loaded, and nothing of the previous channel remains.
          apparent = NoValue;
          break;
        case channelkind::FrequencyPhase:
          // A phase of -1 degree gives -tan(-0.01745) * 100 = 1.7455. NoValue is a marker and must
          // not go through the tangent.
          apparent = value == NoValue ? NoValue : -std::tan(value * kDegree) * 100.0;
          resistance = NoValue;
          break;
        case channelkind::FrequencyAmplitude:
          continue;
        default:  // apparent resistivities, IP windows, integral chargeability
          apparent = value;
          resistance = NoValue;
          break;
      }
      reprocessp(state, s, r);
    }
  }
  state.channels.ActiveChannel = n;

  if (section.ValueLayers.IsEmpty()) return true;  // no model yet
  ararofdoubleM& model = section.ValueLayers[0];
  const ararofdoubleM& stored = state.raw.ChannelList[n].ChannelGrid;
  if (!stored.IsEmpty() && SameShape(stored, model)) {
    section.ValueLayers[0] = CopyDoubleMatrix(stored);
  } else if (!state.channels.NextFromPrevious && !state.channels.TimeLapseInversion) {
    const double start = state.view.ParamMode == 0 ? state.startModel.StartResistivity
                                                   : state.startModel.StartChargeability;
    FillDoubleMatrix(model, start);
  }
  return true;
}

bool StoreChannel(MainState& state, const ModelSectionData& section, int n) {
  if (!ChannelFitsMode(state, n)) return false;
  Asource& sources = state.data.Sources;
  // If no receiver held a value, storing would overwrite the channel with NoValue, so this is
  // decided before the first write.
  bool anyValue = false;
  for (const source& record : sources)
    for (int r = 0; r < record.appObs.Length() && r < record.resObs.Length(); ++r)
      anyValue |= record.appObs[r] != NoValue || record.resObs[r] != NoValue;
  if (!anyValue) return false;

  timelapsrec& channel = state.raw.ChannelList[n];
  for (source& record : sources) {
    for (int r = 0; r < ReceiverCount(record); ++r) {
      if (r >= record.appObs.Length() || r >= record.resObs.Length()) continue;
      if (r >= record.receivers.Length() || n >= record.receivers[r].channels.Length()) continue;
      double& slot = record.receivers[r].channels[n];
      const double apparent = record.appObs[r];
      switch (channel.Kind) {
        case channelkind::ResistanceSet:
          slot = record.resObs[r];
          break;
        case channelkind::FrequencyPhase:
          // The inverse of the load: 1.7455 gives -atan(0.017455) / kDegree = -1 degree.
          slot = apparent == NoValue ? NoValue : -std::atan(apparent / 100.0) / kDegree;
          break;
        case channelkind::FrequencyAmplitude:
          break;
        default:
          slot = apparent;
          break;
      }
    }
  }
  // Without a model the grid stored earlier stays.
  if (!section.ValueLayers.IsEmpty())
    channel.ChannelGrid = CopyDoubleMatrix(section.ValueLayers[0]);
  return true;
}

}  // namespace qv
