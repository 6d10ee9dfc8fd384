#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numeric/arrays.h"

// The encoding of the binary project file: nothing but 8-byte little-endian IEEE
// doubles ("reals"). Integers, booleans, counts and characters are stored as reals; an
// array is its element count followed by its elements (reals and pairs as one raw
// block); an empty array or string is the single count 0.0.
//
// The file carries no lengths or checksums beyond these counts, so the reader trusts
// nothing: every count is checked against the reals that remain and against a cap
// before anything is allocated, and every real that must become an integer must be
// a finite value in range. A violation throws ProjectFormatError.

namespace qv {

class ProjectFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Assembles a project in memory; the buffer grows as needed.
class RealWriter {
 public:
  void Real(double v);
  void Int(std::int32_t v) { Real(static_cast<double>(v)); }
  void Bool(bool b) { Real(b ? 1.0 : 0.0); }
  void Reserved(int count = 1);                        // `count` reals 0.0
  void Pair(complex c);                                // RP
  void IntPair(IntPoint p);                            // IP
  void Bytes(std::string_view s);                      // S: length, then one real per byte
  void Wide(std::string_view utf8) { Bytes(utf8); }    // W: UTF-8 as S
  void Reals(const arofdoubleM& a);                    // RA
  void Pairs(const arofcomplexM& a);                   // PA
  void Ints(const arofintM& a);                        // IA
  void IntPairs(const Points& a);                      // IPA
  void Bools(const arofboolM& a);                      // BA
  void Grid(const ararofdoubleM& a);                   // R2
  void Grids(const arararofdoubleM& a);                // R3
  void PairGrid(const ararofcomplexM& a);              // P2
  void BoolGrid(const ararofboolM& a);                 // B2
  void Strings(const arofstrM& a);                     // SA
  void WideStrings(const arofstrM& a) { Strings(a); }  // WA (UTF-8 texts)

  const std::vector<unsigned char>& Buffer() const { return buffer_; }
  std::vector<unsigned char> TakeBuffer() { return std::move(buffer_); }

 private:
  void Raw(const void* data, std::size_t bytes);
  std::vector<unsigned char> buffer_;
};

// Reads a project from memory. Every call that runs past the end, meets an impossible
// count or a real that cannot be the integer it stands for throws ProjectFormatError.
class RealReader {
 public:
  RealReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // Whole reals left; a trailing partial real is never read.
  std::size_t RealsLeft() const { return (size_ - position_) / 8; }
  std::size_t Position() const { return position_; }

  double Real();
  std::int32_t Int();  // truncated toward zero
  bool Bool();         // truncated, kept as a byte: non-zero is true
  void Skip(std::size_t count);
  // Reads one real and tells whether it is the tag (truncated, as an integer is read);
  // a real that is no tag is dropped rather than refused: old layouts have other
  // values there.
  bool Tag(std::int32_t tag);
  complex Pair();
  IntPoint IntPair();
  std::string Bytes();
  // W: UTF-8 from version 148 on, the code page (Windows-1251) before.
  std::string Wide(int version);
  arofdoubleM Reals();
  arofcomplexM Pairs();
  arofintM Ints();
  Points IntPairs();
  arofboolM Bools();
  ararofdoubleM Grid();
  arararofdoubleM Grids();
  ararofcomplexM PairGrid();
  ararofboolM BoolGrid();
  arofstrM Strings();
  arofstrM WideStrings(int version);

  // A count of elements that take at least `minReals` reals each: negative counts,
  // counts the rest of the file cannot hold and counts above `cap` are refused.
  int Count(std::size_t minReals, int cap, std::string_view what);
  // The same for a count written as a real and read rounded to the nearest integer.
  int RoundedCount(std::size_t minReals, int cap, std::string_view what);
  // The same for a list written as its highest index (the count - 1; -1 when empty).
  int HighIndexCount(std::size_t minReals, int cap, std::string_view what);

  // Throws ProjectFormatError naming the byte position.
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  void Need(std::size_t reals, std::string_view what) const;
  // Checks a count read at byte `at`; the position goes back there on a failure.
  int CheckCount(std::int64_t n, std::size_t at, std::size_t minReals, int cap,
                 std::string_view what);
  void Block(void* target, std::size_t bytes);  // raw reals, already counted
  const unsigned char* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Largest element counts the reader accepts: values of one array, and entries of a
// list whose entries are arrays, strings or records (each of which allocates).
inline constexpr int kMaxArrayLength = 1 << 28;
inline constexpr int kMaxListLength = 1 << 24;

// Bytes of Windows-1251 text as UTF-8 (the code page of files before version 148).
std::string CodePageToUtf8(std::string_view bytes);

}  // namespace qv
