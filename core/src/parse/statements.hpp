// Statements of a block.
#pragma once

#include "parse/parser.hpp"

namespace qx {

// Reads statements until the scope ends: `let` (with `else`), items,
// expression statements, macro invocations, empty `;`, each with outer
// attributes. The last expression may stand without `;`.
bool parse_statements(Parser& p, Cursor& c);

}  // namespace qx
