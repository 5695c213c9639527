/*
 * Manages a C-allocated array of ints and converts between widths and percentages. The record and
 * its data come from malloc and realloc, so they must be released through FreeIntArray or free,
 * not delete. Most array functions accept a null array and then do nothing or return false or -1.
 */
#include "helpers/intarray.h"

#include <cstdlib>

IntArray* NewIntArray() {
  IntArray* array = static_cast<IntArray*>(malloc(sizeof(IntArray)));
  if (!array) return nullptr;
  array->data = nullptr;
  array->count = 0;
  return array;
}

void FreeIntArray(IntArray** array) {
  if (!array || !*array) return;
  IntArray* a = *array;
  *array = nullptr;
  free(a->data);
  free(a);
}

bool ResizeIntArray(IntArray* array, size_t n) {
  if (!array) return false;
  if (n == 0) {
    free(array->data);
    array->data = nullptr;
    array->count = 0;
    return true;
  }
  // Refuses a count whose size in bytes would wrap around and yield a block that is too small.
  if (n > static_cast<size_t>(-1) / sizeof(int)) return false;
  // On failure realloc leaves the old block valid, so the result is stored only after the check.
  int* data = static_cast<int*>(realloc(array->data, n * sizeof(int)));
  if (!data) return false;
  array->data = data;
  array->count = n;
  return true;
}

void IntArrayFillIdentity(IntArray* array) {
  if (!array) return;
  for (size_t i = 0; i < array->count; ++i) array->data[i] = static_cast<int>(i);
}

// A stored -1 looks the same as an index out of range, so callers that keep negative values must
// check the index themselves.
int IntArrayGet(const IntArray* array, long index) {
  if (!array || index < 0 || static_cast<size_t>(index) >= array->count) return -1;
  return array->data[index];
}

long IntArrayIndexOf(const int* data, size_t count, int value) {
  for (size_t i = 0; i < count; ++i)
    if (data[i] == value) return static_cast<long>(i);
  return -1;
}

long IntArrayFind(const IntArray* array, int value) {
  if (!array) return -1;
  return IntArrayIndexOf(array->data, array->count, value);
}

// The sorting itself is the caller's routine; order and context pass through unread.
void SortIntArray(IntArray* array, IntArrayCompare compare, int order, void* context,
                  IntArraySortRoutine sort) {
  if (!array || !sort || array->count == 0) return;
  sort(array->data, array->count, sizeof(int), compare, order, context);
}

int* SplitByPercent(int total, const int* percentages, size_t count, int reserved) {
  if (count == 0 || !percentages) return nullptr;
  int* parts = static_cast<int*>(malloc(count * sizeof(int)));
  if (!parts) return nullptr;
  long long available = static_cast<long long>(total) - reserved;
  long long sum = 0, used = 0;
  for (size_t i = 0; i < count; ++i) {
    sum += percentages[i];
    if (i + 1 < count) {
      // Each part but the last is truncated towards zero. With total 111, reserved 10 and
      // percentages 50 and 50, the first part is 50 and the last gets 101 - 50 = 51, so no pixel
      // is lost.
      parts[i] = static_cast<int>(available * percentages[i] / 100);
      used += parts[i];
    }
  }
  if (sum != 100) {
    free(parts);
    return nullptr;
  }
  parts[count - 1] = static_cast<int>(available - used);
  return parts;
}

int SplitToPercent(int* values, size_t count, int total) {
  if (!values || count == 0) return 0;
  if (total == 0) {
    for (size_t i = 0; i < count; ++i) values[i] = 0;
    return 0;
  }
  int sum = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    values[i] = static_cast<int>(static_cast<long long>(values[i]) * 100 / total);
    sum += values[i];
  }
  // The last input value is ignored and replaced by the remainder: 1, 1, 1 of total 3 become 33,
  // 33, 34.
  values[count - 1] = 100 - sum;
  return 100;
}
