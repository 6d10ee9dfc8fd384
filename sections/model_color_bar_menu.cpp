/*
 * Carries out the commands of a section's colour bar and derives scale limits and palette spacing
 * from the cell values. HandleColorBarMenu changes ScaleMin, ScaleMax, ScaleMode or the palette,
 * then redraws and notifies through OnAfterChangeCB and OnColorBarCommand. Limits are kept in
 * model units, while the dialogs show them multiplied by DisplayFactor. Code that changes a limit
 * or the mode calls UpdateSignedLogZone before repainting, since the zone is derived from the
 * limits. A changed palette needs its colour table rebuilt before DrawCells runs.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "sections/section_captions.h"

// The colour-bar menu of a model section: the scale limits (asked, automatic, around
// the halfspace), linear or logarithmic, the halfspace and cursor values, the palette
// spread by the distribution of the values, and the smooth image.
namespace qv {
namespace {

// Bins of the histogram colours: 25 points from the low to the high end.
constexpr int kHistogramSteps = 24;

}  // namespace

// Layered models use the full range of the layer values. Cell models drop about 2 % of the sorted
// values at each end, so a few extreme cells do not stretch the colours: 200 cells give k = 4 and
// the limits values[4] and values[195], while 20 cells give k = 0 and the full range. With no
// values it returns early, without repaint or event.
void ModelSectionData::AutomaticScale() {
  double lower = 0.0, upper = 0.0;
  if (LayeredMode) {
    const int kind = std::clamp(DrawnLayerKind(), 0, LayerParameterKinds - 1);
    // Starting with crossed limits lets the first value set both; if they are still crossed
    // afterwards, no value was seen.
    lower = NoValue;
    upper = -NoValue;
    for (const layer& L : Layers)
      for (double v : L.Values[kind]) {
        lower = std::min(lower, v);
        upper = std::max(upper, v);
      }
    if (lower > upper) return;  // no layer values
  } else {
    std::vector<double> values;
    if (!ValueLayers.IsEmpty())
      for (const arofdoubleM& column : ValueLayers[0])
        values.insert(values.end(), column.begin(), column.end());
    if (values.empty()) return;  // no cells: the scale stays
    std::sort(values.begin(), values.end());
    const int n = static_cast<int>(values.size());
    const int k = static_cast<int>(std::nearbyint(0.02 * n));
    lower = values[std::min(k, n - 1)];
    upper = values[std::max(n - 1 - k, 0)];
    // Trimming can leave the same value at both ends when outliers are few; the untrimmed extremes
    // then bring them back.
    if (lower == upper) {
      lower = values.front();
      upper = values.back();
    }
  }
  // A range narrower than 1e-8 of its larger end is opened tenfold each way: 100 to 100 becomes 10
  // to 1000. The 1e-18 keeps an all-zero model from dividing zero by zero.
  const double o = std::max(std::fabs(upper), std::fabs(lower)) + 1e-18;
  if (std::fabs(lower - upper) / o < 1e-8) {
    lower /= 10.0;
    upper *= 10.0;
  }
  ScaleMin = lower;
  ScaleMax = upper;
  UpdateSignedLogZone();
  RepaintImage();
  Fire(OnAfterChangeCB);
}

namespace {

// The smallest of 1, 2, 2.5, 5 times a power of ten that is not below |v| (with v's sign
// taken for the direction: rounds away from zero).
double RoundLimitAway(double v) {
  if (v == 0.0 || !std::isfinite(v)) return v;
  const double a = std::fabs(v);
  // 37 gives p = 10 and tries 10, 20 and 25 before returning 50; -130 gives -200. The multiplier
  // 10 serves values such as 70, which lie above 5p. The small tolerance keeps a value already on
  // a step from moving up through rounding error.
  const double p = std::pow(10.0, std::floor(std::log10(a)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * p >= a * (1.0 - 1e-12)) return std::copysign(m * p, v);
  return v;
}

}  // namespace

// Moves the limits outwards only, and only on a linear scale. It repaints but does not fire
// OnAfterChangeCB; the result tells the caller whether a limit moved.
bool ModelSectionData::WidenLinearScaleToValues() {
  if (ScaleMode != 0 || ValueLayers.IsEmpty()) return false;
  double lower = NoValue, upper = -NoValue;
  for (const arofdoubleM& column : ValueLayers[0])
    for (const double v : column)
      if (v != NoValue && std::isfinite(v)) {
        lower = std::min(lower, v);
        upper = std::max(upper, v);
      }
  if (lower > upper) return false;  // no cells
  bool changed = false;
  if (lower < ScaleMin) {
    // A lowest value above zero goes to 0, because rounding away from zero would raise it: 3 would
    // become 5 and fall off the scale.
    ScaleMin = lower >= 0.0 ? 0.0 : RoundLimitAway(lower);
    changed = true;
  }
  if (upper > ScaleMax) {
    ScaleMax = RoundLimitAway(upper);
    changed = true;
  }
  if (changed) {
    UpdateSignedLogZone();
    RepaintImage();
  }
  return changed;
}

// Counts cells by rounding their scale fraction to the nearest bin number. With 10 bins, 0.26 goes
// to bin 3 and 1.0 is clamped to bin 9; values beyond the limits land in the end bins too.
arofintM ModelSectionData::ValueHistogram(int bins) const {
  arofintM counts(std::max(bins, 0), 0);
  if (bins <= 0 || ValueLayers.IsEmpty()) return counts;
  // Binned by the fraction of the scale, so a scale without width, or one the mode
  // cannot place its ends on, gives no bins rather than a division by zero. A logarithmic
  // scale reaching 0, drawn signed for the while, gives none either.
  if (!std::isfinite(ScaleFraction(ScaleMax)) || ScaleMax == ScaleMin ||
      ScaleModeInUse() != ScaleMode)
    return counts;
  for (const arofdoubleM& column : ValueLayers[0])
    for (double v : column) {
      // On a logarithmic scale a value of 0 has no finite fraction and is not counted.
      const double f = ScaleFraction(v);
      if (!std::isfinite(f)) continue;
      const double bin = std::clamp(std::nearbyint(f * bins), 0.0, bins - 1.0);
      ++counts[static_cast<int>(bin)];
    }
  return counts;
}

// Moves the palette ticks so that each interval between them covers about an equal share of the
// cells. It builds cumulative counts along the scale, then reads them backwards, from a count to
// the fraction where it is reached. If the scale cannot place its ends, it returns with
// HistogramColors unchanged.
void ModelSectionData::ColorsAsHistogram() {
  if (ValueLayers.IsEmpty() || ScaleMax == ScaleMin || ScaleModeInUse() != ScaleMode ||
      !std::isfinite(ScaleFraction(ScaleMax)) || !std::isfinite(ScaleFraction(ScaleMin)))
    return;
  Palette.EnsureTickPositions();
  const int n = Palette.TickPositions.Length();
  // The real part holds the cumulative count, the imaginary part the scale fraction. The 0.1 * k
  // ramp keeps the counts rising through empty steps, so each count belongs to one fraction.
  arofcomplexM pairs(kHistogramSteps + 1);
  for (int k = 0; k <= kHistogramSteps; ++k)
    pairs[k] = complex{0.1 * k, static_cast<double>(k) / kHistogramSteps};
  const double lo = std::min(ScaleMin, ScaleMax), hi = std::max(ScaleMin, ScaleMax);
  for (const arofdoubleM& column : ValueLayers[0])
    for (double x : column) {
      // Values beyond the limits are left out here, whereas ValueHistogram puts them in its end
      // bins.
      if (x < lo || x > hi) continue;
      const double f = ScaleFraction(x);
      if (!std::isfinite(f)) continue;
      const int first = static_cast<int>(std::clamp(std::nearbyint(f * kHistogramSteps), 0.0,
                                                    static_cast<double>(kHistogramSteps)));
      for (int m = first; m <= kHistogramSteps; ++m) pairs[m].re += 1.0;
    }
  const double c0 = pairs[0].re, c24 = pairs[kHistogramSteps].re;
  arofdoubleM positions = CopyDoubles(Palette.TickPositions);
  // The first and last ticks stay put. With 100 values at fraction 0.5 and five ticks, the count
  // jumps from 1.1 at 11/24 to 101.2 at 12/24; the inner ticks ask for 25.6, 51.2 and 76.8, so all
  // three fall between 45.8 and 50 percent.
  for (int i = 1; i + 1 < n; ++i) {
    const double c = c0 + (c24 - c0) * i / (n - 1);
    positions[i] = InterpolatePairs(pairs, c) * 100.0;
  }
  Palette.TickPositions = positions;
  Palette.ColorTable = Palette.BuildColorTable(ColorTableHigh);
  HistogramColors = true;
  DrawCells();
  RepaintImage();
}

// Commands that leave the switch by break reach OnColorBarCommand, even after a cancelled dialog;
// Setup and the edits refused by ReadOnly return before it.
void ModelSectionData::HandleColorBarMenu(ColorBarCommand command) {
  // Ends a drag in progress, which the next ToolMove would otherwise continue.
  Dragging = false;
  ModelSectionHost& host = TheHost();
  const double f = DisplayFactor != 0.0 ? DisplayFactor : 1.0;
  const auto text = [](double v) { return FormatValue(v, 0, true); };
  switch (command) {
    case ColorBarCommand::Setup:
      OpenModelSetup();
      if (SmoothMode) RebuildColorLookup();
      DrawCells();
      RepaintImage();
      return;
    case ColorBarCommand::SetRange: {
      double max = ScaleMax * f, min = ScaleMin * f;
      const bool asked =
          ImportedLayers
              ? host.AskMinMax(ModelCaption(ModelText::ColorbarRange), NoValue, NoValue, max, min)
              : host.AskMinMax(ModelCaption(ModelText::ColorbarRange), ParameterUpperLimit * f,
                               ParameterLowerLimit * f, max, min);
      // A scale without width has no colours to spread: such an answer changes nothing.
      if (asked && min < max) {
        ScaleMin = min / f;
        ScaleMax = max / f;
        UpdateSignedLogZone();
        RepaintImage();
        Fire(OnAfterChangeCB);
      }
      break;
    }
    case ColorBarCommand::SetMaximum: {
      const std::string shown = text(ScaleMax * f);
      for (;;) {
        const std::optional<std::string> answer = platform::InputBox(
            ModelCaption(ModelText::SetMaximalValue),
            std::string(ModelCaption(ModelText::EnterValueAbove)) + text(ScaleMin * f), shown);
        // An unchanged text ends the loop without being parsed, so any rounding in the shown text
        // never gets into ScaleMax.
        if (!answer || *answer == shown) break;
        const double v = StrToValue(*answer);
        if (v == NoValue) continue;
        // Clamped before the comparison: an answer that ends up at or below ScaleMin is asked for
        // again, so the scale keeps a positive width.
        const double value = ClampParameter(v / f);
        if (value > ScaleMin) {
          ScaleMax = value;
          UpdateSignedLogZone();
          break;
        }
      }
      RepaintImage();
      Fire(OnAfterChangeCB);
      break;
    }
    case ColorBarCommand::SetIncrementalFactor: {
      for (;;) {
        const std::optional<std::string> answer =
            platform::InputBox(ModelCaption(ModelText::SetValue1To1000),
                               ModelCaption(ModelText::EnterIncrementalFactor), "1");
        // "1" is the default: it would make a scale without width, so it keeps the scale.
        if (!answer || *answer == "1") break;
        const double factor = StrToValue(*answer);
        if (factor != NoValue && factor > 1.0 && factor < 1000.0) {
          SetScaleAroundHalfspace(0, factor, 0.0, 0.0);
          UpdateSignedLogZone();
          break;
        }
      }
      RepaintImage();
      Fire(OnAfterChangeCB);
      break;
    }
    case ColorBarCommand::Automatic:
      AutomaticScale();
      break;
    case ColorBarCommand::LogScale:
      // Either logarithmic mode goes back to linear. From linear, the plain logarithm needs a
      // parameter limit above zero; otherwise mode 2 is taken, whose linear zone carries 0 and
      // negative values.
      if (ScaleMode != 0)
        ScaleMode = 0;
      else
        ScaleMode = ParameterLowerLimit > 0.0 ? 1 : 2;
      UpdateSignedLogZone();
      RepaintImage();
      Fire(OnAfterChangeCB);
      break;
    case ColorBarCommand::SetHalfspace: {
      if (ReadOnly) return;
      double value = HalfspaceValue * f;
      const std::string label = std::string(ModelCaption(ModelText::EnterValue)) +
                                text(ParameterLowerLimit * f) + ".." +
                                text(ParameterUpperLimit * f);
      if (host.AskNumber(ModelCaption(ModelText::SetHalfspaceCaption), label,
                         ModelCaption(ModelText::HalfspaceUnit), ParameterUpperLimit * f,
                         ParameterLowerLimit * f, value) &&
          value / f != HalfspaceValue) {
        // The state is saved after the change, since a snapshot holds the state reached, not the
        // one left.
        SetHalfspaceValue(value / f);
        RepaintImage();
        SaveHistoryState();
        Fire(OnAfterChangeCB);
      }
      break;
    }
    case ColorBarCommand::SetCursorValue: {
      if (ReadOnly) return;
      const std::string shown = text(CursorValue * f);
      for (;;) {
        const std::optional<std::string> answer =
            platform::InputBox(ModelCaption(ModelText::SetCursorValueCaption),
                               std::string(ModelCaption(ModelText::EnterValue)) +
                                   text(ScaleMin * f) + ".." + text(ScaleMax * f),
                               shown);
        if (!answer || *answer == shown) break;
        const double v = StrToValue(*answer);
        if (v == NoValue) continue;
        // The maximum itself is excluded.
        if (v / f >= ScaleMin && v / f < ScaleMax) {
          CursorValue = v / f;
          ShowCursorValue(CursorValue);
          break;
        }
      }
      Fire(OnAfterChangeCB);
      break;
    }
    case ColorBarCommand::ColorsAsHistogram:
      if (HistogramColors) {
        Palette.TickPositions = arofdoubleM();
        Palette.EnsureTickPositions();
        Palette.ColorTable = Palette.BuildColorTable(ColorTableHigh);
        HistogramColors = false;
      } else {
        ColorsAsHistogram();
      }
      if (SmoothMode) RebuildColorLookup();
      DrawCells();
      RepaintImage();
      Fire(OnAfterChangeCB);
      break;
    case ColorBarCommand::SmoothMode:
      SmoothMode = !SmoothMode;
      // The other commands rebuild the lookup only while SmoothMode is on, so it may be out of
      // date here and is rebuilt before drawing.
      if (SmoothMode) {
        RebuildColorLookup();
        ResizeImage();
      }
      DrawCells();
      RepaintImage();
      Fire(OnAfterChangeCB);
      break;
  }
  if (OnColorBarCommand) OnColorBarCommand(*this, command);
}

}  // namespace qv
