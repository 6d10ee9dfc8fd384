/*
 * Turns the prepared records into a whitespace-separated text table and writes it to disk. A
 * layout is worked out once from the content, and both the header and every reading line follow
 * it, so that names and values stay in step. Fields are appended to strings one after another,
 * with the trailing blocks added once the readings are done. Observed data take measured values
 * and channels, while calculated data take model responses, with synthetic noise if asked for. The
 * whole text exists in memory before the file is touched.
 */
#include "dataio/data_table_writer.h"

#include <array>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

// Indexed by electrode in the order C1, C2, P1, P2, the same order as the column indices in the
// raw import and the y and z arrays built in ReadingLine.
constexpr std::array<const char*, 4> kYFields{"C1y ", "C2y ", "P1y ", "P2y "};
constexpr std::array<const char*, 4> kZFields{"C1z ", "C2z ", "P1z ", "P2z "};

// A row past the end of an array, or an empty array, yields NoValue instead of a bad access, so
// the reading line still gets its field and later columns keep their place.
double At(const arofdoubleM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoValue;
}

std::int32_t At(const arofintM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoElectrode;
}

// Every field is followed by one blank.
std::string Position(double x) {
  return FormatValue(x, 2, true) + " ";
}
std::string Coordinate(double v) {
  return FormatValue(v, 1, true) + " ";
}
std::string Measured(double v) {
  return ValueToText(v, 5) + " ";
}
std::string Calculated(double v) {
  return ValueToText(v, 7) + " ";
}

// How the file lays out its columns, decided once from the content.
struct Layout {
  bool observed = false;
  // Observed data whose first channel is a resistivity or resistance set: the
  // channels take the places of the apparent-resistivity and resistance columns.
  bool resistivityChannels = false;
  // Observed data whose first channel is an IP window or a frequency: the channels
  // follow the other columns.
  bool ipChannels = false;
  // This flag and the next are set when at least one receiver of observed data has such a value;
  // every line then carries the column, including receivers without one.
  bool selfPotential = false;
  bool current = false;
  std::string resistanceKeyword = "res";
};

// The first channel alone decides between the two channel layouts, so at most one of them is on.
// Calculated data leave both off and use the plain resistivity and resistance columns.
Layout LayoutOf(const DataTableContent& c, DataKind kind) {
  Layout l;
  l.observed = kind == DataKind::Observed;
  const arofchannelM& channels = c.raw.ChannelList;
  if (l.observed && !channels.IsEmpty()) {
    // The comparison relies on the numeric order of the channel kinds: both resistivity and
    // resistance sets must stay at or below ResistanceSet.
    l.resistivityChannels = channels[0].Kind <= channelkind::ResistanceSet;
    l.ipChannels = !l.resistivityChannels;
  }
  if (l.observed) {
    for (const source& s : c.sources)
      for (const grpar& g : s.receivers) {
        l.selfPotential |= g.selfPotential != NoValue;
        l.current |= g.current != NoValue;
      }
  }
  // Applies to calculated data too, because their resistances keep their sign under the same flag.
  if (c.raw.SignedResistance) l.resistanceKeyword = c.raw.NTermSign == -1 ? "sres+" : "sres";
  return l;
}

std::string TimeLine(const DataTableContent& c, const Layout& l) {
  if (!l.observed) return {};
  bool windows = false;
  // One channel of kind IPWindow or above is enough for the line to be written; this too depends
  // on the order of the kinds.
  for (const timelapsrec& ch : c.raw.ChannelList) windows |= ch.Kind >= channelkind::IPWindow;
  if (!windows) return {};
  std::string line = "#chan_time ";
  for (const timelapsrec& ch : c.raw.ChannelList)
    if (ch.Kind != channelkind::IntegralChargeability) line += DefaultRealText(ch.Time) + " ";
  return line + "\n";
}

// The order of the names here must match the order of the values in ReadingLine; change both
// together. An observed set without channels, IP or extra columns gets "C1  C2  P1  P2 ro_a res
// weight ".
std::string HeaderLine(const DataTableContent& c, const Layout& l) {
  const RawImport& raw = c.raw;
  std::string line = "C1  C2  P1  P2 ";
  // An index of -1 means the electrode has no such column, and it is then left out of the header
  // and of each reading line alike.
  for (int e = 0; e < 4; ++e)
    if (raw.ElectrodeYColumns[e] != -1) line += kYFields[e];
  for (int e = 0; e < 4; ++e)
    if (raw.ElectrodeZColumns[e] != -1) line += kZFields[e];
  const arofchannelM& channels = raw.ChannelList;
  if (l.resistivityChannels) {
    // Numbers follow the channel's position, not its kind: an apparent-resistivity set followed by
    // a resistance set gives "ro_a1 res2".
    for (int k = 0; k < channels.Length(); ++k)
      line += (channels[k].Kind == channelkind::ApparentResistivitySet ? "ro_a" : "res") +
              std::to_string(k + 1) + " ";
  } else {
    line += "ro_a " + l.resistanceKeyword + " ";
  }
  if (raw.HasIP) line += "eta_a ";
  line += "weight ";
  if (l.selfPotential) line += "selfp ";
  if (l.current) line += "current ";
  if (l.ipChannels) {
    for (int k = 0; k < channels.Length(); ++k) {
      switch (channels[k].Kind) {
        case channelkind::IPWindow:
          // Counted from 0, so the windows after the inserted chargeability channel
          // are numbered from 1.
          line += "ipi" + std::to_string(k) + " ";
          break;
        case channelkind::FrequencyAmplitude:
          line += "mod" + std::to_string(k + 1) + " ";
          break;
        case channelkind::FrequencyPhase:
          line += "pha" + std::to_string(k + 1) + " ";
          break;
        default:
          break;
      }
    }
  }
  return line + "\n";
}

// The calculated resistance and chargeability with their synthetic noise.
void CalculatedValues(const source& s, int r, bool signedResistance, const SyntheticNoise& noise,
                      double& resistance, double& chargeability) {
  // The noiseless, signed value is kept apart because the chargeability below is scaled by it, not
  // by the noisy resistance.
  const double plain = At(s.dvCalc, r);
  const bool noisy = noise.level != 0.0 && noise.noise;
  resistance = plain;
  if (resistance != NoValue) {
    // Noise goes in before the sign is dropped: -2 with a draw of 0.5 becomes -1.5 and is written
    // as 1.5 when resistances are unsigned.
    if (noisy) resistance += noise.noise(noise.level);
    if (!signedResistance) resistance = std::fabs(resistance);
  }
  // The noise amounts to the draw divided by the resistance: 5 % at a resistance of 2 with a draw
  // of 0.4 gives 100 · (0.1 + 0.004) / 2 = 5.2 %. The draw is separate from the one for the
  // resistance.
  chargeability = At(s.appCalcAlt, r);
  // Noise in volts on the IP voltage eta·R: without a usable resistance the
  // chargeability stays noiseless rather than infinite.
  if (noisy && noise.applyToIP && chargeability != NoValue && plain != NoValue && plain != 0.0 &&
      std::isfinite(plain))
    chargeability =
        100.0 * (chargeability * plain / 100.0 + noise.noise(noise.level) / 100.0) / plain;
}

// The receiver index must lie within s.receivers, which is accessed unchecked; the loop in
// DataTableText ensures this.
std::string ReadingLine(const DataTableContent& c, const Layout& l, const source& s, int r,
                        const SyntheticNoise& noise) {
  const RawImport& raw = c.raw;
  const grpar& g = s.receivers[r];
  // An electrode index outside the list gives "*" in place of a position, so the line keeps its
  // four leading fields.
  auto x = [&c](std::int32_t e) {
    return e >= 0 && e < c.electrodes.Length() ? Position(c.electrodes[e].x) : std::string("* ");
  };
  std::string line = x(s.aIndex) + x(s.bIndex) + x(At(s.mIndex, r)) + x(At(s.nIndex, r));
  const std::array<double, 4> y{s.aY, s.bY, At(s.mY, r), At(s.nY, r)};
  const std::array<double, 4> z{s.aZ, s.bZ, At(s.mZ, r), At(s.nZ, r)};
  for (int e = 0; e < 4; ++e)
    if (raw.ElectrodeYColumns[e] != -1) line += Coordinate(y[e]);
  for (int e = 0; e < 4; ++e)
    if (raw.ElectrodeZColumns[e] != -1) line += Coordinate(z[e]);

  const arofchannelM& channels = raw.ChannelList;
  if (l.resistivityChannels) {
    for (int k = 0; k < channels.Length(); ++k) line += Measured(At(g.channels, k));
    // The header names "eta_a" whenever there is IP: without its value every later
    // column would be read one place too early.
    if (raw.HasIP) line += Measured(At(s.appObsAlt, r));
  } else if (l.observed) {
    line += Measured(At(s.appObs, r)) + Measured(At(s.resObs, r));
    if (raw.HasIP) line += Measured(At(s.appObsAlt, r));
  } else {
    double resistance = NoValue;
    double chargeability = NoValue;
    CalculatedValues(s, r, raw.SignedResistance, noise, resistance, chargeability);
    // With noise the apparent resistivity would not match the resistance: the reader
    // takes the readings through the resistance.
    line += noise.level != 0.0 ? std::string("* ") : Calculated(At(s.appCalc, r));
    line += Calculated(resistance);
    if (raw.HasIP) line += Measured(chargeability);
  }
  line += Coordinate(At(s.weight, r));
  if (l.selfPotential) line += Coordinate(g.selfPotential);
  if (l.current) line += Coordinate(g.current);
  // The integral chargeability channel is skipped because the header gives it no channel column;
  // writing it would shift the values after it.
  if (l.ipChannels)
    for (int k = 0; k < channels.Length(); ++k)
      if (channels[k].Kind != channelkind::IntegralChargeability)
        line += Measured(At(g.channels, k));
  return line + "\n";
}

std::string Blocks(const DataTableContent& c) {
  const RawImport& raw = c.raw;
  std::string text;
  if (!raw.GeoCoords.IsEmpty()) {
    text += "geocoord ";
    for (const complex& p : raw.GeoCoords) text += Position(p.re) + Position(p.im);
    text += "\n";
  }
  for (const double x : raw.ExtraElectrodePositions) text += "*** " + DefaultRealText(x) + " \n";
  // Without topography points the text ends here, so a water level is written only together with
  // topography.
  if (raw.TopoPoints.IsEmpty()) return text;
  if (raw.WaterLevel != NoValue) {
    text += "topow " + FormatValue(raw.WaterLevel, 1, true) + " " +
            FormatValue(c.waterResistivity, 1, true) + " " + std::to_string(c.waterSublayers) +
            "\n";
  } else {
    text += "topo\n";
  }
  for (const complex& p : raw.TopoPoints)
    text += FormatValue(p.re, 2, true) + " " + FormatValue(p.im, 2, true) + "\n";
  return text;
}

}  // namespace

std::string DataTableText(const DataTableContent& content, DataKind kind,
                          const SyntheticNoise& noise) {
  const Layout layout = LayoutOf(content, kind);
  // Observed data drop any noise passed in, so measurements are saved unaltered.
  const SyntheticNoise applied = layout.observed ? SyntheticNoise{} : noise;
  std::string text = TimeLine(content, layout) + HeaderLine(content, layout);
  // The row count is bounded by the receiver array as well, since ReadingLine indexes it directly.
  for (const source& s : content.sources)
    for (int r = 0; r < ReceiverCount(s) && r < s.receivers.Length(); ++r)
      text += ReadingLine(content, layout, s, r, applied);
  return text + Blocks(content);
}

bool WriteDataTable(const std::string& fileName, const DataTableContent& content, DataKind kind,
                    const SyntheticNoise& noise) {
  return platform::WriteFileReplacing(fileName, DataTableText(content, kind, noise));
}

}  // namespace qv
