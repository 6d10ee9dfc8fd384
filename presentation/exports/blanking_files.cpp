/*
 * Formats the cutting polygon as blanking text, once in its own order and once reversed with inner
 * repeats of the first point nudged; the vertical shift is subtracted as the lines are written.
 */
#include "presentation/exports/blanking_files.h"

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

// Inner repeats of the first point are moved off it by this much.
constexpr double kRepeatOffset = 1e-7;

std::string PointLine(double x, double z) {
  return DefaultRealText(x) + " " + DefaultRealText(z) + "\r\n";
}

std::string CountLine(int count) {
  return std::to_string(count) + ",1\r\n";
}

}  // namespace

std::string BlankingOutlineText(const arofcomplexM& polygon, double verticalShift) {
  std::string text = CountLine(polygon.Length());
  for (const complex& p : polygon) text += PointLine(p.re, p.im - verticalShift);
  return text;
}

std::string CuttingBlnText(const arofcomplexM& polygon, double verticalShift) {
  arofcomplexM p = CopyComplexes(polygon);
  // Index 0 and the last index are left out, so a polygon whose last point repeats the first stays
  // closed.
  for (int i = 1; i < p.High(); ++i)
    if (p[i].re == p[0].re && p[i].im == p[0].im) p[i].im -= kRepeatOffset;
  std::string text = CountLine(p.Length());
  for (int i = p.High(); i >= 0; --i) text += PointLine(p[i].re, p[i].im - verticalShift);
  return text;
}

}  // namespace qv
