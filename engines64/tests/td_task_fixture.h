/*
 * Builds one consistent in-memory inversion state and turns it into the byte stream of a task. The
 * constructor fills the public state with sizes that depend on one another: model edges, mesh
 * nodes, cell numbers, electrodes, sources and filter rows. Encode then reads whatever the state
 * holds at that moment, so a test can change fields between construction and encoding. The order
 * of the write calls is the format, and variable-length lists carry their count in front.
 */
#pragma once

#include <string>

#include "engines64/td_state.h"
#include "numeric/exchange_codec.h"

// A small time-domain task: a homogeneous Cole-Cole half-space on a flat mesh, one
// dipole-dipole record of two receivers and one pole record, written item by item in
// the order of the task file.
namespace qv::testing {

using engine64::td::StateTD;

// The outer index is the column and the inner one the row, so a cell is g[column][row]. Each
// column gets an array of its own.
inline ararofdoubleM Grid(int columns, int rows, double v) {
  ararofdoubleM g(columns);
  for (auto& c : g) c = arofdoubleM(rows, v);
  return g;
}

// Each value is computed from its index instead of by repeated addition, so rounding does not
// build up. Range(7, 0.0, 2.0) gives 0, 2, ... 12.
inline arofdoubleM Range(int n, double first, double step) {
  arofdoubleM a(n);
  for (int i = 0; i < n; ++i) a[i] = first + i * step;
  return a;
}

// Encode reads one firstKind entry per channel, so the channel list may hold at most eight. The
// entries default to 0 and are independent of the Kind stored in the channel.
struct TaskTD {
  StateTD st;
  int firstKind[8] = {};  // the first kind of each channel as written

  TaskTD() {
    const int cols = 6, rows = 3;
    st.RhoGrid = Grid(cols, rows, 100.0);
    st.ChargeabilityGrid = Grid(cols, rows, 0.2);
    st.TauGrid = Grid(cols, rows, 0.5);
    st.ExponentGrid = Grid(cols, rows, 0.4);
    // Edges, not centres: six columns need seven x values and three rows need four z values.
    st.ModelX = Range(cols + 1, 0.0, 2.0);
    st.ModelZ = arofdoubleM{0.0, 1.0, 2.5, 4.5};
    // Two padding columns each side (whole-model padding of 2), rows below the model.
    st.MeshX = arofdoubleM{-30, -10, 0, 2, 4, 6, 8, 10, 12, 22, 42};
    // The first four levels repeat ModelZ, so model rows and the upper mesh rows coincide.
    st.MeshZ = arofdoubleM{0.0, 1.0, 2.5, 4.5, 10, 25, 50};
    st.MeshTopo = arofdoubleM(st.MeshX.Length(), 0.0);
    // Mesh column 2 starts at x = 0, the first model edge, after the two padding columns.
    st.CellColumnOffset = 2;
    // Indexed [row][column], the reverse of the property grids above. Cells are numbered along the
    // rows: row 1, column 2 is 1 * 6 + 2 = 8.
    st.CellParam = ararofintM(rows);
    for (int r = 0; r < rows; ++r) {
      st.CellParam[r] = arofintM(cols);
      for (int c = 0; c < cols; ++c) st.CellParam[r][c] = r * cols + c;
    }
    st.ChannelList = DynArray<engine64::td::Channel>(3);
    for (int c = 0; c < 3; ++c) st.ChannelList[c] = {0, 0.5, 1.5, 1.0, c == 0 ? 0 : 3};
    st.AngularFrequencies = arofdoubleM{0.0, 1.0, 10.0};
    st.WindowTimes = arofdoubleM{0.1, 0.3};
    // One row per window time and one weight per angular frequency, hence two rows of three.
    st.WindowWeights = ararofdoubleM{arofdoubleM{0.0, 0.7, 0.2}, arofdoubleM{0.0, 0.1, 0.5}};
    st.UnusedWeights = ararofdoubleM{arofdoubleM{1.0}};
    st.Wavenumbers = arofdoubleM{0.02, 0.2, 1.0};
    // Every row has one weight per wavenumber, and WavenumberCount has to agree with that length.
    st.WavenumberWeights = ararofdoubleM{arofdoubleM{0.4, 0.5, 0.3}, arofdoubleM{0.2, 0.6, 0.4}};
    st.WavenumberCount = 3;
    st.TopoDamping = 1.0;
    st.WholeModel = false;
    st.UseDCData = st.UseIPData = true;
    st.IPDataOffset = 0.01;
    st.IRLSEpsilon = 0.02;
    st.SmoothingFactor = 0.05;
    st.InvertKind = {true, true, false, false};
    // Electrodes on the surface nodes of mesh columns 2 .. 8.
    const int nz = st.MeshZ.Length();
    st.ElectrodeList = DynArray<engine64::td::Electrode>(7);
    for (int e = 0; e < 7; ++e) {
      auto& el = st.ElectrodeList[e];
      el.x = st.MeshX[e + 2];
      el.z = 0;
      // Nodes are numbered down each mesh column, nz = 7 to a column, so (e + 2) * nz is the top
      // node of column e + 2: node 14 for electrode 0 and 56 for electrode 6. One node with weight
      // 1 is enough because the electrode sits exactly on it.
      el.NodeWeights = DynArray<engine64::td::NodeWeight>{{(e + 2) * nz, 1.0}};
    }
    st.SourceList = DynArray<engine64::td::Source>(2);
    auto& s0 = st.SourceList[0];
    s0.AElectrode = 0;
    s0.BElectrode = 1;
    // The receiver arrays run in parallel: entry r of each belongs to the pair M[r], N[r]. Encode
    // takes the receiver count from MElectrodes, so the row index arrays must be at least that
    // long.
    s0.MElectrodes = arofintM{2, 3};
    s0.NElectrodes = arofintM{3, 4};
    s0.ObsDC = arofdoubleM{1.0, 0.5};
    s0.Weights = arofdoubleM{1.0, 1.0};
    s0.Active = arofboolM{true, true};
    s0.ObsWindows = ararofdoubleM{arofdoubleM{0.1, 0.05}, arofdoubleM{0.1, 0.05}};
    s0.RowAM = s0.RowAN = s0.RowBM = s0.RowBN = arofintM{0, 1};
    auto& s1 = st.SourceList[1];
    s1.AElectrode = 6;
    // -1 stands for an electrode that is not there; this source has neither a B nor an N
    // electrode.
    s1.BElectrode = -1;
    s1.MElectrodes = arofintM{5};
    s1.NElectrodes = arofintM{-1};
    s1.ObsDC = arofdoubleM{2.0};
    s1.Weights = arofdoubleM{1.0};
    s1.Active = arofboolM{true};
    s1.ObsWindows = ararofdoubleM{arofdoubleM{0.2, 0.1}};
    s1.RowAM = s1.RowAN = s1.RowBM = s1.RowBN = arofintM{1};
    // The distinct electrodes that act as A or B in the two sources, without the -1.
    st.CurrentElectrodes = arofintM{0, 1, 6};
    // First differences to the cell above (level 1) and to the left (level 2).
    st.SavedFilter = engine64::td::FilterRows(rows * cols);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        auto& row = st.SavedFilter[r * cols + c];
        if (r > 0) row.Append({(r - 1) * cols + c, 1.0, 1});
        if (c > 0) row.Append({r * cols + c - 1, 0.5, 2});
      }
    st.KindSmoothing = {1.0, 1.0, 1.0, 1.0};
    // Lower and then upper limit for each kind; Encode writes them in that order.
    st.KindLimits = {{{1.0, 10000.0}, {0.0, 90.0}, {0.001, 100.0}, {0.05, 1.0}}};
    st.SmoothingDecrease = 2.0;
    st.UseIterationLimit = true;
    st.IterationLimit = 1;
    st.BFactor = 1.0;
  }

  // Writes the state in one fixed sequence. Moving, adding or dropping a call shifts everything
  // after it for the reader, so a change here needs the same change on the reading side.
  std::string Encode() const {
    ExchangeWriter w;
    for (const ararofdoubleM* g :
         {&st.RhoGrid, &st.ChargeabilityGrid, &st.TauGrid, &st.ExponentGrid})
      w.RealGrid(*g);
    w.Flag(st.LimitsScaling);
    w.Flag(st.WholeModel);
    w.Flag(st.Preconditioned);
    w.Real(st.ConstraintWeight);
    w.Flag(st.UseConstraints);
    w.Int(st.ConstraintOption);
    w.Flag(st.SmoothnessNorm);
    w.Int(st.ReferenceKind);
    w.Real(st.WaterLevel);
    w.Real(st.AirDepthShift);
    w.Flag(st.WeightsByDistance);
    w.Real(st.TopoDamping);
    w.Flag(st.FullOptimization);
    w.Flag(st.UseAmplitudeData);
    w.Flag(st.TwoFrequencyCorrection);
    w.Int(st.ChannelList.Length());
    for (int c = 0; c < st.ChannelList.Length(); ++c) {
      const auto& ch = st.ChannelList[c];
      // Two kinds go out per channel: this one in front of the values and the channel's own Kind
      // after them.
      w.Int(firstKind[c]);
      w.Real(ch.Value1);
      w.Real(ch.Value2);
      w.Real(ch.Frequency);
      w.Int(ch.Kind);
    }
    w.Reals(st.AngularFrequencies);
    w.Reals(st.WindowTimes);
    w.RealGrid(st.WindowWeights);
    w.RealGrid(st.UnusedWeights);
    w.RealGrid(st.WavenumberWeights);
    w.Reals(st.Wavenumbers);
    // The fields named unused are still written, because they hold a place in the sequence.
    w.Real(st.Unused26);
    w.Int(st.TopRowsCut);
    w.Flag(st.Unused28);
    w.Flag(st.SignedPotentials);
    w.Flag(st.OptimizeSmoothing);
    w.Int(st.InversionStyle);
    w.Flag(st.RobustWeights);
    w.Int(st.CellColumnOffset);
    w.Int(st.BottomRowsCut);
    w.Reals(st.ModelX);
    w.Reals(st.ModelZ);
    w.Reals(st.Unused37);
    w.Reals(st.MeshX);
    w.Reals(st.MeshZ);
    w.Reals(st.MeshTopo);
    w.FlagGrid(st.Unused41);
    w.IntGrid(st.CellParam);
    w.Real(st.MinRMS);
    w.Flag(st.UseMinRMS);
    w.Real(st.BFactor);
    w.Int(st.IterationLimit);
    w.Flag(st.UseIterationLimit);
    w.Flag(st.StepSearch);
    w.Real(st.SmoothingDecrease);
    w.Real(st.IRLSEpsilon);
    w.Int(st.WavenumberCount);
    w.Real(st.SmoothingFactor);
    w.Int(st.ElectrodeList.Length());
    for (const auto& e : st.ElectrodeList) {
      w.Real(e.x);
      w.Flag(e.Flag);
      w.Real(e.z);
      w.Real(e.Extra);
      w.Int(e.FirstNodeRow);
      // A nested count: the node weights of one electrode follow before the next electrode starts.
      w.Int(e.NodeWeights.Length());
      for (const auto& nw : e.NodeWeights) {
        w.Int(nw.Node);
        w.Real(nw.Weight);
      }
    }
    w.Int(st.SourceList.Length());
    for (const auto& s : st.SourceList) {
      w.Int(s.AElectrode);
      w.Int(s.BElectrode);
      w.Ints(s.MElectrodes);
      w.Ints(s.NElectrodes);
      w.Reals(s.ObsDC);
      w.Reals(s.Weights);
      w.Flags(s.Active);
      w.RealGrid(s.ObsWindows);
      // Four indices per receiver, interleaved, with no count of their own; their number is the
      // length of MElectrodes.
      for (int r = 0; r < s.MElectrodes.Length(); ++r) {
        w.Int(s.RowAM[r]);
        w.Int(s.RowAN[r]);
        w.Int(s.RowBM[r]);
        w.Int(s.RowBN[r]);
      }
    }
    w.Ints(st.CurrentElectrodes);
    w.Int(st.SavedFilter.Length());
    for (const auto& row : st.SavedFilter) {
      // An empty row still writes its 0, which keeps the rows aligned with the cell numbers.
      w.Int(row.Length());
      for (const auto& p : row) {
        w.Int(p.Col);
        w.Real(p.Weight);
        w.Int(p.Dir);
      }
    }
    // Interleaved by kind: all five values of kind 0 come before those of kind 1.
    for (int k = 0; k < engine64::td::kKindCount; ++k) {
      w.Flag(st.InvertKind[k]);
      w.Real(st.KindSmoothing[k]);
      w.Real(st.KindLimits[k][0]);
      w.Real(st.KindLimits[k][1]);
      w.Real(st.KindUnused[k]);
    }
    w.Real(st.IPDataOffset);
    w.Flag(st.NormaliseByDC);
    w.Flag(st.UseDCData);
    w.Flag(st.UseIPData);
    w.Int(st.CurrentKind);
    return w.Bytes();
  }
};

}  // namespace qv::testing
