// The self-extractor builder: turns a finished zip into a self-extracting
// program by writing the extractor program, a settings block and the zip,
// one after the other. It takes switches like a command-line tool and
// reports on the standard output.
#pragma once

#include <string>

// The extractor program copied into every self-extracting file: by default
// "pvx-sfx" beside the running program; tests point it at their build's.
extern std::string g_sfxStubPath;

// Switches only (an empty argument is passed over): /zip=, /sfx=, /title=,
// /exec=, /website=, /intro=, /defaultpath=, /icon=, /shortcut= (16 at
// most), /autoextract, /openexplorerwindow, /overwrite, /delete, /debug,
// /nogui and /? (help). 0 when built (or help shown), 1 when refused or a
// write failed; then no output file is left.
int BuildSelfExtractor(int argc, char** argv);

// The extractor program that BuildSelfExtractor copies (g_sfxStubPath, or
// "pvx-sfx" in the running program's folder).
std::string sfx_stub_path();
