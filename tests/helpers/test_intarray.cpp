/*
 * Checks a heap-allocated integer array with C-style functions, and two helpers that turn
 * percentages into sizes and back. The array goes through creation, growth, lookup, emptying and
 * release, and is then sorted as an index map through a routine the caller supplies. Results are
 * compared as vectors, and a null pointer reads as an empty one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "helpers/intarray.h"

namespace {

// Null becomes an empty vector, which lets the percentage table below write "no result" as {}.
std::vector<int> Values(const int* data, size_t count) {
  return data ? std::vector<int>(data, data + count) : std::vector<int>();
}

// A quicksort with context in the shape the panes use (glibc's qsort_r).
struct SortCall {
  IntArrayCompare compare;
  int order;
  void* context;
};
// qsort_r passes on a single context pointer, so the comparison, the direction and the caller's
// context travel together in a SortCall. It lives on the stack, which is enough because the sort
// finishes before this returns.
void QsortWithContext(void* data, size_t count, size_t size, IntArrayCompare compare, int order,
                      void* context) {
  SortCall call{compare, order, context};
  qsort_r(
      data, count, size,
      [](const void* a, const void* b, void* c) {
        SortCall* s = static_cast<SortCall*>(c);
        int r = s->compare(a, b, s->context);
        // A nonzero order reverses the result, which gives a descending sort.
        return s->order ? -r : r;
      },
      &call);
}

}  // namespace

TEST(IntArray, LifecycleAndAccess) {
  IntArray* a = NewIntArray();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->data, nullptr);
  EXPECT_EQ(a->count, 0u);
  EXPECT_EQ(IntArrayGet(a, 0), -1);
  EXPECT_EQ(IntArrayFind(a, 0), -1);

  ASSERT_TRUE(ResizeIntArray(a, 4));
  IntArrayFillIdentity(a);
  EXPECT_EQ(Values(a->data, a->count), (std::vector<int>{0, 1, 2, 3}));
  ASSERT_TRUE(ResizeIntArray(a, 6));  // kept entries keep their values
  EXPECT_EQ(Values(a->data, 4), (std::vector<int>{0, 1, 2, 3}));
  a->data[4] = 7;
  a->data[5] = 7;
  EXPECT_EQ(IntArrayGet(a, 3), 3);
  EXPECT_EQ(IntArrayGet(a, 6), -1);   // index equal to the count
  EXPECT_EQ(IntArrayGet(a, -1), -1);  // a negative index is outside too
  // 7 is stored at 4 and 5, and the first match wins. The next search covers only the first four
  // entries and misses both.
  EXPECT_EQ(IntArrayFind(a, 7), 4);
  EXPECT_EQ(IntArrayIndexOf(a->data, 4, 7), -1);

  ASSERT_TRUE(ResizeIntArray(a, 0));
  EXPECT_EQ(a->data, nullptr);
  EXPECT_EQ(a->count, 0u);

  // It takes the address of the pointer so that it can clear the caller's copy.
  FreeIntArray(&a);
  EXPECT_EQ(a, nullptr);
  FreeIntArray(&a);  // a cleared pointer is fine
}

TEST(IntArray, SortHandsEverythingToTheRoutine) {
  IntArray* a = NewIntArray();
  ASSERT_TRUE(ResizeIntArray(a, 5));
  IntArrayFillIdentity(a);
  // Sort the index map by the keys it points into, as the panes do.
  std::vector<int> keys = {30, 10, 50, 20, 40};
  IntArrayCompare byKey = [](const void* x, const void* y, void* c) {
    const std::vector<int>& k = *static_cast<std::vector<int>*>(c);
    return k[*static_cast<const int*>(x)] - k[*static_cast<const int*>(y)];
  };
  SortIntArray(a, byKey, 0, &keys, QsortWithContext);
  // The smallest key, 10, sits at index 1, then 20 at 3, 30 at 0, 40 at 4 and 50 at 2.
  EXPECT_EQ(Values(a->data, a->count), (std::vector<int>{1, 3, 0, 4, 2}));
  SortIntArray(a, byKey, 1, &keys, QsortWithContext);
  EXPECT_EQ(Values(a->data, a->count), (std::vector<int>{2, 4, 0, 3, 1}));
  FreeIntArray(&a);
}

TEST(IntArray, Percentages) {
  // The reserved amount comes off first: 1000 - 100 leaves 900, and 50 percent of that is 450.
  // Percentages adding up to 80 or 110 give no result. With 99 to share, 33 percent rounds down to
  // 32 twice and the last part takes the remaining 35.
  struct Split {
    int total;
    std::vector<int> percentages;
    int reserved;
    std::vector<int> parts;  // empty: none
  } splits[] = {
      {1000, {50, 30, 20}, 100, {450, 270, 180}},
      {1000, {50, 30}, 100, {}},
      {1000, {60, 50}, 0, {}},
      {100, {33, 33, 34}, 1, {32, 32, 35}},
      {500, {100}, 0, {500}},
      {500, {}, 0, {}},
  };
  for (const Split& s : splits) {
    int* parts = SplitByPercent(s.total, s.percentages.data(), s.percentages.size(), s.reserved);
    EXPECT_EQ(Values(parts, s.percentages.size()), s.parts) << s.total;
    // The caller owns the returned block. Freeing null, as in the rows without a result, does
    // nothing.
    free(parts);
  }

  struct ToPercent {
    std::vector<int> values;
    int total;
    std::vector<int> result;
    int sum;
  } percents[] = {
      {{100, 50, 50}, 200, {50, 25, 25}, 100},
      {{1, 1, 1}, 3, {33, 33, 34}, 100},
      {{5, 7}, 0, {0, 0}, 0},
  };
  // Each case is copied because SplitToPercent overwrites the values it is given. For three ones
  // the last share becomes 34 so that the sum is 100, and a zero total gives zeros instead of a
  // division.
  for (ToPercent p : percents) {
    EXPECT_EQ(SplitToPercent(p.values.data(), p.values.size(), p.total), p.sum);
    EXPECT_EQ(p.values, p.result);
  }
}
