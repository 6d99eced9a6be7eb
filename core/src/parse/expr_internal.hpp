// Pieces of the expression grammar shared by its source files.
#pragma once

#include "parse/expressions.hpp"

namespace qx::expr {

// A nested expression: takes one nesting level, then parses. *lone_block is
// set (when not null) if the expression is one block-like expression and
// nothing more.
bool parse_nested(Parser& p, Cursor& c, ExprRestrictions r, bool* lone_block);

// Whether the next token can start an operand. Under no_struct a brace does
// not (`for i in 0.. {}`, `if break {}`): it is the block that follows.
bool can_begin(const Cursor& c, bool no_struct);

// A path can start here: `::`, `<` (qualified path), or an identifier that
// is no keyword, a raw one, or one of `self`, `Self`, `super`, `crate`.
bool at_path(const Cursor& c);

// A complete operand (everything that is not a prefix). *block_like is set
// for blocks, control flow and brace macros.
bool parse_primary(Parser& p, Cursor& c, ExprRestrictions r, bool* block_like);

// Expressions separated by commas, a trailing one allowed; anything else left
// in the group is noted as leftover. Call arguments, tuples, arrays.
bool parse_comma_list(Parser& p, Cursor content);

// Control flow; the cursor stands on the keyword (labels already read).
bool parse_if(Parser& p, Cursor& c);
bool parse_match(Parser& p, Cursor& c);
bool parse_while(Parser& p, Cursor& c);
bool parse_for(Parser& p, Cursor& c);
// `'a:` followed by a loop or a block.
bool parse_labelled(Parser& p, Cursor& c);

// The cursor stands on a closure (`|`, `||`, `move`, `async`, `static`,
// `const`, `for<...>`). Reads through the parameters; with a return type the
// block body too, and *needs_body is false. Otherwise the body is the
// operand that follows, left to the caller.
bool at_closure(const Cursor& c);
bool parse_closure_head(Parser& p, Cursor& c, bool* needs_body);

}  // namespace qx::expr
