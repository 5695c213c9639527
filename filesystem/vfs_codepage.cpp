// Conversions between the OEM and ANSI code pages of archives written on
// other systems and wide text, through iconv.
#include "filesystem/vfs_codepage.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

namespace {

// The code pages are settings; one converter per direction is kept open and
// reopened when a setting changes. iconv descriptors keep state, so every
// use holds the lock.
struct code_pages {
  std::mutex lock;
  std::string oem = "CP437";
  std::string ansi = "CP1252";
  iconv_t oem_to_ansi = reinterpret_cast<iconv_t>(-1);
  iconv_t oem_to_wide = reinterpret_cast<iconv_t>(-1);
  iconv_t wide_to_oem = reinterpret_cast<iconv_t>(-1);
  iconv_t ansi_to_wide = reinterpret_cast<iconv_t>(-1);
  bool opened = false;

  void close_all() {
    for (iconv_t* cd : {&oem_to_ansi, &oem_to_wide, &wide_to_oem, &ansi_to_wide}) {
      if (*cd != reinterpret_cast<iconv_t>(-1)) iconv_close(*cd);
      *cd = reinterpret_cast<iconv_t>(-1);
    }
    opened = false;
  }
  void open_all() {
    if (opened) return;
    // Characters without an equal in the target page get the closest one
    // (or '?'), as the system's own OEM conversion does.
    oem_to_ansi = iconv_open((ansi + "//TRANSLIT").c_str(), oem.c_str());
    oem_to_wide = iconv_open("WCHAR_T", oem.c_str());
    wide_to_oem = iconv_open((oem + "//TRANSLIT").c_str(), "WCHAR_T");
    ansi_to_wide = iconv_open("WCHAR_T", ansi.c_str());
    opened = true;
  }
  ~code_pages() { close_all(); }
};

code_pages& pages() {
  static code_pages p;
  return p;
}

// Converts in_units units of in_size bytes into out, at most out_units units
// of out_size bytes, through cd. Stops where the output is full, at a whole
// character. An input unit that cannot be read or written becomes '?'.
// Without a converter (an unknown code page) ASCII passes and the rest is '?'.
// Returns the units written.
size_t convert(iconv_t cd, const void* in, size_t in_units, size_t in_size, void* out,
               size_t out_units, size_t out_size) {
  const size_t out_total = out_units * out_size;
  char* op = static_cast<char*>(out);
  size_t out_left = out_total;
  auto put_question = [&]() -> bool {
    if (out_left < out_size) return false;
    if (out_size == sizeof(wchar_t)) {
      wchar_t q = L'?';
      std::memcpy(op, &q, sizeof q);
    } else {
      *op = '?';
    }
    op += out_size, out_left -= out_size;
    return true;
  };
  const char* ip = static_cast<const char*>(in);
  size_t in_left = in_units * in_size;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (; in_left >= in_size; ip += in_size, in_left -= in_size) {
      uint32_t c = in_size == 1 ? static_cast<unsigned char>(*ip) : [&] {
        wchar_t w;
        std::memcpy(&w, ip, sizeof w);
        return static_cast<uint32_t>(w);
      }();
      if (c >= 0x80) {
        if (!put_question()) break;
        continue;
      }
      if (out_left < out_size) break;
      if (out_size == sizeof(wchar_t)) {
        wchar_t w = static_cast<wchar_t>(c);
        std::memcpy(op, &w, sizeof w);
      } else {
        *op = static_cast<char>(c);
      }
      op += out_size, out_left -= out_size;
    }
    return (out_total - out_left) / out_size;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    char* ip_mutable = const_cast<char*>(ip);
    size_t r = iconv(cd, &ip_mutable, &in_left, &op, &out_left);
    ip = ip_mutable;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    // EILSEQ or EINVAL: skip one input unit and mark it.
    if (!put_question()) break;
    size_t skip = in_left < in_size ? in_left : in_size;
    ip += skip, in_left -= skip;
  }
  // Flush any shift state when there is room; a stateful page needs it.
  iconv(cd, nullptr, nullptr, &op, &out_left);
  return (out_total - out_left) / out_size;
}

}  // namespace

void vfs_set_code_pages(const char* oem, const char* ansi) {
  code_pages& p = pages();
  std::lock_guard<std::mutex> guard(p.lock);
  p.close_all();
  p.oem = oem && *oem ? oem : "CP437";
  p.ansi = ansi && *ansi ? ansi : "CP1252";
}

size_t oem_to_ansi(char* dest, const char* source, size_t n) {
  if (n == 0) return 0;
  code_pages& p = pages();
  std::lock_guard<std::mutex> guard(p.lock);
  p.open_all();
  size_t written = convert(p.oem_to_ansi, source, std::strlen(source), 1, dest, n - 1, 1);
  dest[written] = '\0';
  return written;
}

namespace {

// One code page into wide text through the converter of that direction.
size_t page_to_wide(iconv_t code_pages::*converter, wchar_t* dest, const char* source, size_t n) {
  if (n == 0) return 0;
  code_pages& p = pages();
  std::lock_guard<std::mutex> guard(p.lock);
  p.open_all();
  size_t written =
      convert(p.*converter, source, std::strlen(source), 1, dest, n - 1, sizeof(wchar_t));
  dest[written] = L'\0';
  return written;
}

}  // namespace

size_t oem_to_wide(wchar_t* dest, const char* source, size_t n) {
  return page_to_wide(&code_pages::oem_to_wide, dest, source, n);
}

size_t ansi_to_wide(wchar_t* dest, const char* source, size_t n) {
  return page_to_wide(&code_pages::ansi_to_wide, dest, source, n);
}

size_t wide_to_oem(char* dest, const wchar_t* source, size_t n) {
  if (n == 0) return 0;
  code_pages& p = pages();
  std::lock_guard<std::mutex> guard(p.lock);
  p.open_all();
  size_t written =
      convert(p.wide_to_oem, source, std::wcslen(source), sizeof(wchar_t), dest, n - 1, 1);
  dest[written] = '\0';
  return written;
}
