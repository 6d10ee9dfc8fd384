#include "numeric/arrays.h"

#include <gtest/gtest.h>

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

TEST(DynArray, NestedRowsAreReferences) {
  ararofdoubleM m = MakeMatrix<arofdoubleM>(2, 3);
  ararofdoubleM shallow = m.Clone();
  shallow[0][0] = 7;  // Clone copies one level only
  EXPECT_EQ(m[0][0], 7);
  EXPECT_EQ(m[1].Length(), 3);
}

}  // namespace
}  // namespace qv
