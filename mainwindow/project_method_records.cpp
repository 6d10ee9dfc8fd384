#include "mainwindow/project_method_records.h"

namespace qv {

namespace {

template <std::size_t N>
void WriteReals(RealWriter& out, const std::array<double, N>& values) {
  for (const double v : values) out.Real(v);
}

template <std::size_t N>
void ReadReals(RealReader& in, std::array<double, N>& values) {
  for (double& v : values) v = in.Real();
}

template <std::size_t N>
void WriteInts(RealWriter& out, const std::array<std::int32_t, N>& values) {
  for (const std::int32_t v : values) out.Int(v);
}

template <std::size_t N>
void ReadInts(RealReader& in, std::array<std::int32_t, N>& values) {
  for (std::int32_t& v : values) v = in.Int();
}

}  // namespace

// ---- Gravity and magnetic points

void WriteGravityPoint(RealWriter& out, const obs& p, bool synthetic) {
  for (const double v : {p.X, p.Y, p.Z, p.Reserved1, p.Reserved2, p.Reserved3, p.Reserved4, p.Pos})
    out.Real(v);                 // 1 to 8
  out.Bool(p.GravBelowSurface);  // 9, 10
  out.Bool(p.MagBelowSurface);
  for (const double v : {p.GravHeight, p.MagHeight, p.Reserved5, p.Reserved6}) out.Real(v);
  out.Real(synthetic ? p.GravCalc : p.GravObs);  // 15
  out.Real(synthetic ? p.MagCalc : p.MagObs);
  out.Real(p.Reserved7);
  out.Real(p.Reserved8);
  out.Real(synthetic ? p.GravCalc : p.GravObsRaw);  // 19
  out.Real(synthetic ? p.MagCalc : p.MagObsRaw);
  out.Real(p.GravCalc);  // 21
  out.Real(p.MagCalc);
  out.Real(p.Line);
  out.Bool(p.Reserved9);
  out.Int(p.Reserved10);  // 25, 26
  out.Int(p.Reserved11);
  out.Bytes(p.Reserved12);
  out.Int(p.Reserved13);
  out.Real(p.MagWeight);
  out.Real(p.GravWeight);
  out.Int(p.GravComponent);
  out.Int(p.MagComponent);
  out.Real(p.GravBase);
  out.Real(p.MagBase);
  out.Int(p.GravHeightType);
  out.Int(p.MagHeightType);
}

obs ReadGravityPoint(RealReader& in) {
  obs p;
  for (double* v :
       {&p.X, &p.Y, &p.Z, &p.Reserved1, &p.Reserved2, &p.Reserved3, &p.Reserved4, &p.Pos})
    *v = in.Real();
  if (p.Z == NoValue) p.Z = 0.0;
  p.GravBelowSurface = in.Bool();
  p.MagBelowSurface = in.Bool();
  for (double* v : {&p.GravHeight, &p.MagHeight, &p.Reserved5, &p.Reserved6}) *v = in.Real();
  p.GravObs = in.Real();
  p.MagObs = in.Real();
  p.Reserved7 = in.Real();
  p.Reserved8 = in.Real();
  p.GravObsRaw = in.Real();
  p.MagObsRaw = in.Real();
  p.GravCalc = in.Real();
  p.MagCalc = in.Real();
  p.Line = in.Real();
  p.Reserved9 = in.Bool();
  p.Reserved10 = in.Int();
  p.Reserved11 = in.Int();
  p.Reserved12 = in.Bytes();
  p.Reserved13 = in.Int();
  p.MagWeight = in.Real();
  p.GravWeight = in.Real();
  p.GravComponent = in.Int();
  p.MagComponent = in.Int();
  p.GravBase = in.Real();
  p.MagBase = in.Real();
  p.GravHeightType = in.Int();
  p.MagHeightType = in.Int();
  return p;
}

// ---- Self-potential points: values 3, 1, 2, 5 and 4; 6 and 7 are not kept

void WriteSPPoint(RealWriter& out, const sppoint& p, bool synthetic) {
  out.Real(p.position);
  out.Real(p.mX);
  out.Real(p.nX);
  out.Real(p.calculated);
  out.Real(synthetic ? p.calculated : p.observed);
  out.Reserved(4);
}

sppoint ReadSPPoint(RealReader& in) {
  sppoint p;
  p.position = in.Real();
  p.mX = in.Real();
  p.nX = in.Real();
  p.calculated = in.Real();
  p.observed = in.Real();
  in.Skip(4);
  return p;
}

// ---- MT stations

void WriteMTStation(RealWriter& out, const MTStation& s, bool synthetic) {
  out.Real(s.x);  // 1, 2
  out.Real(s.y);
  for (const arofdoubleM& a : s.rhoCalculated) out.Reals(a);
  for (int mode = 0; mode < 2; ++mode)  // 5, 6
    out.Reals(synthetic ? s.rhoCalculated[mode] : s.rhoObserved[mode]);
  for (const arofdoubleM& a : s.phaseCalculated) out.Reals(a);
  for (int mode = 0; mode < 2; ++mode)  // 9, 10
    out.Reals(synthetic ? s.phaseCalculated[mode] : s.phaseObserved[mode]);
  out.Pairs(synthetic ? s.tipperCalculated : s.tipperObserved);  // 11
  out.Pairs(s.tipperCalculated);
  out.Reals(s.tipperWeights);
  for (const arofdoubleM& a : s.rhoWeights) out.Reals(a);  // 14 .. 17
  for (const arofdoubleM& a : s.phaseWeights) out.Reals(a);
  out.Real(s.staticShift[0]);  // 18, 19
  out.Real(s.staticShift[1]);
  out.Bytes(s.name);  // 20
  out.Reserved(6);
}

MTStation ReadMTStation(RealReader& in, int version) {
  MTStation s;
  s.x = in.Real();
  s.y = in.Real();
  for (arofdoubleM& a : s.rhoCalculated) a = in.Reals();
  for (arofdoubleM& a : s.rhoObserved) a = in.Reals();
  for (arofdoubleM& a : s.phaseCalculated) a = in.Reals();
  for (arofdoubleM& a : s.phaseObserved) a = in.Reals();
  if (version >= 133) {
    s.tipperObserved = in.Pairs();
    s.tipperCalculated = in.Pairs();
    s.tipperWeights = in.Reals();
  } else {
    // One entry per frequency, as many as the station's calculated values (which the
    // file itself held, so their number is bounded by it).
    const int n = s.rhoCalculated[0].Length();
    s.tipperObserved = arofcomplexM(n, complex{NoValue, NoValue});
    s.tipperCalculated = arofcomplexM(n, complex{NoValue, NoValue});
    s.tipperWeights = arofdoubleM(n, 1.0);
  }
  for (arofdoubleM& a : s.rhoWeights) a = in.Reals();
  for (arofdoubleM& a : s.phaseWeights) a = in.Reals();
  s.staticShift[0] = in.Real();
  s.staticShift[1] = in.Real();
  s.name = in.Bytes();
  in.Skip(6);
  return s;
}

// ---- Refraction records

void WriteRefractionRecord(RealWriter& out, const aasource& r, bool synthetic) {
  out.Real(r.X);
  out.Reals(r.RecX);
  out.Real(r.Depth);
  out.Reals(r.RecDepth);
  out.Reals(synthetic ? r.Calculated : r.Observed);
  out.Reals(r.Calculated);
}

aasource ReadRefractionRecord(RealReader& in, int version) {
  aasource r;
  r.X = in.Real();
  r.RecX = in.Reals();
  if (version >= 143) {
    r.Depth = in.Real();
    r.RecDepth = in.Reals();
  }
  r.Observed = in.Reals();
  r.Calculated = in.Reals();
  return r;
}

// ---- TDEM stations and their geometry

// The file names the fields of a TDEM station only by their place and type; they are the
// station records' own fields as follows, in file order (one list for both directions):
//
//   R   Position                    I   ModelColumn            S  StationName
//   R   Easting                     R   Northing
//   2 x R2  ObservedValues [0], [1]   (save mode 1: CalculatedValues)
//   2 x R2  CalculatedValues [0], [1]
//   2 x R2  DataWeights [0], [1]
//   I   Configuration.OutputType    I   Configuration.SourceKind
//   I   Configuration.SourceCode    PA  Configuration.SourceVertices
//   R   Configuration.SourceHeight  R   Configuration.ReceiverHeight
//   Configuration.Items: I count, per item
//     R  Scale   I  ReceiverKind   B  DbDt   PA  OwnSourceVertices   PA  ReceiverPoints
//     Waveforms: I count, per waveform
//       I WaveKind  R OnTime  R OffTime  I PulseCount  R RampOn  R RampOff
//       PA Impulses  PA CurrentPoints
//     Gates (from version 131): I the highest index (count - 1, so -1 for none), per gate
//       R Time  R Key  I WaveformIndex  R Width
//
// The rest of a station (its layered model, the column weights, the prepared geometry)
// is rebuilt by the station set-up; Unipolar is not stored (0, alternating pulses).

namespace {

constexpr std::size_t kItemReals = 6;
constexpr std::size_t kWaveformReals = 8;
constexpr std::size_t kGateReals = 4;

class TEMWriter {
 public:
  TEMWriter(RealWriter& out, bool synthetic) : out_(out), synthetic_(synthetic) {}
  bool Has(int) const { return true; }
  void Real(double v) { out_.Real(v); }
  void Int(std::int32_t v) { out_.Int(v); }
  void Bool(bool v) { out_.Bool(v); }
  void Bytes(const std::string& v) { out_.Bytes(v); }
  void Pairs(const arofcomplexM& v) { out_.Pairs(v); }
  void Grid(const ararofdoubleM& v) { out_.Grid(v); }
  void Observed(const ararofdoubleM& observed, const ararofdoubleM& calculated) {
    out_.Grid(synthetic_ ? calculated : observed);
  }
  template <class T, class F>
  void List(const DynArray<T>& list, std::size_t, const char*, F&& each) {
    out_.Int(list.Length());
    for (const T& e : list) each(e);
  }
  template <class T, class F>
  void HighIndexList(const DynArray<T>& list, std::size_t, const char*, F&& each) {
    out_.Int(list.Length() - 1);
    for (const T& e : list) each(e);
  }

 private:
  RealWriter& out_;
  bool synthetic_;
};

class TEMReader {
 public:
  TEMReader(RealReader& in, int version) : in_(in), version_(version) {}
  bool Has(int version) const { return version_ >= version; }
  void Real(double& v) { v = in_.Real(); }
  void Int(std::int32_t& v) { v = in_.Int(); }
  void Bool(bool& v) { v = in_.Bool(); }
  void Bytes(std::string& v) { v = in_.Bytes(); }
  void Pairs(arofcomplexM& v) { v = in_.Pairs(); }
  void Grid(ararofdoubleM& v) { v = in_.Grid(); }
  void Observed(ararofdoubleM& observed, const ararofdoubleM&) { observed = in_.Grid(); }
  template <class T, class F>
  void List(DynArray<T>& list, std::size_t minReals, const char* what, F&& each) {
    list = DynArray<T>(in_.Count(minReals, kMaxListLength, what));
    for (T& e : list) each(e);
  }
  template <class T, class F>
  void HighIndexList(DynArray<T>& list, std::size_t minReals, const char* what, F&& each) {
    list = DynArray<T>(in_.HighIndexCount(minReals, kMaxListLength, what));
    for (T& e : list) each(e);
  }

 private:
  RealReader& in_;
  int version_;
};

// S is tem::StationData, const for writing.
template <class IO, class S>
void TEMStationFields(IO& io, S& s) {
  io.Real(s.Position);
  io.Int(s.ModelColumn);
  io.Bytes(s.StationName);
  io.Real(s.Easting);
  io.Real(s.Northing);
  for (int k = 0; k < 2; ++k) io.Observed(s.ObservedValues[k], s.CalculatedValues[k]);
  for (auto& grid : s.CalculatedValues) io.Grid(grid);
  for (auto& grid : s.DataWeights) io.Grid(grid);
  auto& c = s.Configuration;
  io.Int(c.OutputType);
  io.Int(c.SourceKind);
  io.Int(c.SourceCode);
  io.Pairs(c.SourceVertices);
  io.Real(c.SourceHeight);
  io.Real(c.ReceiverHeight);
  io.List(c.Items, kItemReals, "TDEM receiver items", [&io](auto& item) {
    io.Real(item.Scale);
    io.Int(item.ReceiverKind);
    io.Bool(item.DbDt);
    io.Pairs(item.OwnSourceVertices);
    io.Pairs(item.ReceiverPoints);
    io.List(item.Waveforms, kWaveformReals, "TDEM waveforms", [&io](auto& w) {
      io.Int(w.WaveKind);
      io.Real(w.OnTime);
      io.Real(w.OffTime);
      io.Int(w.PulseCount);
      io.Real(w.RampOn);
      io.Real(w.RampOff);
      io.Pairs(w.Impulses);
      io.Pairs(w.CurrentPoints);
    });
    if (!io.Has(131)) return;
    io.HighIndexList(item.Gates, kGateReals, "TDEM time gates", [&io](auto& g) {
      io.Real(g.Time);
      io.Real(g.Key);
      io.Int(g.WaveformIndex);
      io.Real(g.Width);
    });
  });
}

}  // namespace

void WriteTEMStation(RealWriter& out, const tem::StationData& s, bool synthetic) {
  TEMWriter io(out, synthetic);
  TEMStationFields(io, s);
}

tem::StationData ReadTEMStation(RealReader& in, int version) {
  tem::StationData s;
  TEMReader io(in, version);
  TEMStationFields(io, s);
  return s;
}

}  // namespace qv
