// Patterns.
#pragma once

#include "parse/parser.hpp"

namespace qx {

enum class PatternAlt {
  No,   // no top-level `|` (function and closure parameters)
  Yes,  // top-level or-pattern with optional leading `|` (let, match, for)
};

bool parse_pattern(Parser& p, Cursor& c, PatternAlt alt);

}  // namespace qx
