#include "formats/luasession.h"

#include <locale.h>

#include <chrono>

#include <lua.hpp>

#include "formats/luacalc.h"

namespace {

// The registry keys of the print target and of the running chunk's end:
// addresses of our own, which no Lua code can name.
char kWriterKey;
char kContextKey;
char kDeadlineKey;
char kLimitKey;

// Instructions between two looks at the clock while a chunk runs.
constexpr int kLuaHookInstructions = 100000;

double LuaSteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void* LuaRegistryPointer(lua_State* L, void* key) {
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  void* value = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return value;
}

void SetLuaRegistryPointer(lua_State* L, void* key, void* value) {
  lua_pushlightuserdata(L, key);
  lua_pushlightuserdata(L, value);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

int LuaPrint(lua_State* L) {
  // POSIX holds a function's address in a data pointer (as dlsym does).
  const auto writer = reinterpret_cast<LuaPrintWriter>(LuaRegistryPointer(L, &kWriterKey));
  void* context = LuaRegistryPointer(L, &kContextKey);
  const int count = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    // The type first: reading a number as text would turn it into one.
    if (lua_type(L, -1) != LUA_TSTRING)
      return luaL_error(L, "'tostring' must return a string to 'print'");
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    if (writer) {
      if (i > 1) writer(L, "\t", 1, context);
      writer(L, text, size, context);
    }
    lua_pop(L, 1);
  }
  if (writer) writer(L, "\n", 1, context);
  return 0;
}

// Stops the chunk once its time is over. From then on the hook comes at
// every instruction, so that a pcall in the chunk that catches the error
// cannot keep it running: the first instruction outside it raises again.
void StopLuaWhenLate(lua_State* L, lua_Debug*) {
  lua_pushlightuserdata(L, &kDeadlineKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const double deadline = lua_tonumber(L, -1);
  lua_pop(L, 1);
  if (deadline <= 0 || LuaSteadyMilliseconds() < deadline) return;
  lua_sethook(L, StopLuaWhenLate, LUA_MASKCOUNT, 1);
  lua_pushlightuserdata(L, &kLimitKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const double seconds = lua_tonumber(L, -1) / 1000;
  lua_pop(L, 1);
  // Lua's "%f" is its own number format ("%.14g"): 10, or 0.5.
  luaL_error(L, "stopped after running for more than %f seconds", seconds);
}

}  // namespace

CLuaNumericLocale::CLuaNumericLocale() {
  locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
  if (!base) return;
  made_ = newlocale(LC_NUMERIC_MASK, "C", base);
  if (!made_) {
    freelocale(base);
    return;
  }
  previous_ = uselocale(made_);
}

CLuaNumericLocale::~CLuaNumericLocale() {
  if (!made_) return;
  uselocale(previous_);
  freelocale(made_);
}

lua_State* NewConsoleLuaState() {
  lua_State* L = luaL_newstate();
  if (!L) return nullptr;
  CLuaNumericLocale numbers;
  luaL_openlibs(L);
  luaopen_calc(L);
  lua_settop(L, 0);
  return L;
}

void lua_set_print_target(lua_State* L, LuaPrintWriter writer, void* context) {
  lua_pushcfunction(L, LuaPrint);
  lua_setglobal(L, "print");
  SetLuaRegistryPointer(L, &kWriterKey, reinterpret_cast<void*>(writer));
  SetLuaRegistryPointer(L, &kContextKey, context);
}

bool RunLuaChunk(lua_State* L, const char* text, size_t size, const char* name, std::string* error,
                 int limitMilliseconds) {
  // Bytecode is not checked by the interpreter: a precompiled chunk can
  // break it. What is typed or pasted here is source text.
  if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
    if (error) *error = "precompiled chunks are not run here";
    return false;
  }
  CLuaNumericLocale numbers;
  const int top = lua_gettop(L);
  lua_pushlightuserdata(L, &kDeadlineKey);
  lua_pushnumber(L, limitMilliseconds > 0 ? LuaSteadyMilliseconds() + limitMilliseconds : 0);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushlightuserdata(L, &kLimitKey);
  lua_pushnumber(L, limitMilliseconds);
  lua_rawset(L, LUA_REGISTRYINDEX);
  if (limitMilliseconds > 0) lua_sethook(L, StopLuaWhenLate, LUA_MASKCOUNT, kLuaHookInstructions);
  int status = luaL_loadbuffer(L, text, size, name);
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  lua_sethook(L, nullptr, 0, 0);
  if (status != 0 && error) {
    size_t length = 0;
    const char* message = lua_tolstring(L, -1, &length);
    if (message)
      error->assign(message, length);
    else
      *error = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
  }
  lua_settop(L, top);
  return status == 0;
}
