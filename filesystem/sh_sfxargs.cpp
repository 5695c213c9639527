// Self-extractor builder arguments.
#include "filesystem/sh_sfxargs.h"

#include <cstdio>

#include "platform/fsname.h"

namespace {

// Turns the self-extractor settings into a command-line style argument vector and runs the
// registered builder function on it within this process. The builder has to be registered first;
// until then building returns false without assembling anything. The pointer is kept here and
// replaced by each registration.
sh_sfx_builder g_builder = nullptr;

// The intro argument's buffer holds 2048 bytes; its text stops at 2045 so
// that the closing quote and the terminator always fit.
const size_t kIntroLimit = 2045;

std::string utf8(const std::wstring& text) { return pvx_name_to_native(text.c_str()); }

std::string keyed(const char* key, const std::wstring& value) {
  return std::string("/") + key + "=\"" + utf8(value) + "\"";
}

std::string intro_argument(const std::wstring& path) {
  FILE* f = fopen(utf8(path).c_str(), "rb");
  if (!f) return std::string();
  std::string arg = "/intro=\"";
  int c;
  // The limit counts the 8 bytes of the opening /intro=" as well, so at most 2037 bytes of text
  // fit.
  while (arg.size() < kIntroLimit && (c = fgetc(f)) != EOF) {
    if (c == '\r' || c == 0xFF) continue;
    if (c == '\n') {
      arg += '\\';
      if (arg.size() < kIntroLimit) arg += 'n';
    } else {
      arg += static_cast<char>(c);
    }
  }
  fclose(f);
  return arg + "\"";
}

}  // namespace

void sh_set_sfx_builder(sh_sfx_builder builder) { g_builder = builder; }

std::vector<std::string> sh_build_sfx_arguments(const SfxSettings& s, const std::wstring& zip_path,
                                                const std::wstring& executable_path) {
  std::vector<std::string> args{"", keyed("zip", zip_path), keyed("sfx", executable_path),
                                keyed("title", s.title), keyed("defaultpath", s.default_path)};
  if (!s.website.empty()) args.push_back(keyed("website", s.website));
  if (!s.icon.empty()) args.push_back(keyed("icon", s.icon));
  args.push_back("/overwrite");
  if (!s.intro_file.empty()) args.push_back(intro_argument(s.intro_file));
  return args;
}

bool BuildSelfExtractorFromZip(const SfxSettings& settings, const std::wstring& zip_path,
                               const std::wstring& executable_path) {
  if (!g_builder) return false;
  std::vector<std::string> args = sh_build_sfx_arguments(settings, zip_path, executable_path);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must therefore neither change nor go away
  // before the builder returns. An empty string still yields a valid pointer, to its terminator.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // The count leaves out the closing null pointer, as with main's argc.
  return g_builder(static_cast<int>(args.size()), argv.data()) == 0;
}
