/*
 * Builds a mesh model from MOD2D text in several passes over the lines, so most keys may stand in
 * varying order. The passes themselves depend on each other: the parameter count sizes the list
 * that later ones index, and the node counts tell how many lines and numbers each value grid must
 * have. Everything is collected in a local model that reaches the caller only after the last
 * check, so a failed read leaves the caller's model as it was. ReadMod2dFile is the entry for
 * files and hands those with "inv" in their extension to a different reader.
 */
#include "presentation/mod2d_reader.h"

#include <cmath>

#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"
#include "presentation/res2dinv_model.h"

namespace qv {

namespace {

// Returns false so that a caller can report and leave in one statement. A line of 0 means that the
// fault belongs to no particular line, and the message omits it.
bool Fail(std::string& error, const std::string& fileName, int line, const std::string& why) {
  error = "The MOD2D file " + fileName + (line > 0 ? ", line " + std::to_string(line) : "") + ": " +
          why + ".";
  return false;
}

std::string LastWord(const std::string& line) {
  const arofstrM words = SplitToStrings(line, 0);
  return words.IsEmpty() ? std::string() : words[words.High()];
}

// The parameter number of a key line (its first number), 0 when there is none or it is
// not a whole number in 1..count.
int ParameterNumber(const arofdoubleM& numbers, int count) {
  if (numbers.IsEmpty()) return 0;
  // Rounding allows for inexact text: 1.9999 names parameter 2. NaN fails both comparisons and
  // gives 0.
  const double n = std::nearbyint(numbers[0]);
  return n >= 1 && n <= count ? static_cast<int>(n) : 0;
}

// The negated comparisons make NaN count as out of order. Fewer than two numbers pass, so callers
// test the length themselves.
bool Ascending(const arofdoubleM& v, bool strictly) {
  for (int k = 1; k < v.Length(); ++k)
    if (strictly ? !(v[k] > v[k - 1]) : !(v[k] >= v[k - 1])) return false;
  return true;
}

}  // namespace

bool ReadMod2dLines(const std::vector<std::string>& raw, const std::string& fileName,
                    Mod2dModel& out, std::string& error) {
  std::vector<std::string> lines;
  lines.reserve(raw.size());
  // Keys are matched in lower case, and as a result the units and parameter names taken from these
  // lines are in lower case too.
  for (const std::string& line : raw) lines.push_back(LowerCaseAscii(line));
  const int count = static_cast<int>(lines.size());
  // Line k of the file is lines[k - 1].
  auto fail = [&](int index, const std::string& why) {
    return Fail(error, fileName, index + 1, why);
  };

  Mod2dModel m;
  // The first "units" and "paramnumb" lines count, unless one is the file's last line.
  for (int k = 0; k < count; ++k)
    if (Contains(lines[k], "units")) {
      if (k + 1 < count) m.Units = LastWord(lines[k]);
      break;
    }
  // Without a "paramnumb" line the file is taken to hold one parameter.
  int parameters = 1;
  for (int k = 0; k < count; ++k)
    if (Contains(lines[k], "paramnumb")) {
      const arofdoubleM n = SplitToDoubles(lines[k], 0);
      if (k + 1 < count && !n.IsEmpty()) {
        const double p = std::nearbyint(n[n.High()]);
        // Checked before the conversion to int and the resize, so a huge or NaN count never
        // reaches either.
        if (!(p >= 1 && p <= kMaxMod2dParameters))
          return fail(k, "the parameter count must be 1 to " + std::to_string(kMaxMod2dParameters));
        parameters = static_cast<int>(p);
      }
      break;
    }
  m.Parameters.resize(parameters);

  // A settings line whose parameter number is missing or out of range is ignored rather than
  // treated as an error, and the parameter keeps its defaults.
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[k];
    const arofdoubleM n = SplitToDoubles(line, 0);
    if (Contains(line, "islog")) {
      if (const int p = ParameterNumber(n, parameters))
        m.Parameters[p - 1].IsLog = Contains(line, "yes");
    } else if (Contains(line, "paramname")) {
      if (const int p = ParameterNumber(n, parameters)) m.Parameters[p - 1].Name = LastWord(line);
    } else if (Contains(line, "minmaxcs")) {
      // The line needs three numbers: with 2, 10 and 500, parameter 2 gets a colour scale from 10
      // to 500.
      if (const int p = ParameterNumber(n, parameters); p && n.Length() >= 3) {
        m.Parameters[p - 1].ScaleMin = n[1];
        m.Parameters[p - 1].ScaleMax = n[2];
      }
    }
  }

  // Each holds the index of the node line, not of its key line, for use in messages; -1 means that
  // the key was not met.
  int xLine = -1, zLine = -1, topoLine = -1;
  for (int k = 0; k < count; ++k) {
    const std::string& line = lines[k];
    if (Contains(line, "geocoord") || Contains(line, "gcoord")) {
      const arofcomplexM pairs = SplitToComplexes(line, 0);
      if (pairs.Length() >= 2) m.GeoCoords = pairs;
    } else if (Contains(line, "topoc")) {
      const arofdoubleM n = SplitToDoubles(line, 0);
      if (!n.IsEmpty()) m.TopoCoefficient = n[0];
    } else if (Contains(line, "cutting")) {
      m.Cutting = SplitToComplexes(line, 0);
    } else if (Contains(line, "topo_shift")) {
      const arofdoubleM n = SplitToDoubles(line, 0);
      if (!n.IsEmpty()) m.TopoShift = n[0];
    } else if (Contains(line, "x_grid") || Contains(line, "z_grid") ||
               Contains(line, "topo_grid")) {
      // The node line is consumed with its key.
      if (k + 1 >= count) return fail(k, "the node line after the key is missing");
      const arofdoubleM nodes = SplitToDoubles(lines[k + 1], 0);
      if (Contains(line, "x_grid")) {
        m.XNodes = nodes;
        xLine = k + 1;
      } else if (Contains(line, "z_grid")) {
        m.ZNodes = nodes;
        zLine = k + 1;
      } else {
        m.SurfaceDepths = nodes;
        topoLine = k + 1;
      }
      ++k;
    }
  }
  if (xLine < 0) return Fail(error, fileName, 0, "it has no x_grid line");
  if (zLine < 0) return Fail(error, fileName, 0, "it has no z_grid line");
  const int nx = m.XNodes.Length(), nz = m.ZNodes.Length();
  // Equal neighbours are refused as well, since they would make a cell of zero width.
  if (nx < 2 || !Ascending(m.XNodes, true))
    return fail(xLine, "the x nodes must be at least two ascending numbers");
  if (nz < 2 || !Ascending(m.ZNodes, true))
    return fail(zLine, "the depth nodes must be at least two ascending numbers");
  if (topoLine < 0) {
    // Without a surface the model lies flat.
    m.SurfaceDepths = arofdoubleM(nx);
  } else if (m.SurfaceDepths.Length() != nx) {
    return fail(topoLine, "it holds " + std::to_string(m.SurfaceDepths.Length()) +
                              " surface depths for " + std::to_string(nx) + " x nodes");
  }

  // This pass has to follow the mesh checks, because a grid has no end mark and its size comes
  // from the node counts alone.
  for (int k = 0; k < count; ++k) {
    if (!Contains(lines[k], "paramvalues")) continue;
    const int p = ParameterNumber(SplitToDoubles(lines[k], 0), parameters);
    if (!p) continue;
    // Nodes lie at cell edges, so 5 x nodes and 4 depth nodes call for 4 lines of 3 numbers each.
    ararofdoubleM grid(nx - 1);
    for (int c = 0; c < nx - 1; ++c) {
      const int at = k + 1 + c;
      if (at >= count)
        return fail(k, "the file ends after " + std::to_string(c) + " of the " +
                           std::to_string(nx - 1) + " cell columns");
      grid[c] = SplitToDoubles(lines[at], 0);
      if (grid[c].Length() != nz - 1)
        return fail(at, "it holds " + std::to_string(grid[c].Length()) + " numbers for " +
                            std::to_string(nz - 1) + " cells");
    }
    m.Parameters[p - 1].Values = std::move(grid);
    // Moves to the last line of the grid, and the loop's own step then leaves it, so number lines
    // are not searched for keys.
    k += nx - 1;
  }
  // Each announced parameter needs its grid: a count of 2 with values for parameter 1 alone fails
  // here.
  for (int p = 0; p < parameters; ++p)
    if (m.Parameters[p].Values.IsEmpty())
      return Fail(error, fileName, 0, "parameter " + std::to_string(p + 1) + " has no values");

  out = std::move(m);
  return true;
}

bool ReadMod2dFile(const std::string& fileName, Mod2dModel& model, std::string& error) {
  if (Contains(LowerExtension(fileName), "inv")) return ReadInvModelFile(fileName, model, error);
  const auto lines = ReadTextLines(fileName);
  if (!lines) {
    error = "The MOD2D file " + fileName + " cannot be read.";
    return false;
  }
  return ReadMod2dLines(*lines, fileName, model, error);
}

}  // namespace qv
