// INI files come from removable media (autorun.inf) and from archives: the
// input is read as an INI file on disk, through the autorun reader and the INI
// object, and a key is written and read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "filesystem/sh_ini.h"
#include "fuzz/fuzz_check.h"
#include "platform/fsname.h"

namespace {

std::string g_folder;

void remove_folder() {
  std::remove((g_folder + "/autorun.inf").c_str());
  rmdir(g_folder.c_str());
}

std::wstring read_value(ini_file* f, const wchar_t* key) {
  wchar_t value[512];
  f->read_string(f, key, value, 512, nullptr);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Each write is flushed to its disk: a memory file system keeps that cheap.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/pvx-fuzz-ini.XXXXXX";
  if (!mkdtemp(&pattern[0])) std::abort();
  g_folder = pattern;
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string native = g_folder + "/autorun.inf";
  FILE* file = std::fopen(native.c_str(), "wb");
  FUZZ_CHECK(file && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0);
  const std::wstring path = pvx_name_from_native(native.c_str());

  // Small buffers, so that long values are cut to fit them.
  wchar_t program[64], arguments[16];
  if (sh_read_autorun(path.c_str(), program, 64, arguments, 16)) {
    FUZZ_CHECK(std::wcslen(program) < 64 && std::wcslen(arguments) < 16);
  }

  ini_file* f = ini_open(path.c_str(), L"autorun", nullptr, 0);
  FUZZ_CHECK(f != nullptr);
  const std::wstring open_before = read_value(f, L"open");
  f->read_int(f, L"count", 7);
  // A written key reads back, and the other keys of the section keep their values.
  if (f->write_string(f, L"label", L"Fuzz = value")) {
    FUZZ_CHECK(read_value(f, L"label") == L"Fuzz = value");
    FUZZ_CHECK(read_value(f, L"open") == open_before);
  }
  if (f->write_int(f, L"count", -12345)) FUZZ_CHECK(f->read_int(f, L"count", 0) == -12345);
  f->close(&f);
  return 0;
}
