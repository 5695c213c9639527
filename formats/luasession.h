// The Lua side of the Lua console, without windows: the console's state
// (the standard libraries and the calculator library), the replacement
// print that hands Lua's output to a writer of the caller's, and the run of
// a chunk the user entered. Numbers are written and read with '.' whatever
// the user's locale, and a chunk that runs on and on is stopped, so that the
// window it blocks comes back.
#pragma once

#include <clocale>
#include <cstddef>
#include <string>

struct lua_State;

// What receives Lua's print output: the text (not terminated) and the
// context given with it.
using LuaPrintWriter = void (*)(lua_State* state, const char* text, size_t size, void* context);

// A new state with the standard libraries (base, package, table, io, os,
// string, math, debug) and the calculator library; null when there is no
// memory for one. Close it with lua_close.
lua_State* NewConsoleLuaState();

// Makes the global print a function that writes its arguments, each turned
// into text by the global tostring, tab between, line break after, through
// the writer; the writer and its context are kept in the state's registry.
// An argument whose tostring gives no string is the Lua error "'tostring'
// must return a string to 'print'".
void lua_set_print_target(lua_State* state, LuaPrintWriter writer, void* context);

// How long a chunk may run before it is stopped.
constexpr int kLuaRunMilliseconds = 10000;

// Loads the text as a chunk of the name and calls it without arguments or
// results. False with Lua's message (or why the chunk was not run) in error
// when loading or running failed, or when it ran longer than the bound. A
// precompiled chunk is not run: the console runs source text only.
bool RunLuaChunk(lua_State* state, const char* text, size_t size, const char* name,
                 std::string* error, int limitMilliseconds = kLuaRunMilliseconds);

// While it lives, the calling thread reads and writes numbers as the "C"
// locale does (the decimal point '.'), whatever the process's locale says;
// other threads and the other categories keep theirs. Every call into Lua
// that turns numbers into text or back happens under one.
class CLuaNumericLocale {
 public:
  CLuaNumericLocale();
  ~CLuaNumericLocale();
  CLuaNumericLocale(const CLuaNumericLocale&) = delete;
  CLuaNumericLocale& operator=(const CLuaNumericLocale&) = delete;

 private:
  locale_t made_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};
