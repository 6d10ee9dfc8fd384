/*
 * Turns program values into a flat run of 8-byte reals and back. The writer's calls all end in
 * Raw, which appends to one buffer; the reader moves one position through memory it does not own.
 * Nothing in the data marks the type of a value, so reads must follow the exact order and kinds of
 * the writes. Nested arrays are built from the calls for their rows, each with its own count. On
 * the reading side a count is checked before its array is allocated, and a failure leaves by
 * exception.
 */
#include "mainwindow/project_codec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace qv {

namespace {

// The raw copies rest on these two facts: a double is the 8-byte unit of the file, and a complex
// is two of them without padding, so whole arrays can be copied as one block.
static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
static_assert(sizeof(complex) == 16);

// Reverses each group of eight bytes on a big-endian machine and does nothing on others. The same
// swap serves both directions; the count must be a multiple of 8.
void ToLittleEndian(unsigned char* bytes, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; i += 8)
      for (int k = 0; k < 4; ++k) std::swap(bytes[i + k], bytes[i + 7 - k]);
  }
}

// Truncation toward zero of a real that must hold an integer of the given range.
bool TruncatedInRange(double v, double lowest, double highest, std::int64_t& out) {
  // Converting NaN or infinity to an integer is undefined, so they are refused before the cast.
  if (!std::isfinite(v)) return false;
  const double t = std::trunc(v);
  // The range is tested after truncation, so 2147483647.5 still passes as 2147483647.
  if (t < lowest || t > highest) return false;
  out = static_cast<std::int64_t>(t);
  return true;
}

// Windows-1251 0x80..0xFF as Unicode code points (0x98 is unassigned: U+FFFD).
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Handles code points of up to 16 bits, in one to three bytes. For example, 0x0410 takes the
// two-byte branch and becomes D0 90.
void AppendUtf8(std::string& out, char16_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// ---- Writer

void RealWriter::Raw(const void* data, std::size_t bytes) {
  const std::size_t at = buffer_.size();
  buffer_.resize(at + bytes);
  // An empty array may hand over a null pointer, which memcpy must not get even for zero bytes.
  if (bytes > 0) std::memcpy(buffer_.data() + at, data, bytes);
  ToLittleEndian(buffer_.data() + at, bytes);
}

void RealWriter::Real(double v) {
  Raw(&v, 8);
}

void RealWriter::Reserved(int count) {
  for (int i = 0; i < count; ++i) Real(0.0);
}

void RealWriter::Pair(complex c) {
  Real(c.re);
  Real(c.im);
}

void RealWriter::IntPair(IntPoint p) {
  Int(p.x);
  Int(p.y);
}

void RealWriter::Bytes(std::string_view s) {
  Real(static_cast<double>(s.size()));
  // The step through unsigned char keeps high bytes positive: 0xC0 is written as 192, not as -64.
  for (const char c : s) Real(static_cast<double>(static_cast<unsigned char>(c)));
}

void RealWriter::Reals(const arofdoubleM& a) {
  Int(a.Length());
  Raw(a.data(), 8 * static_cast<std::size_t>(a.Length()));
}

void RealWriter::Pairs(const arofcomplexM& a) {
  Int(a.Length());
  Raw(a.data(), 16 * static_cast<std::size_t>(a.Length()));
}

void RealWriter::Ints(const arofintM& a) {
  Int(a.Length());
  for (const std::int32_t v : a) Int(v);
}

void RealWriter::IntPairs(const Points& a) {
  Int(a.Length());
  for (const IntPoint& p : a) IntPair(p);
}

void RealWriter::Bools(const arofboolM& a) {
  Int(a.Length());
  for (const bool b : a) Bool(b);
}

// Every row brings its own count, so rows of different lengths are kept as they are.
void RealWriter::Grid(const ararofdoubleM& a) {
  Int(a.Length());
  for (const arofdoubleM& row : a) Reals(row);
}

void RealWriter::Grids(const arararofdoubleM& a) {
  Int(a.Length());
  for (const ararofdoubleM& grid : a) Grid(grid);
}

void RealWriter::PairGrid(const ararofcomplexM& a) {
  Int(a.Length());
  for (const arofcomplexM& row : a) Pairs(row);
}

void RealWriter::BoolGrid(const ararofboolM& a) {
  Int(a.Length());
  for (const arofboolM& row : a) Bools(row);
}

void RealWriter::Strings(const arofstrM& a) {
  Int(a.Length());
  for (const std::string& s : a) Bytes(s);
}

// ---- Reader

void RealReader::Fail(std::string_view what) const {
  throw ProjectFormatError(std::string(what) + " (at byte " + std::to_string(position_) + ")");
}

void RealReader::Need(std::size_t reals, std::string_view what) const {
  // The comparison is made in whole reals, so a huge request cannot overflow as a byte count
  // could.
  if (reals > RealsLeft()) Fail(std::string("the file ends inside ") + std::string(what));
}

double RealReader::Real() {
  Need(1, "a value");
  unsigned char bytes[8];
  // The data may start at any address, so the bytes are copied out instead of being read through a
  // double pointer.
  std::memcpy(bytes, data_ + position_, 8);
  ToLittleEndian(bytes, 8);
  double v;
  std::memcpy(&v, bytes, 8);
  position_ += 8;
  return v;
}

std::int32_t RealReader::Int() {
  const double v = Real();
  std::int64_t t = 0;
  if (!TruncatedInRange(v, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), t)) {
    // Steps back over the value so that the message names the byte where it begins.
    position_ -= 8;
    Fail("a value that should be an integer is not one");
  }
  return static_cast<std::int32_t>(t);
}

bool RealReader::Bool() {
  const double v = Real();
  std::int64_t t = 0;
  // The limits lie just inside the 64-bit range, which keeps the cast defined.
  if (!TruncatedInRange(v, -9.0e18, 9.0e18, t)) {
    position_ -= 8;
    Fail("a value that should be a switch is not one");
  }
  // Only the low byte counts: 0.5 truncates to 0 and is false, 256 is false too, and -1 is true.
  return (t & 0xFF) != 0;
}

void RealReader::Block(void* target, std::size_t bytes) {
  Need(bytes / 8, "a list of values");
  // An empty array may have no storage, so nothing is copied into it.
  if (bytes == 0) return;
  std::memcpy(target, data_ + position_, bytes);
  ToLittleEndian(static_cast<unsigned char*>(target), bytes);
  position_ += bytes;
}

void RealReader::Skip(std::size_t count) {
  Need(count, "reserved values");
  position_ += 8 * count;
}

bool RealReader::Tag(std::int32_t tag) {
  // The real is used up whether it matches or not, so a caller cannot test the same value against
  // a second tag.
  const double v = Real();
  return std::isfinite(v) && std::trunc(v) == static_cast<double>(tag);
}

complex RealReader::Pair() {
  const double re = Real();
  return complex{re, Real()};
}

IntPoint RealReader::IntPair() {
  const std::int32_t x = Int();
  return IntPoint{x, Int()};
}

int RealReader::CheckCount(std::int64_t n, std::size_t at, std::size_t minReals, int cap,
                           std::string_view what) {
  const std::string name(what);
  // Negative counts must go first, since the cast to an unsigned type below would turn them into
  // huge ones.
  if (n < 0) {
    position_ = at;
    Fail("negative count of " + name);
  }
  if (n > cap) {
    position_ = at;
    Fail("impossible count of " + name + ": " + std::to_string(n));
  }
  // Dividing what is left avoids the overflow a product could have; minReals must not be 0. With
  // 11 reals left and 2 per element, at most 5 elements pass.
  if (static_cast<std::size_t>(n) > RealsLeft() / minReals) {
    position_ = at;
    Fail("count of " + name + " (" + std::to_string(n) + ") larger than the rest of the file");
  }
  return static_cast<int>(n);
}

int RealReader::Count(std::size_t minReals, int cap, std::string_view what) {
  const std::size_t at = position_;
  return CheckCount(Int(), at, minReals, cap, what);
}

int RealReader::RoundedCount(std::size_t minReals, int cap, std::string_view what) {
  const std::size_t at = position_;
  const double v = Real();
  std::int64_t n = 0;
  // Rounding makes 2.9999 a count of 3, where Int would give 2. NaN stays NaN and is refused.
  if (!TruncatedInRange(std::nearbyint(v), std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), n)) {
    position_ = at;
    Fail("a value that should be a count is not one");
  }
  return CheckCount(n, at, minReals, cap, what);
}

int RealReader::HighIndexCount(std::size_t minReals, int cap, std::string_view what) {
  const std::size_t at = position_;
  // The value is widened before 1 is added, so the largest 32-bit index cannot overflow. An index
  // of -1 gives the valid count 0, and -2 is refused as negative.
  return CheckCount(static_cast<std::int64_t>(Int()) + 1, at, minReals, cap, what);
}

std::string RealReader::Bytes() {
  const int n = Count(1, kMaxArrayLength, "characters");
  std::string s(static_cast<std::size_t>(n), '\0');
  for (int i = 0; i < n; ++i) {
    const double v = Real();
    std::int64_t t = 0;
    if (!TruncatedInRange(v, -9.0e18, 9.0e18, t)) {
      position_ -= 8;
      Fail("a character of a text is not a number");
    }
    // Undoes the writer's cast: 192 becomes the byte 0xC0 again, and so would -64.
    s[static_cast<std::size_t>(i)] = static_cast<char>(static_cast<unsigned char>(t & 0xFF));
  }
  return s;
}

std::string RealReader::Wide(int version) {
  std::string s = Bytes();
  return version >= 148 ? s : CodePageToUtf8(s);
}

arofdoubleM RealReader::Reals() {
  const int n = Count(1, kMaxArrayLength, "values");
  arofdoubleM a(n);
  Block(a.data(), 8 * static_cast<std::size_t>(n));
  return a;
}

arofcomplexM RealReader::Pairs() {
  // Each pair takes two reals, so the count is held against half of what is left.
  const int n = Count(2, kMaxArrayLength, "pairs");
  arofcomplexM a(n);
  Block(a.data(), 16 * static_cast<std::size_t>(n));
  return a;
}

arofintM RealReader::Ints() {
  const int n = Count(1, kMaxArrayLength, "integers");
  arofintM a(n);
  for (int i = 0; i < n; ++i) a[i] = Int();
  return a;
}

Points RealReader::IntPairs() {
  const int n = Count(2, kMaxArrayLength, "integer pairs");
  Points a(n);
  for (int i = 0; i < n; ++i) a[i] = IntPair();
  return a;
}

arofboolM RealReader::Bools() {
  const int n = Count(1, kMaxArrayLength, "switches");
  arofboolM a(n);
  for (int i = 0; i < n; ++i) a[i] = Bool();
  return a;
}

ararofdoubleM RealReader::Grid() {
  // Even an empty row takes one real, its own count, so the rows cannot outnumber the reals left.
  const int n = Count(1, kMaxListLength, "grid rows");
  ararofdoubleM a(n);
  for (int i = 0; i < n; ++i) a[i] = Reals();
  return a;
}

arararofdoubleM RealReader::Grids() {
  const int n = Count(1, kMaxListLength, "grids");
  arararofdoubleM a(n);
  for (int i = 0; i < n; ++i) a[i] = Grid();
  return a;
}

ararofcomplexM RealReader::PairGrid() {
  const int n = Count(1, kMaxListLength, "rows of pairs");
  ararofcomplexM a(n);
  for (int i = 0; i < n; ++i) a[i] = Pairs();
  return a;
}

ararofboolM RealReader::BoolGrid() {
  const int n = Count(1, kMaxListLength, "rows of switches");
  ararofboolM a(n);
  for (int i = 0; i < n; ++i) a[i] = Bools();
  return a;
}

arofstrM RealReader::Strings() {
  const int n = Count(1, kMaxListLength, "texts");
  arofstrM a(n);
  for (int i = 0; i < n; ++i) a[i] = Bytes();
  return a;
}

arofstrM RealReader::WideStrings(int version) {
  const int n = Count(1, kMaxListLength, "texts");
  arofstrM a(n);
  for (int i = 0; i < n; ++i) a[i] = Wide(version);
  return a;
}

std::string CodePageToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes below 0x80 are plain ASCII and pass unchanged; the others index the table from 0, so
    // 0xC0 takes entry 64, which is 0x0410. No byte is refused, and the result may be longer than
    // the input.
    AppendUtf8(out, b < 0x80 ? static_cast<char16_t>(b) : kCp1251High[b - 0x80]);
  }
  return out;
}

}  // namespace qv
