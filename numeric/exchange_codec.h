#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/arrays.h"

// The encoding of the exchange files between the main program and its console engines
// ("calc64.bin", "resp.bin"): nothing but 8-byte little-endian IEEE doubles. Integers,
// flags and counts are stored as doubles and rounded to the nearest integer on reading;
// an array is its element count followed by its elements, arrays of arrays recursively;
// an empty array is the single value 0.0; a pair (complex value or point) is two doubles.
//
// The files carry no header, version or checksum, so the reader trusts nothing: every
// count is checked against the values left before anything is allocated, and every value
// that must become an integer must be finite and in range. A violation throws
// ExchangeFormatError, whose text names the item being read and the value position.
namespace qv {

class ExchangeFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ExchangeWriter {
 public:
  void Real(double v) { values_.push_back(v); }
  void Int(std::int32_t v) { Real(static_cast<double>(v)); }
  void Flag(bool b) { Real(b ? 1.0 : 0.0); }
  // A flag or small code kept in one byte by the reader: its low 7 bits.
  void Byte(std::int32_t v) { Real(static_cast<double>(v & 0x7F)); }
  void Pair(complex c) {
    Real(c.re);
    Real(c.im);
  }
  void IntPair(IntPoint p) {
    Int(p.x);
    Int(p.y);
  }

  void Reals(const arofdoubleM& a);        // AD
  void Reals(const arofsingleM& a);        // AS: written as AD
  void Ints(const arofintM& a);            // AI
  void Flags(const arofboolM& a);          // AB
  void Pairs(const arofcomplexM& a);       // AC
  void IntPairs(const Points& a);          // AIP
  void RealGrid(const ararofdoubleM& a);   // AAD
  void IntGrid(const ararofintM& a);       // AAI
  void FlagGrid(const ararofboolM& a);     // AAB
  void PairGrid(const ararofcomplexM& a);  // AAC

  std::size_t ValueCount() const { return values_.size(); }
  const std::vector<double>& Values() const { return values_; }
  // The file image: 8 bytes per value, little-endian.
  std::string Bytes() const;

 private:
  void Count(int n) { Int(n); }
  std::vector<double> values_;
};

class ExchangeReader {
 public:
  // `bytes` must outlive the reader. A trailing partial value is never read.
  explicit ExchangeReader(std::string_view bytes) : bytes_(bytes) {}

  // What is being read, for the error texts ("item 47 (cell parameter map)").
  void SetContext(std::string context) { context_ = std::move(context); }

  std::size_t ValuesLeft() const { return bytes_.size() / 8 - position_; }
  std::size_t Position() const { return position_; }
  bool AtEnd() const { return ValuesLeft() == 0; }

  double Real();
  // Rounded to the nearest integer (half to even); a value that is not finite or lies
  // outside the 32-bit range fails.
  std::int32_t Int();
  // Rounded; 0 .. 255, kept in one byte.
  std::uint8_t Byte();
  bool Flag() { return Byte() != 0; }
  complex Pair();
  IntPoint IntPair();

  arofdoubleM Reals();
  arofsingleM Singles();  // AS: doubles converted to single precision
  arofintM Ints();
  arofboolM Flags();  // any non-zero byte is set
  arofcomplexM Pairs();
  Points IntPairs();
  ararofdoubleM RealGrid();
  ararofintM IntGrid();
  ararofboolM FlagGrid();
  ararofcomplexM PairGrid();

  // An element count whose elements take at least `valuesPerElement` values each:
  // negative counts and counts the rest of the file cannot hold fail.
  int Count(std::size_t valuesPerElement);

  [[noreturn]] void Fail(std::string_view what) const;

 private:
  double Next();
  std::string_view bytes_;
  std::size_t position_ = 0;  // in values
  std::string context_;
};

}  // namespace qv
