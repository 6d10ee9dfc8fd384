/*
 * Parses two text layouts of block models into rectangular grids indexed by column, then row.
 * ReadInvModelLines goes over the lines twice, first for counts, electrode positions and
 * topography, then for the layers, whose placement needs those counts; gaps are filled afterwards.
 * ReadRes2dModelLines goes forward from the last first-layer heading and pads short layers at the
 * end, since the electrode positions come after the blocks. Both search lower-case copies of the
 * lines, check counts against the lines left, and change the caller's model only after the last
 * check.
 */
#include "presentation/res2dinv_model.h"

#include <cmath>

#include "dataio/raw_import.h"
#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

bool Fail(std::string& error, const std::string& kind, const std::string& fileName, int line,
          const std::string& why) {
  error =
      kind + " " + fileName + (line > 0 ? ", line " + std::to_string(line) : "") + ": " + why + ".";
  return false;
}

// A count from the file, rounded; -1 when it is not a whole number in 0..limit.
long Count(double value, long limit) {
  // Tested as a double before the cast, so a NaN or a huge number gives -1 and never reaches the
  // conversion; 2.6 is taken as 3.
  const double n = std::nearbyint(value);
  return n >= 0 && n <= static_cast<double>(limit) ? static_cast<long>(n) : -1;
}

bool StrictlyAscending(const arofdoubleM& v) {
  // Written as a negated test so that a NaN fails too. An empty or one-element array passes, so
  // callers check the length separately.
  for (int k = 1; k < v.Length(); ++k)
    if (!(v[k] > v[k - 1])) return false;
  return true;
}

// Per row, each empty cell takes the first value met going towards the middle column.
void FillTowardsMiddle(ararofdoubleM& grid) {
  const int columns = grid.Length();
  if (columns == 0) return;
  const int h = (columns + 1) / 2;  // nx / 2 truncated, with nx = columns + 1
  const int rows = grid[0].Length();
  for (int k = 0; k < rows; ++k)
    for (int j = 0; j < columns; ++j) {
      if (grid[j][k] != NoValue) continue;
      // With 5 columns h is 3, and a row of empty, empty, 7, 8, empty becomes 7, 7, 7, 8, 8.
      // Neither scan crosses the middle, so a cell with no value on its way there stays empty.
      if (j < h) {
        for (int i = j + 1; i <= h && i < columns; ++i)
          if (grid[i][k] != NoValue) {
            grid[j][k] = grid[i][k];
            break;
          }
      } else {
        for (int i = j - 1; i >= h; --i)
          if (grid[i][k] != NoValue) {
            grid[j][k] = grid[i][k];
            break;
          }
      }
    }
}

ararofdoubleM FilledGrid(int columns, int rows, double value) {
  ararofdoubleM grid(columns);
  for (arofdoubleM& column : grid) {
    column.SetLength(rows);
    for (double& v : column) v = value;
  }
  return grid;
}

const std::string kInv = "The Res2dInv model file";
const std::string kDat = "The model block of the Res2dInv file";

}  // namespace

arofdoubleM SplitCommaRow(const std::string& line) {
  return SplitToDoubles(CommasToBlanks(line), 0);
}

bool ReadInvModelLines(const std::vector<std::string>& raw, const std::string& fileName,
                       Mod2dModel& out, std::string& error) {
  std::vector<std::string> lines;
  lines.reserve(raw.size());
  for (const std::string& line : raw) lines.push_back(LowerCaseAscii(line));
  const int count = static_cast<int>(lines.size());
  auto fail = [&](int index, const std::string& why) {
    return Fail(error, kInv, fileName, index + 1, why);
  };
  // The number of lines after line k, which bounds what a count read there may ask for.
  auto left = [&](int k) { return static_cast<long>(count - k - 1); };

  long nz = 0, nx = 0;
  arofdoubleM x, elevation;
  bool topography = false;
  double topoCoefficient = 0.0;
  // The first pass collects the sizes and the node data. Topography and coordinate blocks are
  // stepped over by moving k, so their lines are not searched for headings.
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[k];
    const bool layer = Contains(line, "layer");
    if (layer && Contains(line, "number")) {
      if (k + 1 < count) {
        const arofdoubleM n = SplitCommaRow(lines[k + 1]);
        if (n.Length() == 1) {
          // Every layer needs its two lines at least.
          const long layers = Count(n[0], left(k) / 2);
          if (layers < 0) return fail(k + 1, "the layer count does not fit the lines that follow");
          // Nodes are one more than layers: 10 layers need 11 depth nodes.
          nz = layers + 1;
        }
      }
    } else if (layer && nx == 0 && Contains(line, "1")) {
      // The nx == 0 test keeps the first match, because the heading of a layer such as 10 contains
      // a 1 as well.
      if (k + 1 < count) {
        const arofdoubleM n = SplitCommaRow(lines[k + 1]);
        if (n.Length() == 2) {
          const long blocks = Count(n[0], left(k + 1));
          if (blocks < 0) return fail(k + 1, "the block count does not fit the lines that follow");
          nx = blocks + 1;
        }
      }
    } else if (Contains(line, "topographical data") && !Contains(line, "points") && !topography &&
               nx > 0) {
      // Two lines follow the heading before the points start, hence the 2 here and the offset of 3
      // below. One point per node is expected, so the block can only be read once the block count
      // has set nx.
      if (left(k) < 2 + nx)
        return fail(k, "the topography ends before its " + std::to_string(nx) + " points");
      elevation.SetLength(static_cast<int>(nx));
      for (int i = 0; i < nx; ++i) {
        const int at = k + 3 + i;
        const arofdoubleM n = SplitCommaRow(lines[at]);
        if (n.Length() < 2) return fail(at, "a topography point needs a position and an elevation");
        elevation[i] = n[1];
      }
      topography = true;
      k += 2 + static_cast<int>(nx);
    } else if (Contains(line, "coordinates for ele") && nx > 0) {
      if (left(k) < nx)
        return fail(
            k, "the electrode coordinates end before the " + std::to_string(nx) + " electrodes");
      x.SetLength(static_cast<int>(nx));
      for (int i = 0; i < nx; ++i) {
        const int at = k + 1 + i;
        const arofdoubleM n = SplitCommaRow(lines[at]);
        if (n.IsEmpty()) return fail(at, "an electrode coordinate is not a number");
        x[i] = n[0];
      }
      k += static_cast<int>(nx);
    } else if (Contains(line, "topography damp")) {
      if (k + 1 < count) {
        const arofdoubleM n = SplitCommaRow(lines[k + 1]);
        // A value of 1.5 is kept as 0.5, and a value of 1 or less as 0.
        if (n.Length() == 1) topoCoefficient = std::max(n[0] - 1.0, 0.0);
      }
    }
  }
  if (nz < 2) return Fail(error, kInv, fileName, 0, "it has no layer count");
  if (nx < 2) return Fail(error, kInv, fileName, 0, "it has no block count of the first layer");
  if (x.IsEmpty()) return Fail(error, kInv, fileName, 0, "it has no electrode coordinates");
  if (!StrictlyAscending(x))
    return Fail(error, kInv, fileName, 0, "the electrode coordinates do not increase");
  // Checked before the grids are allocated, so counts from the file cannot ask for more memory
  // than this limit allows.
  if ((nx - 1) * (nz - 1) > kMaxRes2dInvCells)
    return Fail(error, kInv, fileName, 0, "the model has more cells than the program takes");
  if (!topography) elevation = arofdoubleM(static_cast<int>(nx));

  const int columns = static_cast<int>(nx - 1), rows = static_cast<int>(nz - 1);
  ararofdoubleM rho = FilledGrid(columns, rows, NoValue), eta = FilledGrid(columns, rows, NoValue);
  arofdoubleM depth(static_cast<int>(nz));
  bool anyEta = false;
  // The second pass reads the layers into the grids sized by the first. A heading counts only when
  // it holds exactly one number, the layer number, and that number lies in 1..rows.
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[k];
    if (!Contains(line, "layer") || Contains(line, "number")) continue;
    const arofdoubleM id = SplitCommaRow(line);
    if (id.Length() != 1 || k + 1 >= count) continue;
    const double L = std::nearbyint(id[0]);
    const arofdoubleM head = SplitCommaRow(lines[k + 1]);
    ++k;
    if (!(L >= 1 && L <= rows) || head.IsEmpty()) continue;
    const int l = static_cast<int>(L);
    const bool last = l == rows;
    // Only the last layer may leave out its depth; other layers without one are passed over.
    if (!(head.Length() == 2 || (last && head.Length() >= 1))) continue;
    const long blocks = Count(head[0], left(k));
    if (blocks < 0) return fail(k, "the block count does not fit the lines that follow");
    // The bottom of the last layer is extrapolated, even when the file gives one, as 1.2 times the
    // thickness above: depths 5 and 11 give 11 + 1.2 * 6 = 18.2. The two depths above must already
    // have been read, so layers have to come in ascending order.
    if (last && l >= 2) {
      depth[l] = depth[l - 1] + 1.2 * (depth[l - 1] - depth[l - 2]);
    } else if (head.Length() >= 2) {
      depth[l] = head[1];
    } else {
      return fail(k, "the only layer has no depth");
    }
    // Centres the layer in the grid: with nx = 11 (10 columns), 8 blocks start at column (11 - 9)
    // / 2 = 1 and leave columns 0 and 9 empty. More blocks than columns can make this negative,
    // which the column test below catches.
    const long start = (nx - (blocks + 1)) / 2;
    for (long b = 0; b < blocks; ++b) {
      const arofdoubleM v = SplitCommaRow(lines[k + 1 + b]);
      // Block lines carry a number before the value, except the last one, which begins with the
      // value itself. Reading the same position in both would take the wrong number or none.
      const bool lastBlock = b == blocks - 1;
      const int first = lastBlock ? 0 : 1;
      const long column = start + b;
      if (v.Length() <= first || column < 0 || column >= columns) continue;
      rho[column][l - 1] = v[first];
      if (v.Length() > first + 1) {
        eta[column][l - 1] = v[first + 1];
        anyEta = true;
      }
    }
    // Steps over the block lines so that the search goes on after this layer.
    k += static_cast<int>(blocks);
  }
  if (!StrictlyAscending(depth))
    return Fail(error, kInv, fileName, 0, "the layer depths do not increase from 0");

  Mod2dModel m;
  m.TopoCoefficient = topoCoefficient;
  m.XNodes = x;
  m.ZNodes = depth;
  // Surface depths are measured down from the highest point: elevations 120 and 117 give depths 0
  // and 3 and a TopoShift of -120.
  const double top = topography ? MaxValid(elevation, 0) : 0.0;
  m.SurfaceDepths.SetLength(static_cast<int>(nx));
  for (int i = 0; i < nx; ++i) m.SurfaceDepths[i] = top - elevation[i];
  m.TopoShift = -top;
  FillTowardsMiddle(rho);
  Mod2dParameter r;
  r.Name = "rho";
  r.IsLog = true;
  // The scales have to be taken before the grid is moved into the parameter. Filling only copies
  // values already present, so it does not change them.
  r.ScaleMin = MatrixMinValid(rho, 0);
  r.ScaleMax = MatrixMaxValid(rho, 0);
  r.Values = std::move(rho);
  m.Parameters.push_back(std::move(r));
  if (anyEta) {
    FillTowardsMiddle(eta);
    Mod2dParameter e;
    e.Name = "eta";
    e.ScaleMin = MatrixMinValid(eta, 0);
    e.ScaleMax = MatrixMaxValid(eta, 0);
    e.Values = std::move(eta);
    m.Parameters.push_back(std::move(e));
  }
  // Assigned only here, after the last refusal, so a failed read leaves the caller's model
  // untouched.
  out = std::move(m);
  return true;
}

bool ReadInvModelFile(const std::string& fileName, Mod2dModel& model, std::string& error) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) return Fail(error, kInv, fileName, 0, "it cannot be read");
  return ReadInvModelLines(*lines, fileName, model, error);
}

bool ReadRes2dModelLines(const std::vector<std::string>& raw, const std::string& fileName,
                         RawImport& hand, std::string& error) {
  // Cleared first, because false with an empty error is how the caller learns that there is no
  // model block.
  error.clear();
  std::vector<std::string> lines;
  lines.reserve(raw.size());
  for (const std::string& line : raw) lines.push_back(LowerCaseAscii(line));
  const int count = static_cast<int>(lines.size());
  auto fail = [&](int index, const std::string& why) {
    return Fail(error, kDat, fileName, index + 1, why);
  };

  int begin = -1;
  for (int k = 0; k < count; ++k) {
    if (!Contains(lines[k], "layer")) continue;
    const arofdoubleM n = SplitCommaRow(lines[k]);
    // The search goes on after a match, so the last block in the file is the one that is read.
    if (n.Length() == 1 && n[0] == 1.0) begin = k;
  }
  if (begin < 0) return false;

  const bool ip = hand.HasIP;
  std::vector<arofdoubleM> rho, eta;
  arofdoubleM depth{0.0};
  int k = begin;  // the "layer" line before the layer line
  // At the top of each round k is on a "layer" heading and the layer line follows it. After the
  // blocks, k is on the last line used: if the next line is another heading the loop goes on from
  // there, otherwise it ends with k just past the block.
  while (true) {
    const int at = k + 1;
    if (at >= count) break;
    const arofdoubleM head = SplitCommaRow(lines[at]);
    k = at;
    if (!head.IsEmpty()) {
      double bottom = 0.0;
      if (head.Length() >= 2) {
        bottom = head[1];
      } else if (depth.Length() >= 2) {
        // A layer without a depth repeats the thickness of the one above: after 5 and 11 it ends
        // at 17. The list starts with 0, so two entries mean that one layer has been read.
        bottom = depth[depth.High()] + (depth[depth.High()] - depth[depth.High() - 1]);
      } else {
        return fail(at, "the first layer has no depth");
      }
      const long blocks = Count(head[0], count - at - 1);
      if (blocks < 0) return fail(at, "the block count does not fit the lines that follow");
      // Padding copies the end blocks of a layer and so needs at least one.
      if (blocks == 0) return fail(at, "a layer without blocks");
      depth.Append(bottom);
      arofdoubleM r(static_cast<int>(blocks)), e(static_cast<int>(blocks));
      for (int b = 0; b < blocks; ++b) {
        const int line = at + 1 + b;
        const arofdoubleM v = SplitCommaRow(lines[line]);
        if (v.Length() < (ip ? 2 : 1))
          return fail(line, ip ? "a block needs a resistivity and a chargeability"
                               : "a block needs a resistivity");
        // Values are taken from the end of the line, so numbers in front of them do not matter:
        // with IP, a line of 10, 100, 25 gives a resistivity of 100 and a polarizability of 2.5.
        r[b] = ip ? v[v.High() - 1] : v[v.High()];
        e[b] = ip ? v[v.High()] / 10.0 : NoValue;
      }
      rho.push_back(std::move(r));
      eta.push_back(std::move(e));
      k = at + static_cast<int>(blocks);
    }
    if (k + 1 >= count || !Contains(lines[k + 1], "layer")) {
      ++k;
      break;
    }
    ++k;
  }
  if (rho.empty()) return fail(begin, "the model block holds no layer");

  // Goes on from the end of the model block, so headings before it are not considered.
  while (k < count && !Contains(lines[k], "coordinates for") &&
         !Contains(lines[k], "topographical data"))
    ++k;
  arofdoubleM x;
  int topoType = 0;
  if (k < count) {
    if (Contains(lines[k], "topographical data") && k + 1 < count) {
      const arofdoubleM t = SplitCommaRow(lines[k + 1]);
      if (!t.IsEmpty()) topoType = static_cast<int>(Count(t[0], 1000));
      ++k;
    }
    // Starts on the line after the heading or after the topography type. A line with a single
    // number is passed over, and the first line without numbers ends the list.
    for (++k; k < count; ++k) {
      const arofdoubleM n = SplitCommaRow(lines[k]);
      if (n.IsEmpty()) break;
      if (n.Length() >= 2) x.Append(n[0]);
    }
  }
  const int nx = x.Length();
  if (nx < 2 || !StrictlyAscending(x))
    return Fail(error, kDat, fileName, 0, "its electrode positions do not make a mesh");
  if (!StrictlyAscending(depth))
    return Fail(error, kDat, fileName, 0, "the layer depths do not increase from 0");
  const int columns = nx - 1, rows = static_cast<int>(rho.size());
  if (static_cast<long>(columns) * rows > kMaxRes2dInvCells)
    return Fail(error, kDat, fileName, 0, "the model has more cells than the program takes");

  // Short layers grow by copies of their end blocks, first on the left.
  auto pad = [&](arofdoubleM& layer) {
    // A layer of a, b in 5 columns grows to a, a, b, then a, a, b, b, then a, a, a, b, b.
    while (layer.Length() < columns) {
      layer = InsertDouble(layer, 0, layer[0]);
      if (layer.Length() < columns) layer.Append(layer[layer.High()]);
    }
  };
  ararofdoubleM rhoGrid(columns), etaGrid(ip ? columns : 0);
  ararofboolM fixed(columns);
  for (int j = 0; j < columns; ++j) {
    rhoGrid[j].SetLength(rows);
    fixed[j].SetLength(rows);
    if (ip) etaGrid[j].SetLength(rows);
  }
  for (int r = 0; r < rows; ++r) {
    pad(rho[r]);
    pad(eta[r]);
    // Only the first `columns` blocks are copied, so a layer longer than the mesh loses its right
    // end.
    for (int j = 0; j < columns; ++j) {
      rhoGrid[j][r] = rho[r][j];
      fixed[j][r] = false;
      if (ip) etaGrid[j][r] = eta[r][j];
    }
  }

  // The hand-off is first written here, when no check is left that could refuse the block.
  hand.FileModelXNodes = x;
  hand.FileModelZNodes = depth;
  hand.FileModelFlags = arofboolM(nx);
  for (bool& f : hand.FileModelFlags) f = false;
  hand.FileModelRho = std::move(rhoGrid);
  hand.FileModelFixed = std::move(fixed);
  hand.FileModelEta = std::move(etaGrid);
  if (topoType == 1) hand.TopoReferencePoint = TopoReference{};
  return true;
}

bool readres2dmod(const std::string& fileName, RawImport& raw, std::string& error) {
  const auto lines = ReadTextLines(fileName);
  if (!lines) return Fail(error, kDat, fileName, 0, "it cannot be read");
  return ReadRes2dModelLines(*lines, fileName, raw, error);
}

}  // namespace qv
