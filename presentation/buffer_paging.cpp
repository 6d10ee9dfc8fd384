/*
 * Picks the list entries the four panes show, steps that window by one entry, and reduces stored
 * models to a mean grid with its misfit. In an iteration history, list 0 holds the inverted
 * parameter and list 1 the joint partner's; paramMode tells whether list 0 is chargeability. The
 * names IterationParameters returns are compared as plain strings by the lookup, title and unit
 * functions, so a renamed one must change in all of them.
 */
#include "presentation/buffer_paging.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

std::vector<int> BufferEntriesShown(const std::vector<bool>& qualifying, int start, int lowest) {
  const int count = static_cast<int>(qualifying.size());
  lowest = std::max(lowest, 0);
  // The upper bound is raised to lowest because std::clamp needs low <= high, which fails once
  // lowest exceeds count.
  start = std::clamp(start, lowest, std::max(lowest, count));
  std::vector<int> shown;
  for (int i = start; i < count && shown.size() < 4; ++i)
    if (qualifying[i]) shown.push_back(i);
  // Fills up backwards, inserting at the front to stay ascending: with six qualifying entries and
  // start 4, the first loop finds 4 and 5, this one adds 3 and then 2, giving 2, 3, 4, 5.
  for (int i = start - 1; i >= lowest && shown.size() < 4; --i)
    if (qualifying[i]) shown.insert(shown.begin(), i);
  if (shown.size() < 2) shown.clear();
  return shown;
}

int BufferPreviousStart(int start, int count, int lowest) {
  if (count <= 4) return start;
  return std::max(lowest, start - 1);
}

int BufferNextStart(int start, int count) {
  if (count <= 4) return start;
  // The last window starts at count - 4: with 10 entries, start 6 stays 6 and covers entries 6 to
  // 9.
  return std::min(count - 4, start + 1);
}

AverageAndMisfit AverageAndMisfitGrids(const std::vector<ararofdoubleM>& grids, bool geometric) {
  AverageAndMisfit out;
  if (grids.empty()) return out;
  const int columns = grids[0].Length();
  out.Average.SetLength(columns);
  out.Misfit.SetLength(columns);
  const double q = static_cast<double>(grids.size());
  for (int i = 0; i < columns; ++i) {
    const int rows = grids[0][i].Length();
    out.Average[i].SetLength(rows);
    out.Misfit[i].SetLength(rows);
    for (int j = 0; j < rows; ++j) {
      bool usable = true;
      double sum = 0.0;
      for (const ararofdoubleM& g : grids) {
        // The shape comes from the first grid. A node outside another grid's bounds counts as no
        // value, which is also why the second loop may index without a check.
        const double v = i < g.Length() && j < g[i].Length() ? g[i][j] : NoValue;
        if (v == NoValue || !std::isfinite(v) || (geometric && v <= 0)) {
          usable = false;
          break;
        }
        sum += geometric ? std::log(v) : v;
      }
      if (!usable) {
        out.Average[i][j] = out.Misfit[i][j] = NoValue;
        continue;
      }
      const double a = geometric ? std::exp(sum / q) : sum / q;
      double misfit = 0.0;
      for (const ararofdoubleM& g : grids) {
        const double v = g[i][j];
        // Each deviation is relative to the larger of value and average: the geometric mean of 10
        // and 1000 is 100, and both deviate by 90 %. The 1e-7 floor avoids 0/0 when both are zero.
        misfit += std::abs(v - a) / std::max({std::abs(v), std::abs(a), 1e-7}) * 100.0;
      }
      out.Average[i][j] = a;
      out.Misfit[i][j] = misfit / q;
    }
  }
  return out;
}

std::vector<std::string> IterationParameters(const alliter& history) {
  std::vector<std::string> out{history.paramMode == 1 ? "Chargeability" : "Resistivity"};
  switch (history.partner) {
    case 0:
      out.push_back("Velocity");
      break;
    case 1:
      out.push_back("Gravity");
      break;
    case 2:
      out.push_back("Magnetic");
      break;
    case 3:
      out.push_back("Chargeability");
      break;
    default:
      break;
  }
  return out;
}

int IterationListOf(const alliter& history, const std::string& parameter) {
  if (parameter == "Resistivity") return 0;
  if (parameter == "Chargeability") return history.paramMode == 1 ? 0 : 1;
  return 1;
}

const iterrec* IterationOf(const alliter& history, const std::string& parameter, int index) {
  const ariterrec& list = history.lists[IterationListOf(history, parameter)];
  if (index < 0 || index >= list.Length()) return nullptr;
  // Points into the history's own list, so the pointer must not outlive that list or a change of
  // its length.
  return &list[index];
}

std::string IterationTitle(const std::string& parameter, int index, double rms) {
  std::string kind = "Resistivity";
  if (parameter == "Chargeability")
    kind = "Polarizability";
  else if (parameter == "Velocity")
    kind = "Velocity";
  else if (parameter == "Gravity")
    kind = "Density";
  else if (parameter == "Magnetic")
    kind = "Magnetic";
  return kind + " contour-section, iter = " + std::to_string(index + 1) +
         ", RMS= " + FormatValue(rms, 0, true);
}

std::string IterationUnits(const std::string& parameter) {
  if (parameter == "Chargeability") return "<font name=symbol>h<font name=arial size=-3>m";
  if (parameter == "Velocity") return "<font name=arial>V<font name=arial size=-3>m";
  if (parameter == "Gravity") return "<font name=symbol>s<font name=arial size=-3>m";
  if (parameter == "Magnetic") return "<font name=symbol>c<font name=arial size=-3>m";
  return "<font name=symbol>r<font name=arial size=-3>m";
}

IterationTargets IterationTargetsOf(const alliter& history, bool showsPolarizability) {
  IterationTargets t;
  if (history.paramMode == 1) {
    t.FirstIntoShown = showsPolarizability;
  } else {
    t.FirstIntoShown = !showsPolarizability;
    // Only partner 3 puts chargeability into the second list; other partners have no place in this
    // model.
    t.SecondIntoOther = !showsPolarizability && history.partner == 3;
  }
  return t;
}

}  // namespace qv
