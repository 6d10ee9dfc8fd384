#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/number_text.h"
#include "sections/pseudo_section_data.h"

// Isoline labels: colours that tell every drawn isoline apart, the choice of the
// labelled levels, and the placing of the labels on a picture of the isolines where
// each line runs straight and unobstructed through a box of the label's size.
namespace qv {

std::int32_t NudgeColor(std::int32_t color, int step, bool& movable) {
  const auto channel = [&](int shift) {
    return std::clamp(((color >> shift) & 0xFF) + step, 0, 255) << shift;
  };
  const std::int32_t moved = channel(0) | channel(8) | channel(16);
  if (moved == (color & 0xFFFFFF)) movable = false;
  return moved;
}

void MakeLineColorsDistinct(const arofintM& intervalColors, arofintM& isolineColors,
                            const arofboolM& levelVisible) {
  const int n = isolineColors.Length();
  const bool chosen = levelVisible.Length() == n;
  const auto drawn = [&](int i) { return !chosen || levelVisible[i]; };
  for (int i = 0; i < n; ++i) {
    if (!drawn(i)) continue;
    const auto clash = [&](std::int32_t color) {
      for (int j = 0; j < intervalColors.Length(); ++j)
        if (intervalColors[j] == color) return true;
      for (int j = 0; j < i; ++j)
        if (drawn(j) && isolineColors[j] == color) return true;
      return false;
    };
    const auto search = [&](int step) {
      std::int32_t color = isolineColors[i];
      bool movable = true;
      while (movable && clash(color)) color = NudgeColor(color, step, movable);
      return color;
    };
    const std::int32_t c0 = isolineColors[i];
    const std::int32_t up = search(+1), down = search(-1);
    const auto distance = [c0](std::int32_t c) { return std::llabs(std::int64_t{c} - c0); };
    // The nearer of the two, unless the upward search got stuck on a clash (white
    // cannot move up) where the downward one found a free colour.
    const bool upFree = !clash(up), downFree = !clash(down);
    const bool takeDown = down > 0 && downFree && (!upFree || distance(down) < distance(up));
    isolineColors[i] = takeDown ? down : up;
  }
}

std::vector<LabelledLevel> PseudoSectionData::ChooseLabelledLevels(const arofdoubleM& levels,
                                                                   const arofboolM& levelVisible,
                                                                   bool logScale) const {
  const int n = levels.Length();
  arofdoubleM rounded(n);
  for (int i = 0; i < n; ++i) rounded[i] = levels[i] * ValueFactor;
  RoundLevels(rounded, logScale, logScale ? 0.1 : 0.05);
  const bool chosen = levelVisible.Length() == n;
  const auto drawn = [&](int i) { return !chosen || levelVisible[i]; };

  int visible = 0;
  for (int i = 0; i < n; ++i) visible += drawn(i) ? 1 : 0;
  if (visible == 0) return {};
  // More than ten: every a-th level, the smallest step that leaves one to nine.
  int step = 1;
  if (visible > 10) {
    step = 0;
    for (int a = 2; a <= n && step == 0; ++a) {
      int count = 0;
      for (int i = 0; i < n; i += a) count += drawn(i) ? 1 : 0;
      if (count >= 1 && count <= 9) step = a;
    }
    if (step == 0) return {};
  }
  std::vector<LabelledLevel> result;
  for (int i = 0; i < n; i += step) {
    if (!drawn(i)) continue;
    LabelledLevel level;
    level.Index = i;
    level.Text = FormatValueByNeighbours(rounded, i, 1.0);
    level.Color = i < IsolineColors.Length() ? IsolineColors[i] : 0;
    result.push_back(level);
  }
  return result;
}

namespace {

// A label box around a candidate: `along` is half its length in the direction of the
// text, `across` half its height, `tol` the half-height of the band near the centre
// where the isoline must pass.
struct LabelBox {
  int along;
  int across;
  int tol;
};

// Whether level k's isoline runs through the box at (row, column) as a label needs: it
// crosses each end of the box exactly once, near the middle and over the full height,
// no other line touches the ends, and the two long sides are clear of every line.
bool BoxFits(const LevelIndexMap& map, int row, int column, int k, const LabelBox& box,
             bool vertical) {
  // (u, v): u along the text, v across it.
  const auto inside = [&](int u, int v) {
    return vertical ? map.Inside(row + u, column + v) : map.Inside(row + v, column + u);
  };
  const auto at = [&](int u, int v) {
    return vertical ? map.At(row + u, column + v) : map.At(row + v, column + u);
  };
  if (!inside(-box.along, -box.across) || !inside(box.along, box.across)) return false;
  for (const int span : {box.tol, box.across}) {
    int first = 0, second = 0;
    for (int v = -span; v <= span; ++v) {
      const int a = at(-box.along, v), b = at(box.along, v);
      if ((a != -1 && a != k) || (b != -1 && b != k)) return false;
      first += a == k ? 1 : 0;
      second += b == k ? 1 : 0;
    }
    if (first != 1 || second != 1) return false;
  }
  for (int u = -box.along; u <= box.along; ++u)
    if (at(u, -box.across) != -1 || at(u, box.across) != -1) return false;
  return true;
}

// Candidates of one direction: every pixel of the isoline far enough from the picture's
// edges where the smallest box fits, then two rounds with boxes twice and four times
// as large, each candidate scored by the largest box that fitted.
void FindCandidates(const LevelIndexMap& map, int k, int halfLength, int halfHeight, int tol,
                    bool vertical, std::vector<tmet>& candidates) {
  const int rowMargin = 3 * (vertical ? halfLength : halfHeight);
  const int columnMargin = 3 * (vertical ? halfHeight : halfLength);
  const std::size_t first = candidates.size();
  for (int row = rowMargin; row <= std::min(map.Height - rowMargin, map.Height - 1); ++row)
    for (int column = columnMargin; column <= std::min(map.Width - columnMargin, map.Width - 1);
         ++column) {
      if (map.At(row, column) != k) continue;
      if (!BoxFits(map, row, column, k, {halfLength, halfHeight, tol}, vertical)) continue;
      tmet c;
      c.First = row;
      c.Second = column;
      c.Score = 1;
      c.Vertical = vertical;
      candidates.push_back(c);
    }
  for (int round = 2, factor = 2; round <= 3; ++round, factor *= 2) {
    const LabelBox box{halfLength * factor, halfHeight * factor, tol * factor};
    bool passed = false;
    for (std::size_t i = first; i < candidates.size(); ++i) {
      tmet& c = candidates[i];
      if (c.Done) continue;
      if (BoxFits(map, c.First, c.Second, k, box, vertical)) {
        c.Score = round;
        passed = true;
      } else {
        c.Done = true;
      }
    }
    if (!passed) break;
  }
}

double SquaredDistance(const tmet& a, double row, double column) {
  return (a.First - row) * (a.First - row) + (a.Second - column) * (a.Second - column);
}

// Up to four labels: the best candidate nearest the centre, then, one at a time, the
// candidate of the current score farthest from those chosen among the ones that lie
// well apart from each of them, the score lowered while none does.
std::vector<const tmet*> ChooseCandidates(std::vector<tmet>& candidates, int width, int height) {
  std::vector<const tmet*> chosen;
  if (candidates.empty()) return chosen;
  int score = 0;
  for (const tmet& c : candidates) score = std::max(score, c.Score);
  tmet* best = nullptr;
  double bestDistance = 0;
  for (tmet& c : candidates) {
    if (c.Score != score) continue;
    const double d = SquaredDistance(c, height / 2.0, width / 2.0);
    if (!best || d < bestDistance) {
      best = &c;
      bestDistance = d;
    }
  }
  best->Chosen = true;
  chosen.push_back(best);
  const auto apart = [&](const tmet& a, const tmet& b) {
    const int dr = std::abs(a.First - b.First), dc = std::abs(a.Second - b.Second);
    return (dr > height / 5.0 && dc > width / 10.0) || (dc > width / 5.0 && dr > height / 10.0);
  };
  while (chosen.size() < 4) {
    tmet* next = nullptr;
    double farthest = -1;
    for (tmet& c : candidates) {
      if (c.Score != score || c.Chosen) continue;
      bool fits = true;
      double sum = 0;
      for (const tmet* o : chosen) {
        if (!apart(c, *o)) {
          fits = false;
          break;
        }
        sum += std::sqrt(SquaredDistance(c, o->First, o->Second));
      }
      if (fits && sum > farthest) {
        next = &c;
        farthest = sum;
      }
    }
    if (next) {
      next->Chosen = true;
      chosen.push_back(next);
    } else if (score > 1) {
      --score;
    } else {
      break;
    }
  }
  return chosen;
}

}  // namespace

std::vector<tmet> PlaceIsolineLabels(LevelIndexMap& map, const std::vector<LabelledLevel>& levels) {
  std::vector<tmet> placed;
  if (map.Width <= 9 || map.Height <= 9) return placed;
  for (int k = 0; k < static_cast<int>(levels.size()); ++k) {
    const LabelledLevel& level = levels[static_cast<std::size_t>(k)];
    const int w = std::max(level.BoxWidth, 0), h = std::max(level.BoxHeight, 0);
    const int hw = w / 2, hh = h / 2, tol = std::max(1, h / 6);
    std::vector<tmet> candidates;
    FindCandidates(map, k, hw, hh, tol, false, candidates);
    if (candidates.size() <= 3) FindCandidates(map, k, hw, hh, tol, true, candidates);

    const std::size_t before = placed.size();
    for (const tmet* c : ChooseCandidates(candidates, map.Width, map.Height)) {
      tmet label;
      label.First = c->Second;
      label.Second = c->First;
      label.Color = level.Color;
      label.Text = level.Text;
      label.Vertical = c->Vertical;
      placed.push_back(label);
    }
    // Each label is an obstacle for the labels of the later levels.
    for (std::size_t i = before; i < placed.size(); ++i) {
      const tmet& label = placed[i];
      const int halfX = label.Vertical ? hh : hw, halfY = label.Vertical ? hw : hh;
      for (int y = label.Second - halfY; y <= label.Second + halfY; ++y)
        for (int x = label.First - halfX; x <= label.First + halfX; ++x) map.Set(y, x, k);
    }
  }
  return placed;
}

}  // namespace qv
