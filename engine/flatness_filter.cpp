#include "engine/flatness_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"

// Building the flatness filter. Links are first made per parameter (own links only:
// upward, leftward, diagonally upward), then scaled for the extension zone, mirrored
// once, and scaled by the depth, surface and cut factors of both ends.
namespace qv {

std::int32_t MirroredLinkKind(std::int32_t kind, std::int32_t modelNorm, bool diagonal) {
  if (modelNorm != ModelNormL0) return kind;
  return kind + (diagonal ? 4 : 2);
}

int LinkDirectionCount(std::int32_t modelNorm, bool diagonal) {
  const int b = diagonal ? 4 : 2;
  return modelNorm == ModelNormL0 ? 2 * b : b;
}

namespace {

// Surface layers and cells around buried electrodes smooth ten times less.
constexpr double kSurfaceFactor = 0.1;
// The model's side and bottom edges are tied to the interior this much more strongly.
constexpr double kEdgeFactor = 4.0;
// Links of the extension zone (whole-model mode) and of parameters outside the cut.
constexpr double kExtensionFactor = 0.1;
constexpr double kOutsideCutFactor = 0.1;
// Weight of a diagonal link of the block rule.
constexpr double kBlockDiagonalWeight = 0.25;
// Slots of a parameter's background-image weights.
constexpr int kImageLeft = 0, kImageRight = 1, kImageTop = 2, kImageBottom = 3;

struct Centre {
  double x = 0.0;
  double z = 0.0;
};

// The rules' shared view of the calculation object.
class FilterRules {
 public:
  FilterRules(ResForwardInvers& calc, arofdoubleM& depthFactor)
      : calc_(calc),
        s_(calc.Settings()),
        map_(calc.cellMap.cellParameter),
        cells_(calc.cellMap.parameterCells),
        D_(depthFactor) {
    const double r = calc.flatnessRatio;
    vertical_ = std::sqrt(r);
    horizontal_ = 1.0 / std::sqrt(r);
    diagonal_ = s_.Diagonalflatnessfilter1;
    image_ = calc.ImageGuidedJoint;
    columns_ = map_.IsEmpty() ? 0 : map_[0].Length();
    const arofdoubleM& depths = calc.gridDepth;
    const int last = depths.Length() - 1;
    if (last >= 0) zmax_ = calc.WholeModel ? depths[last] : Line(calc.nodeDepth, last);
  }

  void NaturalRow(int i);
  void BlockRow(int i);

 private:
  // The parameter of cell (c, r), NoParameter outside the grid.
  std::int32_t At(int c, int r) const {
    if (r < 0 || r >= map_.Length() || c < 0 || c >= map_[r].Length()) return NoParameter;
    return map_[r][c];
  }
  bool Flag(const arofboolM& flags, int p) const {
    return p >= 0 && p < flags.Length() && flags[p];
  }
  bool Border(int p) const { return Flag(calc_.BorderCells, p); }
  bool AtElectrode(int p) const { return Flag(calc_.ElectrodeCells, p); }
  double EdgeFactor(int i, int q) const { return Border(i) != Border(q) ? kEdgeFactor : 1.0; }
  // A grid line, or the nearest one that exists (0 without any).
  static double Line(const arofdoubleM& lines, int k) {
    if (lines.IsEmpty()) return 0.0;
    return lines[std::clamp(k, 0, lines.High())];
  }
  double DepthTerm(double z) const { return 1.0 + calc_.alpha * z / zmax_; }
  Centre CentreOf(int p) const;
  // ImageWeights entry `slot` (kImageLeft ... kImageBottom) of parameter p.
  double ImageWeight(int p, int slot) const {
    const int k = 5 * p + slot;
    return p >= 0 && k < calc_.ImageWeights.Length() ? calc_.ImageWeights[k] : NoValue;
  }
  double ImageLinkWeight(int i, int iSlot, int q, int qSlot) const;
  void Append(int i, int q, std::int32_t kind, double weight) {
    calc_.FlatnessFilter[i].Append({i, q, kind, weight, 0.0});
  }

  ResForwardInvers& calc_;
  const CalcSettings& s_;
  const ararofintM& map_;
  const arPoints& cells_;
  arofdoubleM& D_;
  double vertical_ = 1.0;
  double horizontal_ = 1.0;
  double zmax_ = 0.0;
  bool diagonal_ = false;
  bool image_ = false;
  int columns_ = 0;
};

Centre FilterRules::CentreOf(int p) const {
  const bool mesh = s_.Wholemodelinv1;
  const arofdoubleM& X = mesh ? calc_.nodeX : calc_.gridX;
  const arofdoubleM& Z = mesh ? calc_.nodeDepth : calc_.gridDepth;
  const Points& list = cells_[p];
  Centre c;
  for (const IntPoint& cell : list) {
    c.x += (Line(X, cell.x) + Line(X, cell.x + 1)) / 2.0;
    c.z += (Line(Z, cell.y) + Line(Z, cell.y + 1)) / 2.0;
  }
  if (!list.IsEmpty()) {
    c.x /= list.Length();
    c.z /= list.Length();
  }
  return c;
}

double FilterRules::ImageLinkWeight(int i, int iSlot, int q, int qSlot) const {
  double sum = 0.0;
  int count = 0;
  for (const double v : {ImageWeight(i, iSlot), ImageWeight(q, qSlot)})
    if (v != NoValue) {
      sum += v;
      ++count;
    }
  return count > 0 ? sum / count : 1.0;
}

// Links by cell-group geometry: every distinct neighbour of any cell, weighted by the
// distance between the parameters' centres.
void FilterRules::NaturalRow(int i) {
  struct Neighbour {
    std::int32_t parameter;
    std::int32_t kind;
  };
  std::vector<Neighbour> list;
  auto listed = [&](std::int32_t q) {
    return std::any_of(list.begin(), list.end(),
                       [q](const Neighbour& n) { return n.parameter == q; });
  };
  auto add = [&](std::int32_t q, std::int32_t kind) {
    if (q == NoParameter || q == i || listed(q)) return;
    list.push_back({q, kind});
  };
  const Points& own = cells_[i];
  for (const IntPoint& c : own)
    if (c.y >= 1) add(At(c.x, c.y - 1), LinkUp);
  for (const IntPoint& c : own)
    if (c.x >= 1) add(At(c.x - 1, c.y), LinkLeft);
  if (diagonal_) {
    for (const IntPoint& c : own)
      if (c.y >= 1 && c.x >= 1) add(At(c.x - 1, c.y - 1), LinkUpLeft);
    // A parameter beside i on the right is a neighbour of its own, not a diagonal one.
    std::vector<std::int32_t> right;
    for (const IntPoint& c : own) {
      if (c.x + 1 >= columns_) continue;
      const std::int32_t q = At(c.x + 1, c.y);
      if (q != i && std::find(right.begin(), right.end(), q) == right.end()) right.push_back(q);
    }
    for (const IntPoint& c : own) {
      if (c.y < 1 || c.x + 1 >= columns_) continue;
      const std::int32_t q = At(c.x + 1, c.y - 1);
      if (std::find(right.begin(), right.end(), q) == right.end()) add(q, LinkUpRight);
    }
  }

  const Centre centre = CentreOf(i);
  std::vector<double> distance(list.size());
  double total = 0.0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const Centre other = CentreOf(list[k].parameter);
    distance[k] = std::hypot(other.x - centre.x, other.z - centre.z);
    total += distance[k];
  }
  for (std::size_t k = 0; k < list.size(); ++k) {
    const std::int32_t q = list[k].parameter;
    double weight = std::sqrt(total / distance[k]);
    if (list[k].kind == LinkUp) weight *= vertical_ * EdgeFactor(i, q);
    if (list[k].kind == LinkLeft) weight *= horizontal_ * EdgeFactor(i, q);
    Append(i, q, list[k].kind, weight);
  }

  double share = 0.0;
  if (calc_.BuriedElectrodes) {
    share = AtElectrode(i) ? 1.0 : 0.0;
  } else if (!own.IsEmpty()) {
    int surface = 0;
    for (const IntPoint& c : own)
      if (c.y < calc_.reducedTopRows) ++surface;
    share = static_cast<double>(surface) / own.Length();
  }
  D_[i] = (kSurfaceFactor * share + (1.0 - share)) * DepthTerm(centre.z);
}

// Links of a rectangular block: one per neighbouring parameter along its top and left
// sides, weighted by the share of the side they have in common.
void FilterRules::BlockRow(int i) {
  const Points& own = cells_[i];
  if (own.IsEmpty()) return;
  IntPoint first = own[0], last = own[own.High()];
  for (int k = 1; k < own.Length(); ++k) {
    const IntPoint c = own[k];
    if (c.x <= first.x && c.y <= first.y && c.x >= 0 && c.y >= 0) first = c;
    if (c.x >= last.x && c.y >= last.y) last = c;
  }
  const int c0 = first.x, r0 = first.y, c1 = last.x, r1 = last.y;
  const int width = c1 - c0 + 1, height = r1 - r0 + 1;
  const bool buried = calc_.BuriedElectrodes;

  double surface = 1.0;
  if (buried ? AtElectrode(i) : r0 < calc_.reducedTopRows) surface = kSurfaceFactor;
  const double zm = (Line(calc_.nodeDepth, r0) + Line(calc_.nodeDepth, r1 + 1)) / 2.0;
  D_[i] = DepthTerm(zm) * surface;

  arFilterLink& row = calc_.FlatnessFilter[i];
  // One side of the block: q(k) is the neighbour along step k, cell(k) the block's cell
  // there; consecutive steps with the same neighbour add to its link.
  auto side = [&](int from, int to, auto neighbour, auto inside, std::int32_t kind, double factor,
                  int length, int iSlot, int qSlot) {
    std::int32_t prev = NoParameter;
    for (int k = from; k <= to; ++k) {
      const std::int32_t q = neighbour(k);
      if (q == NoParameter || inside(k) == NoParameter) continue;
      if (q != prev) {
        const double w =
            image_ ? ImageLinkWeight(i, iSlot, q, qSlot) : factor * EdgeFactor(i, q) / length;
        Append(i, q, kind, w);
        prev = q;
      } else if (!image_) {
        row[row.High()].Weight += factor * EdgeFactor(i, q) / length;
      }
    }
  };

  if (r0 >= 1) {
    auto above = [&](int c) { return At(c, r0 - 1); };
    auto topRow = [&](int c) { return At(c, r0); };
    side(c0, c1, above, topRow, LinkUp, vertical_, width, kImageTop, kImageBottom);
  }

  if (c0 >= 1) {
    if (buried && r0 >= 1 && AtElectrode(i)) return;  // no left and no diagonal links
    auto leftOf = [&](int r) -> std::int32_t {
      if (!buried) return At(c0 - 1, r);
      for (int c = c0 - 1; c >= 0; --c) {
        const std::int32_t q = At(c, r);
        if (q != NoParameter && !AtElectrode(q)) return q;
      }
      return NoParameter;
    };
    auto leftColumn = [&](int r) { return At(c0, r); };
    side(r0, r1, leftOf, leftColumn, LinkLeft, horizontal_, height, kImageLeft, kImageRight);
  }

  if (!diagonal_ || image_ || r0 < 1) return;
  if (buried && AtElectrode(i)) return;
  if (c0 >= 1) {
    const std::int32_t q = At(c0 - 1, r0 - 1);
    if (q != NoParameter) {
      if (buried && AtElectrode(q)) return;  // ends the step: no diagonal at all
      Append(i, q, LinkUpLeft, kBlockDiagonalWeight * EdgeFactor(i, q));
    }
  }
  if (c0 + 1 < columns_) {
    const std::int32_t q = At(c0 + 1, r0 - 1);
    if (q != NoParameter && !(buried && AtElectrode(q)))
      Append(i, q, LinkUpRight, kBlockDiagonalWeight * EdgeFactor(i, q));
  }
}

}  // namespace

void ResForwardInvers::BuildFlatnessFilter(bool) {
  if (ImageGuidedJoint) {
    // Image-guided links need the analysed background picture (ImageWeights); without a
    // picture shown on a model view the run takes the ordinary filter.
    const BackgroundPlacement& bg = settings_.BackgroundImage;
    const bool shown = settings_.ModelSectionVisible || settings_.PseudoSectionVisible;
    if (!shown || !bg.picture || !bg.picture->Valid())
      ImageGuidedJoint = false;
    else
      AnalyseBackgroundImage(*bg.picture, bg.minCorner, bg.maxCorner);
  }
  host_->ShowStatus("Constructing flatness filter");

  const arPoints& cells = cellMap.parameterCells;
  const int count = cells.Length();
  FlatnessFilter = arfilt(count);
  arofdoubleM D(count, 1.0);
  arofdoubleM E(count, 1.0);

  FilterRules rules(*this, D);
  const bool natural = settings_.NaturalSmoothness && !ImageGuidedJoint;
  for (int i = 0; i < count; ++i) {
    if (natural)
      rules.NaturalRow(i);
    else
      rules.BlockRow(i);
  }

  const ararofintM& map = cellMap.cellParameter;
  if (WholeModel && !map.IsEmpty()) {
    const int lastRow = map.High(), lastColumn = map[0].High();
    auto inner = [&](const IntPoint& c) {
      return c.x >= AbsorbedSideColumns && c.x <= lastColumn - AbsorbedSideColumns &&
             c.y <= lastRow - padRows;
    };
    for (int i = 0; i < count; ++i)
      if (std::none_of(cells[i].begin(), cells[i].end(), inner))
        for (FilterLink& link : FlatnessFilter[i]) link.Weight *= kExtensionFactor;
  }

  // Only the own links are mirrored. A block can own a link to a parameter with a larger
  // index; mirroring whatever that row holds at its turn would send the mirror back as
  // a second copy of the link (and, under L0, with a kind mirrored twice).
  const bool diagonal = settings_.Diagonalflatnessfilter1;
  std::vector<int> ownLinks(count);
  for (int i = 0; i < count; ++i) ownLinks[i] = FlatnessFilter[i].Length();
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < ownLinks[i]; ++k) {
      const FilterLink link = FlatnessFilter[i][k];
      if (link.Col < 0 || link.Col >= count) continue;
      FlatnessFilter[link.Col].Append(
          {link.Col, i, MirroredLinkKind(link.Kind, modelNorm, diagonal), link.Weight, 0.0});
    }

  if (ImageGuidedJoint) return;

  auto scaleBoth = [&](const arofdoubleM& f) {
    for (arFilterLink& row : FlatnessFilter)
      for (FilterLink& link : row) link.Weight *= std::sqrt(f[link.Row] * f[link.Col]);
  };
  scaleBoth(D);
  scaleBoth(E);
  if (!settings_.Groupcells1 && settings_.OFFoutofcut1) {
    // Without a cut mask every cell counts as inside.
    const ararofboolM& insideCut = cellMap.insideCut;
    auto outside = [&](const IntPoint& c) {
      return c.y >= 0 && c.y < insideCut.Length() && c.x >= 0 && c.x < insideCut[c.y].Length() &&
             !insideCut[c.y][c.x];
    };
    for (int i = 0; i < count; ++i)
      E[i] = std::any_of(cells[i].begin(), cells[i].end(), outside) ? kOutsideCutFactor : 1.0;
    scaleBoth(E);
  }
  host_->ShowStatus("Flatness filter done");
}

}  // namespace qv
