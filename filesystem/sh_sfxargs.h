// The argument vector handed to the self-extractor builder when a zip
// archive is turned into a self-extracting executable.
#pragma once

#include <string>
#include <vector>

// What the self-extractor page of the pack dialog collects; empty = not given.
struct SfxSettings {
  std::wstring title;
  std::wstring intro_file;  // host path of a text shown before extraction
  std::wstring website;
  std::wstring default_path;
  std::wstring icon;
};

// The builder: a command-line tool compiled into the program, registered by
// the archive code at start-up. Returns 0 on success.
typedef int (*sh_sfx_builder)(int argc, char** argv);
void sh_set_sfx_builder(sh_sfx_builder builder);

// The arguments as UTF-8 texts: "" (the program's place), /zip, /sfx, /title,
// /defaultpath (always), /website and /icon (when given), /overwrite, and
// /intro with the intro file's text (line feeds as \n, carriage returns and
// 0xFF bytes left out, the argument cut at 2045 bytes before its closing
// quote; empty when the file does not open).
std::vector<std::string> sh_build_sfx_arguments(const SfxSettings& settings,
                                                const std::wstring& zip_path,
                                                const std::wstring& executable_path);
// True when the builder returned 0 (false when none is registered).
bool BuildSelfExtractorFromZip(const SfxSettings& settings, const std::wstring& zip_path,
                               const std::wstring& executable_path);
