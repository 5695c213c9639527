// Ordering, comparing and filtering the entries of a file list.
#include "filesystem/sh_order.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "filesystem/sh_format.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_path.h"

namespace {

// Orders the entries of a file list, compares two listings and filters entries by attribute.
// sh_sort runs a quicksort over elements of any size and passes its user pointer to the compare
// function. With sh_compare_entries the elements are uint32_t indexes into a record array and that
// pointer is an sh_sort_context, so the sort moves indexes and leaves the records in place. The
// context also supplies the name comparison, for which the plain and the natural one here can
// serve.
bool is_parent_name(const wchar_t* name) { return name[0] == L'.' && name[1] == L'.' && !name[2]; }

// The extension starts after the last '.'; null when the name has none.
const wchar_t* extension_of(const wchar_t* name) {
  const wchar_t* dot = std::wcsrchr(name, L'.');
  return dot ? dot + 1 : nullptr;
}

int sign_of(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int compare_names(const sh_sort_context* c, const wchar_t* a, const wchar_t* b) {
  return sign_of(c->compare_names(a, b, c->name_flags));
}

// The extension rule: names without an extension first, then by extension,
// then by name.
int compare_by_extension(const sh_sort_context* c, int sign, const wchar_t* a, const wchar_t* b) {
  const wchar_t* ea = extension_of(a);
  const wchar_t* eb = extension_of(b);
  // True when just one of the two names has an extension.
  if (!ea != !eb) return sign * (ea ? 1 : -1);
  if (ea && std::wcscmp(ea, eb) != 0) {
    // Extensions of different length are compared by themselves; the name decides only if the
    // comparison calls them equal.
    size_t la = std::wcslen(ea), lb = std::wcslen(eb);
    if (la != lb) {
      int r = compare_names(c, ea, eb);
      if (r != 0) return sign * r;
    } else {
      // Extensions of one length: the extension leads, the name follows.
      std::wstring ra(ea), rb(eb);
      // Joining lets the name comparison's own case rule span both parts. "b.TXT" and "a.txt"
      // become "TXTb" and "txta", so without regard to case "a.txt" comes first; comparing the
      // extensions alone could let their case decide before the names are looked at.
      ra.append(a, static_cast<size_t>(ea - 1 - a));
      rb.append(b, static_cast<size_t>(eb - 1 - b));
      return sign * compare_names(c, ra.c_str(), rb.c_str());
    }
  }
  return sign * compare_names(c, a, b);
}

}  // namespace

// Without the case flag, names are compared in lower case first, and the exact characters break a
// tie. The result is therefore 0 for identical names only: "a.txt" against "A.txt" gives 1.
int sh_compare_names_plain(const wchar_t* a, const wchar_t* b, int flags) {
  if (flags & SH_NAMES_CASE_SENSITIVE) return sign_of(std::wcscmp(a, b));
  for (const wchar_t *p = a, *q = b;; ++p, ++q) {
    wint_t x = std::towlower(static_cast<wint_t>(*p));
    wint_t y = std::towlower(static_cast<wint_t>(*q));
    if (x != y) return x < y ? -1 : 1;
    // Both characters are equal here, so the end of one name is the end of both.
    if (!*p) break;
  }
  return sign_of(std::wcscmp(a, b));
}

// Goes from the loosest comparison to the strictest, each step deciding only what the one before
// left equal.
int sh_compare_names_natural(const wchar_t* a, const wchar_t* b, int flags) {
  bool exact = (flags & SH_NAMES_CASE_SENSITIVE) != 0;
  int r = vfs_natural_compare(a, b, exact ? 1 : 0);
  if (r == 0 && !exact) r = vfs_natural_compare(a, b, 1);
  // "01" and "1" have one value; their characters still order them.
  if (r == 0) r = std::wcscmp(a, b);
  return sign_of(r);
}

// The elements are indexes, not entries. Folders come first and ".." leads them; both rules are
// settled before the sign is applied, so a descending sort word keeps them on top. Reversing
// through sh_sort's ascending argument instead would turn them around too.
int sh_compare_entries(const void* pa, const void* pb, void* context) {
  const auto* c = static_cast<const sh_sort_context*>(context);
  uint32_t layout = c->stat_layout;
  const vfs_entry* a =
      sh_record_entry(c->records, c->record_size, *static_cast<const uint32_t*>(pa));
  const vfs_entry* b =
      sh_record_entry(c->records, c->record_size, *static_cast<const uint32_t*>(pb));
  bool dir_a = vfs_entry_is_dir(layout, a), dir_b = vfs_entry_is_dir(layout, b);
  if (dir_a != dir_b) return dir_a ? -1 : 1;
  bool up_a = is_parent_name(a->name), up_b = is_parent_name(b->name);
  if (up_a != up_b) return up_a ? -1 : 1;
  int32_t word = c->sort_word;
  if (word & SH_SORT_NONE) return 0;
  int sign = (word & SH_SORT_ASCENDING) ? 1 : -1;
  // The flags are tested in a fixed order, so when several are set, time wins over size, size over
  // extension and extension over name. Created and modified take the same path, and
  // folder_creation is handed on to choose the time.
  if (word & (SH_SORT_CREATED | SH_SORT_MODIFIED)) {
    vfs_time ta = sh_entry_shown_time(layout, a, static_cast<int>(c->folder_creation));
    vfs_time tb = sh_entry_shown_time(layout, b, static_cast<int>(c->folder_creation));
    if (ta != tb) return sign * (ta < tb ? -1 : 1);
    return compare_by_extension(c, sign, a->name, b->name);
  }
  if (word & SH_SORT_SIZE) {
    uint64_t sa = vfs_entry_size(layout, a), sb = vfs_entry_size(layout, b);
    if (sa != sb) return sign * (sa < sb ? -1 : 1);
    return compare_by_extension(c, sign, a->name, b->name);
  }
  if (word & SH_SORT_EXTENSION) return compare_by_extension(c, sign, a->name, b->name);
  if (word & SH_SORT_NAME) return sign * compare_names(c, a->name, b->name);
  // By type the list compares the type texts itself.
  return 0;
}

// Swaps byte by byte, so elements may have any size or alignment and no buffer is needed.
void sh_swap_elements(void* data, size_t element_size, long i, long j) {
  if (i == j) return;
  unsigned char* x = static_cast<unsigned char*>(data) + static_cast<size_t>(i) * element_size;
  unsigned char* y = static_cast<unsigned char*>(data) + static_cast<size_t>(j) * element_size;
  for (size_t k = 0; k < element_size; ++k) {
    unsigned char t = x[k];
    x[k] = y[k];
    y[k] = t;
  }
}

// Both bounds are inclusive. Elements that compare equal may change their relative order, so a
// compare function that returns 0 does not preserve the earlier order.
void sh_quicksort(long low, long high, void* data, size_t element_size, sh_compare_fn compare,
                  int direction, void* user) {
  auto at = [&](long i) {
    return static_cast<const unsigned char*>(data) + static_cast<size_t>(i) * element_size;
  };
  while (low < high) {
    // The middle element becomes the pivot and waits at low. Taking it from the middle splits
    // input that is already sorted evenly.
    sh_swap_elements(data, element_size, low, low + (high - low) / 2);
    long last = low;
    // Elements from low + 1 to last sort before the pivot. Swaps start at low + 1, so the pivot at
    // low stays put while others are compared with it.
    for (long i = low + 1; i <= high; ++i)
      if (direction * compare(at(i), at(low), user) < 0)
        sh_swap_elements(data, element_size, ++last, i);
    sh_swap_elements(data, element_size, low, last);
    // The pivot is now in its final place at last. The left part is sorted by recursion and the
    // right part by the loop: for 3 1 2 the pivot 1 lands at index 0, and the loop goes on with 3
    // 2.
    sh_quicksort(low, last - 1, data, element_size, compare, direction, user);
    low = last + 1;
  }
}

void sh_sort(void* data, size_t count, size_t element_size, sh_compare_fn compare, int ascending,
             void* user) {
  // A count of 0 must not get past here, as count - 1 would wrap around.
  if (!data || count < 2) return;
  sh_quicksort(0, static_cast<long>(count) - 1, data, element_size, compare, ascending ? 1 : -1,
               user);
}

// Walks listing a and looks up each name in b. An entry that b lacks or holds with an older time
// is reported as side 0 with its index in a; one that is newer in b is reported as side 1 with its
// index in b. Equal times report nothing, and neither do names found in b alone.
void sh_compare_listings(uint32_t layout_a, uint32_t layout_b, const void* records_a,
                         size_t count_a, const void* records_b, size_t count_b,
                         uint64_t record_size, sh_listing_report_fn report, void* user,
                         uint32_t folder_creation) {
  if (!report) return;
  // Disk names are case-sensitive: "A.txt" and "a.txt" are two files there.
  // Only listings of case-insensitive formats on both sides pair names
  // without regard to case.
  bool ignore_case = layout_a == VFS_LAYOUT_DOS && layout_b == VFS_LAYOUT_DOS;
  int dated_by_creation = static_cast<int>(folder_creation);
  for (size_t i = 0; i < count_a; ++i) {
    const vfs_entry* a = sh_record_entry(records_a, record_size, i);
    if (is_parent_name(a->name)) continue;
    vfs_time ta = sh_entry_shown_time(layout_a, a, dated_by_creation);
    bool found = false;
    for (size_t j = 0; j < count_b && !found; ++j) {
      const vfs_entry* b = sh_record_entry(records_b, record_size, j);
      bool same =
          ignore_case ? wcscasecmp(a->name, b->name) == 0 : std::wcscmp(a->name, b->name) == 0;
      if (!same) continue;
      found = true;
      vfs_time tb = sh_entry_shown_time(layout_b, b, dated_by_creation);
      if (ta > tb)
        report(user, 0, i, ta);
      else if (ta < tb)
        report(user, 1, j, ta);
    }
    if (!found) report(user, 0, i, ta);
  }
}

// Exclusion wins over inclusion. A ".." folder must pass its own flag and then the folder flags as
// well, and the read-only flag affects files alone.
bool sh_entry_matches_attribute_filter(uint32_t stat_layout, const void* record, uint32_t include,
                                       uint32_t exclude) {
  const vfs_entry* e = static_cast<const vfs_entry*>(record);
  if (vfs_entry_is_dir(stat_layout, e)) {
    if (is_parent_name(e->name) && (exclude & SH_FILTER_PARENT)) return false;
    return (include & SH_FILTER_FOLDERS) && !(exclude & SH_FILTER_FOLDERS);
  }
  if (!(include & SH_FILTER_FILES) || (exclude & SH_FILTER_FILES)) return false;
  return !((exclude & SH_FILTER_READ_ONLY) && !vfs_entry_is_writable(stat_layout, e));
}

// Wants exactly one '*' and one '.', wherever they stand, and no path separator: "*.txt" and
// "a*.c" pass, "*.*" and "*.tar.gz" do not.
bool sh_is_extension_pattern(const wchar_t* text) {
  if (!text) return false;
  int stars = 0, dots = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'/' || *p == L'\\') return false;
    if (*p == L'*') ++stars;
    if (*p == L'.') ++dots;
  }
  return stars == 1 && dots == 1;
}

// The append works on the local copy of the pointer, so the caller must store the returned array
// in place of its own. A null element leaves the new slot for the caller to fill.
void* sh_array_append(void* array, size_t* count, size_t element_size, const void* element,
                      size_t step) {
  void* slot = vfs_array_append(&array, count, element_size, step);
  if (slot && element) std::memcpy(slot, element, element_size);
  return array;
}
