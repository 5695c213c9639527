// The Lua console's state without its window: print hands its arguments to
// the writer (tab between, line break after) and refuses a tostring that
// gives no string; errors name the chunk; a precompiled chunk is not run; a
// chunk that runs on is stopped, even one that catches the stop; and
// numbers are written and read with '.' under a comma-decimal locale
// (de_DE.UTF-8, which scripts/install-deps.sh makes), whose other users keep
// their comma.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>

#include <lua.hpp>

#include "formats/luasession.h"

namespace {

struct Output {
  std::string text;
  int writes = 0;
};

void Collect(lua_State*, const char* text, size_t size, void* context) {
  auto* output = static_cast<Output*>(context);
  output->text.append(text, size);
  ++output->writes;
}

class LuaSession : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = NewConsoleLuaState();
    ASSERT_NE(state_, nullptr);
    lua_set_print_target(state_, Collect, &output_);
  }
  void TearDown() override { lua_close(state_); }
  bool Run(const std::string& chunk, int limit = kLuaRunMilliseconds) {
    output_ = Output();
    error_.clear();
    return RunLuaChunk(state_, chunk.data(), chunk.size(), "line", &error_, limit);
  }
  lua_State* state_ = nullptr;
  Output output_;
  std::string error_;
};

TEST_F(LuaSession, PrintWritesItsArgumentsThroughTheWriter) {
  struct Case {
    const char* chunk;
    const char* printed;
  } cases[] = {
      {"print(1+1)", "2\n"},
      {"print()", "\n"},
      {"print('a', 2, nil, true)", "a\t2\tnil\ttrue\n"},
      {"print(1/3)", "0.33333333333333\n"},  // "%.14g"
      {"print(1e100, -0.5, 2^53)", "1e+100\t-0.5\t9.007199254741e+15\n"},
      {"print(setmetatable({}, {__tostring = function() return 'mine' end}))", "mine\n"},
      {"local x = 0 print(x)", "0\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(c.chunk)) << c.chunk << ": " << error_;
    EXPECT_EQ(output_.text, c.printed) << c.chunk;
  }
  ASSERT_TRUE(Run("print('\\0x')"));
  EXPECT_EQ(output_.text, std::string("\0x\n", 3));
  // The standard libraries are there, the calculator too.
  ASSERT_TRUE(Run("print(type(io), type(os), type(string.rep), type(debug), type(calc))"));
  EXPECT_EQ(output_.text, "table\ttable\tfunction\ttable\ttable\n");
}

TEST_F(LuaSession, ErrorsNameTheChunkAndLeaveTheStateUsable) {
  const int top = lua_gettop(state_);
  struct Case {
    const char* chunk;
    const char* error;
  } cases[] = {
      {"1+1", "[string \"line\"]:1: unexpected symbol near '1'"},
      {"error('boom')", "[string \"line\"]:1: boom"},
      {"error({})", "(error object is a table value)"},
      {"local t = nil; t.x = 1", "[string \"line\"]:1: attempt to index local 't' (a nil value)"},
      {"print(setmetatable({}, {__tostring = function() return 1 end}))",
       "[string \"line\"]:1: 'tostring' must return a string to 'print'"},
      {"tostring = function() return {} end; print(1)",
       "[string \"line\"]:1: 'tostring' must return a string to 'print'"},
      {"\x1bLua\x51", "precompiled chunks are not run here"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.chunk)) << c.chunk;
    EXPECT_EQ(error_, c.error) << c.chunk;
    EXPECT_EQ(lua_gettop(state_), top) << c.chunk;
  }
  ASSERT_TRUE(Run("tostring = nil; tostring = _G.tostring"));
  lua_close(state_);
  state_ = NewConsoleLuaState();
  lua_set_print_target(state_, Collect, &output_);
  // Real bytecode, made by the interpreter itself, is refused as well.
  ASSERT_TRUE(Run("code = string.dump(function() print('ran') end)"));
  lua_getglobal(state_, "code");
  size_t size = 0;
  const char* code = lua_tolstring(state_, -1, &size);
  const std::string bytes(code, size);
  lua_pop(state_, 1);
  EXPECT_FALSE(RunLuaChunk(state_, bytes.data(), bytes.size(), "line", &error_));
  EXPECT_EQ(output_.text, "");
  // The first write of a failing print is kept, as print writes as it goes.
  EXPECT_FALSE(Run("print('before', setmetatable({}, {__tostring = function() end}))"));
  EXPECT_EQ(output_.text, "before");
}

TEST_F(LuaSession, AChunkThatRunsOnIsStopped) {
  for (const char* chunk : {
           "while true do end",
           "local n = 0 repeat n = n + 1 until false",
           // A pcall that catches the stop cannot keep the chunk running.
           "while true do pcall(function() while true do end end) end",
           "local co = coroutine.wrap(function() while true do end end) co()",
       }) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run(chunk, 200)) << chunk;
    EXPECT_NE(error_.find("stopped after running for more than 0.2 seconds"), std::string::npos)
        << chunk << ": " << error_;
    // Well within the bound of the test, far past the chunk's.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << chunk;
  }
  // The next chunk runs with a bound of its own.
  ASSERT_TRUE(Run("local s = 0 for i = 1, 1000000 do s = s + i end print(s)", 60000)) << error_;
  EXPECT_EQ(output_.text, "500000500000\n");
}

TEST_F(LuaSession, NumbersUseThePointUnderACommaDecimalLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the de_DE.UTF-8 locale is missing: scripts/install-deps.sh makes it";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1,50");  // the locale really writes a comma

  // A state made under the locale, as the program makes it after the
  // toolkit set the user's locale.
  lua_close(state_);
  state_ = NewConsoleLuaState();
  lua_set_print_target(state_, Collect, &output_);
  struct Case {
    const char* chunk;
    const char* printed;
  } cases[] = {
      {"print(3.25 + 1)", "4.25\n"},
      {"print(0.5, 1/4, -2.5e-3)", "0.5\t0.25\t-0.0025\n"},
      {"print(tostring(1.5) .. '|' .. 2.5)", "1.5|2.5\n"},
      {"print(tonumber('1.5') * 2, tonumber('1,5'))", "3\tnil\n"},
      {"print('0.5' + 1)", "1.5\n"},
      {"print(calc.add('1.25', 0.5), calc.pi)", "1.75\t3.1415926535898\n"},
      {"print(string.format('%.2f', 2.5))", "2.50\n"},
      {"print(math.floor(2.75), 7 / 2)", "2\t3.5\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(c.chunk)) << c.chunk << ": " << error_;
    EXPECT_EQ(output_.text, c.printed) << c.chunk;
  }
  // The writer runs inside the chunk, with the point; outside the process
  // keeps the user's comma, and so do other threads while a chunk runs.
  std::string during;
  ASSERT_TRUE(Run("local t = os.clock() while os.clock() - t < 0.2 do end"));
  std::snprintf(text, sizeof text, "%.2f", 1.5);
  EXPECT_STREQ(text, "1,50");
  lua_pushlightuserdata(state_, &during);
  lua_pushcclosure(
      state_,
      [](lua_State* L) {
        std::string* said = static_cast<std::string*>(lua_touserdata(L, lua_upvalueindex(1)));
        std::thread([said] {
          char mine[32];
          std::snprintf(mine, sizeof mine, "%.2f", 1.5);
          *said = mine;
        }).join();
        return 0;
      },
      1);
  lua_setglobal(state_, "other_thread");
  ASSERT_TRUE(Run("other_thread()")) << error_;
  EXPECT_EQ(during, "1,50");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
