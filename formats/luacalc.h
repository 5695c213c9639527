// The calculator library of the Lua console: the Lua table "calc" with
// arithmetic over any number of arguments (add, sub, mul, div), the
// factorial, 32-bit shifts, a unit converter over a fixed table, a help
// listing and a print shortcut, and the constants pi, e and nan. Written
// against the Lua 5.1 C interface; no windows.
#pragma once

struct lua_State;

// Registers the table as the global "calc" and as the loaded module "calc"
// (an existing table of that name is reused and filled again); leaves it on
// the stack and answers 1, as a Lua library opener does.
int luaopen_calc(lua_State* state);

// The index (0 to 14) of a unit name of the converter, or -1 for any other
// name; names compare exactly, case included.
int calc_unit_index(const char* name);

// Converts the value between two units by the first row of the table that
// links them, forward or backward; the same unit gives the value. False
// when an index is outside 0 to 14 or no row links the two (conversions are
// never chained through a third unit).
bool calc_unit_convert(double value, double* result, int from, int to);

// The value as the shifts see it: a whole number of 32 bits. The fraction
// is dropped toward zero and the rest taken modulo 2^32 (through 64-bit
// integers, so that no value outside 32 bits is undefined), read as signed;
// NaN and the infinities give 0.
int calc_to_int32(double value);
