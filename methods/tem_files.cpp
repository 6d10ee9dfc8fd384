/*
 * Loads TEM stations from a TEM3 text file and prepares them for use. ReadTdfFile parses the whole
 * file into a separate TEMData, station by station through ReadStation, and each table line finds
 * its slot in one time list shared by all stations. TakeReadStations then projects positions, runs
 * SetupTEMStations and overwrites the caller's data only if a station is left. Setup settles
 * positions before it removes and sorts stations, and sorts the time list together with the
 * observed and weight rows, because a column index means the same time everywhere.
 */
#include "methods/tem_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <optional>
#include <vector>

#include "engine/tem/tem_geometry.h"
#include "methods/tem_text_lines.h"
#include "numeric/number_text.h"

namespace qv::tem {
namespace {

// Takes the numbers two by two as x and y; an unpaired last number is dropped, so five numbers
// give two points.
arofcomplexM Pairs(const arofdoubleM& a) {
  arofcomplexM v;
  for (int k = 0; k + 1 < a.Length(); k += 2) v.Append(MakeComplex(a[k], a[k + 1]));
  return v;
}

// A wire or receiver line: "length", "len_dircos" or two explicit points.
arofcomplexM WireLine(const LineReader& reader, const std::string& line, double x0, double y0) {
  if (Has(line, "len_dircos")) {
    arofdoubleM a = reader.Numbers(line, 3, "a wire of length and direction");
    // The wire is centred on (x0, y0): length 100 with direction (1, 0) about (10, 0) runs from
    // (-40, 0) to (60, 0). The direction is used as written, so one that is not of unit size
    // scales the length.
    double l = a[0], cx = a[1], cy = a[2];
    return {MakeComplex(x0 - l * cx / 2, y0 - l * cy / 2),
            MakeComplex(x0 + l * cx / 2, y0 + l * cy / 2)};
  }
  // A length alone lays the wire along x, half to each side of the centre.
  if (Has(line, "length")) {
    arofdoubleM a = reader.Numbers(line, 1, "a wire length");
    return {MakeComplex(x0 - a[0] / 2, y0), MakeComplex(x0 + a[0] / 2, y0)};
  }
  // Explicit ends are absolute coordinates; the centre plays no part.
  arofdoubleM a = reader.Numbers(line, 4, "a wire by its ends");
  return {MakeComplex(a[0], a[1]), MakeComplex(a[2], a[3])};
}

// Returns the source's points for the unsigned kind. The line must already be in lower case, as
// ReadStation passes it, for the keywords to match.
arofcomplexM SourceGeometry(const LineReader& reader, int kind, const std::string& line, double x0,
                            double y0) {
  switch (kind) {
    case 0:
      return {MakeComplex(x0, y0), MakeComplex(x0, y0)};
    case 1: {
      arofdoubleM a = reader.Numbers(line, 2, "the source direction");
      // Two or three numbers hold the direction in the first two; with four or more it is the
      // third and fourth.
      if (a.Length() <= 3) return {MakeComplex(x0, y0), MakeComplex(a[0], a[1])};
      if (a.Length() < 4) reader.Numbers(line, 4, "the source direction");
      return {MakeComplex(x0, y0), MakeComplex(a[2], a[3])};
    }
    case 2:
      return WireLine(reader, line, x0, y0);
    case 3: {
      if (Has(line, "circle")) {
        arofdoubleM a = reader.Numbers(line, 1, "a circle radius");
        return CirclePolygon(4, MakeComplex(x0, y0), a[0]);
      }
      if (Has(line, "side")) {
        arofdoubleM a = reader.Numbers(line, 1, "a loop side");
        // A single number makes a square, two give the separate sides.
        return Rectangle(x0, y0, a[0], a.Length() > 1 ? a[1] : a[0]);
      }
      arofcomplexM v = Pairs(reader.Numbers(line, 6, "a loop polygon"));
      // A source loop has to end on its first point; a polygon written open is closed here, one
      // already closed stays as it is.
      if (v[0].re != v.back().re || v[0].im != v.back().im) v.Append(v[0]);
      return v;
    }
    case 4: {
      arofdoubleM a = reader.Numbers(line, 2, "the source direction");
      return {MakeComplex(x0, y0), MakeComplex(a[0], a[1])};
    }
    default:
      return {};
  }
}

arofcomplexM ReceiverGeometry(const LineReader& reader, int type, const std::string& line,
                              double x0, double y0) {
  arofdoubleM a = SplitToDoubles(line, 0);
  const int n = a.Length();
  switch (type) {
    case 0:
      if (n == 4) return {MakeComplex(a[0], a[1]), MakeComplex(a[2], a[3])};
      // The result is dropped: a already holds the numbers, and the call is there to insist on two
      // of them.
      reader.Numbers(line, 2, "an electric receiver");
      return {MakeComplex(x0, y0), MakeComplex(a[0], a[1])};
    case 1:
      return WireLine(reader, line, x0, y0);
    case 2: {
      // The kernel's receiver loop has four corners: a rectangle is not closed again.
      arofcomplexM v;
      if (Has(line, "side")) {
        reader.Numbers(line, 1, "a receiver loop side");
        v = Rectangle(x0, y0, a[0], n > 1 ? a[1] : a[0]);
      } else {
        v = Pairs(a);
      }
      // Cuts the repeated closing corner and any further corners of a longer polygon, leaving the
      // four the kernel expects.
      v.SetLength(4);
      return v;
    }
    case 3:
      // Two numbers place the receiver at that point; otherwise it sits at the receiver centre.
      // The point is stored twice in both cases.
      if (n == 2) return {MakeComplex(a[0], a[1]), MakeComplex(a[0], a[1])};
      return {MakeComplex(x0, y0), MakeComplex(x0, y0)};
    case 4:
      // Four numbers give both points, two give the second one with the centre as first, and any
      // other count falls back to (1, 0) as the second.
      if (n == 4) return {MakeComplex(a[0], a[1]), MakeComplex(a[2], a[3])};
      if (n == 2) return {MakeComplex(x0, y0), MakeComplex(a[0], a[1])};
      return {MakeComplex(x0, y0), MakeComplex(1, 0)};
    default:
      return {};
  }
}

// Column roles of a receiver table.
struct Columns {
  // Each role holds a column index, or -1 when the header names no such column.
  int data = -1, weight = -1, sweep = -1, window = -1;                 // time domain
  int phase = -1, modulus = -1, phaseWeight = -1, modulusWeight = -1;  // frequency domain
  // Table numbers are divided by these: 2 mV / 0.001 = 2000 microvolts, and 5 msec / 1000 = 0.005
  // seconds. With no unit recognised both stay 1.
  double valueDivisor = 1, timeDivisor = 1;
  int words = 0;
};

// Finds each role by a piece of its column name, the leftmost match winning. The header must come
// in lower case; units are searched in the whole line, not per column.
Columns ReadColumns(const std::string& header, bool timeDomain) {
  Columns c;
  arofstrM w = SplitWords(header, 0);
  c.words = w.Length();
  auto first = [&](auto pred) {
    for (int i = 0; i < w.Length(); ++i)
      if (pred(w[i])) return i;
    return -1;
  };
  if (timeDomain) {
    c.data = first([](const std::string& s) { return Has(s, "u("); });
    c.weight = first([](const std::string& s) { return Has(s, "weig"); });
    c.sweep = first([](const std::string& s) { return Has(s, "swee"); });
    c.window = first([](const std::string& s) { return Has(s, "window"); });
  } else {
    // A "w" in the name is what separates a weight column from the value column of the same
    // quantity.
    c.phase = first([](const std::string& s) { return Has(s, "phas") && !Has(s, "w"); });
    c.modulus = first([](const std::string& s) { return Has(s, "mod") && !Has(s, "w"); });
    c.phaseWeight = first([](const std::string& s) { return Has(s, "phas") && Has(s, "w"); });
    c.modulusWeight = first([](const std::string& s) { return Has(s, "mod") && Has(s, "w"); });
    // A weight column that does not name the modulus serves as its weight; ReadTable uses it for
    // the phase as well when the phase has none of its own.
    if (c.modulusWeight < 0)
      c.modulusWeight =
          first([](const std::string& s) { return Has(s, "weig") && !Has(s, "mod"); });
  }
  // Units per volt, over the microvolts the values are kept in.
  if (Has(header, "nv"))
    c.valueDivisor = 1e9 / 1e6;
  else if (Has(header, "mv"))
    c.valueDivisor = 1e3 / 1e6;
  else if (Has(header, "uv") || Has(header, "mkv"))
    c.valueDivisor = 1;
  else if (Has(header, "(v"))
    c.valueDivisor = 1 / 1e6;
  if (Has(header, "msec"))
    c.timeDivisor = 1000;
  else if (Has(header, "usec"))
    c.timeDivisor = 1e6;
  return c;
}

// Rows start at the full kTdfTimeSlots because the number of distinct times is unknown until the
// last station is read; ReadTdfFile then cuts them to the real count.
ararofdoubleM Rows(int rows, double value) {
  ararofdoubleM m(rows);
  for (int r = 0; r < rows; ++r) m[r] = arofdoubleM(kTdfTimeSlots, value);
  return m;
}

// An absent column yields the given default; a present one yields its value even if that is
// NoValue.
double Column(const DynArray<double>& v, int column, double otherwise) {
  return column >= 0 ? v[column] : otherwise;
}

// One receiver's waveform records.
DynArray<timerecord> ReadWaveforms(LineReader& reader) {
  int m = reader.Count(reader.Next("the number of waveforms"), "the number of waveforms", 0,
                       kTdfMaxWaveforms);
  DynArray<timerecord> waves(m);
  for (int k = 0; k < m; ++k) {
    timerecord& w = waves[k];
    w.PulseCount = 0;
    w.WaveKind = reader.Count(reader.Next("a waveform kind"), "a waveform kind", 0, 2);
    // The values line is consumed for every kind, even one that uses none of it, so the reader
    // stays in step.
    std::string line = reader.Next("the waveform values");
    if (w.WaveKind == kTrapezoidWave) {
      arofdoubleM a = reader.Numbers(line, 1, "a waveform of times");
      // Only the first time is required: a line with just 0.01 gives on and off times of 0.01 and
      // both ramps 0.
      w.OnTime = a[0];
      w.OffTime = a.Length() > 1 ? a[1] : a[0];
      w.RampOff = a.Length() > 2 ? a[2] : 0;
      w.RampOn = a.Length() > 3 ? a[3] : 0;
    } else if (w.WaveKind == kTableWave) {
      w.CurrentPoints = Pairs(SplitToDoubles(line, 0));
    } else {
      w.OnTime = 0;
      w.OffTime = 0;
    }
  }
  return waves;
}

// The data lines of receiver r; returns with the line that ended the table put back.
void ReadTable(LineReader& reader, TEMData& data, StationData& st, ABCDMNOPrecords& item, int r) {
  const bool td = data.TEMTimeDomain;
  Columns c = ReadColumns(Lower(reader.Next("the column header")), td);
  // The second column is read as the time below, so one column is not enough.
  if (c.words < 2) reader.Fail("the column header names fewer than two columns");
  for (int count = 0; count < kTdfTableLines; ++count) {
    auto got = reader.TryNext();
    if (!got) return;
    std::string line = Lower(*got);
    if (Has(line, "receiver") || Has(line, "extended")) {
      // This line opens the next receiver, which ReadStation reads itself, so it has to go back.
      reader.PutBack(*got);
      return;
    }
    arofstrM words = SplitWords(line, 0);
    // A line with a different word count ends the table. It is used up here unless it contains
    // "title", because ReadStation needs that one as the next station's heading.
    if (words.Length() != c.words) {
      if (Has(line, "title")) reader.PutBack(*got);
      return;
    }
    DynArray<double> v(words.Length());
    for (int i = 0; i < words.Length(); ++i) v[i] = StrToValue(words[i]);
    // The time is taken from the second column whatever the header calls it.
    double t = v[1];
    if (t == NoValue) reader.Fail("the time \"" + words[1] + "\" is no number");
    t /= c.timeDivisor;
    int f;
    if (td) {
      // Without a sweep column each line belongs to sweep 1, which keeps the time list and its
      // sweep list the same length.
      double s = Column(v, c.sweep, 1);
      if (s == NoValue) reader.Fail("the sweep \"" + words[c.sweep] + "\" is no number");
      double key = std::nearbyint(s);
      // The slot is shared by the whole file: a time already met at another station or receiver
      // returns the same f, a new one extends the list. The check below must precede any write, as
      // rows have only kTdfTimeSlots entries.
      f = FindOrAddTime(data.TEMProfile, 0.001, key, t);
      if (f >= kTdfTimeSlots)
        reader.Fail("more than " + std::to_string(kTdfTimeSlots) + " distinct times");
      TEMGate g;
      g.Time = t;
      g.Key = key;
      // Sweeps count from 1 and waveforms from 0: sweep 3 takes waveform 2, while sweeps 0 and 1
      // both take waveform 0.
      g.WaveformIndex = static_cast<int>(std::max(0.0, key - 1));
      g.Width = Column(v, c.window, 0);
      item.Gates.Append(g);
      st.DataWeights[1][r][f] = Column(v, c.weight, 1);
      double u = Column(v, c.data, NoValue);
      // NoValue is kept undivided, since later code recognises it by exact comparison.
      st.ObservedValues[1][r][f] = u == NoValue ? NoValue : u / c.valueDivisor;
    } else {
      f = FindOrAddTime(data.TEMProfile, 0.001, 1, t);
      if (f >= kTdfTimeSlots)
        reader.Fail("more than " + std::to_string(kTdfTimeSlots) + " distinct times");
      // In the frequency domain index 1 holds the phase and index 0 the modulus, both stored
      // without the unit divisor. Time-domain data uses index 1 alone.
      if (c.phase >= 0) st.ObservedValues[1][r][f] = v[c.phase];
      if (c.modulus >= 0) st.ObservedValues[0][r][f] = v[c.modulus];
      if (c.modulusWeight >= 0) st.DataWeights[0][r][f] = v[c.modulusWeight];
      if (c.phaseWeight >= 0)
        st.DataWeights[1][r][f] = v[c.phaseWeight];
      else if (c.modulusWeight >= 0)
        st.DataWeights[1][r][f] = v[c.modulusWeight];
    }
    if (reader.AtEnd()) return;
  }
}

// Reads one station in the fixed order of the file: title, coordinates, source, receiver count,
// then each receiver. Any line taken or skipped out of turn shifts all that follow. New times go
// into data's shared list, and a failed check leaves through the reader.
void ReadStation(LineReader& reader, TEMData& data, StationData& st, bool bField,
                 std::vector<PlanPoint>& mapPoints) {
  arofstrM title = SplitWords(reader.Next("a station title"), 0);
  if (title.Length() == 1) st.StationName = title[0];
  // With several words the first is dropped and the others are joined, each followed by a space:
  // "title Site 5" is stored as "Site 5 ".
  for (int i = 1; i < title.Length(); ++i) st.StationName += title[i] + " ";

  std::string line = reader.Next("the station coordinates");
  if (Has(Lower(line), "extra")) line = reader.Next("the station coordinates");
  arofdoubleM xyz = reader.Numbers(line, 1, "the station coordinates");
  st.Position = st.Easting = xyz[0];
  st.Northing = xyz.Length() > 1 ? xyz[1] : 0;
  st.Elevation = xyz.Length() > 2 ? xyz[2] : 0;
  // Only stations with a y coordinate add a map point. ProjectTEMStations needs one point per
  // station, so a single station without y switches the projection off for the file.
  if (xyz.Length() >= 2) mapPoints.push_back({xyz[0], xyz[1]});

  multireceiver& cfg = st.Configuration;
  int kind = reader.Count(reader.Next("the source kind"), "the source kind", -4, 4);
  cfg.SourceCode = kind;
  // The sign survives in SourceCode alone; the geometry is chosen by the magnitude.
  cfg.SourceKind = std::abs(kind);
  arofdoubleM centre = reader.Numbers(reader.Next("the source centre"), 2, "the source centre");
  cfg.SourceHeight = centre.Length() > 2 ? centre[2] : 0;
  cfg.SourceVertices = SourceGeometry(
      reader, cfg.SourceKind, Lower(reader.Next("the source geometry")), centre[0], centre[1]);

  line = reader.Next("the receiver count");
  int n = reader.Count(line, "the receiver count", 1, kTdfMaxReceivers);
  arofdoubleM nm = SplitToDoubles(line, 0);
  // The output type is the optional second number on the receiver count line, 0 when absent.
  cfg.OutputType = nm.Length() > 1 ? static_cast<int>(std::lround(nm[1])) : 0;
  const int mode = cfg.OutputType;
  if ((mode == 2 || mode == 3) && n < 2)
    reader.Fail("mode " + std::to_string(mode) + " needs two receivers");
  if (mode == 6 && n < 3) reader.Fail("mode 6 needs three receivers");
  // The number of data rows depends on the mode, not only on the receivers: with n = 3, modes 1
  // and 2 give one row, mode 3 gives two and mode 6 three. The checks above keep rows from
  // exceeding n.
  int rows = (mode == 1 || mode == 2) ? 1 : mode == 3 ? 2 : n;
  for (int k = 0; k < 2; ++k) {
    st.ObservedValues[k] = Rows(rows, NoValue);
    st.CalculatedValues[k] = Rows(rows, NoValue);
    st.DataWeights[k] = Rows(rows, 1.0);
  }
  cfg.Items = ABCDMNOParray(n);
  for (int r = 0; r < n; ++r) {
    ABCDMNOPrecords& item = cfg.Items[r];
    std::string first = Lower(reader.Next("a receiver"));
    if (Has(first, "extended")) {
      item.OwnSourceVertices = Pairs(SplitToDoubles(first, 0));
      // A loop source is closed by repeating its first point, as in SourceGeometry.
      if (cfg.SourceKind == kLoopSource && !item.OwnSourceVertices.IsEmpty())
        item.OwnSourceVertices.Append(item.OwnSourceVertices[0]);
      first = Lower(reader.Next("the receiver type"));
      if (Has(first, "typesource")) first = Lower(reader.Next("the receiver type"));
    }
    item.ReceiverKind = reader.Count(first, "the receiver type", 0, 4);
    // Kinds 2 to 4 count as dB/dt receivers unless the file header says "bfield".
    item.DbDt = item.ReceiverKind > 1 && !bField;
    arofdoubleM rc = reader.Numbers(reader.Next("the receiver centre"), 2, "the receiver centre");
    cfg.ReceiverHeight = rc.Length() > 2 ? rc[2] : 0;
    item.ReceiverPoints = ReceiverGeometry(
        reader, item.ReceiverKind, Lower(reader.Next("the receiver geometry")), rc[0], rc[1]);
    // Receivers past the last data row carry no waveforms or table in the file. They copy those of
    // receiver 0, which is already filled because rows is at least 1.
    if (r >= rows) {
      item.Gates = cfg.Items[0].Gates;
      item.Waveforms = cfg.Items[0].Waveforms;
      continue;
    }
    item.Waveforms = ReadWaveforms(reader);
    reader.Next("the line before the column header");
    ReadTable(reader, data, st, item, r);
    if (reader.AtEnd() && r + 1 < n) {
      // The file ends inside the receiver list: the missing receivers are an error.
      reader.Fail("the file ends after receiver " + std::to_string(r + 1) + " of " +
                  std::to_string(n));
    }
  }
}

}  // namespace

// Splits at blanks and tabs, runs of them counting as one, and leaves out the first skip words: "a
// b c" with skip 1 gives b and c.
arofstrM SplitWords(const std::string& line, int skip) {
  arofstrM out;
  int index = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (index++ >= skip) out.Append(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Builds a closed polygon of 2n + 2 corners plus the repeated first one, 11 points for n = 4.
// Corners are evenly spaced in x, not in angle: n = 4 and r = 1 put the upper ones at x = -0.75,
// -0.25, 0.25 and 0.75, the first with y about 0.66.
arofcomplexM CirclePolygon(int n, complex centre, double r) {
  arofcomplexM p;
  p.Append(MakeComplex(-r, 0));
  for (int k = 0; k < n; ++k) {
    double x = 2 * r * (k + 0.5) / n - r;
    p.Append(MakeComplex(x, std::fabs(std::sqrt(r * r - x * x))));
  }
  p.Append(MakeComplex(r, 0));
  for (int k = 0; k < n; ++k) {
    double x = r - 2 * r * (k + 0.5) / n;
    p.Append(MakeComplex(x, -std::fabs(std::sqrt(r * r - x * x))));
  }
  for (complex& c : p) c = MakeComplex(c.re + centre.re, c.im + centre.im);
  p.Append(p[0]);
  // The corners were laid clockwise, upper half first with y upwards; the reversal makes them
  // counterclockwise and keeps the first and last points equal.
  std::reverse(p.begin(), p.end());
  return p;
}

// Returns the first entry whose time and sweep both match within the relative tolerance, or
// appends to both lists so that they stay parallel. At 0.001, times 0.01 and 0.010005 are one
// entry, differing by 0.0005. The 1e-30 avoids 0/0 when both values are zero.
int FindOrAddTime(ProfileData& profile, double tolerance, double sweep, double time) {
  arofdoubleM& times = profile.ChannelList;
  arofdoubleM& sweeps = profile.SecondChannelList;
  for (int i = 0; i < times.Length(); ++i) {
    double dt =
        std::fabs(times[i] - time) / std::max({std::fabs(times[i]), std::fabs(time), 1e-30});
    double ds =
        std::fabs(sweeps[i] - sweep) / std::max({std::fabs(sweeps[i]), std::fabs(sweep), 1e-30});
    if (dt < tolerance && ds < tolerance) return i;
  }
  times.Append(time);
  sweeps.Append(sweep);
  return times.High();
}

// The difference is measured against the stored value, or against the tolerance if that is larger,
// which keeps values near zero usable. At 0.01 a value of 1.005 matches a stored 1.
int FindOrAddValue(arofdoubleM& values, double tolerance, double value) {
  for (int i = 0; i < values.Length(); ++i)
    if (std::fabs(values[i] - value) / (std::max(std::fabs(values[i]), tolerance) + 1e-25) <
        tolerance)
      return i;
  values.Append(value);
  return values.High();
}

// Returns false with the reason in message when the file cannot be opened or parsed or no station
// is left; data is then unchanged, as everything up to the last step works on fresh.
bool ReadTdfFile(const std::string& path, TEMData& data, std::string& message,
                 const arofdoubleM& modelX, const TEMPositionsEditor& editor,
                 const TEMProjection& project) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": the file cannot be opened";
    return false;
  }
  TEMData fresh;
  // Carried over because fresh replaces data as a whole; SizeRowCounts fills the counts only when
  // they are empty.
  fresh.RowCounts = data.RowCounts;
  fresh.CheckSweeps = true;
  LineReader reader(path, in);
  std::vector<PlanPoint> mapPoints;
  try {
    std::string header = Lower(reader.Next("the header"));
    if (!Has(header, "tem3")) reader.Fail("the header does not name a TEM3 file");
    fresh.TEMTimeDomain = !Has(header, "freq");
    const bool bField = Has(header, "bfield");
    std::string countLine = reader.Next("the number of stations");
    double count = reader.Numbers(countLine, 1, "the number of stations")[0];
    // Written as a negation so that a NaN count is refused too.
    if (!(count >= 1)) reader.Fail("the number of stations must be 1 or more");
    arStationData& stations = fresh.TEMProfile.TEMStations;
    // The announced count is an upper limit: a file that ends earlier is accepted with the
    // stations it holds.
    while (stations.Length() < count && reader.SkipBlankLines()) {
      StationData st;
      ReadStation(reader, fresh, st, bField, mapPoints);
      stations.Append(st);
    }
  } catch (const TdfError& e) {
    message = e.text;
    return false;
  }
  arStationData& stations = fresh.TEMProfile.TEMStations;
  if (stations.IsEmpty()) {
    message = path + ": the file holds no station";
    return false;
  }
  const int nt = fresh.TEMProfile.ChannelList.Length();
  for (StationData& st : stations) {
    // Brings each row from kTdfTimeSlots down to the shared time count; the sorting in
    // SetupTEMStations skips rows whose length differs from it.
    for (int k = 0; k < 2; ++k)
      for (auto* m : {&st.ObservedValues[k], &st.CalculatedValues[k], &st.DataWeights[k]})
        for (arofdoubleM& row : *m) row.SetLength(nt);
    st.Computed = false;
    st.Configuration.Prepared = false;
  }
  return TakeReadStations(fresh, mapPoints, project, modelX, editor, path, data, message);
}

bool TakeReadStations(TEMData& fresh, const std::vector<PlanPoint>& mapPoints,
                      const TEMProjection& project, const arofdoubleM& modelX,
                      const TEMPositionsEditor& editor, const std::string& source, TEMData& data,
                      std::string& message) {
  // Must run before the setup, which would otherwise work out positions from the map coordinates
  // and test those against the model range.
  ProjectTEMStations(fresh, mapPoints, project);
  SetupTEMStations(fresh, modelX, editor);
  if (fresh.TEMProfile.TEMStations.IsEmpty()) {
    message = source + ": no station is left to load: ";
    message += modelX.IsEmpty()
                   ? std::string("every one was unticked")
                   : "they lie outside the model (x " + FormatValue(modelX[0], 0, true) + " to " +
                         FormatValue(modelX.back(), 0, true) + " m) or were unticked";
    message += " in \"Stations positions\". The stations loaded before stay.";
    return false;
  }
  // The only write to the caller's data, reached when at least one station remains.
  data = fresh;
  message.clear();
  return true;
}

// Works on all stations or none: no projection, a differing number of points or results, or one
// value that is not finite returns before anything is written.
void ProjectTEMStations(TEMData& data, const std::vector<PlanPoint>& points,
                        const TEMProjection& project) {
  arStationData& stations = data.TEMProfile.TEMStations;
  if (!project || points.empty() || static_cast<int>(points.size()) != stations.Length()) return;
  const std::optional<std::vector<double>> along = project(points);
  if (!along || along->size() != points.size()) return;
  for (double x : *along)
    if (!std::isfinite(x) || x == NoValue) return;
  for (int i = 0; i < stations.Length(); ++i) {
    stations[i].Position = (*along)[i];
    // Equal northings keep SetupTEMStations from replacing the projected positions with distances
    // between stations.
    stations[i].Easting = stations[i].Northing = 0;
  }
}

void RemoveTEMStationsOutsideModel(TEMData& data, const arofdoubleM& modelX) {
  if (modelX.IsEmpty()) return;
  const double lo = modelX[0], hi = modelX.back();
  arStationData kept;
  // Both model ends are included, and a NaN position passes the negated tests and stays. Without a
  // model nothing is removed.
  for (const StationData& st : data.TEMProfile.TEMStations)
    if (!(st.Position < lo) && !(st.Position > hi)) kept.Append(st);
  data.TEMProfile.TEMStations = kept;
}

namespace {

// Sizes the counts to the largest number of observed rows at any station; counts already present
// are left alone.
void SizeRowCounts(TEMData& data) {
  if (!data.RowCounts.IsEmpty()) return;
  int most = 0;
  for (const StationData& st : data.TEMProfile.TEMStations)
    most = std::max(most, st.ObservedValues[1].Length());
  data.RowCounts = arofdoubleM(most);
}

}  // namespace

// The short setup for stations that keep their positions and order: it neither opens the editor
// nor removes or sorts anything.
void SetupRestoredTEMStations(TEMData& data) {
  SizeRowCounts(data);
  for (StationData& st : data.TEMProfile.TEMStations) {
    st.Configuration.Prepared = false;
    TEMSourceSizes(st.Configuration);
  }
  BuildTEMStationIndex(data);
}

// The order of steps matters: positions are settled first because removal and sorting go by them,
// and the index is built last, over the final stations.
void SetupTEMStations(TEMData& data, const arofdoubleM& modelX, const TEMPositionsEditor& editor) {
  arStationData& sts = data.TEMProfile.TEMStations;
  // 1. Positions along the stations when their coordinates run off the line.
  bool offLine = false;
  for (const StationData& st : sts)
    if (st.Northing != sts[0].Northing) offLine = true;
  if (offLine) {
    sts[0].Position = 0;
    // Adds up the straight distances in file order: stations at (0, 0), (3, 4) and (3, 10) get
    // positions 0, 5 and 11.
    for (int i = 1; i < sts.Length(); ++i)
      sts[i].Position = sts[i - 1].Position + std::hypot(sts[i].Easting - sts[i - 1].Easting,
                                                         sts[i].Northing - sts[i - 1].Northing);
  }
  // 2. The positions dialog.
  if (editor) {
    DynArray<TEMPositionRow> rows(sts.Length());
    for (int i = 0; i < sts.Length(); ++i)
      rows[i] = {sts[i].StationName, FormatValue(sts[i].Position, 2, true), true};
    editor(rows);
    for (int i = 0; i < sts.Length() && i < rows.Length(); ++i) {
      // Text that is no number leaves the station where it was.
      double p = StrToValue(rows[i].PositionText);
      if (p != NoValue) sts[i].Position = p;
      if (!rows[i].Checked) sts[i].Position = 1e19;
    }
  }
  // 3, 4. Removal and ordering.
  RemoveTEMStationsOutsideModel(data, modelX);
  // Stations at equal positions keep their order from the file.
  std::stable_sort(sts.begin(), sts.end(), [](const StationData& a, const StationData& b) {
    return a.Position < b.Position;
  });
  SizeRowCounts(data);
  // 6, 7. The common time list, ordered by sweep when sweeps repeat.
  arofdoubleM& times = data.TEMProfile.ChannelList;
  arofdoubleM& sweeps = data.TEMProfile.SecondChannelList;
  bool bySweep = false;
  if (data.CheckSweeps) {
    arofdoubleM distinct;
    std::vector<int> seen;
    for (double s : sweeps) {
      int k = FindOrAddValue(distinct, 0.01, s);
      if (k >= static_cast<int>(seen.size())) seen.resize(k + 1, 0);
      // One sweep value met three times or more means the sweeps repeat: 1, 1, 1, 2, 2, 2 is
      // ordered by sweep and then time, while 1, 2, 3 is ordered by time alone.
      if (++seen[k] > 2) bySweep = true;
    }
  }
  // Sorts indices instead of the lists, so that one order can be applied to times, sweeps and data
  // rows alike. Times 3, 1, 2 give p = 1, 2, 0.
  std::vector<int> p(times.Length());
  std::iota(p.begin(), p.end(), 0);
  std::stable_sort(p.begin(), p.end(), [&](int a, int b) {
    if (bySweep && sweeps[a] != sweeps[b]) return sweeps[a] < sweeps[b];
    return times[a] < times[b];
  });
  auto permute = [&](arofdoubleM& row) {
    // A row that does not match the time list in length has no slot-to-time relation and is left
    // as it is.
    if (row.Length() != static_cast<int>(p.size())) return;
    arofdoubleM old = row;
    arofdoubleM out(row.Length());
    for (size_t k = 0; k < p.size(); ++k) out[static_cast<int>(k)] = old[p[k]];
    row = out;
  };
  // Safe to reorder only now, since the comparison above reads both lists in their old order.
  permute(times);
  permute(sweeps);
  for (StationData& st : sts)
    for (int k = 0; k < 2; ++k) {
      for (arofdoubleM& row : st.ObservedValues[k]) permute(row);
      for (arofdoubleM& row : st.DataWeights[k]) permute(row);
    }
  // 9. Receiver sizes.
  for (StationData& st : sts) {
    for (ABCDMNOPrecords& item : st.Configuration.Items) item.Scale = 1.0;
    TEMSourceSizes(st.Configuration);
  }
  // Comes after removal and sorting, which change the stations' places in the list.
  BuildTEMStationIndex(data);
}

}  // namespace qv::tem
