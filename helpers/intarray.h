// A plain growable array of ints (the panes' sort index maps and
// selections) and the percentage splits of column widths.
#pragma once

#include <cstddef>

// Allocated with the C allocator; data may be null when count is 0.
struct IntArray {
  int* data;
  size_t count;
};

// Comparison of two entries; the caller's sort routine passes its context.
typedef int (*IntArrayCompare)(const void* a, const void* b, void* context);
// A quicksort that hands user data to the comparison: entries, count, entry
// size, comparison, order value and context.
typedef void (*IntArraySortRoutine)(void* data, size_t count, size_t size, IntArrayCompare compare,
                                    int order, void* context);

// A new empty array; null when memory is exhausted.
IntArray* NewIntArray();
// Clears the owner's pointer first, then frees the data and the record.
void FreeIntArray(IntArray** array);
// n > 0: reallocates to n entries (kept entries keep their values, new ones
// are not initialised); n = 0: frees the data. The count becomes n. Returns
// false, array unchanged, when memory is exhausted.
bool ResizeIntArray(IntArray* array, size_t n);
void IntArrayFillIdentity(IntArray* array);
// The entry, or -1 when the index is negative or not below the count.
int IntArrayGet(const IntArray* array, long index);
// First index holding value, or -1.
long IntArrayIndexOf(const int* data, size_t count, int value);
long IntArrayFind(const IntArray* array, int value);
void SortIntArray(IntArray* array, IntArrayCompare compare, int order, void* context,
                  IntArraySortRoutine sort);

// Splits total - reserved by the percentages (the last part takes the
// rest); a new array (free() it) only when the percentages add up to
// exactly 100, else null.
int* SplitByPercent(int total, const int* percentages, size_t count, int reserved);
// Turns each value into its percentage of total (the last takes what the
// others leave of 100; all 0 when total is 0); returns the new sum.
int SplitToPercent(int* values, size_t count, int total);
