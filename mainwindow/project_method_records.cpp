#include "mainwindow/project_method_records.h"

namespace qv {

namespace {

constexpr std::size_t kGeometryReals = 6;
constexpr std::size_t kLoopElementReals = 8;
constexpr std::size_t kPointElementReals = 4;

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

namespace {

void WriteGeometry(RealWriter& out, const ABCDMNOParray& geometry) {
  out.Int(geometry.Length());
  for (const ABCDMNOP& g : geometry) {
    out.Real(g.real1);
    out.Int(g.int1);
    out.Bool(g.flag);
    out.Pairs(g.pairs1);
    out.Pairs(g.pairs2);
    out.Int(g.loops.Length());
    for (const TEMLoopElement& e : g.loops) {
      out.Int(e.int1);
      out.Real(e.real1);
      out.Real(e.real2);
      out.Int(e.int2);
      out.Real(e.real3);
      out.Real(e.real4);
      out.Pairs(e.pairs1);
      out.Pairs(e.pairs2);
    }
    // Written as its highest index: -1 for an empty list.
    out.Int(g.points.Length() - 1);
    for (const TEMPointElement& e : g.points) {
      out.Real(e.real1);
      out.Real(e.real2);
      out.Int(e.int1);
      out.Real(e.real3);
    }
  }
}

ABCDMNOParray ReadGeometry(RealReader& in, int version) {
  ABCDMNOParray geometry(in.Count(kGeometryReals, kMaxListLength, "TDEM geometry records"));
  for (ABCDMNOP& g : geometry) {
    g.real1 = in.Real();
    g.int1 = in.Int();
    g.flag = in.Bool();
    g.pairs1 = in.Pairs();
    g.pairs2 = in.Pairs();
    g.loops = DynArray<TEMLoopElement>(
        in.Count(kLoopElementReals, kMaxListLength, "TDEM geometry elements"));
    for (TEMLoopElement& e : g.loops) {
      e.int1 = in.Int();
      e.real1 = in.Real();
      e.real2 = in.Real();
      e.int2 = in.Int();
      e.real3 = in.Real();
      e.real4 = in.Real();
      e.pairs1 = in.Pairs();
      e.pairs2 = in.Pairs();
    }
    if (version < 131) continue;
    g.points = DynArray<TEMPointElement>(
        in.HighIndexCount(kPointElementReals, kMaxListLength, "TDEM geometry points"));
    for (TEMPointElement& e : g.points) {
      e.real1 = in.Real();
      e.real2 = in.Real();
      e.int1 = in.Int();
      e.real3 = in.Real();
    }
  }
  return geometry;
}

}  // namespace

void WriteTEMStation(RealWriter& out, const StationData& s, bool synthetic) {
  out.Real(s.real1);
  out.Int(s.int1);
  out.Bytes(s.name);
  WriteReals(out, s.reals);
  for (int k = 0; k < 2; ++k) out.Grid(synthetic ? s.calculated[k] : s.observed[k]);
  for (const ararofdoubleM& grid : s.calculated) out.Grid(grid);
  for (const ararofdoubleM& grid : s.grids) out.Grid(grid);
  WriteInts(out, s.ints);
  out.Pairs(s.pairs);
  WriteReals(out, s.reals2);
  WriteGeometry(out, s.geometry);
}

StationData ReadTEMStation(RealReader& in, int version) {
  StationData s;
  s.real1 = in.Real();
  s.int1 = in.Int();
  s.name = in.Bytes();
  ReadReals(in, s.reals);
  for (ararofdoubleM& grid : s.observed) grid = in.Grid();
  for (ararofdoubleM& grid : s.calculated) grid = in.Grid();
  for (ararofdoubleM& grid : s.grids) grid = in.Grid();
  ReadInts(in, s.ints);
  s.pairs = in.Pairs();
  ReadReals(in, s.reals2);
  s.geometry = ReadGeometry(in, version);
  return s;
}

}  // namespace qv
