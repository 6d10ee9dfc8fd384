/*
 * Checks the codec that turns project values into a flat run of 8-byte reals and back. RealWriter
 * appends to one buffer, and a list goes out as its count followed by its items. Nothing in the
 * stream names a value's kind, so RealReader must be asked for the same kinds in the order they
 * were written. The later tests feed it hand-made reals or bytes to pin down truncation, refused
 * values, count limits and the text encoding of older versions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mainwindow/project_codec.h"
#include "mainwindow/tests/project_test_support.h"

namespace qv {
namespace {

using testing::ToBytes;
using testing::ToReals;

TEST(ProjectCodec, EveryKindIsWrittenAsReals) {
  RealWriter out;
  out.Int(-7);
  out.Bool(true);
  out.Reserved(2);
  out.Bytes("A\xC0");
  out.Reals(arofdoubleM{1.5, NoValue});
  out.Pairs(arofcomplexM{{1.0, 2.0}});
  out.Ints(arofintM{3});
  out.IntPairs(Points{{4, 5}});
  out.Bools(arofboolM{false, true});
  out.Grid(ararofdoubleM{arofdoubleM{}, arofdoubleM{6.0}});
  out.Strings(arofstrM{"", "b"});
  out.Bytes("");
  // Nested lists carry a count at each level: the grid gives 2 (rows), 0 (empty first row), then
  // 1, 6. Text is a count and one real per byte, with bytes taken as unsigned, so "A\xC0" gives 2,
  // 65, 192.
  const std::vector<double> expected{-7, 1, 0, 0, 2, 65, 192, 2, 1.5, NoValue, 1, 1, 2, 1,  3,
                                     1,  4, 5, 2, 0, 1,  2,   0, 1,   6,       2, 0, 1, 98, 0};
  EXPECT_EQ(ToReals(out.Buffer()), expected);
  // Little-endian IEEE: 1.0 is 00 .. 00 F0 3F.
  RealWriter one;
  one.Real(1.0);
  const std::vector<unsigned char> bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(one.Buffer(), bytes);
}

TEST(ProjectCodec, ReadsBackWhatItWrote) {
  RealWriter out;
  out.Bytes("Zürich");
  out.Reals(arofdoubleM{-0.0, 1e-300, NoValue});
  out.Pairs(arofcomplexM{{1.0, -2.0}, {3.5, 4.5}});
  out.Grids(arararofdoubleM{ararofdoubleM{arofdoubleM{1.0}}, ararofdoubleM{}});
  out.PairGrid(ararofcomplexM{arofcomplexM{{7.0, 8.0}}});
  out.BoolGrid(ararofboolM{arofboolM{true}, arofboolM{}});
  out.WideStrings(arofstrM{"κ"});
  const std::vector<unsigned char> bytes = out.TakeBuffer();
  RealReader in(bytes.data(), bytes.size());
  EXPECT_EQ(in.Bytes(), "Zürich");
  const arofdoubleM reals = in.Reals();
  ASSERT_EQ(reals.Length(), 3);
  // The sign bit is tested because -0.0 == 0.0 holds, so a plain comparison would miss a lost
  // sign.
  EXPECT_TRUE(std::signbit(reals[0]));
  EXPECT_EQ(reals[1], 1e-300);
  EXPECT_EQ(reals[2], NoValue);
  const arofcomplexM pairs = in.Pairs();
  ASSERT_EQ(pairs.Length(), 2);
  EXPECT_EQ(pairs[1].re, 3.5);
  EXPECT_EQ(pairs[0].im, -2.0);
  const arararofdoubleM grids = in.Grids();
  ASSERT_EQ(grids.Length(), 2);
  EXPECT_EQ(grids[0][0][0], 1.0);
  EXPECT_TRUE(grids[1].IsEmpty());
  EXPECT_EQ(in.PairGrid()[0][0].im, 8.0);
  const ararofboolM flags = in.BoolGrid();
  EXPECT_TRUE(flags[0][0]);
  EXPECT_TRUE(flags[1].IsEmpty());
  EXPECT_EQ(in.WideStrings(148)[0], "κ");
  EXPECT_EQ(in.RealsLeft(), 0u);
  // With no reals left, a further read must throw instead of running past the buffer.
  EXPECT_THROW(in.Real(), ProjectFormatError);
}

TEST(ProjectCodec, IntegersAndSwitchesAreTruncated) {
  // Truncation goes toward zero, so -2.9 gives -2, not -3. Switches are truncated first and then
  // cut to their low byte: 257 leaves 1 and is true, while 256 leaves 0.
  const std::vector<unsigned char> bytes =
      ToBytes({2.9, -2.9, 0.5, -1.0, 256.0, 257.0, 123456789.0, 33.99});
  RealReader in(bytes.data(), bytes.size());
  EXPECT_EQ(in.Int(), 2);
  EXPECT_EQ(in.Int(), -2);
  EXPECT_FALSE(in.Bool());  // 0.5 truncates to 0
  EXPECT_TRUE(in.Bool());
  EXPECT_FALSE(in.Bool());  // kept as a byte: 256 is 0
  EXPECT_TRUE(in.Bool());
  EXPECT_EQ(in.Int(), 123456789);
  EXPECT_TRUE(in.Tag(33));
}

// Reals that cannot be what they stand for end the read; a tag that is not one is
// dropped (old layouts hold other values there).
TEST(ProjectCodec, ImpossibleValuesAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The two values near 2^31 lie just outside the int range on either side: the largest int is
  // 2147483647 and the smallest is -2147483648.
  for (const double bad : {nan, inf, -inf, 2147483648.0, -2147483649.0, 1e300}) {
    SCOPED_TRACE(bad);
    const std::vector<unsigned char> bytes = ToBytes({bad});
    RealReader ints(bytes.data(), bytes.size());
    EXPECT_THROW(ints.Int(), ProjectFormatError);
    RealReader tags(bytes.data(), bytes.size());
    EXPECT_FALSE(tags.Tag(555));
  }
  for (const double bad : {nan, inf, 1e300}) {
    const std::vector<unsigned char> bytes = ToBytes({bad, 1.0, bad});
    RealReader switches(bytes.data(), bytes.size());
    EXPECT_THROW(switches.Bool(), ProjectFormatError);
    // Skipping 8 bytes drops the first real, so the reader sees a valid count of 1 and then fails
    // on the character itself.
    RealReader text(bytes.data() + 8, bytes.size() - 8);  // one character, not a number
    EXPECT_THROW(text.Bytes(), ProjectFormatError);
  }
}

// A count must be whole, not negative and no larger than what the rest of the file can
// hold; nothing is allocated for a refused count.
TEST(ProjectCodec, CountsAreCheckedBeforeAllocating) {
  struct Case {
    double count;
    const char* message;
  };
  // Three reals follow the count, so 4 is the smallest count that cannot fit even at one real per
  // item. 2147483647 still converts to int and is refused for its size; one more no longer
  // converts, hence the other message.
  const Case cases[] = {
      {-1.0, "negative count"},
      {4.0, "larger than the rest of the file"},
      {2147483647.0, "count of"},
      {2147483648.0, "should be an integer"},
      {1e300, "should be an integer"},
      {std::numeric_limits<double>::quiet_NaN(), "should be an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const std::vector<unsigned char> bytes = ToBytes({c.count, 1.0, 2.0, 3.0});
    for (int kind = 0; kind < 6; ++kind) {
      // A fresh reader for each kind, so that every one meets the bad count as its first real.
      RealReader in(bytes.data(), bytes.size());
      try {
        switch (kind) {
          case 0:
            in.Reals();
            break;
          case 1:
            in.Pairs();
            break;
          case 2:
            in.Bytes();
            break;
          case 3:
            in.Strings();
            break;
          case 4:
            in.Grid();
            break;
          case 5:
            in.Bools();
            break;
        }
        // Reached only when nothing was thrown; it records the failure without ending the test, so
        // the remaining kinds still run.
        ADD_FAILURE() << "kind " << kind << " accepted the count";
      } catch (const ProjectFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
    }
  }
  // Pairs take two reals each: two pairs do not fit in three reals.
  const std::vector<unsigned char> bytes = ToBytes({2.0, 1.0, 2.0, 3.0});
  RealReader in(bytes.data(), bytes.size());
  EXPECT_THROW(in.Pairs(), ProjectFormatError);
  // A count past the cap is refused even when the file is long enough.
  RealReader capped(bytes.data(), bytes.size());
  // The count read is 2 with three reals behind it, so the file's length would allow it and only
  // the cap of 1 can refuse it.
  EXPECT_THROW(capped.Count(1, 1, "things"), ProjectFormatError);
}

TEST(ProjectCodec, OldWideStringsAreInTheCodePage) {
  RealWriter out;
  out.Bytes("\xCF\xF0\xEE\xE5\xEA\xF2 1.qvd");  // "Проект 1.qvd" in Windows-1251
  const std::vector<unsigned char> bytes = out.TakeBuffer();
  RealReader old(bytes.data(), bytes.size());
  // The version decides how the same bytes are read: 147 converts them from Windows-1251 to UTF-8,
  // 148 returns them untouched.
  EXPECT_EQ(old.Wide(147), "Проект 1.qvd");
  RealReader current(bytes.data(), bytes.size());
  EXPECT_EQ(current.Wide(148), "\xCF\xF0\xEE\xE5\xEA\xF2 1.qvd");
  // Byte 0x98 has no character in Windows-1251 and becomes U+FFFD, which is EF BF BD in UTF-8; its
  // neighbours convert normally.
  EXPECT_EQ(CodePageToUtf8("\xA8\xB8\x98\x80"),
            "Ёё\xEF\xBF\xBD"
            "Ђ");
}

}  // namespace
}  // namespace qv
