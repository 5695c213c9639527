#include "formats/luacalc.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <lua.hpp>

namespace {

enum CalcUnit {
  UNIT_MSEC,  // metres per second
  UNIT_KNOT,
  UNIT_METER,
  UNIT_INCH,
  UNIT_FOOT,
  UNIT_MILE,
  UNIT_CELSIUS,
  UNIT_FAHRENHEIT,
  UNIT_SEC,
  UNIT_MIN,
  UNIT_HOUR,
  UNIT_DAY,
  UNIT_DEG,
  UNIT_RAD,
  UNIT_GRAD,
  UNIT_COUNT
};

const char* const kCalcUnitNames[UNIT_COUNT] = {"msec", "knot", "meter", "inch", "foot",
                                                "mile", "c",    "f",     "sec",  "min",
                                                "hour", "day",  "deg",   "rad",  "grad"};

struct CalcConversion {
  int from, to;
  double offset, factor;  // to = from * factor + offset
};

// The international mile (1609.344 m, 5280 feet) and the foot of exactly
// twelve inches; a row links two units in both directions.
const CalcConversion kCalcConversions[] = {
    {UNIT_DEG, UNIT_RAD, 0, 0.017453292519943295},   // pi / 180
    {UNIT_DEG, UNIT_GRAD, 0, 1.1111111111111112},    // 10 / 9
    {UNIT_GRAD, UNIT_RAD, 0, 0.015707963267948967},  // pi / 200
    {UNIT_CELSIUS, UNIT_FAHRENHEIT, 32, 1.8},        //
    {UNIT_MIN, UNIT_SEC, 0, 60},                     //
    {UNIT_HOUR, UNIT_MIN, 0, 60},                    //
    {UNIT_HOUR, UNIT_SEC, 0, 3600},                  //
    {UNIT_DAY, UNIT_HOUR, 0, 24},                    //
    {UNIT_DAY, UNIT_MIN, 0, 1440},                   //
    {UNIT_DAY, UNIT_SEC, 0, 86400},                  //
    {UNIT_MSEC, UNIT_KNOT, 0, 1.9438444924406046},   // 3600 / 1852
    {UNIT_INCH, UNIT_METER, 0, 0.0254},              //
    {UNIT_FOOT, UNIT_INCH, 0, 12},                   //
    {UNIT_INCH, UNIT_MILE, 0, 0.0254 / 1609.344},    //
    {UNIT_MILE, UNIT_FOOT, 0, 5280},                 //
    {UNIT_MILE, UNIT_METER, 0, 1609.344},            //
    {UNIT_FOOT, UNIT_METER, 0, 0.3048},              //
};

int CalcAdd(lua_State* L) {
  const int count = lua_gettop(L);
  double sum = 0;
  for (int i = 1; i <= count; ++i) sum += luaL_checknumber(L, i);
  lua_pushnumber(L, sum);
  return 1;
}

// a, then the operation with every further argument in order.
template <class Operation>
int CalcFold(lua_State* L, Operation operation) {
  const int count = lua_gettop(L);
  double value = luaL_checknumber(L, 1);
  for (int i = 2; i <= count; ++i) value = operation(value, luaL_checknumber(L, i));
  lua_pushnumber(L, value);
  return 1;
}

int CalcSub(lua_State* L) {
  return CalcFold(L, [](double a, double b) { return a - b; });
}
int CalcMul(lua_State* L) {
  return CalcFold(L, [](double a, double b) { return a * b; });
}
// IEEE division: a zero divisor gives an infinity (or NaN for 0/0), as
// Lua's own "/" does.
int CalcDiv(lua_State* L) {
  return CalcFold(L, [](double a, double b) { return a / b; });
}

// n! for a whole n of 0 or more (0! is 1; past 170! the product is an
// infinity, where the loop stops, so that a huge n answers at once instead
// of counting down for ever). Between the whole numbers the factorial goes
// on as the gamma function, n! = gamma(n + 1); at the negative whole numbers
// it has no value (NaN).
double CalcFactorial(double n) {
  if (std::isnan(n)) return n;
  if (n != std::floor(n)) return std::tgamma(n + 1);
  if (n < 0) return std::nan("");
  double product = 1;
  for (double factor = n; factor > 0 && !std::isinf(product); factor -= 1) product *= factor;
  return product;
}

int CalcFact(lua_State* L) {
  lua_pushnumber(L, CalcFactorial(luaL_checknumber(L, 1)));
  return 1;
}

int CalcShl(lua_State* L) {
  const uint32_t a = static_cast<uint32_t>(calc_to_int32(luaL_checknumber(L, 1)));
  const unsigned b = static_cast<uint32_t>(calc_to_int32(luaL_checknumber(L, 2))) & 31u;
  lua_pushnumber(L, static_cast<int32_t>(a << b));
  return 1;
}

// Keeps the sign: the shift of a negative number fills with ones.
int CalcShr(lua_State* L) {
  const int32_t a = calc_to_int32(luaL_checknumber(L, 1));
  const unsigned b = static_cast<uint32_t>(calc_to_int32(luaL_checknumber(L, 2))) & 31u;
  lua_pushnumber(L, a < 0 ? ~(~a >> b) : a >> b);
  return 1;
}

int CalcUnitArgument(lua_State* L, int index) {
  const char* name = lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
  return name ? calc_unit_index(name) : -1;
}

int CalcUnitOf(lua_State* L) {
  const double value = luaL_checknumber(L, 1);
  const int from = CalcUnitArgument(L, 2), to = CalcUnitArgument(L, 3);
  double result = 0;
  if (from >= 0 && to >= 0 && calc_unit_convert(value, &result, from, to))
    lua_pushnumber(L, result);
  else
    lua_pushnil(L);
  return 1;
}

int CalcHelp(lua_State* L);

// The global print with one value (a text, or nil), its errors dropped:
// false when it failed.
bool CalcPrintValue(lua_State* L, int index) {
  lua_getglobal(L, "print");
  if (index)
    lua_pushvalue(L, index);
  else
    lua_pushnil(L);
  if (lua_pcall(L, 1, 0, 0) == 0) return true;
  lua_pop(L, 1);
  return false;
}

int CalcTrace(lua_State* L) {
  if (lua_isstring(L, 1)) {
    lua_pushvalue(L, 1);
    lua_tostring(L, -1);  // a number becomes its text on the copy
    CalcPrintValue(L, lua_gettop(L));
  } else {
    CalcPrintValue(L, 0);
  }
  return 0;
}

const luaL_Reg kCalcFunctions[] = {
    {"add", CalcAdd},   {"sub", CalcSub},     {"mul", CalcMul},   {"div", CalcDiv},
    {"fact", CalcFact}, {"shl", CalcShl},     {"shr", CalcShr},   {"unit", CalcUnitOf},
    {"help", CalcHelp}, {"trace", CalcTrace}, {nullptr, nullptr},
};

int CalcHelp(lua_State* L) {
  for (const luaL_Reg* f = kCalcFunctions; f->name; ++f) {
    char line[80];
    std::snprintf(line, sizeof line, "calc.%s()", f->name);
    lua_pushstring(L, line);
    const bool printed = CalcPrintValue(L, lua_gettop(L));
    lua_pop(L, 1);
    if (!printed) break;
  }
  return 0;
}

}  // namespace

int calc_to_int32(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod is exact: the whole part modulo 2^32 lies within 64 bits.
  const int64_t whole = static_cast<int64_t>(std::fmod(std::trunc(value), 4294967296.0));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

int calc_unit_index(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < UNIT_COUNT; ++i)
    if (std::strcmp(name, kCalcUnitNames[i]) == 0) return i;
  return -1;
}

bool calc_unit_convert(double value, double* result, int from, int to) {
  if (from < 0 || from >= UNIT_COUNT || to < 0 || to >= UNIT_COUNT) return false;
  if (from == to) {
    *result = value;
    return true;
  }
  for (const CalcConversion& row : kCalcConversions) {
    if (row.from == from && row.to == to) {
      *result = value * row.factor + row.offset;
      return true;
    }
    if (row.from == to && row.to == from) {
      *result = (value - row.offset) / row.factor;
      return true;
    }
  }
  return false;
}

int luaopen_calc(lua_State* L) {
  luaL_register(L, "calc", kCalcFunctions);
  lua_pushnumber(L, 3.141592653589793);
  lua_setfield(L, -2, "pi");
  lua_pushnumber(L, 2.718281828459045);
  lua_setfield(L, -2, "e");
  // A quiet NaN: the sign bit and the top bit of the fraction.
  const uint64_t bits = 0xFFF8000000000000ULL;
  double nan;
  std::memcpy(&nan, &bits, sizeof nan);
  lua_pushnumber(L, nan);
  lua_setfield(L, -2, "nan");
  return 1;
}
