#include "dataio/reading_acceptance.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "numeric/remote_mark.h"

namespace qv {

namespace {

// A coordinate cell: a missing y or z is 0 (the electrode lies on the line's plane).
double Coordinate(const arofdoubleM& row, int column) {
  if (column >= row.Length()) return 0.0;
  const double v = row[column];
  return v == NoValue || !std::isfinite(v) ? 0.0 : v;
}

bool Placed(const arofdoubleM& row, int e) {
  const double x = row[e];
  return x != NoValue && std::isfinite(x) && !IsRemoteMarked(x);
}

// The distance of two electrodes; infinite when either is missing or remote, so that its
// term of the factor vanishes.
double Distance(const arofdoubleM& row, int i, int j) {
  if (!Placed(row, i) || !Placed(row, j)) return std::numeric_limits<double>::infinity();
  return std::hypot(row[i] - row[j],
                    Coordinate(row, rawcol::FirstY + i) - Coordinate(row, rawcol::FirstY + j),
                    Coordinate(row, rawcol::FirstZ + i) - Coordinate(row, rawcol::FirstZ + j));
}

bool PossibleCoordinate(double v) {
  return v == NoValue || std::fabs(v) <= LargestCoordinate;
}

// Every coordinate the row gives its electrodes lies within reach of a survey.
bool PossiblePositions(const arofdoubleM& row) {
  for (int e = rawcol::C1; e <= rawcol::P2; ++e) {
    if (row[e] == NoValue) continue;
    if (!PossibleCoordinate(WithoutRemoteMark(row[e]))) return false;
    for (int column : {rawcol::FirstY + e, rawcol::FirstZ + e})
      if (column < row.Length() && !PossibleCoordinate(row[column])) return false;
  }
  return true;
}

}  // namespace

double RowGeometricFactor(const arofdoubleM& row) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (row.Length() <= rawcol::P2) return kNaN;
  const double am = Distance(row, rawcol::C1, rawcol::P1);
  const double an = Distance(row, rawcol::C1, rawcol::P2);
  const double bm = Distance(row, rawcol::C2, rawcol::P1);
  const double bn = Distance(row, rawcol::C2, rawcol::P2);
  if (am == 0 || an == 0 || bm == 0 || bn == 0) return kNaN;
  const double sum = 1.0 / am - 1.0 / an - 1.0 / bm + 1.0 / bn;
  if (sum == 0 || !std::isfinite(sum)) return kNaN;
  return 2.0 * std::numbers::pi / sum;
}

ReadingVerdict JudgeReading(arofdoubleM& row, bool signedResistance) {
  if (row[rawcol::C1] == NoValue && row[rawcol::C2] == NoValue) return ReadingVerdict::Dropped;
  if (row[rawcol::P1] == NoValue && row[rawcol::P2] == NoValue) return ReadingVerdict::Dropped;
  if (!PossiblePositions(row)) return ReadingVerdict::ImpossiblePosition;
  double& rhoA = row[rawcol::ApparentResistivity];
  const double res = row[rawcol::Resistance];
  // The no-value mark stands for a value the file does not give.
  const bool hasRhoA = rhoA != NoValue;
  const bool hasRes = res != NoValue;

  if (hasRhoA && !(std::fabs(rhoA) <= LargestApparentResistivity))
    return ReadingVerdict::ImpossibleValue;
  if (hasRes && !std::isfinite(res)) return ReadingVerdict::ImpossibleValue;
  const double k = RowGeometricFactor(row);
  if (hasRes && std::isfinite(k) && !(std::fabs(k * res) <= LargestApparentResistivity))
    return ReadingVerdict::ImpossibleValue;

  if (hasRes) {
    if (res == 0) return ReadingVerdict::Dropped;
    if (!signedResistance) {
      // The apparent resistivity the file gives beside the resistance knows the
      // instrument's sign convention; without it the factor of the electrodes decides.
      const bool negative = hasRhoA && rhoA != 0 ? rhoA < 0 : res < 0 && !(k < 0);
      if (negative) return ReadingVerdict::UnexplainedSign;
    }
    if (hasRhoA) rhoA = std::fabs(rhoA);
    return ReadingVerdict::Kept;
  }
  // No value at all: the row stays for the values of a time-lapse set's later files.
  if (!hasRhoA) return ReadingVerdict::Kept;
  if (rhoA == 0) return ReadingVerdict::Dropped;
  if (rhoA < 0) return ReadingVerdict::UnexplainedSign;
  return ReadingVerdict::Kept;
}

void CountLeftOut(LeftOutReadings& counts, ReadingVerdict verdict) {
  if (verdict == ReadingVerdict::UnexplainedSign) ++counts.unexplainedSign;
  if (verdict == ReadingVerdict::ImpossibleValue) ++counts.impossibleValue;
  if (verdict == ReadingVerdict::ImpossiblePosition) ++counts.impossiblePosition;
}

std::string LeftOutText(const LeftOutReadings& left) {
  std::string text;
  auto add = [&](int count, const char* one, const char* many) {
    if (count <= 0) return;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + (count == 1 ? one : many);
  };
  add(left.badPosition, " reading with a bad electrode position",
      " readings with a bad electrode position");
  add(left.unexplainedSign, " negative reading", " negative readings");
  add(left.impossibleValue, " reading with an impossible value",
      " readings with an impossible value");
  add(left.impossiblePosition, " reading with an impossible electrode position",
      " readings with an impossible electrode position");
  add(left.notInFirstSet, " time-lapse reading whose electrodes the first file has not",
      " time-lapse readings whose electrodes the first file has not");
  return text;
}

bool IsNonFiniteNumberText(std::string_view field) {
  std::string text(field);
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  std::size_t start = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) start = 1;
  if (start >= text.size()) return false;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ptr != last) return false;
  if (result.ec == std::errc()) return !std::isfinite(value);
  if (result.ec != std::errc::result_out_of_range) return false;
  // Out of range: beyond the largest double (a positive exponent) rather than below
  // the smallest one, which reads as 0.
  const std::size_t e = text.find_first_of("eE", start);
  return e != std::string::npos && (e + 1 >= text.size() || text[e + 1] != '-');
}

}  // namespace qv
