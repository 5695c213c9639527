// A content plug-in for the tests, with three fields of a text file: its
// size (an integer), the share of letters in it (floating point) and its
// first word (text). Field 0 is the probe: it answers only for files whose
// name ends in ".txt". A fourth field has a type the program does not show
// (and with PVX_TEST_ENDLESS_FIELDS set, every field after it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool read_all(const char* name, std::string* out) {
  FILE* f = fopen(name, "rb");
  if (!f) return false;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, got);
  fclose(f);
  return true;
}

}  // namespace

EXPORT int ContentGetDetectString(char* buffer, int size) {
  snprintf(buffer, size, "EXT=\"TXT\"");
  return 0;
}

EXPORT int ContentGetSupportedField(int index, char* name, char* units, int size) {
  units[0] = 0;
  switch (index) {
    case 0: snprintf(name, size, "probe"); return 8;
    case 1: snprintf(name, size, "Size"); return 1;
    case 2: snprintf(name, size, "Letters"); return 3;
    case 3: snprintf(name, size, "Word"); return 8;
    case 4: snprintf(name, size, "Date"); return 5;
    default:
      // A plug-in that never ends its list, all of it of a kind not shown.
      if (getenv("PVX_TEST_ENDLESS_FIELDS")) {
        snprintf(name, size, "More%d", index);
        return 5;
      }
      return 0;
  }
}

EXPORT int ContentGetValue(char* file, int index, int, void* value, int size, int) {
  const size_t length = strlen(file);
  if (length < 4 || strcmp(file + length - 4, ".txt") != 0) return -1;
  std::string text;
  if (!read_all(file, &text)) return -1;
  switch (index) {
    case 0: snprintf(static_cast<char*>(value), size, "yes"); return 8;
    case 1: *static_cast<int*>(value) = static_cast<int>(text.size()); return 1;
    case 2: {
      size_t letters = 0;
      for (char c : text) letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      *static_cast<double*>(value) = text.empty() ? 0.0 : double(letters) / double(text.size());
      return 3;
    }
    case 3: {
      const size_t end = text.find_first_of(" \n");
      snprintf(static_cast<char*>(value), size, "%s", text.substr(0, end).c_str());
      return 8;
    }
    default: return -1;
  }
}
