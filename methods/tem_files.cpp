#include "methods/tem_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>
#include <optional>
#include <vector>

#include "engine/tem/tem_geometry.h"
#include "numeric/number_text.h"

namespace qv::tem {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Has(const std::string& s, const char* what) {
  return s.find(what) != std::string::npos;
}

// A failed read: the message names the file and the line.
struct TdfError {
  std::string text;
};

// The lines of the file with their numbers, and one line that can be handed back.
class LineReader {
 public:
  LineReader(const std::string& path, std::ifstream& in) : path_(path), in_(in) {}
  bool AtEnd() {
    if (pending_) return false;
    return in_.peek() == std::char_traits<char>::eof();
  }
  std::optional<std::string> TryNext() {
    if (pending_) {
      std::string s = std::move(*pending_);
      pending_.reset();
      return s;
    }
    std::string s;
    if (!std::getline(in_, s)) return std::nullopt;
    ++line_;
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
  }
  std::string Next(const char* what) {
    auto s = TryNext();
    if (!s) Fail(std::string("the file ends where ") + what + " was expected");
    return *s;
  }
  void PutBack(std::string s) { pending_ = std::move(s); }
  // Passes over empty lines; false at the end of the file.
  bool SkipBlankLines() {
    while (auto s = TryNext()) {
      if (s->find_first_not_of(" \t") != std::string::npos) {
        PutBack(*s);
        return true;
      }
    }
    return false;
  }
  [[noreturn]] void Fail(const std::string& reason) const {
    throw TdfError{path_ + ", line " + std::to_string(line_) + ": " + reason};
  }
  // The numbers of a line, at least `least` of them.
  arofdoubleM Numbers(const std::string& s, int least, const char* what) const {
    arofdoubleM a = SplitToDoubles(s, 0);
    if (a.Length() < least)
      Fail(std::string(what) + " needs " + std::to_string(least) + " number" +
           (least > 1 ? "s" : "") + ", the line holds " + std::to_string(a.Length()));
    return a;
  }
  int Count(const std::string& s, const char* what, int low, int high) const {
    double v = Numbers(s, 1, what)[0];
    if (!(v >= low && v <= high))
      Fail(std::string(what) + " must be " + std::to_string(low) + " to " + std::to_string(high));
    return static_cast<int>(std::lround(v));
  }

 private:
  std::string path_;
  std::ifstream& in_;
  std::optional<std::string> pending_;
  int line_ = 0;
};

arofcomplexM Rectangle(double x0, double y0, double sx, double sy) {
  return {MakeComplex(x0 - sx / 2, y0 - sy / 2), MakeComplex(x0 + sx / 2, y0 - sy / 2),
          MakeComplex(x0 + sx / 2, y0 + sy / 2), MakeComplex(x0 - sx / 2, y0 + sy / 2),
          MakeComplex(x0 - sx / 2, y0 - sy / 2)};
}

arofcomplexM Pairs(const arofdoubleM& a) {
  arofcomplexM v;
  for (int k = 0; k + 1 < a.Length(); k += 2) v.Append(MakeComplex(a[k], a[k + 1]));
  return v;
}

// A wire or receiver line: "length", "len_dircos" or two explicit points.
arofcomplexM WireLine(const LineReader& reader, const std::string& line, double x0, double y0) {
  if (Has(line, "len_dircos")) {
    arofdoubleM a = reader.Numbers(line, 3, "a wire of length and direction");
    double l = a[0], cx = a[1], cy = a[2];
    return {MakeComplex(x0 - l * cx / 2, y0 - l * cy / 2),
            MakeComplex(x0 + l * cx / 2, y0 + l * cy / 2)};
  }
  if (Has(line, "length")) {
    arofdoubleM a = reader.Numbers(line, 1, "a wire length");
    return {MakeComplex(x0 - a[0] / 2, y0), MakeComplex(x0 + a[0] / 2, y0)};
  }
  arofdoubleM a = reader.Numbers(line, 4, "a wire by its ends");
  return {MakeComplex(a[0], a[1]), MakeComplex(a[2], a[3])};
}

arofcomplexM SourceGeometry(const LineReader& reader, int kind, const std::string& line, double x0,
                            double y0) {
  switch (kind) {
    case 0:
      return {MakeComplex(x0, y0), MakeComplex(x0, y0)};
    case 1: {
      arofdoubleM a = reader.Numbers(line, 2, "the source direction");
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
        return Rectangle(x0, y0, a[0], a.Length() > 1 ? a[1] : a[0]);
      }
      arofcomplexM v = Pairs(reader.Numbers(line, 6, "a loop polygon"));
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
      v.SetLength(4);
      return v;
    }
    case 3:
      if (n == 2) return {MakeComplex(a[0], a[1]), MakeComplex(a[0], a[1])};
      return {MakeComplex(x0, y0), MakeComplex(x0, y0)};
    case 4:
      if (n == 4) return {MakeComplex(a[0], a[1]), MakeComplex(a[2], a[3])};
      if (n == 2) return {MakeComplex(x0, y0), MakeComplex(a[0], a[1])};
      return {MakeComplex(x0, y0), MakeComplex(1, 0)};
    default:
      return {};
  }
}

// Column roles of a receiver table.
struct Columns {
  int data = -1, weight = -1, sweep = -1, window = -1;                 // time domain
  int phase = -1, modulus = -1, phaseWeight = -1, modulusWeight = -1;  // frequency domain
  double valueDivisor = 1, timeDivisor = 1;
  int words = 0;
};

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
    c.phase = first([](const std::string& s) { return Has(s, "phas") && !Has(s, "w"); });
    c.modulus = first([](const std::string& s) { return Has(s, "mod") && !Has(s, "w"); });
    c.phaseWeight = first([](const std::string& s) { return Has(s, "phas") && Has(s, "w"); });
    c.modulusWeight = first([](const std::string& s) { return Has(s, "mod") && Has(s, "w"); });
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

ararofdoubleM Rows(int rows, double value) {
  ararofdoubleM m(rows);
  for (int r = 0; r < rows; ++r) m[r] = arofdoubleM(kTdfTimeSlots, value);
  return m;
}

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
    std::string line = reader.Next("the waveform values");
    if (w.WaveKind == kTrapezoidWave) {
      arofdoubleM a = reader.Numbers(line, 1, "a waveform of times");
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
  if (c.words < 2) reader.Fail("the column header names fewer than two columns");
  for (int count = 0; count < kTdfTableLines; ++count) {
    auto got = reader.TryNext();
    if (!got) return;
    std::string line = Lower(*got);
    if (Has(line, "receiver") || Has(line, "extended")) {
      reader.PutBack(*got);
      return;
    }
    arofstrM words = SplitWords(line, 0);
    if (words.Length() != c.words) {
      if (Has(line, "title")) reader.PutBack(*got);
      return;
    }
    DynArray<double> v(words.Length());
    for (int i = 0; i < words.Length(); ++i) v[i] = StrToValue(words[i]);
    double t = v[1];
    if (t == NoValue) reader.Fail("the time \"" + words[1] + "\" is no number");
    t /= c.timeDivisor;
    int f;
    if (td) {
      double s = Column(v, c.sweep, 1);
      if (s == NoValue) reader.Fail("the sweep \"" + words[c.sweep] + "\" is no number");
      double key = std::nearbyint(s);
      f = FindOrAddTime(data.TEMProfile, 0.001, key, t);
      if (f >= kTdfTimeSlots)
        reader.Fail("more than " + std::to_string(kTdfTimeSlots) + " distinct times");
      TEMGate g;
      g.Time = t;
      g.Key = key;
      g.WaveformIndex = static_cast<int>(std::max(0.0, key - 1));
      g.Width = Column(v, c.window, 0);
      item.Gates.Append(g);
      st.DataWeights[1][r][f] = Column(v, c.weight, 1);
      double u = Column(v, c.data, NoValue);
      st.ObservedValues[1][r][f] = u == NoValue ? NoValue : u / c.valueDivisor;
    } else {
      f = FindOrAddTime(data.TEMProfile, 0.001, 1, t);
      if (f >= kTdfTimeSlots)
        reader.Fail("more than " + std::to_string(kTdfTimeSlots) + " distinct times");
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

void ReadStation(LineReader& reader, TEMData& data, StationData& st, bool bField) {
  arofstrM title = SplitWords(reader.Next("a station title"), 0);
  if (title.Length() == 1) st.StationName = title[0];
  for (int i = 1; i < title.Length(); ++i) st.StationName += title[i] + " ";

  std::string line = reader.Next("the station coordinates");
  if (Has(Lower(line), "extra")) line = reader.Next("the station coordinates");
  arofdoubleM xyz = reader.Numbers(line, 1, "the station coordinates");
  st.Position = st.Easting = xyz[0];
  st.Northing = xyz.Length() > 1 ? xyz[1] : 0;
  st.Elevation = xyz.Length() > 2 ? xyz[2] : 0;

  multireceiver& cfg = st.Configuration;
  int kind = reader.Count(reader.Next("the source kind"), "the source kind", -4, 4);
  cfg.SourceCode = kind;
  cfg.SourceKind = std::abs(kind);
  arofdoubleM centre = reader.Numbers(reader.Next("the source centre"), 2, "the source centre");
  cfg.SourceHeight = centre.Length() > 2 ? centre[2] : 0;
  cfg.SourceVertices = SourceGeometry(
      reader, cfg.SourceKind, Lower(reader.Next("the source geometry")), centre[0], centre[1]);

  line = reader.Next("the receiver count");
  int n = reader.Count(line, "the receiver count", 1, kTdfMaxReceivers);
  arofdoubleM nm = SplitToDoubles(line, 0);
  cfg.OutputType = nm.Length() > 1 ? static_cast<int>(std::lround(nm[1])) : 0;
  const int mode = cfg.OutputType;
  if ((mode == 2 || mode == 3) && n < 2)
    reader.Fail("mode " + std::to_string(mode) + " needs two receivers");
  if (mode == 6 && n < 3) reader.Fail("mode 6 needs three receivers");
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
      if (cfg.SourceKind == kLoopSource && !item.OwnSourceVertices.IsEmpty())
        item.OwnSourceVertices.Append(item.OwnSourceVertices[0]);
      first = Lower(reader.Next("the receiver type"));
      if (Has(first, "typesource")) first = Lower(reader.Next("the receiver type"));
    }
    item.ReceiverKind = reader.Count(first, "the receiver type", 0, 4);
    item.DbDt = item.ReceiverKind > 1 && !bField;
    arofdoubleM rc = reader.Numbers(reader.Next("the receiver centre"), 2, "the receiver centre");
    cfg.ReceiverHeight = rc.Length() > 2 ? rc[2] : 0;
    item.ReceiverPoints = ReceiverGeometry(
        reader, item.ReceiverKind, Lower(reader.Next("the receiver geometry")), rc[0], rc[1]);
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
  std::reverse(p.begin(), p.end());
  return p;
}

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

int FindOrAddValue(arofdoubleM& values, double tolerance, double value) {
  for (int i = 0; i < values.Length(); ++i)
    if (std::fabs(values[i] - value) / (std::max(std::fabs(values[i]), tolerance) + 1e-25) <
        tolerance)
      return i;
  values.Append(value);
  return values.High();
}

bool ReadTdfFile(const std::string& path, TEMData& data, std::string& message,
                 const arofdoubleM& modelX, const TEMPositionsEditor& editor) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": the file cannot be opened";
    return false;
  }
  TEMData fresh;
  fresh.RowCounts = data.RowCounts;
  fresh.CheckSweeps = true;
  LineReader reader(path, in);
  try {
    std::string header = Lower(reader.Next("the header"));
    if (!Has(header, "tem3")) reader.Fail("the header does not name a TEM3 file");
    fresh.TEMTimeDomain = !Has(header, "freq");
    const bool bField = Has(header, "bfield");
    std::string countLine = reader.Next("the number of stations");
    double count = reader.Numbers(countLine, 1, "the number of stations")[0];
    if (!(count >= 1)) reader.Fail("the number of stations must be 1 or more");
    arStationData& stations = fresh.TEMProfile.TEMStations;
    while (stations.Length() < count && reader.SkipBlankLines()) {
      StationData st;
      ReadStation(reader, fresh, st, bField);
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
    for (int k = 0; k < 2; ++k)
      for (auto* m : {&st.ObservedValues[k], &st.CalculatedValues[k], &st.DataWeights[k]})
        for (arofdoubleM& row : *m) row.SetLength(nt);
    st.Computed = false;
    st.Configuration.Prepared = false;
  }
  SetupTEMStations(fresh, modelX, editor);
  data = fresh;
  message.clear();
  return true;
}

void RemoveTEMStationsOutsideModel(TEMData& data, const arofdoubleM& modelX) {
  if (modelX.IsEmpty()) return;
  const double lo = modelX[0], hi = modelX.back();
  arStationData kept;
  for (const StationData& st : data.TEMProfile.TEMStations)
    if (!(st.Position < lo) && !(st.Position > hi)) kept.Append(st);
  data.TEMProfile.TEMStations = kept;
}

void SetupTEMStations(TEMData& data, const arofdoubleM& modelX, const TEMPositionsEditor& editor) {
  arStationData& sts = data.TEMProfile.TEMStations;
  // 1. Positions along the stations when their coordinates run off the line.
  bool offLine = false;
  for (const StationData& st : sts)
    if (st.Northing != sts[0].Northing) offLine = true;
  if (offLine) {
    sts[0].Position = 0;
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
      double p = StrToValue(rows[i].PositionText);
      if (p != NoValue) sts[i].Position = p;
      if (!rows[i].Checked) sts[i].Position = 1e19;
    }
  }
  // 3, 4. Removal and ordering.
  RemoveTEMStationsOutsideModel(data, modelX);
  std::stable_sort(sts.begin(), sts.end(), [](const StationData& a, const StationData& b) {
    return a.Position < b.Position;
  });
  // 5.
  if (data.RowCounts.IsEmpty()) {
    int most = 0;
    for (const StationData& st : sts) most = std::max(most, st.ObservedValues[1].Length());
    data.RowCounts = arofdoubleM(most);
  }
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
      if (++seen[k] > 2) bySweep = true;
    }
  }
  std::vector<int> p(times.Length());
  std::iota(p.begin(), p.end(), 0);
  std::stable_sort(p.begin(), p.end(), [&](int a, int b) {
    if (bySweep && sweeps[a] != sweeps[b]) return sweeps[a] < sweeps[b];
    return times[a] < times[b];
  });
  auto permute = [&](arofdoubleM& row) {
    if (row.Length() != static_cast<int>(p.size())) return;
    arofdoubleM old = row;
    arofdoubleM out(row.Length());
    for (size_t k = 0; k < p.size(); ++k) out[static_cast<int>(k)] = old[p[k]];
    row = out;
  };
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
  BuildTEMStationIndex(data);
}

}  // namespace qv::tem

namespace qv::tem {
namespace {

std::string Blanked(std::string s, const char* chars) {
  for (char& c : s)
    if (std::strchr(chars, c)) c = ' ';
  return s;
}

bool Given(double v) {
  return v != NoValue;
}

struct UsfUnit {
  const char* name;
  double factor;
  bool perArea;
  bool perAmpere;
};
constexpr UsfUnit kUsfUnits[] = {
    {"v/m2", 1e6, true, false},      {"v/am2", 1e6, false, false},   {"nv/m2", 0.001, true, false},
    {"nv/am2", 0.001, false, false}, {"uv/m2", 1, true, false},      {"uv/am2", 1, false, false},
    {"mv/m2", 1000, true, false},    {"mv/am2", 1000, false, false}, {"mv/a", 1000, false, true},
    {"uv/a", 1, false, true},        {"v/a", 1e6, false, true},      {"v/amp", 1e6, false, true},
    {"nv/a", 0.001, false, true},
};

}  // namespace

bool ReadUsfKeywordLine(const std::string& text, arofdoubleM& h, UsfSwitches& sw,
                        arofcomplexM& corners, std::string& error) {
  const std::string line = Blanked(Lower(text), ":,()");
  const arofdoubleM a = SplitToDoubles(line, 0);
  bool matched = false;
  auto need = [&](int count, const char* key) {
    if (a.Length() >= count) return true;
    error = std::string("\"") + key + "\" needs " + std::to_string(count) + " number" +
            (count > 1 ? "s" : "");
    return false;
  };
  struct One {
    const char* key;
    int entry;
  };
  for (One k : {One{"azimuth", kUsfAzimuth}, One{"coil_size", kUsfCoilSize},
                One{"frequency", kUsfFrequency}, One{"points", kUsfPoints},
                One{"ramp_time", kUsfRampTime}, One{"current", kUsfCurrent}})
    if (Has(line, k.key)) {
      matched = true;
      if (!need(1, k.key)) return true;
      h[k.entry] = a[0];
    }
  for (One k : {One{"loop_size", kUsfLoopX}, One{"tx_electrode", kUsfLoopX},
                One{"coil_location", kUsfCoilX}})
    if (Has(line, k.key)) {
      matched = true;
      if (!need(2, k.key)) return true;
      h[k.entry] = a[0];
      h[k.entry + 1] = a[1];
    }
  if (Has(line, "location") && !Has(line, "coil")) {
    matched = true;
    if (!need(3, "location")) return true;
    h[kUsfLocationX] = a[0];
    h[kUsfLocationY] = a[1];
    h[kUsfLocationZ] = a[2];
  }
  if (Has(line, "voltage_units")) {
    matched = true;
    arofstrM w = SplitWords(line, 0);
    h[kUsfVoltageFactor] = 1e6;
    sw = {};
    for (const UsfUnit& u : kUsfUnits)
      if (w.Length() > 1 && w[1] == u.name) {
        h[kUsfVoltageFactor] = u.factor;
        sw.PerArea = u.perArea;
        sw.PerAmpere = u.perAmpere;
      }
  }
  if (Has(line, "no_tx_corner")) {
    matched = true;
    if (!need(1, "no_tx_corner")) return true;
    if (!(a[0] >= 0 && a[0] <= kUsfMaxCorners)) {
      error = "the number of transmitter corners must be 0 to " + std::to_string(kUsfMaxCorners);
      return true;
    }
    corners.SetLength(static_cast<int>(std::lround(a[0])));
  } else if (Has(line, "tx_corner")) {
    matched = true;
    if (!need(3, "tx_corner")) return true;
    double n = std::nearbyint(a[0]);
    if (n >= 1 && n <= corners.Length()) corners[static_cast<int>(n) - 1] = MakeComplex(a[1], a[2]);
  }
  return matched;
}

namespace {

// Reads the soundings of one file into data; throws TdfError.
void ReadUsfFile(const std::string& path, TEMData& data, arofcomplexM& corners, int& arrayKind) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TdfError{path + ": the file cannot be opened"};
  LineReader reader(path, in);
  auto keyword = [&](const std::string& line, arofdoubleM& h, UsfSwitches& sw) {
    std::string error;
    bool matched = ReadUsfKeywordLine(line, h, sw, corners, error);
    if (!error.empty()) reader.Fail(error);
    return matched;
  };
  for (;;) {
    auto got = reader.TryNext();
    if (!got) reader.Fail("the file has no \"soundings\" line");
    if (Has(Lower(*got), "soundings")) break;
  }
  arStationData& stations = data.TEMProfile.TEMStations;
  for (;;) {
    arofdoubleM block(kUsfHeaderSize, NoValue);
    UsfSwitches sw;
    std::string line;
    for (;;) {
      auto got = reader.TryNext();
      if (!got) return;
      line = Lower(*got);
      if (Has(line, "array") && (Has(line, "loop") || (Has(line, "grounded") && Has(line, "wire"))))
        break;
      if (Has(line, "/")) keyword(line, block, sw);
    }
    if (Has(line, "fixed")) arrayKind = 0;
    if (Has(line, "central")) arrayKind = 1;
    if (Has(line, "coincident")) arrayKind = 2;
    if (Has(line, "grounded") && Has(line, "wire")) arrayKind = 3;
    if (Has(line, "segmented")) arrayKind = 4;

    StationData st;
    timerecord wave;
    wave.WaveKind = kTrapezoidWave;
    wave.OnTime = wave.OffTime = -1;
    wave.PulseCount = 1;
    for (;;) {
      line = Lower(reader.Next("the column header"));
      if (Has(line, "time") && Has(line, "voltage")) break;
      if (Has(line, "/")) keyword(line, block, sw);
      if (Has(line, "sounding_name")) {
        arofstrM w = SplitWords(line, 0);
        if (!w.IsEmpty()) st.StationName = w.back();
      }
    }
    arofstrM cols = SplitWords(Blanked(line, ","), 0);
    auto last = [&](const char* what) {
      int found = -1;
      for (int i = 0; i < cols.Length(); ++i)
        if (Has(cols[i], what)) found = i;
      return found;
    };
    const int maskCol = last("mask"), errorCol = last("error"), voltCol = last("volt"),
              timeCol = last("time"), widthCol = last("width");

    if (!Given(block[kUsfLoopX]) || !Given(block[kUsfLoopY]))
      reader.Fail("the sounding gives no loop size");
    const double sx = block[kUsfLoopX], sy = block[kUsfLoopY];
    multireceiver& cfg = st.Configuration;
    cfg.SourceKind = cfg.SourceCode = kLoopSource;
    cfg.SourceVertices = Rectangle(0, 0, sx, sy);
    if (arrayKind == 4) cfg.SourceVertices = corners.Clone();
    cfg.Items = ABCDMNOParray(1);
    ABCDMNOPrecords& item = cfg.Items[0];
    item.DbDt = true;
    if (arrayKind == 2) {
      // The kernel's receiver loop has four corners.
      item.ReceiverKind = kReceiverLoop;
      item.ReceiverPoints = Rectangle(0, 0, sx, sy);
      item.ReceiverPoints.SetLength(4);
    } else if (arrayKind != 3) {
      item.ReceiverKind = kVerticalMagneticReceiver;
      complex at = MakeComplex(0, 0);
      if ((arrayKind == 0 || arrayKind == 4) && Given(block[kUsfCoilX]) && Given(block[kUsfCoilY]))
        at = MakeComplex(block[kUsfCoilX], block[kUsfCoilY]);
      item.ReceiverPoints = {at, at};
    }
    for (int k = 0; k < 2; ++k) {
      st.ObservedValues[k] = ararofdoubleM{arofdoubleM(kUsfTimeSlots, NoValue)};
      st.CalculatedValues[k] = ararofdoubleM{arofdoubleM(kUsfTimeSlots, k == 0 ? NoValue : 0.0)};
      st.DataWeights[k] = ararofdoubleM{arofdoubleM(kUsfTimeSlots, 1.0)};
    }
    if (Given(block[kUsfRampTime])) wave.RampOff = block[kUsfRampTime];
    if (Given(block[kUsfFrequency])) wave.OnTime = wave.OffTime = 1 / (4 * block[kUsfFrequency]);
    st.Position = Given(block[kUsfLocationX]) ? block[kUsfLocationX] : stations.Length();
    st.Elevation = Given(block[kUsfLocationZ]) ? block[kUsfLocationZ] : 0;
    if (Given(block[kUsfLocationX]) && Given(block[kUsfLocationY])) {
      st.Easting = block[kUsfLocationX];
      st.Northing = block[kUsfLocationY];
    }

    arofdoubleM point(kUsfHeaderSize, NoValue);
    int points = 0;
    const double wanted = block[kUsfPoints];
    while (!Given(wanted) || points < wanted) {
      auto got = reader.TryNext();
      if (!got) break;
      line = Lower(*got);
      if (Has(line, "array")) {
        reader.PutBack(*got);
        break;
      }
      if (keyword(line, point, sw)) continue;
      std::string blanked = Blanked(line, ",");
      if (SplitToDoubles(blanked, 0).Length() < 3) continue;
      ++points;
      arofstrM w = SplitWords(blanked, 0);
      auto value = [&](int col) {
        return col >= 0 && col < w.Length() ? StrToValue(w[col]) : NoValue;
      };
      if (maskCol >= 0 && value(maskCol) == 0) continue;
      bool agrees = true;
      for (int e : {kUsfAzimuth, kUsfLoopX, kUsfLoopY, kUsfCoilSize, kUsfCoilX, kUsfCoilY})
        if (Given(point[e]) && point[e] != block[e]) agrees = false;
      if (!agrees) continue;
      const double t = value(timeCol);
      if (t == NoValue) reader.Fail("the time of the data line is no number");
      arofdoubleM use = Given(point[kUsfFrequency]) ? point : block;
      for (int e : {kUsfCoilSize, kUsfVoltageFactor, kUsfRampTime, kUsfCurrent})
        if (!Given(use[e])) use[e] = block[e];
      const double ramp = Given(use[kUsfRampTime]) ? use[kUsfRampTime] : 0;
      const double freq = use[kUsfFrequency];
      if (Given(freq)) {
        if (item.Waveforms.IsEmpty() || std::fabs(1 / (4 * freq) - wave.OnTime) > 1e-10) {
          wave.OnTime = wave.OffTime = 1 / (4 * freq);
          wave.RampOff = ramp;
          item.Waveforms.Append(wave);
        }
      } else if (item.Waveforms.IsEmpty()) {
        item.Waveforms.Append(wave);
      }
      const int sweep = item.Waveforms.Length();
      const int f = FindOrAddTime(data.TEMProfile, 0.0001, sweep, t);
      if (f >= kUsfTimeSlots)
        reader.Fail("more than " + std::to_string(kUsfTimeSlots) + " distinct times");
      TEMGate g;
      g.Time = t;
      g.Key = sweep;
      g.WaveformIndex = sweep - 1;
      g.Width = widthCol >= 0 && Given(value(widthCol)) ? value(widthCol) : 0;
      item.Gates.Append(g);
      if (errorCol >= 0 && Given(value(errorCol)))
        st.DataWeights[1][0][f] = std::max(1 - value(errorCol) / 100, 0.0);
      double v = value(voltCol);
      if (v == NoValue) continue;
      if (Given(use[kUsfVoltageFactor])) v *= use[kUsfVoltageFactor];
      if (sw.PerArea && !sw.PerAmpere && Given(use[kUsfCurrent]) && use[kUsfCurrent] != 0)
        v /= use[kUsfCurrent];
      if (sw.PerAmpere && arrayKind != 2 && Given(use[kUsfCoilSize]) && use[kUsfCoilSize] != 0)
        v /= use[kUsfCoilSize];
      st.ObservedValues[1][0][f] = v;
    }
    stations.Append(st);
  }
}

}  // namespace

bool ReadUsfFiles(const arofstrM& paths, TEMData& data, std::string& message,
                  const arofdoubleM& modelX, const TEMPositionsEditor& editor) {
  TEMData fresh;
  fresh.RowCounts = data.RowCounts;
  fresh.CheckSweeps = true;
  arofcomplexM corners;
  int arrayKind = 0;
  try {
    for (const std::string& path : paths) ReadUsfFile(path, fresh, corners, arrayKind);
  } catch (const TdfError& e) {
    message = e.text;
    return false;
  }
  arStationData& stations = fresh.TEMProfile.TEMStations;
  if (stations.IsEmpty()) {
    message = (paths.IsEmpty() ? std::string("no file") : paths[0]) + ": no sounding was read";
    return false;
  }
  const int nt = fresh.TEMProfile.ChannelList.Length();
  for (StationData& st : stations)
    for (int k = 0; k < 2; ++k)
      for (auto* m : {&st.ObservedValues[k], &st.CalculatedValues[k], &st.DataWeights[k]})
        for (arofdoubleM& row : *m) row.SetLength(nt);
  fresh.TEMTimeDomain = true;
  SetupTEMStations(fresh, modelX, editor);
  data = fresh;
  message.clear();
  return true;
}

}  // namespace qv::tem
