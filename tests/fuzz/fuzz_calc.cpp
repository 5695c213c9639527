// What the user types into the Lua console reaches the calculator library
// through Lua's own parser. The input's first byte chooses how:
// - even: a call of one calc function (the second byte chooses it) with the
//   numbers the following bytes hold, every bit pattern (NaN, infinities,
//   values far beyond 32 bits) included; the results keep their promises;
// - odd: the rest is a chunk of Lua text, run as the console runs a line in
//   a state with the calculator and print (no io, os or loading of code or
//   files here), its time and memory bounded.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "formats/luacalc.h"
#include "formats/luasession.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kMemoryLimit = 64u << 20;

struct Budget {
  size_t used = 0;
};

void* Allocate(void* context, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<Budget*>(context);
  if (newSize == 0) {
    budget->used -= oldSize;
    std::free(block);
    return nullptr;
  }
  if (newSize > oldSize && budget->used + (newSize - oldSize) > kMemoryLimit) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (grown) budget->used = budget->used - oldSize + newSize;
  return grown;
}

void Sink(lua_State*, const char* text, size_t, void* context) {
  FUZZ_CHECK(text != nullptr);
  ++*static_cast<size_t*>(context);
}

void Open(lua_State* L, lua_CFunction opener, const char* name) {
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

const char* const kFunctions[] = {"add", "sub", "mul",  "div",  "fact",
                                  "shl", "shr", "unit", "help", "trace"};

void CallOne(lua_State* L, const uint8_t* data, size_t size) {
  if (size < 1) return;
  const char* name = kFunctions[data[0] % 10];
  ++data, --size;
  double numbers[6];
  int count = 0;
  for (; count < 6 && size >= 8; ++count, data += 8, size -= 8)
    std::memcpy(&numbers[count], data, 8);
  lua_getglobal(L, "calc");
  lua_getfield(L, -1, name);
  for (int i = 0; i < count; ++i) lua_pushnumber(L, numbers[i]);
  // unit takes its names from the bytes left over, split at the first 0.
  if (std::strcmp(name, "unit") == 0 && count >= 1) {
    lua_settop(L, 3);
    const void* split = std::memchr(data, 0, size);
    const size_t first = split ? static_cast<const uint8_t*>(split) - data : size;
    lua_pushlstring(L, reinterpret_cast<const char*>(data), first);
    const size_t rest = first < size ? size - first - 1 : 0;
    lua_pushlstring(L, reinterpret_cast<const char*>(data) + size - rest, rest);
    count = 3;
  }
  if (lua_pcall(L, count, 1, 0) != 0) {
    lua_settop(L, 0);
    return;
  }
  const double result = lua_tonumber(L, -1);
  if (std::strcmp(name, "shl") == 0 || std::strcmp(name, "shr") == 0) {
    FUZZ_CHECK(result == std::trunc(result) && result >= -2147483648.0 && result <= 2147483647.0);
  } else if (std::strcmp(name, "fact") == 0 && count >= 1 && numbers[0] >= 0 &&
             numbers[0] == std::floor(numbers[0])) {
    FUZZ_CHECK(result >= 1);
  } else if (std::strcmp(name, "add") == 0) {
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += numbers[i];
    FUZZ_CHECK(result == sum || (std::isnan(result) && std::isnan(sum)));
  }
  lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Budget budget;
  lua_State* L = lua_newstate(Allocate, &budget);
  if (!L) return 0;
  Open(L, luaopen_base, "");
  Open(L, luaopen_table, LUA_TABLIBNAME);
  Open(L, luaopen_string, LUA_STRLIBNAME);
  Open(L, luaopen_math, LUA_MATHLIBNAME);
  luaopen_calc(L);
  lua_settop(L, 0);
  // Nothing reads files or turns bytes into code: what runs is the input.
  for (const char* name : {"dofile", "loadfile", "load", "loadstring", "require"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_getglobal(L, "string");
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_settop(L, 0);
  size_t writes = 0;
  lua_set_print_target(L, Sink, &writes);

  const bool call = (data[0] & 1) == 0;
  ++data, --size;
  if (call) {
    CallOne(L, data, size);
  } else {
    std::string error;
    const int top = lua_gettop(L);
    RunLuaChunk(L, reinterpret_cast<const char*>(data), size, "line", &error, 100);
    FUZZ_CHECK(lua_gettop(L) == top);
  }
  lua_close(L);
  FUZZ_CHECK(budget.used == 0);
  return 0;
}
