#pragma once

#include <cstddef>
#include <string>

#include "engines64/td_state.h"
#include "numeric/exchange_codec.h"

// The one list of the time-domain task's 62 items in file order. The engine reads the
// task through it (TDTaskReading) and the program writes it through it (TDTaskWriting),
// so the two sides cannot drift apart: an item added, moved or retyped here changes both.
namespace qv::engine64::td {

// Least values of one electrode, record, channel and filter entry, and the values of one
// receiver's distance classes (the reader checks counts against what is left).
inline constexpr std::size_t kElectrodeValues = 6;
inline constexpr std::size_t kRecordValues = 9;
inline constexpr std::size_t kChannelValues = 5;
inline constexpr std::size_t kFilterValues = 3;
inline constexpr std::size_t kClassValues = 4;

// Reads each item into the field it is handed.
class TDTaskReading {
 public:
  static constexpr bool kReading = true;
  explicit TDTaskReading(ExchangeReader& r) : r_(r) {}
  void Context(std::string c) { r_.SetContext(std::move(c)); }
  void Real(double& v) { v = r_.Real(); }
  void Int(int& v) { v = r_.Int(); }
  void Flag(bool& v) { v = r_.Flag(); }
  void Reals(arofdoubleM& a) { a = r_.Reals(); }
  void Ints(arofintM& a) { a = r_.Ints(); }
  void Flags(arofboolM& a) { a = r_.Flags(); }
  void RealGrid(ararofdoubleM& a) { a = r_.RealGrid(); }
  void IntGrid(ararofintM& a) { a = r_.IntGrid(); }
  void FlagGrid(ararofboolM& a) { a = r_.FlagGrid(); }
  // A counted list of records, each of at least valuesPerElement values.
  template <class T>
  void List(DynArray<T>& a, std::size_t valuesPerElement) {
    a = DynArray<T>(r_.Count(valuesPerElement));
  }
  ExchangeReader& Reader() { return r_; }

 private:
  ExchangeReader& r_;
};

// Writes each item from the field it is handed.
class TDTaskWriting {
 public:
  static constexpr bool kReading = false;
  explicit TDTaskWriting(ExchangeWriter& w) : w_(w) {}
  void Context(const std::string&) {}
  void Real(double v) { w_.Real(v); }
  void Int(int v) { w_.Int(v); }
  void Flag(bool v) { w_.Flag(v); }
  void Reals(const arofdoubleM& a) { w_.Reals(a); }
  void Ints(const arofintM& a) { w_.Ints(a); }
  void Flags(const arofboolM& a) { w_.Flags(a); }
  void RealGrid(const ararofdoubleM& a) { w_.RealGrid(a); }
  void IntGrid(const ararofintM& a) { w_.IntGrid(a); }
  void FlagGrid(const ararofboolM& a) { w_.FlagGrid(a); }
  template <class T>
  void List(const DynArray<T>& a, std::size_t) {
    w_.Int(a.Length());
  }

 private:
  ExchangeWriter& w_;
};

// Items 1-62 between io and st (StateTD, const for writing).
template <class Io, class S>
void TransferTaskItemsTD(Io& io, S& st) {
  auto at = [&io](int n) -> Io& {
    io.Context("item " + std::to_string(n));
    return io;
  };
  at(1).RealGrid(st.RhoGrid);
  at(2).RealGrid(st.ChargeabilityGrid);
  at(3).RealGrid(st.TauGrid);
  at(4).RealGrid(st.ExponentGrid);
  at(5).Flag(st.LimitsScaling);
  at(6).Flag(st.WholeModel);
  at(7).Flag(st.Preconditioned);
  at(8).Real(st.ConstraintWeight);
  at(9).Flag(st.UseConstraints);
  at(10).Int(st.ConstraintOption);
  at(11).Flag(st.SmoothnessNorm);
  at(12).Int(st.ReferenceKind);
  at(13).Real(st.WaterLevel);
  io.Real(st.AirDepthShift);
  at(14).Flag(st.WeightsByDistance);
  at(15).Real(st.TopoDamping);
  at(16).Flag(st.FullOptimization);
  at(17).Flag(st.UseAmplitudeData);
  at(18).Flag(st.TwoFrequencyCorrection);
  at(19).List(st.ChannelList, kChannelValues);
  for (auto& c : st.ChannelList) {
    io.Int(c.FirstKind);
    io.Real(c.Value1);
    io.Real(c.Value2);
    io.Real(c.Frequency);
    io.Int(c.Kind);  // the second kind is the one kept
  }
  at(20).Reals(st.AngularFrequencies);
  at(21).Reals(st.WindowTimes);
  at(22).RealGrid(st.WindowWeights);
  at(23).RealGrid(st.UnusedWeights);
  at(24).RealGrid(st.WavenumberWeights);
  at(25).Reals(st.Wavenumbers);
  at(26).Real(st.Unused26);
  at(27).Int(st.TopRowsCut);
  at(28).Flag(st.Unused28);
  at(29).Flag(st.SignedPotentials);
  at(30).Flag(st.OptimizeSmoothing);
  at(31).Int(st.InversionStyle);
  at(32).Flag(st.RobustWeights);
  at(33).Int(st.CellColumnOffset);
  at(34).Int(st.BottomRowsCut);
  at(35).Reals(st.ModelX);
  at(36).Reals(st.ModelZ);
  at(37).Reals(st.Unused37);
  at(38).Reals(st.MeshX);
  at(39).Reals(st.MeshZ);
  at(40).Reals(st.MeshTopo);
  at(41).FlagGrid(st.Unused41);
  at(42).IntGrid(st.CellParam);
  at(43).Real(st.MinRMS);
  at(44).Flag(st.UseMinRMS);
  at(45).Real(st.BFactor);
  at(46).Int(st.IterationLimit);
  at(47).Flag(st.UseIterationLimit);
  at(48).Flag(st.StepSearch);
  at(49).Real(st.SmoothingDecrease);
  at(50).Real(st.IRLSEpsilon);
  if constexpr (Io::kReading)
    if (!(st.IRLSEpsilon > 0.001)) st.IRLSEpsilon = 0.001;
  at(51).Int(st.WavenumberCount);
  at(52).Real(st.SmoothingFactor);
  if constexpr (Io::kReading)
    if (!(st.SmoothingFactor > 0.0001)) st.SmoothingFactor = 0.0001;
  at(53).List(st.ElectrodeList, kElectrodeValues);
  for (auto& e : st.ElectrodeList) {
    io.Real(e.x);
    io.Flag(e.Flag);
    io.Real(e.z);
    io.Real(e.Extra);
    io.Int(e.FirstNodeRow);
    io.List(e.NodeWeights, 2);
    for (auto& w : e.NodeWeights) {
      io.Int(w.Node);
      io.Real(w.Weight);
    }
  }
  at(54).List(st.SourceList, kRecordValues);
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    io.Context("item 54, record " + std::to_string(i + 1));
    auto& s = st.SourceList[i];
    io.Int(s.AElectrode);
    io.Int(s.BElectrode);
    io.Ints(s.MElectrodes);
    io.Ints(s.NElectrodes);
    io.Reals(s.ObsDC);
    io.Reals(s.Weights);
    io.Flags(s.Active);
    io.RealGrid(s.ObsWindows);
    // One group of four distance classes per receiver, counted by the M indexes.
    const int m = s.ReceiverCount();
    if constexpr (Io::kReading) {
      if (static_cast<std::size_t>(m) > io.Reader().ValuesLeft() / kClassValues)
        io.Reader().Fail(std::to_string(m) +
                         " receivers' distance classes do not fit the values left");
      for (arofintM* a : {&s.RowAM, &s.RowAN, &s.RowBM, &s.RowBN}) a->SetLength(m);
    }
    for (int k = 0; k < m; ++k) {
      io.Int(s.RowAM[k]);
      io.Int(s.RowAN[k]);
      io.Int(s.RowBM[k]);
      io.Int(s.RowBN[k]);
    }
    if constexpr (Io::kReading) s.CalcDC = arofdoubleM(s.ObsDC.Length());
  }
  at(55).Ints(st.CurrentElectrodes);
  at(56).List(st.SavedFilter, 1);
  for (auto& row : st.SavedFilter) {
    io.List(row, kFilterValues);
    for (auto& p : row) {
      io.Int(p.Col);
      io.Real(p.Weight);
      io.Int(p.Dir);
    }
  }
  at(57);
  for (int k = 0; k < kKindCount; ++k) {
    io.Flag(st.InvertKind[k]);
    io.Real(st.KindSmoothing[k]);
    io.Real(st.KindLimits[k][0]);
    io.Real(st.KindLimits[k][1]);
    io.Real(st.KindUnused[k]);
  }
  at(58).Real(st.IPDataOffset);
  at(59).Flag(st.NormaliseByDC);
  at(60).Flag(st.UseDCData);
  at(61).Flag(st.UseIPData);
  at(62).Int(st.CurrentKind);
}

// The task file image of st (the writer side of the list).
inline std::string EncodeCalcTaskTD(const StateTD& st) {
  ExchangeWriter w;
  TDTaskWriting io(w);
  TransferTaskItemsTD(io, st);
  return w.Bytes();
}

}  // namespace qv::engine64::td
