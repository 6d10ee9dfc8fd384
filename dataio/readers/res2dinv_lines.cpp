/*
 * Supplies the text-to-number steps, the forward cursor and the point lists that the Res2dInv
 * readers build on. The cursor hands out stored lines in order, and its number reading turns a
 * line into values with commas counted as blanks, or into a reason that names the place. The point
 * lists drop near duplicates through a sorted index but keep the points in order of arrival.
 */
#include "dataio/readers/res2dinv_lines.h"

#include <cmath>

#include "dataio/readers/reader_fields.h"
#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Longest excerpt of a line quoted in a reason.
constexpr std::size_t kQuoted = 40;

std::string Quoted(std::string_view text) {
  return "\"" + QuotableText(TrimmedField(text), kQuoted) + "\"";
}

}  // namespace

arofdoubleM Res2dInvNumbers(std::string_view line) {
  return SplitToDoubles(CommasToBlanks(line), 0);
}

std::optional<arofdoubleM> StrictNumbers(std::string_view line, std::string* bad) {
  const arofstrM fields = SplitToStrings(CommasToBlanks(line), 0);
  arofdoubleM numbers;
  for (const std::string& f : fields) {
    const double v = StrToValue(f, 0, 0, false);
    // A field that cannot be converted comes back as NoValue; the text 123456789 is let through
    // even when its value equals NoValue.
    if (v == NoValue && f != "123456789") {
      if (bad) *bad = Quoted(f);
      return std::nullopt;
    }
    numbers.Append(v);
  }
  return numbers;
}

int RoundedInt(double value, int fallback) {
  // The bound of 1e9 also keeps the cast within the range of int. 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return fallback;
  return static_cast<int>(std::nearbyint(value));  // the default mode rounds half to even
}

void XZPointSet::Add(double x, double z) {
  if (x == NoValue || !std::isfinite(x) || !std::isfinite(z)) return;
  // A point is a duplicate only if both x and z lie within the tolerance, so electrodes at one x
  // and different depths all stay. Several stored x may be near, hence the loop; within one x the
  // first z above the lower bound is enough, as the set is sorted.
  for (auto it = byX_.upper_bound(x - tolerance_); it != byX_.end() && it->first < x + tolerance_;
       ++it) {
    const auto near = it->second.upper_bound(z - tolerance_);
    if (near != it->second.end() && *near < z + tolerance_) return;
  }
  byX_[x].insert(z);
  points_.Append(complex{x, z});
}

void XPointList::Add(double x, double z) {
  if (x == NoValue || !std::isfinite(x) || !std::isfinite(z)) return;
  // Here x alone decides: the first height given for a position stays and later ones are dropped.
  const auto near = xs_.upper_bound(x - tolerance_);
  if (near != xs_.end() && *near < x + tolerance_) return;
  Append(x, z);
}

// Adds without the checks of Add, so the caller answers for finite values and for duplicates.
void XPointList::Append(double x, double z) {
  xs_.insert(x);
  points_.Append(complex{x, z});
}

bool Res2dInvCursor::Next(std::string& line) {
  if (AtEnd()) return false;
  line = lines_[next_++];
  return true;
}

bool Res2dInvCursor::NextLower(std::string& line) {
  if (!Next(line)) return false;
  line = LowerCaseAscii(line);
  return true;
}

// Blank lines are skipped and numbers after the first are ignored. A line of text is consumed too,
// although it ends the search with a reason.
std::optional<double> Res2dInvCursor::ReadNumber(std::string_view what, std::string& reason) {
  std::string line;
  while (Next(line)) {
    if (IsBlankField(line)) continue;
    const arofdoubleM n = Res2dInvNumbers(line);
    if (!n.IsEmpty()) return n[0];
    reason = Where(LineNumber()) + Quoted(line) + " where the " + std::string(what) +
             " belongs is no number";
    return std::nullopt;
  }
  reason = Lead() + "the file ends after line " + std::to_string(LineNumber()) + ", where the " +
           std::string(what) + " belongs";
  return std::nullopt;
}

std::string Res2dInvCursor::Where(int line) const {
  return (label_.empty() ? std::string() : label_ + " ") + "line " + std::to_string(line) + ": ";
}

}  // namespace qv
