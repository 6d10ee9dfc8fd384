/*
 * Edits a list of boreholes whose layers are held in parallel arrays, and keeps thicknesses and
 * bottom depths in step. An edit changes one of the two and then rebuilds the other: layer
 * insertion, deletion, typed thicknesses and pasted cells go from thicknesses to depths, a typed
 * depth goes the other way. Typed text passes through one conversion that applies the size limit
 * and the axis factor. The rest works on the whole list or on the pattern palette file, and
 * answers the chart's questions about depth range, layer under the cursor and shared value range.
 */
#include "modeltools/borehole_editor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "modeltools/borehole_columns.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"

namespace qv {

namespace {

// Applies to the number as typed, before the factor divides it, so with factor 0.5 the held length
// can reach 20000.
constexpr double kMaxTypedLength = 10000.0;

int Layers(const carotagedata& b) {
  return b.layerThicknesses.Length();
}

// Every per-layer array brought to `n` entries (missing ones 0 or empty).
void FitLayerArrays(carotagedata& b, int n) {
  const auto fit = [n](auto& a) {
    if (a.Length() != n) a.SetLength(n);
  };
  fit(b.layerThicknesses);
  fit(b.layerDepths);
  fit(b.layerColors);
  fit(b.layerPatterns);
  fit(b.layerTexts);
}

// A typed length: a number not above 10000, divided by |factor|; NoValue otherwise.
double TypedLength(const std::string& text, double factor) {
  const double v = StrToValue(text, 0, kMaxTypedLength, true);
  if (v == NoValue) return NoValue;
  // The sign of the factor is dropped and a zero factor counts as 1, so the division is defined:
  // "500" with factor -1000 gives 0.5.
  const double f = std::fabs(factor) > 0 ? std::fabs(factor) : 1.0;
  return v / f;
}

// Needs 0 <= k <= High(). The tail is shifted from the end backwards so that no entry is
// overwritten before it has moved: {5, 7, 9} with k = 0 becomes {5, v, 7, 9}. Because v is passed
// by value, a caller may hand in an entry of the same array even though SetLength can move the
// storage.
template <class A, class V>
void InsertAfter(A& a, int k, V v) {
  a.SetLength(a.Length() + 1);
  for (int i = a.High(); i > k + 1; --i) a[i] = a[i - 1];
  a[k + 1] = v;
}

// Closes the gap from k upwards and then drops the last entry, which by then is a duplicate. k
// must be checked by the caller; it serves both the layer arrays and the borehole list.
template <class A>
void RemoveAt(A& a, int k) {
  for (int i = k; i < a.High(); ++i) a[i] = a[i + 1];
  a.SetLength(a.Length() - 1);
}

}  // namespace

void ThicknessesToDepths(carotagedata& b) {
  b.layerDepths.SetLength(b.layerThicknesses.Length());
  double sum = 0.0;
  for (int j = 0; j < b.layerThicknesses.Length(); ++j) {
    sum += b.layerThicknesses[j];
    b.layerDepths[j] = sum;
  }
}

// The first layer is measured from depth 0, each later one from the bottom above it: depths 2, 5,
// 9 give thicknesses 2, 3, 4.
void DepthsToThicknesses(carotagedata& b) {
  b.layerThicknesses.SetLength(b.layerDepths.Length());
  for (int j = 0; j < b.layerDepths.Length(); ++j)
    b.layerThicknesses[j] = b.layerDepths[j] - (j == 0 ? 0.0 : b.layerDepths[j - 1]);
}

carotagedata NewEditorBorehole(double position) {
  carotagedata b;
  b.position = position;
  // The no-value marks let SaveBoreholeFile fill in height and map coordinates from the surface
  // line and the profile when it can.
  b.x = b.y = b.z = NoValue;
  b.inclination = 0.0;
  MakeLithological(b);
  return b;
}

void MakeLithological(carotagedata& b) {
  b.displayKind = 2;
  b.curve = arofcomplexM();
  // All five layer arrays get exactly one entry, since the layer functions index them in parallel.
  b.layerThicknesses = arofdoubleM{0.0};
  b.layerDepths = arofdoubleM{0.0};
  b.layerColors = arofintM{0};
  b.layerPatterns = arofintM{0};
  b.layerTexts = arofstrM{std::string()};
}

bool LayersEditable(const carotagedata& b) {
  return b.displayKind != 1 && b.displayKind != 3;
}

bool RemoveEditorBorehole(BoreholeList& list, int& current) {
  if (list.Length() < 2 || current < 0 || current > list.High()) return false;
  RemoveAt(list, current);
  // The index now points at the borehole that followed the removed one; if the last was removed it
  // falls back to the new last, for example from 2 to 1 in a list of three.
  current = std::min(list.High(), std::max(0, current));
  return true;
}

bool InsertLayer(carotagedata& b, int k) {
  if (!LayersEditable(b)) return false;
  const int n = std::max(Layers(b), b.layerDepths.Length());
  FitLayerArrays(b, n);
  if (k < 0 || k >= n) return false;
  // Depths get no insertion of their own because the sums below rebuild them. Thicknesses 2, 3
  // with k = 0 become 2, 0, 3 and the depths 2, 2, 5.
  InsertAfter(b.layerThicknesses, k, 0.0);
  InsertAfter(b.layerColors, k, b.layerColors[k]);
  InsertAfter(b.layerPatterns, k, b.layerPatterns[k]);
  InsertAfter(b.layerTexts, k, b.layerTexts[k]);
  ThicknessesToDepths(b);
  return true;
}

bool DeleteLayer(carotagedata& b, int k) {
  if (!LayersEditable(b)) return false;
  const int n = std::max(Layers(b), b.layerDepths.Length());
  FitLayerArrays(b, n);
  if (n < 2 || k < 0 || k >= n) return false;
  // The layers below move up by the removed thickness: deleting the middle of 2, 3, 4 leaves
  // depths 2 and 6.
  RemoveAt(b.layerThicknesses, k);
  RemoveAt(b.layerColors, k);
  RemoveAt(b.layerPatterns, k);
  RemoveAt(b.layerTexts, k);
  ThicknessesToDepths(b);
  return true;
}

bool SetLayerThickness(carotagedata& b, int layer, const std::string& text, double factor) {
  if (layer < 0 || layer >= Layers(b)) return false;
  const double h = TypedLength(text, factor);
  if (h == NoValue) return false;
  b.layerThicknesses[layer] = h;
  ThicknessesToDepths(b);
  return true;
}

bool SetLayerDepth(carotagedata& b, int layer, const std::string& text, double factor) {
  if (layer < 0 || layer >= b.layerDepths.Length()) return false;
  const double d = TypedLength(text, factor);
  if (d == NoValue || d < 0) return false;
  // Strict limits on both sides keep the neighbouring layers from getting zero or negative
  // thickness. With depths 2, 5, 9 the middle one accepts 4, which gives thicknesses 2, 2, 5 and
  // leaves the total at 9.
  if (layer > 0 && !(d > b.layerDepths[layer - 1])) return false;
  if (layer < b.layerDepths.High() && !(d < b.layerDepths[layer + 1])) return false;
  b.layerDepths[layer] = d;
  DepthsToThicknesses(b);
  return true;
}

void PasteThicknesses(carotagedata& b, std::vector<std::string>& cells, double factor) {
  // Surplus cells are ignored, and layers without a cell keep their thickness.
  const int n = std::min(Layers(b), static_cast<int>(cells.size()));
  for (int j = 0; j < n; ++j) {
    const double h = TypedLength(cells[static_cast<size_t>(j)], factor);
    // The cell is rewritten in the caller's vector so that it agrees with the thickness stored for
    // it.
    if (h == NoValue) cells[static_cast<size_t>(j)] = "0";
    b.layerThicknesses[j] = h == NoValue ? 0.0 : h;
  }
  ThicknessesToDepths(b);
}

// Indexes into the list that a caller holds may mean another borehole afterwards.
void SortBoreholes(BoreholeList& list) {
  std::stable_sort(list.begin(), list.end(), [](const carotagedata& a, const carotagedata& b) {
    return a.position < b.position;
  });
}

void ExchangePatterns(BoreholeList& list, PatternExchange what, std::int32_t clipPattern,
                      std::int32_t clipColour, std::int32_t pattern, std::int32_t colour) {
  for (carotagedata& b : list) {
    // Layers past the shorter array have no colour to compare, so they can change only in the
    // Pattern exchange, which ignores colour.
    const int n = std::min(b.layerPatterns.Length(), b.layerColors.Length());
    for (int j = 0; j < b.layerPatterns.Length(); ++j) {
      if (b.layerPatterns[j] != clipPattern) continue;
      const bool colourMatches = j < n && b.layerColors[j] == clipColour;
      if (what == PatternExchange::Pattern) {
        b.layerPatterns[j] = pattern;
      } else if (colourMatches) {
        if (what == PatternExchange::PatternAndColour) b.layerPatterns[j] = pattern;
        b.layerColors[j] = colour;
      }
    }
  }
}

std::string SavePatternPalette(const std::string& path, const PatternPalette& palette) {
  std::string text;
  for (const PaletteSlot& s : palette)
    text += std::to_string(s.pattern) + " " + std::to_string(s.colour) + "\r\n";
  return platform::ReplaceFileContents(path, text).empty()
             ? std::string()
             : "The palette file " + path + " could not be written.";
}

std::string LoadPatternPalette(const std::string& path, PatternPalette& palette) {
  std::ifstream in(path);
  if (!in) return "The palette file " + path + " could not be opened.";
  // Work on a copy, so that an error on a later line leaves the caller's palette whole.
  PatternPalette read = palette;
  size_t slot = 0;
  std::string line;
  int number = 0;
  // The slot test comes first, so lines after the eleventh slot are not read.
  while (slot < read.size() && std::getline(in, line)) {
    ++number;
    // The writer ends lines with CR LF, and the CR can survive getline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const arofintM v = SplitToInts(line, 0);
    if (v.Length() < 2)
      return "The palette file " + path + " holds no pattern and colour at line " +
             std::to_string(number) + ".";
    read[slot++] = PaletteSlot{v[0], v[1]};
  }
  if (slot < read.size())
    return "The palette file " + path + " ends after " + std::to_string(slot) +
           " of its 11 patterns.";
  palette = read;
  return {};
}

std::optional<complex> EditorDepthRange(const BoreholeList& list,
                                        std::optional<complex> background) {
  if (list.IsEmpty() && !background) return std::nullopt;
  // With an empty list the check above guarantees a background, so dereferencing it is valid here.
  double top = list.IsEmpty() ? background->re : 0.0;
  if (background) top = std::min(top, background->re);
  // The huge negative start marks that no bottom is known yet; boreholes without layers or curve
  // leave it, and the range then shrinks to the top alone.
  double bottom = background ? background->im : -1e300;
  for (const carotagedata& b : list) {
    if (!b.layerDepths.IsEmpty()) bottom = std::max(bottom, b.layerDepths.back());
    if (!b.curve.IsEmpty()) bottom = std::max(bottom, b.curve.back().re);
  }
  if (bottom == -1e300) bottom = top;
  return complex{std::min(top, bottom), std::max(top, bottom)};
}

// Layer 0 has no upper limit, so a negative depth also finds it. With depths 2, 2, 5 a depth of 3
// finds layer 2, while the layer of zero thickness can't be hit.
int LayerAtDepth(const carotagedata& b, double depth) {
  for (int j = 0; j < b.layerDepths.Length(); ++j)
    if ((j == 0 || depth > b.layerDepths[j - 1]) && depth < b.layerDepths[j]) return j;
  return -1;
}

complex EditorCurveRange(const BoreholeList& list, int index, double a, double b) {
  const carotagedata& c = list[index];
  // Relies on the ranges PrepareLogCurves has set. A curve without valid values holds the inverted
  // range 1e19 to -1e19, which changes nothing in the min and max below.
  complex range = c.valueRange;
  if (c.ints[0] != 0 && c.ints[0] != 1) return range;
  for (int j = 0; j < list.Length(); ++j) {
    const carotagedata& o = list[j];
    if (j == index || o.displayKind != 0 || o.ints[1] != c.ints[1] ||
        !BoreholeVisible(o, std::min(a, b), std::max(a, b)))
      continue;
    range.re = std::min(range.re, o.valueRange.re);
    range.im = std::max(range.im, o.valueRange.im);
  }
  return range;
}

// The display curve and value range stay as they were until PrepareLogCurves runs on the list.
bool TakeTextLog(carotagedata& b, const arofcomplexM& pairs, const std::string& fileName) {
  if (pairs.Length() < 4) return false;
  b.displayKind = 0;
  b.logScale = false;
  b.caption = std::filesystem::path(fileName).stem().string();
  b.ints = {0, 0, 0};
  b.layerColors = arofintM(pairs.Length());
  b.curve = pairs.Clone();
  return true;
}

}  // namespace qv
