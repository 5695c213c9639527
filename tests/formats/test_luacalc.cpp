// The calculator library as the console's user meets it: expressions run
// in a console state, their printed results compared with what they must
// be (the international mile, 0! = 1, shifts of numbers beyond 32 bits
// wrapped through 64-bit integers, which UBSan watches), the answers that
// are nil, the errors of bad arguments with Lua's own clear message, and the
// table's lookups and conversions called directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "formats/luacalc.h"
#include "formats/luasession.h"

namespace {

void Collect(lua_State*, const char* text, size_t size, void* context) {
  static_cast<std::string*>(context)->append(text, size);
}

class Calc : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = NewConsoleLuaState();
    ASSERT_NE(state_, nullptr);
    lua_set_print_target(state_, Collect, &output_);
  }
  void TearDown() override { lua_close(state_); }
  // What the chunk printed; the error when it failed.
  std::string Run(const std::string& chunk) {
    output_.clear();
    std::string error;
    if (!RunLuaChunk(state_, chunk.data(), chunk.size(), "line", &error)) return "error: " + error;
    return output_;
  }
  // The printed value of the expression, without its line break.
  std::string Value(const std::string& expression) {
    std::string printed = Run("print(" + expression + ")");
    if (!printed.empty() && printed.back() == '\n') printed.pop_back();
    return printed;
  }
  lua_State* state_ = nullptr;
  std::string output_;
};

TEST_F(Calc, ExpressionsGiveTheirResults) {
  struct Case {
    const char* expression;
    const char* printed;
  } cases[] = {
      {"calc.add()", "0"},
      {"calc.add(1, 2, 3.5)", "6.5"},
      {"calc.add('2', 0.25)", "2.25"},  // a text that is a number counts
      {"calc.sub(10, 1, 2)", "7"},
      {"calc.sub(10)", "10"},
      {"calc.mul(2, 3, 4)", "24"},
      {"calc.div(1, 8)", "0.125"},
      {"calc.div(100, 2, 5)", "10"},
      // IEEE division, as Lua's "/": a zero divisor is no error.
      {"calc.div(1, 0)", "inf"},
      {"calc.div(-1, 0)", "-inf"},
      {"calc.div(0, 0) ~= calc.div(0, 0)", "true"},
      // The factorial: 0! is 1; the gamma function between the whole
      // numbers; none at the negative whole numbers; an infinity past 170!
      // at once, however large the number.
      {"calc.fact(0)", "1"},
      {"calc.fact(1)", "1"},
      {"calc.fact(5)", "120"},
      {"calc.fact(20)", "2.4329020081766e+18"},
      {"calc.fact(170) < math.huge", "true"},
      {"calc.fact(171)", "inf"},
      {"calc.fact(1e300)", "inf"},
      {"calc.fact(math.huge)", "inf"},
      {"string.format('%.6f', calc.fact(0.5))", "0.886227"},  // sqrt(pi) / 2
      {"string.format('%.6f', calc.fact(2.5))", "3.323351"},
      {"calc.fact(-3) ~= calc.fact(-3)", "true"},
      {"calc.fact(calc.nan) ~= calc.fact(calc.nan)", "true"},
      // Shifts of 32-bit values, read as signed.
      {"calc.shl(1, 31)", "-2147483648"},
      {"calc.shl(1, 32)", "1"},
      {"calc.shl(3, 4)", "48"},
      {"calc.shl(-1, 1)", "-2"},
      {"calc.shl(1.9, 2.7)", "4"},  // both truncated toward zero
      {"calc.shr(-8, 1)", "-4"},
      {"calc.shr(-1, 4)", "-1"},
      {"calc.shr(256, 36)", "16"},  // 36 & 31
      {"calc.shr(-2147483648, 31)", "-1"},
      // Beyond 32 bits: the value modulo 2^32, never undefined behaviour.
      {"calc.shl(4294967297, 1)", "2"},
      {"calc.shl(2147483648, 0)", "-2147483648"},
      {"calc.shr(-4294967304, 1)", "-4"},
      {"calc.shl(1e300, 1)", "0"},
      {"calc.shl(-1e300, 3)", "0"},
      {"calc.shl(math.huge, 1)", "0"},
      {"calc.shr(calc.nan, 1)", "0"},
      {"calc.shl(1, 1e300)", "1"},
      {"calc.shl(1, -1)", "-2147483648"},  // -1 & 31 is 31
      // Units.
      {"calc.unit(100, 'c', 'f')", "212"},
      {"calc.unit(212, 'f', 'c')", "100"},
      {"calc.unit(1, 'mile', 'meter')", "1609.344"},
      {"calc.unit(1609.344, 'meter', 'mile')", "1"},
      {"calc.unit(1, 'mile', 'foot')", "5280"},
      {"calc.unit(5280, 'foot', 'mile')", "1"},
      {"calc.unit(63360, 'inch', 'mile')", "1"},
      {"calc.unit(1, 'foot', 'inch')", "12"},
      {"calc.unit(1, 'foot', 'meter')", "0.3048"},
      {"calc.unit(90, 'deg', 'grad')", "100"},
      {"calc.unit(180, 'deg', 'rad') == math.pi", "true"},
      {"math.abs(calc.unit(200, 'grad', 'rad') - math.pi) < 1e-15", "true"},
      {"calc.unit(1, 'day', 'sec')", "86400"},
      {"calc.unit(7200, 'sec', 'hour')", "2"},
      {"string.format('%.4f', calc.unit(1, 'msec', 'knot'))", "1.9438"},
      {"calc.unit(1, 'knot', 'msec') * 3600", "1852"},
      {"calc.unit(5, 'inch', 'inch')", "5"},
      // No row, no name, no text: nil.
      {"calc.unit(5, 'knot', 'meter')", "nil"},
      {"calc.unit(5, 'Meter', 'inch')", "nil"},
      {"calc.unit(5, 'meter')", "nil"},
      {"calc.unit(5, {}, 'inch')", "nil"},
      {"calc.unit(5, 'sec', 'deg')", "nil"},
      // The constants.
      {"calc.pi", "3.1415926535898"},
      {"calc.e", "2.718281828459"},
      {"calc.nan ~= calc.nan", "true"},
      {"calc.pi == math.pi", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.expression), c.printed) << c.expression;
}

TEST_F(Calc, NanHasTheQuietPatternWithTheSignBit) {
  lua_getglobal(state_, "calc");
  lua_getfield(state_, -1, "nan");
  const double nan = lua_tonumber(state_, -1);
  uint64_t bits = 0;
  std::memcpy(&bits, &nan, sizeof bits);
  EXPECT_EQ(bits, 0xFFF8000000000000ULL);
  lua_settop(state_, 0);
}

TEST_F(Calc, BadArgumentsAreLuaErrorsThatNameTheArgument) {
  struct Case {
    const char* chunk;
    const char* message;
  } cases[] = {
      {"calc.sub()", "bad argument #1 to 'sub' (number expected, got no value)"},
      {"calc.mul('x')", "bad argument #1 to 'mul' (number expected, got string)"},
      {"calc.add(1, 2, {})", "bad argument #3 to 'add' (number expected, got table)"},
      {"calc.div(1, nil)", "bad argument #2 to 'div' (number expected, got nil)"},
      {"calc.fact()", "bad argument #1 to 'fact' (number expected, got no value)"},
      {"calc.shl(1)", "bad argument #2 to 'shl' (number expected, got no value)"},
      {"calc.unit('hot', 'c', 'f')", "bad argument #1 to 'unit' (number expected, got string)"},
  };
  for (const Case& c : cases) {
    const std::string said = Run(c.chunk);
    EXPECT_EQ(said, std::string("error: [string \"line\"]:1: ") + c.message) << c.chunk;
  }
  // The state goes on.
  EXPECT_EQ(Value("calc.add(1, 1)"), "2");
}

TEST_F(Calc, HelpAndTracePrintThroughTheGlobalPrintAndSwallowItsErrors) {
  EXPECT_EQ(Run("calc.help()"),
            "calc.add()\ncalc.sub()\ncalc.mul()\ncalc.div()\ncalc.fact()\ncalc.shl()\n"
            "calc.shr()\ncalc.unit()\ncalc.help()\ncalc.trace()\n");
  EXPECT_EQ(Run("calc.trace('hello')"), "hello\n");
  EXPECT_EQ(Run("calc.trace(1.5)"), "1.5\n");
  EXPECT_EQ(Run("calc.trace({})"), "nil\n");
  EXPECT_EQ(Run("calc.trace()"), "nil\n");
  // A print that fails: help stops at the first failure, trace drops it,
  // neither raises.
  EXPECT_EQ(Run("local n = 0\n"
                "print = function(s) n = n + 1; error('no') end\n"
                "calc.help(); calc.trace('x')\n"
                "calc.count = n"),
            "");
  lua_getglobal(state_, "calc");
  lua_getfield(state_, -1, "count");
  EXPECT_EQ(lua_tonumber(state_, -1), 2);  // one call from help, one from trace
  lua_settop(state_, 0);
}

TEST_F(Calc, OpeningAgainReusesTheTableAndTheModule) {
  EXPECT_EQ(Run("calc.mine = 1; assert(package.loaded.calc == calc)"), "");
  luaopen_calc(state_);
  lua_settop(state_, 0);
  EXPECT_EQ(Value("calc.mine"), "1");
  EXPECT_EQ(Value("calc.add(2, 2)"), "4");
  EXPECT_EQ(Value("package.loaded.calc == calc"), "true");
  EXPECT_EQ(Value("require('calc') == calc"), "true");
}

TEST(CalcUnits, NamesAndConversionsDirectly) {
  const char* names[] = {"msec", "knot", "meter", "inch", "foot", "mile", "c",   "f",
                         "sec",  "min",  "hour",  "day",  "deg",  "rad",  "grad"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(calc_unit_index(names[i]), i) << names[i];
  for (const char* other : {"", "Meter", "miles", "C", "metre", "meter "})
    EXPECT_EQ(calc_unit_index(other), -1) << other;
  EXPECT_EQ(calc_unit_index(nullptr), -1);

  double result = -1;
  EXPECT_TRUE(calc_unit_convert(1, &result, calc_unit_index("meter"), calc_unit_index("mile")));
  EXPECT_DOUBLE_EQ(result, 1 / 1609.344);
  EXPECT_FALSE(calc_unit_convert(1, &result, calc_unit_index("knot"), calc_unit_index("meter")));
  EXPECT_FALSE(calc_unit_convert(1, &result, -1, 2));
  EXPECT_FALSE(calc_unit_convert(1, &result, 2, 15));
  // Every unit has at least one partner, and each row reads back.
  for (int from = 0; from < 15; ++from) {
    int partners = 0;
    for (int to = 0; to < 15; ++to) {
      double there = 0, back = 0;
      if (from == to || !calc_unit_convert(3.5, &there, from, to)) continue;
      ++partners;
      ASSERT_TRUE(calc_unit_convert(there, &back, to, from));
      EXPECT_NEAR(back, 3.5, 1e-12) << names[from] << " " << names[to];
    }
    EXPECT_GT(partners, 0) << names[from];
  }
}

TEST(CalcShifts, ValuesAreWrappedToThirtyTwoBits) {
  struct Case {
    double value;
    int expected;
  } cases[] = {
      {0, 0},
      {-0.9, 0},
      {2147483647, 2147483647},
      {2147483648.0, -2147483647 - 1},
      {4294967295.0, -1},
      {4294967296.0, 0},
      {-4294967297.0, -1},
      {9007199254740993.0, 0},  // 2^53 + 1 rounds to 2^53
      {1.8446744073709552e19, 0},
      {4611686018427387904.0, 0},       // 2^62
      {-4611686018427392000.0, -4096},  // -(2^62 + 4096)
      {HUGE_VAL, 0},
      {-HUGE_VAL, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(calc_to_int32(c.value), c.expected) << c.value;
}

}  // namespace
