/*
 * Checks that ExchangeWriter flattens scalars and arrays into a plain sequence of 8-byte doubles
 * and that ExchangeReader rebuilds them. The sequence holds counts and values but no type marks,
 * so reads must follow the kinds and order of the writes. Malformed input has to end in an
 * ExchangeFormatError. ValuesOf and BytesOf convert between raw bytes and doubles, which lets the
 * tests inspect the writer's output and feed the reader input of their own making.
 */
#include "numeric/exchange_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qv {
namespace {

// The division drops an incomplete value at the end. Copying with memcpy avoids reading char
// storage through a double pointer, and the guard keeps a possibly null data() of an empty vector
// out of memcpy.
std::vector<double> ValuesOf(const std::string& bytes) {
  std::vector<double> v(bytes.size() / 8);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 8);
  return v;
}

std::string BytesOf(const std::vector<double>& values) {
  std::string bytes(values.size() * 8, '\0');
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

TEST(ExchangeCodec, WritesTheEncodingOfEveryCode) {
  struct Case {
    const char* name;
    void (*write)(ExchangeWriter&);
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"empty AD", [](ExchangeWriter& w) { w.Reals(arofdoubleM()); }, {0.0}},
      {"empty AAD", [](ExchangeWriter& w) { w.RealGrid(ararofdoubleM()); }, {0.0}},
      {"AAD with an empty column",
       [](ExchangeWriter& w) {
         // The outer count 2 comes first, then each column with its own count: 0 for the empty
         // one, 1 and 2.5 for the other.
         w.RealGrid(ararofdoubleM{arofdoubleM(), arofdoubleM{2.5}});
       },
       {2.0, 0.0, 1.0, 2.5}},
      {"flags",
       [](ExchangeWriter& w) {
         w.Flags(arofboolM{true, false, true});
       },
       {3.0, 1.0, 0.0, 1.0}},
      {"single flags",
       [](ExchangeWriter& w) {
         // Single flags carry no count, unlike the flag array above.
         w.Flag(true);
         w.Flag(false);
       },
       {1.0, 0.0}},
      {"byte codes keep their low 7 bits",
       [](ExchangeWriter& w) {
         w.Byte(2);
         // 0x85 is 133; without its top bit 5 remains.
         w.Byte(0x85);
       },
       {2.0, 5.0}},
      {"AC pairs",
       [](ExchangeWriter& w) {
         w.Pairs(arofcomplexM{{1.5, -2.0}});
       },
       {1.0, 1.5, -2.0}},
      {"AIP pairs",
       [](ExchangeWriter& w) {
         // The count is in pairs, not in values: 2 is followed by four numbers.
         w.IntPairs(Points{{3, -1}, {0, 7}});
       },
       {2.0, 3.0, -1.0, 0.0, 7.0}},
      {"AAI",
       [](ExchangeWriter& w) {
         w.IntGrid(ararofintM{arofintM{-1, 4}});
       },
       {1.0, 2.0, -1.0, 4.0}},
      {"AS is written as AD", [](ExchangeWriter& w) { w.Reals(arofsingleM{0.5f}); }, {1.0, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExchangeWriter w;
    c.write(w);
    EXPECT_EQ(w.Values(), c.expected);
    // The file is nothing but the values: 8 bytes each.
    EXPECT_EQ(w.Bytes().size(), 8 * w.ValueCount());
    EXPECT_EQ(ValuesOf(w.Bytes()), c.expected);
  }
}

TEST(ExchangeCodec, EveryArrayKindReadsBackExactly) {
  // The data covers an empty column between filled ones, the NoValue marker and both ends of the
  // 32-bit range, which double holds exactly.
  const ararofdoubleM grid{arofdoubleM{1.0, -2.25}, arofdoubleM(), arofdoubleM{NoValue}};
  const ararofintM map{arofintM{-1, 0, 2147483647}, arofintM{-2147483647 - 1}};
  const ararofboolM flags{arofboolM{true, false}, arofboolM{false}};
  const ararofcomplexM pairs{arofcomplexM{{1.0, 2.0}}, arofcomplexM()};
  const Points points{{5, -6}};
  ExchangeWriter w;
  w.RealGrid(grid);
  w.IntGrid(map);
  w.FlagGrid(flags);
  w.PairGrid(pairs);
  w.IntPairs(points);
  w.Reals(arofsingleM{0.1f, 3.0f});
  w.Int(123456);

  const std::string bytes = w.Bytes();
  ExchangeReader r(bytes);
  const ararofdoubleM grid2 = r.RealGrid();
  ASSERT_EQ(grid2.Length(), 3);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(SameValues(grid2[c], grid[c]));
  const ararofintM map2 = r.IntGrid();
  ASSERT_EQ(map2.Length(), 2);
  EXPECT_TRUE(SameValues(map2[0], map[0]));
  EXPECT_TRUE(SameValues(map2[1], map[1]));
  const ararofboolM flags2 = r.FlagGrid();
  EXPECT_TRUE(SameValues(flags2[0], flags[0]));
  EXPECT_TRUE(SameValues(flags2[1], flags[1]));
  const ararofcomplexM pairs2 = r.PairGrid();
  ASSERT_EQ(pairs2.Length(), 2);
  EXPECT_EQ(pairs2[0][0].re, 1.0);
  EXPECT_EQ(pairs2[0][0].im, 2.0);
  EXPECT_TRUE(pairs2[1].IsEmpty());
  const Points points2 = r.IntPairs();
  ASSERT_EQ(points2.Length(), 1);
  EXPECT_EQ(points2[0].x, 5);
  EXPECT_EQ(points2[0].y, -6);
  const arofsingleM singles = r.Singles();
  EXPECT_TRUE(SameValues(singles, arofsingleM{0.1f, 3.0f}));
  EXPECT_EQ(r.Int(), 123456);
  // A read that took too few values would leave some behind here.
  EXPECT_TRUE(r.AtEnd());
}

// The loop consumes the first six values and leaves 1.0 and 0.49 for Byte, which rounds as well.
// Ties go to the even neighbour: 2.5 becomes 2, but 3.5 becomes 4.
TEST(ExchangeCodec, IntegersAreRoundedToTheNearestHalfToEven) {
  const std::vector<double> values{2.4, 2.5, 3.5, -1.5, -0.6, 7.0000001, 1.0, 0.49};
  const std::string bytes = BytesOf(values);
  ExchangeReader r(bytes);
  for (std::int32_t expected : {2, 2, 4, -2, -1, 7}) EXPECT_EQ(r.Int(), expected);
  EXPECT_EQ(r.Byte(), 1);
  EXPECT_EQ(r.Byte(), 0);
}

TEST(ExchangeCodec, ValuesThatCannotBeWhatTheyStandForAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<double> values;
    void (*read)(ExchangeReader&);
  };
  // Counts are checked against the values left: {3, 1, 2} promises three elements with two
  // remaining, and two pairs need four values where three follow. The count 1e9 fits 32 bits, so
  // it is the shortage of values that rules it out.
  const Case cases[] = {
      {"NaN integer", {nan}, [](ExchangeReader& r) { r.Int(); }},
      {"infinite integer", {inf}, [](ExchangeReader& r) { r.Int(); }},
      {"integer above 32 bits", {3e9}, [](ExchangeReader& r) { r.Int(); }},
      {"negative flag", {-1.0}, [](ExchangeReader& r) { r.Byte(); }},
      {"flag above a byte", {256.0}, [](ExchangeReader& r) { r.Byte(); }},
      {"NaN flag", {nan}, [](ExchangeReader& r) { r.Byte(); }},
      {"negative count", {-1.0}, [](ExchangeReader& r) { r.Reals(); }},
      {"count beyond the file", {3.0, 1.0, 2.0}, [](ExchangeReader& r) { r.Reals(); }},
      {"huge count", {1e9, 1.0}, [](ExchangeReader& r) { r.Reals(); }},
      {"pairs beyond the file", {2.0, 1.0, 2.0, 3.0}, [](ExchangeReader& r) { r.Pairs(); }},
      {"inner count beyond the file", {1.0, 5.0, 1.0}, [](ExchangeReader& r) { r.RealGrid(); }},
      {"read past the end", {}, [](ExchangeReader& r) { r.Real(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = BytesOf(c.values);
    ExchangeReader r(bytes);
    r.SetContext("item 9");
    try {
      c.read(r);
      // Reached only when the read did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const ExchangeFormatError& e) {
      // The text names what was read and where.
      EXPECT_NE(std::string(e.what()).find("item 9: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("(value "), std::string::npos) << e.what();
    }
  }
}

// Twelve bytes hold one whole value and half of the next. The count 1 can be read, but the element
// it announces is incomplete, so Reals must throw.
TEST(ExchangeCodec, APartialValueAtTheEndIsNeverRead) {
  std::string bytes = BytesOf({1.0, 4.0});
  bytes.resize(12);
  ExchangeReader r(bytes);
  EXPECT_EQ(r.ValuesLeft(), 1u);
  EXPECT_THROW(r.Reals(), ExchangeFormatError);
}

}  // namespace
}  // namespace qv
