#include "numeric/arrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(DynArray, AssignmentSharesAndResizingASharedArrayCopies) {
  arofdoubleM a{1, 2, 3};
  arofdoubleM b = a;
  b[0] = 10;
  EXPECT_EQ(a[0], 10);  // shared elements
  EXPECT_TRUE(a.SharesWith(b));

  b.SetLength(5);  // b gets its own elements, a keeps the old ones
  b[1] = 20;
  EXPECT_EQ(a.Length(), 3);
  EXPECT_EQ(a[1], 2);
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[4], 0);
  EXPECT_FALSE(a.SharesWith(b));
}

TEST(DynArray, GrowingAfterShrinkingGivesZeroedElements) {
  arofstrM s{"a", "b", "c"};
  s.SetLength(1);
  s.SetLength(3);
  EXPECT_EQ(s[0], "a");
  EXPECT_EQ(s[1], "");
  EXPECT_EQ(s[2], "");

  arofboolM flags(4);
  for (bool f : flags) EXPECT_FALSE(f);
  EXPECT_EQ(flags.High(), 3);
  EXPECT_EQ(arofintM().High(), -1);
}

TEST(DynArray, CloneIsIndependentAndAppendGrows) {
  arofintM a{1, 2};
  arofintM c = a.Clone();
  c[0] = 5;
  EXPECT_EQ(a[0], 1);
  for (int i = 0; i < 1000; ++i) a.Append(i);
  EXPECT_EQ(a.Length(), 1002);
  EXPECT_EQ(a[1001], 999);
}

// The value handed to Append may be an element of the array it grows; the growth frees
// the storage it lives in. Each array here is full (initialised to its capacity).
TEST(DynArray, AppendingAnElementOfTheArrayItself) {
  arofdoubleM d{1.5, 2.5};
  d.Append(d[0]);
  EXPECT_EQ(d.ToVector(), (std::vector<double>{1.5, 2.5, 1.5}));

  arofstrM s{"a string too long for the small-string buffer", "b"};
  s.Append(s[0]);
  ASSERT_EQ(s.Length(), 3);
  EXPECT_EQ(s[2], "a string too long for the small-string buffer");
  EXPECT_EQ(s[0], s[2]);

  ararofdoubleM m{arofdoubleM{7, 8}};
  m.Append(m[0]);  // a row is a reference: the new entry shares the first row
  ASSERT_EQ(m.Length(), 2);
  EXPECT_TRUE(m[1].SharesWith(m[0]));
  EXPECT_EQ(m[1][1], 8);
}

TEST(DynArray, NestedRowsAreReferences) {
  ararofdoubleM m = MakeMatrix<arofdoubleM>(2, 3);
  ararofdoubleM shallow = m.Clone();
  shallow[0][0] = 7;  // Clone copies one level only
  EXPECT_EQ(m[0][0], 7);
  EXPECT_EQ(m[1].Length(), 3);
}

}  // namespace
}  // namespace qv
