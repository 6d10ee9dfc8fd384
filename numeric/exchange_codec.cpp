/*
 * Turns typed values and arrays into a flat run of doubles and back. The writer appends to one
 * growing vector, and Bytes gives its image; the reader walks a byte view, with Next advancing
 * position_ one value at a time. Nothing in the stream marks a type, so the reading calls must
 * come in the same order and for the same kinds as the writing calls.
 */
#include "numeric/exchange_codec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

// Both ends of the exchange run on the same little-endian machines; the bytes are the
// doubles' memory images.
static_assert(std::endian::native == std::endian::little,
              "the exchange files are little-endian doubles");

namespace {

// The length goes out before the elements, so ReadArray can size its array first; for a grid, put
// writes a whole row with its own count.
template <class Array, class Put>
void WriteArray(ExchangeWriter& w, const Array& a, Put put) {
  w.Int(a.Length());
  for (const auto& v : a) put(v);
}

}  // namespace

void ExchangeWriter::Reals(const arofdoubleM& a) {
  WriteArray(*this, a, [this](double v) { Real(v); });
}

// Widening float to double is exact, so Singles gives back the same finite values.
void ExchangeWriter::Reals(const arofsingleM& a) {
  WriteArray(*this, a, [this](float v) { Real(v); });
}

void ExchangeWriter::Ints(const arofintM& a) {
  WriteArray(*this, a, [this](std::int32_t v) { Int(v); });
}

void ExchangeWriter::Flags(const arofboolM& a) {
  WriteArray(*this, a, [this](bool v) { Flag(v); });
}

void ExchangeWriter::Pairs(const arofcomplexM& a) {
  WriteArray(*this, a, [this](complex v) { Pair(v); });
}

void ExchangeWriter::IntPairs(const Points& a) {
  WriteArray(*this, a, [this](IntPoint v) { IntPair(v); });
}

// The rows {5, 7} and {} are stored as 2, 2, 5, 7, 0.
void ExchangeWriter::RealGrid(const ararofdoubleM& a) {
  WriteArray(*this, a, [this](const arofdoubleM& v) { Reals(v); });
}

void ExchangeWriter::IntGrid(const ararofintM& a) {
  WriteArray(*this, a, [this](const arofintM& v) { Ints(v); });
}

void ExchangeWriter::FlagGrid(const ararofboolM& a) {
  WriteArray(*this, a, [this](const arofboolM& v) { Flags(v); });
}

void ExchangeWriter::PairGrid(const ararofcomplexM& a) {
  WriteArray(*this, a, [this](const arofcomplexM& v) { Pairs(v); });
}

std::string ExchangeWriter::Bytes() const {
  std::string out(values_.size() * 8, '\0');
  if (!values_.empty()) std::memcpy(out.data(), values_.data(), out.size());
  return out;
}

// The position is reported counting from 1 and points at the value at position_, so a caller that
// has already consumed the bad value steps back first.
void ExchangeReader::Fail(std::string_view what) const {
  std::string text = context_.empty() ? std::string() : context_ + ": ";
  text += what;
  text +=
      " (value " + std::to_string(position_ + 1) + " of " + std::to_string(bytes_.size() / 8) + ")";
  throw ExchangeFormatError(text);
}

double ExchangeReader::Next() {
  if (ValuesLeft() == 0) Fail("the file ends early");
  double v;
  // The bytes may lie at an address not aligned for a double, hence the copy.
  std::memcpy(&v, bytes_.data() + position_ * 8, 8);
  ++position_;
  return v;
}

double ExchangeReader::Real() {
  return Next();
}

std::int32_t ExchangeReader::Int() {
  const double v = Next();
  // Half to even, as the default rounding mode gives.
  const double r = std::nearbyint(v);
  // The test must precede the cast, which is undefined for a value out of range. NaN would pass
  // both comparisons, so isfinite is needed.
  if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() ||
      r > std::numeric_limits<std::int32_t>::max()) {
    --position_;
    Fail("an integer is out of range");
  }
  return static_cast<std::int32_t>(r);
}

std::uint8_t ExchangeReader::Byte() {
  const double v = Next();
  const double r = std::nearbyint(v);
  // The range test is negated so that NaN fails too. Rounding comes first: 255.4 is accepted as
  // 255, and 0.4 becomes 0, an unset flag.
  if (!(r >= 0.0 && r <= 255.0)) {
    --position_;
    Fail("a flag is out of range");
  }
  return static_cast<std::uint8_t>(r);
}

complex ExchangeReader::Pair() {
  const double re = Real();
  return {re, Real()};
}

IntPoint ExchangeReader::IntPair() {
  const std::int32_t x = Int();
  return {x, Int()};
}

int ExchangeReader::Count(std::size_t valuesPerElement) {
  const std::int32_t n = Int();
  // Taken after the count itself is consumed. With 9 values left, 9 / 2 = 4 pairs fit, so a count
  // of 5 pairs fails.
  const std::size_t left = ValuesLeft();
  const std::size_t fit = valuesPerElement == 0 ? left : left / valuesPerElement;
  if (n < 0 || static_cast<std::size_t>(n) > fit) {
    --position_;
    Fail("an element count of " + std::to_string(n) + " does not fit the " + std::to_string(left) +
         " values left");
  }
  return n;
}

namespace {

template <class Array, class Get>
Array ReadArray(ExchangeReader& r, std::size_t valuesPerElement, Get get) {
  const int n = r.Count(valuesPerElement);
  Array a(n);
  for (int i = 0; i < n; ++i) a[i] = get();
  return a;
}

}  // namespace

arofdoubleM ExchangeReader::Reals() {
  return ReadArray<arofdoubleM>(*this, 1, [this] { return Real(); });
}

arofsingleM ExchangeReader::Singles() {
  return ReadArray<arofsingleM>(*this, 1, [this] { return static_cast<float>(Real()); });
}

arofintM ExchangeReader::Ints() {
  return ReadArray<arofintM>(*this, 1, [this] { return Int(); });
}

arofboolM ExchangeReader::Flags() {
  return ReadArray<arofboolM>(*this, 1, [this] { return Flag(); });
}

arofcomplexM ExchangeReader::Pairs() {
  return ReadArray<arofcomplexM>(*this, 2, [this] { return Pair(); });
}

Points ExchangeReader::IntPairs() {
  return ReadArray<Points>(*this, 2, [this] { return IntPair(); });
}

ararofdoubleM ExchangeReader::RealGrid() {
  // A row takes at least one value, its own count, even when empty, so 1 is the bound for the
  // outer count; each row then checks its own elements.
  return ReadArray<ararofdoubleM>(*this, 1, [this] { return Reals(); });
}

ararofintM ExchangeReader::IntGrid() {
  return ReadArray<ararofintM>(*this, 1, [this] { return Ints(); });
}

ararofboolM ExchangeReader::FlagGrid() {
  return ReadArray<ararofboolM>(*this, 1, [this] { return Flags(); });
}

ararofcomplexM ExchangeReader::PairGrid() {
  return ReadArray<ararofcomplexM>(*this, 1, [this] { return Pairs(); });
}

}  // namespace qv
