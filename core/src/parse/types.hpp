// Types.
#pragma once

#include "parse/parser.hpp"

namespace qx {

// A type. With allow_plus false a bare `impl A + B` / `dyn A + B` stops
// before the `+` (as after `&` or in `as` casts and `->` of fn pointers).
bool parse_type(Parser& p, Cursor& c, bool allow_plus = true);

// Return type after `->` (the arrow itself is read by the caller).
bool parse_return_type(Parser& p, Cursor& c);

}  // namespace qx
