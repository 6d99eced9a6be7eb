// Expressions.
#pragma once

#include "parse/parser.hpp"

namespace qx {

struct ExprRestrictions {
  // No struct literal at the top (conditions of if/while/match/for).
  bool no_struct = false;
  // Expression statement: a block-like expression ends the expression.
  bool statement = false;
};

bool parse_expr(Parser& p, Cursor& c, ExprRestrictions r = {});

// The same; *lone_block is set when the expression is one block-like
// expression and nothing more (with `statement`, one that ended the
// statement), so that no `;` or `,` has to follow it.
bool parse_expr(Parser& p, Cursor& c, ExprRestrictions r, bool* lone_block);

// A block `{ ... }` (an invisible group around one is looked through):
// inner attributes, then statements.
bool parse_block(Parser& p, Cursor& c);

// A block stands n trees ahead: braces, or invisible groups around nothing
// but braces (a `$b:block`, wrapped again by each macro that passes it on).
bool at_block(const Cursor& c, unsigned n = 0);

// True for the expression kinds that end an expression statement without a
// `;`: blocks, if, match, loops, unsafe/const/async blocks, labelled ones,
// and macro invocations in braces (`m! { ... }`). Invisible groups are
// looked through.
bool at_block_like_expr(const Cursor& c);

}  // namespace qx
